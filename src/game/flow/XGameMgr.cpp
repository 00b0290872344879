/*
 * Runs the life of a level: it enters the area, makes the rules for the kind of play, counts what
 * there is to find, keeps the level clock and tells when the level is complete. StartLevel leads
 * through CreateRules and EnterArea to BeginLevelState, and Update then drives the holograms, the
 * rules, the cameras shown after a level and a delayed restart. The game state is shared by all of
 * this: SetGameState changes it and, on a network host, sends it to the peers, while a client
 * takes it from the host's messages. The host object, the HUD, the scene, the party and the
 * inventory may each be absent, and the code tests for them before use.
 */
#include "game/flow/XGameMgr.h"

#include "camera/XAreaPositions.h"
#include "camera/XCamera.h"
#include "camera/XCombatZone.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerStats.h"
#include "game/flow/XGameFlowHost.h"
#include "game/flow/XGameHudLink.h"
#include "game/flow/XGameRules.h"
#include "game/items/XInventory.h"
#include "game/items/XItemPickup.h"
#include "net/NetworkMessages.h"
#include "net/XDistributedObjectManager.h"
#include "net/XMessageManager.h"
#include "objects/XObjectRegistry.h"
#include "objects/XPlacedObjectGroup.h"
#include "scene/XArea.h"
#include "scene/XPickupItem.h"
#include "scene/XPlacedItem.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XRegion.h"
#include "scene/XSceneWin32.h"

#include <cstdio>

namespace {

constexpr int kSoundCategorySfx = 2;
constexpr int kSoundCategoryVo = 5;
constexpr int kHudEventPuzzleStart = 1;

// Gives -1 for an empty placed item and for an item without a pickup grant, so callers can compare
// the result with a pickup type directly.
int PickupTypeOf(const XPlacedItem& item)
{
    XPickupGrant grant;
    return item.GetItem() && item.GetItem()->GetPickupGrant(grant) ? grant.type : -1;
}

// Hands the message back to the pool however the send went.
struct PooledMessage {
    // Null when the pool had no message to give; the senders test it before filling anything in.
    NetworkMessage* message;
    explicit PooledMessage(int type) : message(XMessageManager::GetInstance().AcquireMessage(type)) {}
    ~PooledMessage()
    {
        if (message)
            XMessageManager::GetInstance().ReleaseMessage(message);
    }
    // A copy would hand the same message back to the pool twice.
    PooledMessage(const PooledMessage&) = delete;
    PooledMessage& operator=(const PooledMessage&) = delete;
};

}  // namespace

// Each row is a skill and a level: twelve skills, 0 to 11, at levels 1 to 3, with a skill's lower
// level placed before its higher one. Index 9, for example, is skill 0 at level 2. GetReward looks
// rows up by index, and that index may have been saved, so moving a row changes what an old index
// gives.
const XGameReward XGameMgr::kRewards[kRewardCount] = {
    {0, 1}, {8, 1}, {9, 1}, {10, 1}, {6, 1}, {1, 1}, {8, 2}, {9, 2}, {5, 1},
    {0, 2}, {3, 1}, {11, 1}, {4, 1}, {2, 1}, {6, 2}, {10, 2}, {7, 1}, {11, 2},
    {1, 2}, {5, 2}, {4, 2}, {8, 3}, {3, 2}, {2, 2}, {7, 2}, {0, 3}, {9, 3},
    {6, 3}, {1, 3}, {4, 3}, {11, 3}, {2, 3}, {3, 3}, {5, 3}, {10, 3}, {7, 3},
};

XGameMgr::XGameMgr(uint32_t seed)
{
    // RandomBelow draws from this generator, so the seed fixes the sequence of start positions a
    // host picks.
    m_random.Seed(seed);
    m_hologramMgr.Reset(new XHologramMgr(this));
    for (const XGameReward& reward : kRewards)
        m_rewards.Add(reward);
}

XGameMgr::~XGameMgr()
{
    m_rewards.RemoveAll();
}

// ---- the network session ------------------------------------------------------------------------

bool XGameMgr::OnNetworkMessage(NetworkMessage* message, int sender)
{
    if (!message)
        return false;
    const int type = message->GetType();
    if (type == NETWORK_MSG_TYPE_GAME_STATE) {
        // Only the host decides the state, and only a state there is.
        const uint32_t state = static_cast<NetworkMessage_GAME_STATE*>(message)->m_state;
        // The state is compared while still unsigned, so a huge value such as 0xFFFFFFFF is
        // refused here instead of turning into -1 in the cast below.
        if (IsNetworkHost() || !m_host || sender != m_host->GetHostConnection() || state > STATE_RESULTS_LEFT)
            return false;
        // Set directly and not through SetGameState: this is the receiving side, with nothing to
        // pass on.
        m_nGameState = int(state);
        return false;
    }
    // The distributed object manager checks each of these against its sender.
    if (type >= 19 && type <= NETWORK_MSG_TYPE_GAME_OPTIONS && m_host)
        m_host->HandleObjectMessage(*message, sender);
    return false;
}

bool XGameMgr::OnNetworkEvent(int kind, void* data)
{
    // A client's only connection is the host's: once it stands, what waited for it goes.
    if (kind == EVENT_PEER_CONNECTED && !IsNetworkHost())
        SendClientLoaded();
    // Only a host gets past this point; it looks after the objects of peers that come and go.
    if (!IsNetworkHost() || !m_host)
        return false;
    const int connection = data ? *static_cast<const int*>(data) : -1;
    if (kind == EVENT_PEER_CONNECTED) {
        m_host->AddNetworkedPlayer(connection);
        // The options go to all peers, not just the new one, so those already connected receive
        // them again.
        SendGameOptions();
    } else if (kind == EVENT_PEER_LEFT) {
        m_host->RemovePeerObjects(connection);
    }
    return false;
}

int XGameMgr::GetHologramLevel(const XSceneObject* humanoid) const
{
    // A null object or one that is not a humanoid counts as level 0.
    const auto* body = humanoid ? XCast<XHumanoid>(const_cast<XSceneObject*>(humanoid)) : nullptr;
    return body ? body->GetHologramLevel() : 0;
}

bool XGameMgr::IsNetworkHost() const
{
    return m_host && m_host->IsNetworkHost();
}

void XGameMgr::SetGameState(int state)
{
    // Only a change is traced, but the state is sent on each call, even when it is the same as
    // before.
    if (state != m_nGameState)
        TraceMessage("game state %d", state);
    m_nGameState = state;
    SendGameState(state);
}

bool XGameMgr::SendGameState(int state)
{
    // Passing this test also proves m_host is set, which the send below relies on.
    if (!IsNetworkHost())
        return false;
    PooledMessage pooled(NETWORK_MSG_TYPE_GAME_STATE);
    if (!pooled.message)
        return false;
    static_cast<NetworkMessage_GAME_STATE*>(pooled.message)->m_state = uint32_t(state);
    return m_host->SendToAll(*pooled.message);
}

bool XGameMgr::SendClientLoaded()
{
    // StartLevel tries this at once, and OnNetworkEvent tries again when the host's connection
    // stands. The pending flag makes the two calls send one report per level start.
    if (!m_bClientLoadedPending || !m_host || !IsNetworkGame() || IsNetworkHost())
        return false;
    PooledMessage pooled(NETWORK_MSG_TYPE_GAME_CLIENT_LOADED);
    if (!pooled.message || !m_host->SendToAll(*pooled.message))
        return false;
    // Cleared only after a send that worked, so a report that failed is still owed.
    m_bClientLoadedPending = false;
    return true;
}

bool XGameMgr::SendGameOptions()
{
    if (!m_host)
        return false;
    PooledMessage pooled(NETWORK_MSG_TYPE_GAME_OPTIONS);
    if (!pooled.message)
        return false;
    auto& message = *static_cast<NetworkMessage_GAME_OPTIONS*>(pooled.message);
    const uint8_t* bytes = m_options.bytes;
    // The message has its own order: option bytes 2, 3, 4, 0, 1 fill m_options, and bytes 6, 7, 5
    // become the flags. Whoever reads the message has to undo exactly this order; byte 0, for
    // instance, is found in m_options[3].
    message.m_options[0] = bytes[2];
    message.m_options[1] = bytes[3];
    message.m_options[2] = bytes[4];
    message.m_options[3] = bytes[0];
    message.m_options[4] = bytes[1];
    message.m_flags[0] = bytes[6] != 0;
    message.m_flags[1] = bytes[7] != 0;
    message.m_flags[2] = bytes[5] != 0;
    return m_host->SendToAll(message);
}

bool XGameMgr::SendScores()
{
    if (!m_host)
        return false;
    PooledMessage pooled(NETWORK_MSG_TYPE_GAME_SCORE);
    if (!pooled.message)
        return false;
    auto& message = *static_cast<NetworkMessage_GAME_SCORE*>(pooled.message);
    // The message comes from a pool and the loop may fill only some of its entries, so it is reset
    // first.
    message.Reset();
    if (g_pParty) {
        const TArray<XCombatant*>& members = g_pParty->GetMembers();
        // Members past kMaxScoreEntries are not sent. Without a party the message still goes out,
        // with no entries filled in.
        for (int i = 0; i < members.GetCount() && i < kMaxScoreEntries; ++i) {
            XCombatant* member = members[i];
            message.m_objectIds[i] = member->GetDistributed().GetObjectId();
            message.m_firstScores[i] = member->GetScore(XCombatant::SCORE_KILLS);
            message.m_secondScores[i] = member->GetScore(XCombatant::SCORE_DEATHS);
            std::printf("Score [%d]: %08x, %d %d\n", i, message.m_objectIds[i], message.m_firstScores[i],
                        message.m_secondScores[i]);
        }
    }
    return m_host->SendToAll(message);
}

// ---- the level clock ----------------------------------------------------------------------------

float XGameMgr::GetGameTime() const
{
    // The correction is taken off the clock's reading: 90 seconds elapsed with a correction of 10
    // gives 80.
    return m_levelTimer.GetElapsed() - m_fTimeCorrection;
}

void XGameMgr::StartGameTimer()
{
    // Starts the clock anew, although BeginLevelState has started it once already, and drops any
    // time correction.
    m_levelTimer.Start();
    m_fTimeCorrection = 0.0f;
    m_bLevelClockStarted = true;
    TraceMessage("level clock started at %.6f", double(m_levelTimer.GetTime()));
    XArea* area = GetCurrentArea();
    if (area && area->IsBonusLevel() && m_hud) {
        // The bonus level's par time depends on the difficulty; without a host it is read for
        // difficulty 0.
        const int difficulty = m_host ? m_host->GetPlayerDifficulty() : 0;
        m_hud->StartStopwatch(float(area->GetParTime(difficulty)));
    }
}

void XGameMgr::FreezeGameTimer(float seconds)
{
    // The level clock stops while a second timer measures the freeze. Nothing here restarts the
    // clock when the time is up: IsFreezeOver only reports it, and ResumeGameTimer has to be
    // called.
    PauseGameTimer();
    m_freezeTimer.Start();
    m_fFreezeDuration = seconds;
}

void XGameMgr::PauseGameTimer()
{
    // A freeze may begin while the clock is already paused; the clock is then left as it is.
    if (!m_levelTimer.IsPaused())
        m_levelTimer.Pause();
}

void XGameMgr::ResumeGameTimer()
{
    m_levelTimer.Resume();
    // Resuming also drops a freeze still under way, so no old freeze is left to run out later.
    m_freezeTimer.Reset();
}

bool XGameMgr::IsFreezeOver() const
{
    return m_freezeTimer.IsExpired(m_fFreezeDuration);
}

void XGameMgr::RearmCountdownWarnings()
{
    // Only the single-player rules have these cues. With other rules, or none, the cast gives null
    // and nothing happens.
    if (auto* rules = dynamic_cast<XSingleplayerRules*>(m_rules.Get()))
        rules->RearmCountdownCues();
}

// ---- the frame ----------------------------------------------------------------------------------

void XGameMgr::Update(float frameStep)
{
    m_hologramMgr->Update();
    if (m_rules)
        m_rules->Update(frameStep);
    if (m_nGameState == STATE_PLAYING && m_hud)
        m_hud->ShowWaitingForNextRound(false);
    if (m_nGameState == STATE_LEVEL_OVER) {
        // The timer is started again after each step, so the cameras change once per interval.
        // This happens only while the level is over, even if the cycle was started earlier.
        if (m_cameraCycleTimer.IsRunning() && m_cameraCycleTimer.HasElapsed(m_fCameraCycleInterval)) {
            AdvanceCameraCycle();
            m_cameraCycleTimer.Start();
        }
        if (m_hud)
            m_hud->ShowWaitingForNextRound(true);
    }
    // Done last in the frame, because StartLevel destroys the rules object and makes a new one,
    // which must not happen while that object's own Update is running.
    if (m_areaChangeTimer.IsExpired(kAreaChangeDelay)) {
        // Reset before the level restarts, or the expired timer would restart it again on the next
        // frame.
        m_areaChangeTimer.Reset();
        QuitLevel();
        if (m_host)
            m_host->ResetPlayer();
        StartLevel(false);
    }
}

// ---- showcase cameras ---------------------------------------------------------------------------

XSceneObject* XGameMgr::StepCameraCycle(const TArray<XCameraCycleEntry>& list, int& index)
{
    const int count = list.GetCount();
    if (count == 0)
        return nullptr;
    // Looks at each entry once, beginning after the current one and ending with the current one.
    // With three entries and index 2, the order is 0, 1, 2. The modulo also brings the index back
    // in range when the list has become shorter.
    for (int tries = 0; tries < count; ++tries) {
        index = (index + 1) % count;
        // An enabled entry can still hold a null camera. The index moves on to it all the same,
        // and the caller skips the switch.
        if (list[index].enabled)
            return list[index].camera;
    }
    return nullptr;
}

// False only without an area; true can come with an empty list, so callers must still check for
// entries.
bool XGameMgr::GatherCycleCameras(TArray<XCameraCycleEntry>& list) const
{
    XArea* area = GetCurrentArea();
    if (!area)
        return false;
    if (area->IsBonusLevel()) {
        for (int i = 0; i < area->GetBonusCamCount(); ++i)
            list.Add(XCameraCycleEntry{area->GetBonusCam(i), true});
        return true;
    }
    // Outside a bonus level the groups are the area's combat zones, each with its camera; a
    // zone counts once the player has entered it.
    for (int i = 0; i < area->GetCombatZoneCount(); ++i)
        if (const auto* zone = XCast<XCombatZone>(area->GetCombatZone(i)))
            list.Add(XCameraCycleEntry{XCast<XCamera>(zone->GetCamera()), zone->IsActive()});
    return true;
}

void XGameMgr::AdvanceCameraCycle()
{
    // The list is gathered again for each step, so a combat zone entered since the last step takes
    // part.
    TArray<XCameraCycleEntry> list;
    if (!GatherCycleCameras(list))
        return;
    XSceneObject* camera = StepCameraCycle(list, m_nCameraCycleIndex);
    if (camera && m_host)
        m_host->SwitchCamera(camera);
}

void XGameMgr::StartCameraCycle(float interval)
{
    m_fCameraCycleInterval = interval;
    m_nCameraCycleIndex = 0;
    // Started before the list is looked at: if nothing can be shown now, later steps still get
    // their turn.
    m_cameraCycleTimer.Start();
    TArray<XCameraCycleEntry> list;
    if (!GatherCycleCameras(list) || list.GetCount() == 0)
        return;
    // The first camera is shown at once only if it is enabled. Otherwise the view stays until
    // AdvanceCameraCycle runs, which begins its search at entry 1.
    if (list[0].enabled && list[0].camera && m_host)
        m_host->SwitchCamera(list[0].camera);
}

void XGameMgr::StopCameraCycle()
{
    m_cameraCycleTimer.Reset();
    m_nCameraCycleIndex = 0;
}

// ---- the level ----------------------------------------------------------------------------------

void XGameMgr::CreateRules()
{
    int kind;
    // A single-player game takes its rules from the play mode, 0 to 3 in the cases below, and a
    // network game uses 4. In a game that is neither, the rules there are stay in place.
    if (m_nGameMode == MODE_SINGLE)
        kind = m_nPlayMode;
    else if (IsNetworkGame())
        kind = 4;
    else
        return;
    // The old rules are destroyed before the new ones are constructed, so the two never exist
    // together. A kind without a case leaves no rules, which the callers allow for.
    m_rules.Reset();
    switch (kind) {
    case 0: m_rules.Reset(new XSingleplayerRules(*this)); break;
    case 1: m_rules.Reset(new XAttackScabRules(*this)); break;
    case 2: m_rules.Reset(new XAttackEssenceRules(*this)); break;
    case 3: m_rules.Reset(new XAttackBrainRules(*this)); break;
    case 4: m_rules.Reset(new XDeathmatchRules(*this)); break;
    default: break;
    }
}

XArea* XGameMgr::FindPendingArea() const
{
    if (!g_pScene)
        return nullptr;
    // A named area that is not there is not replaced by another.
    const char* name = m_host ? m_host->GetPendingAreaName() : "";
    // An empty name, or no host to ask, means the scene's first area.
    return name && *name ? g_pScene->FindArea(name) : g_pScene->GetAreaByIndex(0);
}

bool XGameMgr::EnterArea(XArea& area, bool restart)
{
    return g_pScene && g_pScene->SetCurrentArea(&area, restart ? AREA_CHANGE_RESTART : 1);
}

void XGameMgr::StartLevel(bool restart)
{
    // Looked up before anything is changed, so a missing area costs the player nothing but a trace
    // line.
    XArea* area = FindPendingArea();
    if (!area) {
        // No half-started level: the previous state stays.
        TraceMessage("the level's area %s is not there", m_host ? m_host->GetPendingAreaName() : "");
        return;
    }
    CreateRules();
    if (m_host) {
        m_host->ResetAI();
        m_host->SetPlayerControl(true);
        m_host->PlayPlayerIdle();
        m_host->HideMouseCursor();
    }
    if (!EnterArea(*area, restart)) {
        TraceMessage("the level's area %s could not be entered", area->GetName());
        return;
    }
    if (m_hud) {
        m_hud->ShowOnlyMainHud();
        m_hud->SetResultsFlag(false);
    }
    // Only a restart resets the party; a first start takes it as it is.
    if (restart && g_pParty)
        g_pParty->ResetAll();
    if (m_host)
        m_host->FadeInCurrentCamera();
    // Each peer's report of this area's load places it once.
    if (IsNetworkGame() && IsNetworkHost() && g_pDistributedObjectMgr)
        g_pDistributedObjectMgr->ExpectPeersLoaded();
    // The flag is set afresh for this level, then the report is tried at once. If the connection
    // is not up yet, the flag stays set and OnNetworkEvent sends the report later.
    m_bClientLoadedPending = IsNetworkGame() && !IsNetworkHost();
    if (m_bClientLoadedPending) {
        SendClientLoaded();
    } else if (XArea* current = GetCurrentArea()) {
        // An area without start positions leaves the party where it stands.
        XAreaPositions* positions = XAreaPositions::Of(current);
        // A network host picks a start position at random, while a game outside the network uses
        // position 0. A client does not come here; it only reports that it has loaded.
        if (positions && positions->GetCount() > 0)
            positions->ApplyPosition(IsNetworkHost() ? RandomBelow(positions->GetCount()) : 0);
    }
    // Comes last because its counts walk the current area, which must already be the new one.
    BeginLevelState();
}

void XGameMgr::RebuildLevelCritical()
{
    m_levelCritical.RemoveAll();
    if (!g_pScene)
        return;
    struct Walk {
        static bool Visit(XSceneObject* object, void* data)
        {
            auto* mesh = static_cast<XPlacedObjectMesh*>(object);
            // Critical combatants are left out because IsLevelComplete counts them through the
            // party; kept here, they would be required twice.
            if (mesh->IsLevelCritical() && !XCast<XCombatant>(object))
                static_cast<TArray<XPlacedObjectMesh*>*>(data)->Add(mesh);
            return false;
        }
    };
    g_pScene->GetRegions().ForEachObject(&Walk::Visit, &m_levelCritical, WALK_SUB_MANAGERS, TypeId::XPlacedObjectMesh);
}

namespace {

bool IsUntakenScorePickup(const XSceneObject* object)
{
    const auto* item = XCast<XPlacedItem>(object);
    return item && !item->IsCollected() && PickupTypeOf(*item) == PICKUP_TYPE_SCORE;
}

} // namespace

// Fills in how much there is to find in the level. The tracked totals are added to what the
// statistics already hold, so BeginLevelState clears them first; calling this twice without a
// clear would double them.
void XGameMgr::CountTotals()
{
    XPlayerStats* stats = m_host ? m_host->GetPlayerStats() : nullptr;
    if (!stats)
        return;
    // Destructible rules of every area, inactive ones included, add to their group's total.
    // Secrets belong to one kind of play: those of the other are hidden and lose their body.
    struct Destructibles {
        XPlayerStats* stats;
        bool brainAttack;
        static bool Visit(XSceneObject* object, void* data)
        {
            auto& self = *static_cast<Destructibles*>(data);
            auto* mesh = static_cast<XPlacedObjectMesh*>(object);
            bool otherPlay = false;
            for (const TAutoPtr<XDestructible>& destructible : mesh->GetDestructibles())
                for (const TAutoPtr<XDestructibleRule>& rule : destructible->GetRules()) {
                    const int group = rule->GetTrackingGroup();
                    // The group is used as an array index below, so a rule without a valid group
                    // is passed over.
                    if (group < 0 || group >= XPlayerStats::kTrackingGroups)
                        continue;
                    // In play mode 3 only secrets marked for attack mode count, and in the other
                    // modes only those not marked. Groups other than secrets count in either case.
                    if (group == TRACKING_GROUP_SECRETS && rule->IsTrackingAttackMode() != self.brainAttack)
                        otherPlay = true;
                    else
                        ++self.stats->trackedTotal[group];
                }
            // One secret of the other play is enough to hide the whole mesh. This waits until the
            // loops are done, so the mesh's remaining rules are still counted.
            if (otherPlay) {
                mesh->ReleaseCollidable();
                mesh->SetVisible(false);
            }
            return false;
        }
    } destructibles{stats, m_nPlayMode == 3};
    if (g_pScene)
        g_pScene->GetRegions().ForEachObject(&Destructibles::Visit, &destructibles, WALK_SUB_MANAGERS,
                                             TypeId::XPlacedObjectMesh);

    // The destructibles above were counted over all regions; from here on only the current area
    // matters.
    XArea* area = GetCurrentArea();
    if (!area)
        return;
    // Score pickups belong to essence attack or to the other kinds of play: those of this one
    // count, the others go.
    stats->essenceTotal = 0;
    struct Essence {
        XPlayerStats* stats;
        bool essenceMode;
        static bool Visit(XSceneObject* object, void* data)
        {
            auto& self = *static_cast<Essence*>(data);
            auto& item = *static_cast<XPlacedItem*>(object);
            if (!IsUntakenScorePickup(&item))
                return false;
            const auto* pickup = dynamic_cast<const XItemPickupGame*>(item.GetItem());
            // A score item that is not an XItemPickupGame gives false on the left, so it counts
            // outside essence attack and is hidden within it.
            if ((pickup && pickup->IsEssenceAttackModeOnly()) == self.essenceMode)
                ++self.stats->essenceTotal;
            else
                item.SetVisible(false);
            return false;
        }
    } essence{stats, m_nPlayMode == 2};
    area->ForEachObject(&Essence::Visit, &essence, 0, TypeId::XPlacedItem);

    // A chain is a group holding only untaken score pickups (an empty group is none).
    struct Chains {
        int count = 0;
        static bool Visit(XSceneObject* object, void* data)
        {
            const auto& group = *static_cast<XPlacedObjectGroup*>(object);
            const auto& children = group.GetChildren();
            // Starting from false for an empty group keeps it from passing as a chain, since the
            // loop below would find nothing to object to.
            bool chain = !children.IsEmpty();
            // One child that is anything else, or already collected, is enough to disqualify the
            // group.
            for (const TAutoPtr<XSceneObject>& child : children)
                chain = chain && IsUntakenScorePickup(child.Get());
            static_cast<Chains*>(data)->count += chain ? 1 : 0;
            return false;
        }
    } chains;
    area->ForEachObject(&Chains::Visit, &chains, WALK_SUB_MANAGERS, TypeId::XPlacedObjectGroup);
    if (m_host)
        m_host->SetPlayerChainCount(chains.count);
}

// Keeps handles and not pointers, because an item may be destroyed while the level runs.
// CountOpenCriticalItems turns them into pointers when it needs them.
void XGameMgr::RebuildCriticalItems(XArea* area)
{
    m_criticalItems.RemoveAll();
    m_criticalItemObjects.RemoveAll();
    // The resolved pointers belong to the old list, so the stamp is cleared with them to make the
    // next count resolve again.
    m_criticalItemsStamp = 0;
    m_criticalItemsArea = area;
    if (!area)
        return;
    struct Walk {
        static bool Visit(XSceneObject* object, void* data)
        {
            if (static_cast<XPlacedItem*>(object)->IsLevelCritical())
                static_cast<TArray<XObjectHandle>*>(data)->Add(object->GetHandle());
            return false;
        }
    };
    area->ForEachObject(&Walk::Visit, &m_criticalItems, 0, TypeId::XPlacedItem);
}

void XGameMgr::BeginLevelState()
{
    // The critical lists are built first, so that IsLevelComplete has this level's objects to
    // judge once play begins.
    RebuildLevelCritical();
    RebuildCriticalItems(GetCurrentArea());
    if (XPlayerStats* stats = m_host ? m_host->GetPlayerStats() : nullptr)
        stats->Clear();
    if (m_host)
        m_host->SetPlayerChainCount(0);
    CountTotals();
    PostHudEvent(kHudEventPuzzleStart, 0);
    // Set after the totals are in place, and on a host this also tells the peers that play has
    // begun.
    SetGameState(STATE_PLAYING);
    m_levelTimer.Start();
    m_freezeTimer.Reset();
    m_fFreezeDuration = 0.0f;
    m_fBonusTime = 0.0f;
    m_bAreaExperienceGranted = false;
    // The rules start last, so they find the state, the clock and the totals of the new level
    // already set.
    if (m_rules)
        m_rules->Start();
}

void XGameMgr::ResetGameState()
{
    // Goes through SetGameState, so a network host's peers hear of it too.
    SetGameState(STATE_NONE);
    m_levelTimer.Reset();
}

void XGameMgr::QuitLevel()
{
    // The state leaves play before anything is taken down. Update calls this just before
    // StartLevel, so what is cleared here must not be needed by the next start.
    ResetGameState();
    if (m_host) {
        m_host->ForgetCombatZone();
        m_host->StopSoundCategory(kSoundCategorySfx);
        m_host->StopSoundCategory(kSoundCategoryVo);
    }
    // The level's cinematic timers end with it.
    if (g_pScene)
        g_pScene->RemoveAllIGCTimers();
    if (m_hud)
        m_hud->ResetHudObjects();
    m_bLevelOver = true;
    if (XArea* area = GetCurrentArea()) {
        struct Walk {
            static bool Visit(XSceneObject* object, void*)
            {
                object->Reset(false);
                return false;
            }
        };
        // Puts the placed objects of the area being left back to their starting condition, so they
        // are ready if it is played again.
        area->GetObjects().ForEachObject(&Walk::Visit, nullptr, 0, TypeId::XPlacedObject);
    }
    if (m_hud)
        m_hud->ClearFadeTexts();
    if (g_pParty)
        g_pParty->RemoveNonLocalPlayers();
    if (m_host)
        m_host->StopMovie();
}

bool XGameMgr::IsCriticalObjectOpen(const XPlacedObjectMesh& object) const
{
    // Without a host nothing can report the object as destroyed, so it counts as open.
    // IsLevelComplete follows the same rule by taking the length of the whole list.
    return !m_host || !m_host->IsObjectDestroyed(object);
}

int XGameMgr::CountOpenCriticalItems() const
{
    const XObjectRegistry* registry = g_pObjectRegistry;
    if (!registry)
        return 0;
    // Resolved again only once an object may have gone, or the list or the registry changed.
    if (registry->GetStamp() != m_criticalItemsStamp) {
        m_criticalItemObjects.RemoveAll();
        // A handle whose object is gone may leave a null in the list; the count below skips it, so
        // a destroyed item is no longer open.
        for (XObjectHandle handle : m_criticalItems)
            m_criticalItemObjects.Add(static_cast<const XPlacedItem*>(registry->Resolve(handle)));
        m_criticalItemsStamp = registry->GetStamp();
    }
    int open = 0;
    // An item is done once it is collected, hidden or gone. With three items, one of them
    // collected and one hidden, the result is 1.
    for (const XPlacedItem* item : m_criticalItemObjects)
        open += item && item->IsVisible() && !item->IsCollected();
    return open;
}

// In the campaign, three things must hold together: no critical item open, no critical object
// standing and no critical combatant alive. A dead player cannot complete a level, even if all
// three do.
bool XGameMgr::IsLevelComplete()
{
    if (m_host && m_host->IsPlayerDead())
        return false;
    if (!IsCampaignMode())
        return g_pParty && g_pParty->IsLevelWon();
    XArea* area = GetCurrentArea();
    if (!area)
        return false;
    // The current area can change without a new level start, so the item list is made again for
    // the area the player is in.
    if (area != m_criticalItemsArea)
        RebuildCriticalItems(area);
    // Both counts are kept in members, which hold their last values when one of the returns above
    // is taken.
    m_nOpenCriticalItems = CountOpenCriticalItems();
    m_nOpenCriticalObjects = m_host ? m_host->CountStandingObjects(m_levelCritical) : m_levelCritical.GetCount();
    // A level without critical combatants has nobody to defeat, so this is false and does not hold
    // up completion.
    const bool criticalAlive = g_pParty && g_pParty->CountCriticalCombatants() > 0
                               && g_pParty->CountLivingCriticalCombatants() > 0;
    return m_nOpenCriticalItems == 0 && m_nOpenCriticalObjects == 0 && !criticalAlive;
}

bool XGameMgr::AreMostCriticalAlive() const
{
    if (!IsCampaignMode() || !g_pParty)
        return false;
    const int critical = g_pParty->CountCriticalCombatants();
    if (critical <= 0)
        return false;
    // Strictly more than three quarters: 3 of 4 alive gives 0.75 and is not enough, while 4 of 5
    // gives 0.8 and is.
    return float(g_pParty->CountLivingCriticalCombatants()) / float(critical) > 0.75f;
}

bool XGameMgr::IsObjectInTutorialRegion(const XSceneObject* object) const
{
    // The tutorial is the tenth region of the scene's list; a scene of fewer regions has none.
    const XAreaBase* area = nullptr;
    // Climbs from the object through its parents to the nearest area. The object itself is tested
    // first, so an area can be passed in directly, as IsInTutorialRegion does. A null object ends
    // as false.
    for (const XSceneObject* at = object; at && !area; at = at->GetParentMgr())
        area = dynamic_cast<const XAreaBase*>(at);
    return area && g_pScene && g_pScene->GetRegionIndex(area->GetRegion()) == kTutorialRegion;
}

bool XGameMgr::IsInTutorialRegion() const
{
    return IsObjectInTutorialRegion(GetCurrentArea());
}

void XGameMgr::RemoveTimePickups(bool immediately)
{
    XArea* area = GetCurrentArea();
    if (!area)
        return;
    struct Walk {
        bool immediately;
        bool bonus;
        static bool Visit(XSceneObject* object, void* data)
        {
            auto& self = *static_cast<Walk*>(data);
            auto& item = *static_cast<XPlacedItem*>(object);
            if (PickupTypeOf(item) != PICKUP_TYPE_TIME)
                return false;
            // The cues stop in each case, but what happens to the pickup differs: it is hidden at
            // once if asked, fades out in a normal area, and in a bonus level stays as it is.
            item.StopEmitterCues();
            if (self.immediately)
                item.SetVisible(false);
            else if (!self.bonus)
                item.FadeOut();
            return false;
        }
    } walk{immediately, area->IsBonusLevel()};
    area->ForEachObject(&Walk::Visit, &walk, 0, TypeId::XPlacedItem);
}

XItemSkillLevel* XGameMgr::GetReward(int index) const
{
    // The index may come from a saved file: anything outside the list gives nothing.
    if (index < 0 || index >= m_rewards.GetCount() || !g_pInventory)
        return nullptr;
    const XGameReward& reward = m_rewards[index];
    return g_pInventory->GetSkillLevel(SKILL_TYPE(reward.skill), reward.level);
}

int XGameMgr::RandomBelow(int n)
{
    // A count of zero or less gives 0 without drawing a number, so such a call does not disturb
    // the random sequence.
    return n > 0 ? int(m_random.Next(uint32_t(n))) : 0;
}

XArea* XGameMgr::GetCurrentArea() const
{
    return g_pScene ? g_pScene->GetCurrentArea() : nullptr;
}

void XGameMgr::CallAreaHandler(XArea& area, const char* handler)
{
    XScene::Host().CallScriptHandler(area, handler);
}

void XGameMgr::PostHudEvent(int event, int argument)
{
    if (m_hud)
        m_hud->PostHudEvent(event, argument);
}

void XGameMgr::SetupHolograms()
{
    // Does nothing while there is no inventory, and the request is not remembered, so call it once
    // the inventory exists.
    if (g_pInventory)
        m_hologramMgr->Setup(*g_pInventory);
}
