/*
 * Drives the game manager through rules, level clock, showcase cameras, network messages, party
 * scores, level endings, level starts and hologram definitions, with recording doubles in place of
 * the flow host and the HUD. The level tests choose the modes, then call CreateRules and
 * BeginLevelState in that order, and move time on with Advance and Frame. The rules then read what
 * the test placed in the host, the area or the party, and the outcome shows in the game state and
 * the recorded calls. Tests that replace a global such as g_pParty or g_pInventory put the former
 * value back themselves.
 */
#include "GameFlowTestSupport.h"
#include "game/items/ItemTestSupport.h"
#include "scene/RegionFileBytes.h"
#include "support/NullActorHost.h"

#include "camera/XCameraFixed.h"
#include "camera/XCameraTypes.h"
#include "camera/XCombatZone.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/flow/XGameRules.h"
#include "game/items/XHologramMgr.h"
#include "game/items/XItemBarrel.h"
#include "net/XMessageManager.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneStates.h"
#include "objects/XTimerCallback.h"
#include "scene/XPlacedItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <utility>

namespace {

// The flow fixture is a base and not a member, so the tests use mgr, host, hud, Advance and Frame
// as their own, and each test starts with new ones.
class GameMgrTest : public ::testing::Test, protected GameFlowFixture {};

// ---- modes, rules and rewards ------------------------------------------------------------------

TEST_F(GameMgrTest, CreateRulesMakesTheRulesOfTheGameAndPlayMode)
{
    // In game mode 1 the play mode picks the rules, and a play mode it does not know, 7 here,
    // gives none. Game modes 2 and 3 give deathmatch rules, tried with play modes 0 and 2.
    struct Case {
        int gameMode;
        int playMode;
        const std::type_info* rules;   // null: no rules
    } const cases[] = {
        {1, 0, &typeid(XSingleplayerRules)}, {1, 1, &typeid(XAttackScabRules)},
        {1, 2, &typeid(XAttackEssenceRules)}, {1, 3, &typeid(XAttackBrainRules)},
        {1, 7, nullptr}, {2, 0, &typeid(XDeathmatchRules)}, {3, 2, &typeid(XDeathmatchRules)},
    };
    for (const Case& c : cases) {
        // Each case needs a new manager, because CreateRules can leave earlier rules in place and
        // the case without rules would then see those of the case before.
        TestGameMgr mgr;
        mgr.SetGameMode(c.gameMode);
        mgr.SetPlayMode(c.playMode);
        mgr.CreateRules();
        if (!c.rules) {
            EXPECT_EQ(mgr.GetRules(), nullptr) << c.gameMode << " " << c.playMode;
            continue;
        }
        ASSERT_NE(mgr.GetRules(), nullptr) << c.gameMode << " " << c.playMode;
        // Compares the exact type, so rules of a class derived from the expected one would not
        // pass.
        EXPECT_EQ(typeid(*mgr.GetRules()), *c.rules) << c.gameMode << " " << c.playMode;
    }
}

// The manager starts in game mode 1 with play mode 0, so the first call makes rules; modes 0 and 4
// must then leave that same object in place, neither freeing nor replacing it.
TEST_F(GameMgrTest, ModesWithoutRulesOfTheirOwnKeepThePreviousRules)
{
    mgr.CreateRules();
    XGameRules* previous = mgr.GetRules();
    ASSERT_NE(previous, nullptr);
    for (int mode : {0, 4}) {
        mgr.SetGameMode(mode);
        mgr.CreateRules();
        EXPECT_EQ(mgr.GetRules(), previous) << mode;
    }
}

TEST_F(GameMgrTest, ConstructionDefaults)
{
    EXPECT_EQ(mgr.GetGameMode(), 1);
    EXPECT_EQ(mgr.GetPlayMode(), 0);
    EXPECT_EQ(mgr.GetGameState(), 0);
    EXPECT_TRUE(mgr.IsCampaignMode());
    const uint8_t expected[XGameOptions::kSize] = {10, 10, 4, 0, 0, 0, 0, 0, 0, 10, 0};
    for (int i = 0; i < XGameOptions::kSize; ++i)
        EXPECT_EQ(mgr.GetGameOptions().bytes[i], expected[i]) << i;
    // The table above lists one value for each byte, so a change of the size has to stop the build
    // here.
    static_assert(sizeof(XGameOptions) == 11);
}

TEST_F(GameMgrTest, TheRewardListHoldsEverySkillAtLevelsOneTwoAndThreeInOrder)
{
    const TArray<XGameReward>& rewards = mgr.GetRewards();
    ASSERT_EQ(rewards.GetCount(), 36);
    // The level each skill must show next. The skills may be mixed in the list, but each has to
    // bring its own levels as 1, 2, 3, which moves its entry from 1 to 4. Twelve skills with three
    // levels make the 36 rewards.
    int nextLevel[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (const XGameReward& reward : rewards) {
        // The range is asserted first because the skill is used as an index into nextLevel.
        ASSERT_GE(reward.skill, 0);
        ASSERT_LT(reward.skill, 12);
        EXPECT_EQ(reward.level, nextLevel[reward.skill]) << reward.skill;
        ++nextLevel[reward.skill];
    }
    for (int level : nextLevel)
        EXPECT_EQ(level, 4);
}

// With 36 rewards the last valid index is 35, so 36 tests the first one past the end and -1 the
// first one before the start.
TEST_F(GameMgrTest, RewardIndicesOutsideTheListGiveNothing)
{
    // The index may come from a saved file.
    for (int index : {-1, -100000, 36, 1 << 30})
        EXPECT_EQ(mgr.GetReward(index), nullptr) << index;
}

// A bound of 5 allows 0 to 4. The draws are random, so only their range is checked, over enough of
// them to meet the ends.
TEST_F(GameMgrTest, RandomBelowStaysInRangeAndGivesZeroForZero)
{
    EXPECT_EQ(mgr.RandomBelow(0), 0);
    EXPECT_EQ(mgr.RandomBelow(-3), 0);
    for (int i = 0; i < 200; ++i) {
        const int value = mgr.RandomBelow(5);
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 5);
    }
}

// ---- the level clock ---------------------------------------------------------------------------

TEST_F(GameMgrTest, TheLevelClockRunsLessItsCorrectionAndStopsWhileFrozen)
{
    mgr.StartGameTimer();
    EXPECT_TRUE(mgr.IsLevelClockStarted());
    Advance(4.0f);
    EXPECT_NEAR(mgr.GetGameTime(), 4.0f, 1e-4f);
    // The correction is taken off the running time: 4.0 less 1.5 leaves 2.5.
    mgr.AddTimeCorrection(1.5f);
    EXPECT_NEAR(mgr.GetGameTime(), 2.5f, 1e-4f);

    // No freeze was started: neither frozen nor over (the HUD marks the bonus only while frozen).
    EXPECT_FALSE(mgr.IsClockFrozen());
    EXPECT_FALSE(mgr.IsFreezeOver());
    // The freeze lasts 3 seconds. After 2 of them the clock still shows 2.5 and the freeze is not
    // over; the third second ends it.
    mgr.FreezeGameTimer(3.0f);
    Advance(2.0f);
    EXPECT_NEAR(mgr.GetGameTime(), 2.5f, 1e-4f);
    EXPECT_FALSE(mgr.IsFreezeOver());
    EXPECT_TRUE(mgr.IsClockFrozen());
    Advance(1.0f);
    EXPECT_TRUE(mgr.IsFreezeOver());
    EXPECT_FALSE(mgr.IsClockFrozen());
    // Resuming clears the freeze altogether, so both questions answer no again. The frozen seconds
    // do not count: one second later the clock shows 2.5 + 1 = 3.5.
    mgr.ResumeGameTimer();
    EXPECT_FALSE(mgr.IsFreezeOver());
    EXPECT_FALSE(mgr.IsClockFrozen());
    Advance(1.0f);
    EXPECT_NEAR(mgr.GetGameTime(), 3.5f, 1e-4f);

    // A new start forgets the correction.
    mgr.StartGameTimer();
    EXPECT_NEAR(mgr.GetGameTime(), 0.0f, 1e-4f);
}

// ---- showcase cameras --------------------------------------------------------------------------

TEST_F(GameMgrTest, TheCameraCycleSkipsDisabledGroupsAndDoesNothingOnAnEmptyList)
{
    XSceneObject a, b, c;
    // A step moves on before it answers, so from index 0 of a, b, c the first result is b, and the
    // fourth is b again after the wrap. An enabled entry without a camera is still landed on and
    // gives null, and the step after it goes on normally. With every group disabled the search has
    // to end after one round and give null.
    struct Case {
        std::vector<XCameraCycleEntry> list;
        int start;
        std::vector<XSceneObject*> steps;   // the camera reached by each step
    } const cases[] = {
        {{{&a, true}, {&b, true}, {&c, true}}, 0, {&b, &c, &a, &b}},
        // Only the second of two groups enabled: every step lands on it.
        {{{&a, false}, {&b, true}}, 0, {&b, &b, &b}},
        {{{&a, false}, {&b, false}}, 0, {nullptr, nullptr}},
        {{{&a, true}, {nullptr, true}}, 0, {nullptr, &a}},
        {{}, 0, {nullptr, nullptr}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        TArray<XCameraCycleEntry> list;
        for (const XCameraCycleEntry& entry : cases[i].list)
            list.Add(entry);
        // The index is passed by reference and carried from step to step, so each expected camera
        // depends on the steps before it.
        int index = cases[i].start;
        for (XSceneObject* expected : cases[i].steps)
            EXPECT_EQ(XGameMgr::StepCameraCycle(list, index), expected) << "case " << i;
        if (list.GetCount() == 0) {
            // An empty list must leave the index alone, since there is no count to wrap it by.
            EXPECT_EQ(index, 0);
        }
    }
}

// Outside a bonus level the showcase walks the area's combat zones: the camera of each zone the
// player entered, in turn.
TEST_F(GameMgrTest, TheShowcaseWalksTheCamerasOfTheZonesThePlayerEntered)
{
    struct Zone {
        const char* camera;   // the zone's camera; empty: it names none
        bool entered;
    };
    // The expected switches hold only those that reached the host, so a list shorter than four
    // means that the start or a step switched nothing. With the zones "quay" and "" the start
    // gives quay, the steps reach the nameless zone, quay and the nameless zone again, and the
    // list is quay, quay.
    struct Case {
        const char* label;
        std::vector<Zone> zones;
        std::vector<const char*> switches;   // from the start and three steps
    } const cases[] = {
        {"three zones, the second not entered", {{"quay", true}, {"crane", false}, {"yard", true}},
         {"quay", "yard", "quay", "yard"}},
        // Zone 0 not entered: nothing at the start, and the cycle never lands on it.
        {"the first zone not entered", {{"quay", false}, {"yard", true}}, {"yard", "yard", "yard"}},
        // An entered zone without a camera is reached but switches to nothing.
        {"a zone without a camera", {{"quay", true}, {"", true}}, {"quay", "quay"}},
        {"no zone entered", {{"quay", false}, {"yard", false}}, {}},
        {"no zones", {}, {}},
    };
    XSceneObject player;
    for (const Case& c : cases) {
        XObjectRegistry::Scope registry;
        XArea area;
        // All three cameras are in the area in every case, so a camera that is not shown was left
        // out because of its zone and not because it was missing.
        for (const char* name : {"quay", "crane", "yard"}) {
            auto* camera = new XCameraFixed();
            camera->SetName(name);
            area.GetObjects().AddChild(camera);
        }
        std::vector<XCombatZone*> zones;
        for (const Zone& zone : c.zones) {
            auto* added = new XCombatZone();
            added->SetTraitText("Combat Zone.Camera", zone.camera);
            area.GetObjects().AddChild(added);
            // The zone holds its camera as a name until now; the cameras and the zone must already
            // be in the area for the name to be found.
            added->ResolveLinks();
            if (zone.entered)
                added->OnEnter(player);
        }
        // Comes after all the zones are added, as the area's list of zones is gathered from its
        // objects.
        area.GatherCombatZones();
        mgr.area = &area;
        // The host is shared by the cases, so the switches of the case before must go.
        host.cameras.clear();
        mgr.SetGameState(XGameMgr::STATE_LEVEL_OVER);
        mgr.StartCameraCycle(1.0f);
        // The cycle was started with one second for each camera, so each pass brings one step. In
        // the first case this gives yard, quay, yard after the starting quay, with crane skipped.
        for (int step = 0; step < 3; ++step) {
            Advance(1.0f);
            mgr.Update(kStep);
        }
        std::vector<std::string> seen;
        for (XSceneObject* camera : host.cameras)
            seen.emplace_back(camera ? camera->GetName() : "(none)");
        EXPECT_EQ(seen, std::vector<std::string>(c.switches.begin(), c.switches.end())) << c.label;
        // The area belongs to this pass of the loop, so the cycle is stopped and the manager's
        // pointer cleared before it is destroyed.
        mgr.StopCameraCycle();
        mgr.area = nullptr;
    }
}

// ---- the network session -----------------------------------------------------------------------

TEST_F(GameMgrTest, GameStateIsTakenOnlyByAClientAndOnlyFromTheHostsConnection)
{
    struct Case {
        bool host;
        int sender;
        uint32_t state;
        int expected;
    } const cases[] = {
        {false, 7, 2, 2},   // the host's connection
        {false, 3, 2, 0},   // another peer
        {false, 7, 5, 0},   // no such state
        {true, 7, 2, 0},    // the host decides its own state
    };
    for (const Case& c : cases) {
        // A new manager for each case starts in state 0, so a refused message shows as 0 and not
        // as a state left by an earlier case.
        TestGameMgr client;
        RecordingFlowHost flow;
        flow.host = c.host;
        client.SetFlowHost(&flow);
        NetworkMessage_GAME_STATE message;
        message.m_state = c.state;
        // The answer is false for the accepted message too, so only the game state tells whether
        // it was taken.
        EXPECT_FALSE(client.OnNetworkMessage(&message, c.sender));
        EXPECT_EQ(client.GetGameState(), c.expected) << c.host << " " << c.sender << " " << c.state;
        // Received, never echoed.
        EXPECT_TRUE(flow.sent.empty());
    }
}

// The loaded and options messages are passed on in the order they came; the state message is the
// manager's own business and is not. A null message is refused with false.
TEST_F(GameMgrTest, ObjectMessagesGoToTheDistributedObjectsWithTheirSender)
{
    NetworkMessage_GAME_CLIENT_LOADED loaded;
    NetworkMessage_GAME_OPTIONS options;
    NetworkMessage_GAME_STATE state;
    mgr.OnNetworkMessage(&loaded, 3);
    mgr.OnNetworkMessage(&options, 3);
    mgr.OnNetworkMessage(&state, 3);
    EXPECT_EQ(host.objectMessages, (std::vector<int>{NETWORK_MSG_TYPE_GAME_CLIENT_LOADED, NETWORK_MSG_TYPE_GAME_OPTIONS}));
    EXPECT_FALSE(mgr.OnNetworkMessage(nullptr, 3));
}

TEST_F(GameMgrTest, StatesAreSentByTheHostOnlyAndTheMessageGoesBackToThePool)
{
    // Without the host role the state still changes on this machine, but nothing is sent.
    mgr.SetGameState(1);
    EXPECT_TRUE(host.sent.empty());

    host.host = true;
    // Taken before the send to see that the message comes back. With three free, one is borrowed
    // and returned, which leaves three; with none free, one has to be made, and it then stays in
    // the pool as the first free one.
    const int free = XMessageManager::GetInstance().GetFreeCount(NETWORK_MSG_TYPE_GAME_STATE);
    mgr.SetGameState(2);
    ASSERT_EQ(host.sent.size(), 1u);
    NetworkMessage_GAME_STATE received;
    ASSERT_TRUE(received.Deserialize(host.sent[0].data(), int(host.sent[0].size())));
    EXPECT_EQ(received.m_state, 2u);
    EXPECT_EQ(XMessageManager::GetInstance().GetFreeCount(NETWORK_MSG_TYPE_GAME_STATE), free > 0 ? free : 1);
}

// SendGameOptions sends whenever it is called: the host flag is not set here, unlike for the state
// messages, so the decision is up to the caller.
TEST_F(GameMgrTest, GameOptionsCarryBytesTwoThreeFourZeroOneThenSixSevenFive)
{
    uint8_t* bytes = mgr.GetGameOptions().bytes;
    const uint8_t values[XGameOptions::kSize] = {3, 12, 7, 5, 9, 1, 0, 1, 200, 10, 0};
    for (int i = 0; i < XGameOptions::kSize; ++i)
        bytes[i] = values[i];
    ASSERT_TRUE(mgr.SendGameOptions());
    ASSERT_EQ(host.sent.size(), 1u);
    NetworkMessage_GAME_OPTIONS received;
    ASSERT_TRUE(received.Deserialize(host.sent[0].data(), int(host.sent[0].size())));
    // The numbers are bytes 2, 3, 4, 0 and 1 in that order: 7, 5, 9, then 3 and 12. The values all
    // differ, so a swapped pair would show.
    const int32_t expected[5] = {7, 5, 9, 3, 12};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(received.m_options[i], expected[i]) << i;
    // The flags are bytes 6, 7 and 5, which hold 0, 1 and 1.
    EXPECT_FALSE(received.m_flags[0]);
    EXPECT_TRUE(received.m_flags[1]);
    EXPECT_TRUE(received.m_flags[2]);
}

TEST_F(GameMgrTest, APeerThatConnectsToTheHostGetsItsPlayerAndTheOptions)
{
    int connection = 4;
    // The event's data is a pointer to the connection number, for the connecting and the leaving
    // peer alike.
    mgr.OnNetworkEvent(INetworkListener_Game::EVENT_PEER_CONNECTED, &connection);
    EXPECT_TRUE(host.calls.empty());   // not hosting
    host.host = true;
    mgr.OnNetworkEvent(INetworkListener_Game::EVENT_PEER_CONNECTED, &connection);
    mgr.OnNetworkEvent(INetworkListener_Game::EVENT_PEER_LEFT, &connection);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"add player 4", "remove peer 4"}));
    // One message for two events: the options go to the peer that connects, and its leaving sends
    // nothing.
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(NetworkMessage::PeekType(host.sent[0].data()), NETWORK_MSG_TYPE_GAME_OPTIONS);
}

// ---- the party: scores and deathmatch rounds ---------------------------------------------------

struct Member : XHumanoid {};

// Publishes a party of its own for the test. The party does not own the members added here; the
// fixture does, which is why they are taken out by hand at the end.
class PartyGameTest : public GameMgrTest {
protected:
    PartyGameTest() : m_saved(g_pParty) { g_pParty = &party; }
    // Every member leaves the party before anything is destroyed, and the global is put back
    // before the party itself goes.
    ~PartyGameTest() override
    {
        for (Member* member : members)
            party.RemoveCombatant(member, false);
        g_pParty = m_saved;
    }
    // Gives the members the object ids 0x100, 0x101 and so on, by which a score message names
    // them. The count starts at 0 on each call, so a second call in one test would repeat the ids.
    void AddMembers(int count)
    {
        for (int i = 0; i < count; ++i) {
            owned.emplace_back(new Member);
            members.push_back(owned.back().get());
            members.back()->GetDistributed().SetObjectId(0x100u + uint32_t(i));
            party.AddMember(members.back());
        }
    }

    XObjectRegistry::Scope registry;
    // Declared before the party so that the members outlive it.
    std::vector<std::unique_ptr<Member>> owned;
    std::vector<Member*> members;
    XParty party;

private:
    XParty* m_saved;
};

TEST_F(PartyGameTest, NineMembersMakeNineScoreEntriesAndNineLines)
{
    AddMembers(9);
    for (int i = 0; i < 9; ++i) {
        members[size_t(i)]->SetScore(XCombatant::SCORE_KILLS, i);
        members[size_t(i)]->SetScore(XCombatant::SCORE_DEATHS, 20 - i);
    }
    // SendScores also prints one line for each member, so the output is captured around the call
    // and compared as a whole further down.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mgr.SendScores());
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(host.sent.size(), 1u);
    NetworkMessage_GAME_SCORE received;
    ASSERT_TRUE(received.Deserialize(host.sent[0].data(), int(host.sent[0].size())));
    std::string expected;
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(received.m_objectIds[i], 0x100u + uint32_t(i));
        EXPECT_EQ(received.m_firstScores[i], i);
        EXPECT_EQ(received.m_secondScores[i], 20 - i);
        char line[64];
        // Member 3, for example, gives "Score [3]: 00000103, 3 17": its id as eight hex digits,
        // then kills and deaths.
        std::snprintf(line, sizeof line, "Score [%d]: %08x, %d %d\n", i, 0x100 + i, i, 20 - i);
        expected += line;
    }
    // The message has room for more members than there are; an unused place carries the object id
    // 0.
    EXPECT_EQ(received.m_objectIds[9], 0u);
    EXPECT_EQ(printed, expected);
}

TEST_F(PartyGameTest, ADeathmatchRoundEndsAtTheFragLimitAndResetsTenSecondsLater)
{
    // The party sends the reset scores through the engine's actor host, which hands them to the
    // game manager.
    struct ScoresToManager : NullActorHost {
        // Has no null check, so the manager must be set before the party resets its scores.
        void SendScores() override { manager->SendScores(); }
        XGameMgr* manager = nullptr;
    } actors;
    actors.networkGame = actors.networkHost = true;
    actors.manager = &mgr;
    AddMembers(2);
    mgr.SetGameMode(XGameMgr::MODE_LAN);
    host.host = true;
    mgr.CreateRules();
    mgr.SetGameState(XGameMgr::STATE_PLAYING);
    // One kill short of the limit. The nine deaths of the other member are there to show that the
    // round goes on with both scores high.
    members[0]->SetScore(XCombatant::SCORE_KILLS, 9);
    members[1]->SetScore(XCombatant::SCORE_DEATHS, 9);
    Frame();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);

    // Exactly the limit ends the round.
    members[0]->SetScore(XCombatant::SCORE_KILLS, 10);
    Frame();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_LEVEL_OVER);
    EXPECT_TRUE(hud.waiting);

    // Drops the messages sent so far, so that the first and last ones checked below belong to the
    // new round.
    host.sent.clear();
    // The frame after this is still short of ten seconds and must change nothing; the next tenth
    // of a second takes it past the limit.
    Advance(9.9f);
    Frame();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_LEVEL_OVER);
    Advance(0.1f);
    // Resetting the scores sends them, and sending prints them; the capture only keeps those lines
    // out of the test's output.
    testing::internal::CaptureStdout();
    Frame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);
    for (Member* member : members) {
        EXPECT_EQ(member->GetScore(XCombatant::SCORE_KILLS), 0);
        EXPECT_EQ(member->GetScore(XCombatant::SCORE_DEATHS), 0);
    }
    // The scores, then the new state.
    ASSERT_GE(host.sent.size(), 2u);
    EXPECT_EQ(NetworkMessage::PeekType(host.sent[0].data()), NETWORK_MSG_TYPE_GAME_SCORE);
    EXPECT_EQ(NetworkMessage::PeekType(host.sent.back().data()), NETWORK_MSG_TYPE_GAME_STATE);
    // The waiting display is checked after one more frame in the playing state.
    Frame();
    EXPECT_FALSE(hud.waiting);
}

TEST_F(PartyGameTest, ALevelItsScriptEndsEndsEveryFightAndStopsTheLevelClock)
{
    AddMembers(2);
    // One fights from a search, the other stands idle.
    members[0]->ResetToState(STATE_SEARCH);
    // Pushed on top of the search, so this member has two states. Ending the level must clear
    // both, or the member would fall back to the search and could start to fight again.
    members[0]->PushState(STATE_BUNKER_COMBAT);
    members[1]->ResetToState(STATE_IDLE);
    mgr.CreateRules();
    mgr.BeginLevelState();
    mgr.StartGameTimer();
    Advance(3.0f);
    const float ended = mgr.GetGameTime();
    // Called directly, as a level's script would do it; no rule of the level has been met at this
    // point.
    mgr.GetRules()->EndLevel();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_LEVEL_OVER);
    for (Member* member : members) {
        // Nothing left under it that would take the fight up again.
        EXPECT_EQ(member->GetCurrentState(), STATE_COMBAT_OVER);
        EXPECT_EQ(member->GetStateDepth(), 1);
    }
    // The results screen shows the time the level ended with.
    Advance(5.0f);
    Frame();
    // Five more seconds have passed, yet the time must equal the one read just before the end,
    // about 3 seconds.
    EXPECT_FLOAT_EQ(mgr.GetGameTime(), ended);
    // A restart runs the clock from 0 again.
    mgr.BeginLevelState();
    Advance(1.0f);
    EXPECT_NEAR(mgr.GetGameTime(), 1.0f, 1e-4f);
}

// The host flag stays unset, which makes this machine a client. The 50 kills are far over the
// limit of 10 that ends a round on the host.
TEST_F(PartyGameTest, OnAClientTheDeathmatchRulesDoNothing)
{
    AddMembers(1);
    mgr.SetGameMode(XGameMgr::MODE_LAN);
    mgr.CreateRules();
    mgr.SetGameState(XGameMgr::STATE_PLAYING);
    members[0]->SetScore(XCombatant::SCORE_KILLS, 50);
    Frame();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);
}

// ---- level completion --------------------------------------------------------------------------

class LevelTest : public GameMgrTest {
protected:
    // The area is a member of the fixture, so it is already built when the manager gets its
    // address.
    LevelTest() { mgr.area = &area; }
    ~LevelTest() override
    {
        for (auto& item : items)
            item->SetParentMgr(nullptr);
    }
    // An item of the area; active unless 'collected'.
    XPlacedItem& AddItem(bool critical, bool collected)
    {
        items.emplace_back(new XPlacedItem);
        XPlacedItem& item = *items.back();
        item.SetTraitText("PlacedItem.Level Critical", critical ? "true" : "false");
        if (!collected)
            item.Reset(false);
        // The area takes the item over here. The returned reference is to the item itself and not
        // to its place in the vector, so it stays good after pop_back for as long as the area
        // keeps the item.
        area.GetObjects().AddChild(items.back().release());
        items.pop_back();
        return item;
    }

    XObjectRegistry::Scope registry;
    XArea area;
    std::vector<std::unique_ptr<XPlacedItem>> items;
};

TEST_F(LevelTest, ACampaignLevelIsCompleteWhenItsCriticalItemsAndObjectsAreDone)
{
    XPlacedObjectMesh objectA, objectB;
    mgr.AddLevelCritical(&objectA);
    mgr.AddLevelCritical(&objectB);
    XPlacedItem& critical = AddItem(true, false);
    AddItem(false, false);   // not critical: never counts
    AddItem(true, true);     // collected

    // Completion needs everything at once: no critical item open, both objects destroyed and the
    // player alive. Only the third row has all of it, and each other row fails by one condition.
    struct Case {
        bool itemOpen;
        bool aDestroyed;
        bool bDestroyed;
        bool dead;
        bool complete;
    } const cases[] = {
        {true, true, true, false, false},    // objects all destroyed, an item still open
        {false, true, false, false, false},  // an object stands
        {false, true, true, false, true},
        {false, true, true, true, false},    // the player is dead
    };
    for (const Case& c : cases) {
        // An item's visibility stands for whether it is still to be collected, which lets the same
        // item be opened and closed from case to case.
        critical.SetVisible(c.itemOpen);
        host.destroyed.clear();
        if (c.aDestroyed)
            host.destroyed.insert(&objectA);
        if (c.bDestroyed)
            host.destroyed.insert(&objectB);
        host.dead = c.dead;
        EXPECT_EQ(mgr.IsLevelComplete(), c.complete) << c.itemOpen << c.aDestroyed << c.bDestroyed << c.dead;
    }
    // Without an area the level is not complete, even with the item closed, both objects destroyed
    // and the player alive, the same state that passed above.
    mgr.area = nullptr;
    critical.SetVisible(false);
    host.destroyed = {&objectA, &objectB};
    host.dead = false;
    EXPECT_FALSE(mgr.IsLevelComplete());
}

TEST_F(LevelTest, ACriticalItemDeletedAfterTheListWasMadeNoLongerCounts)
{
    XPlacedItem& kept = AddItem(true, false);
    XPlacedItem* deleted = &AddItem(true, false);
    EXPECT_FALSE(mgr.IsLevelComplete());
    EXPECT_EQ(mgr.CountOpenCriticalItems(), 2);
    // Destroys the item, so the pointer must not be used after this. The count has to fall from 2
    // to 1 without the manager being told of the deletion.
    area.GetObjects().DestroyChild(deleted);
    EXPECT_EQ(mgr.CountOpenCriticalItems(), 1);
    kept.SetVisible(false);
    EXPECT_EQ(mgr.CountOpenCriticalItems(), 0);
    EXPECT_TRUE(mgr.IsLevelComplete());
}

TEST_F(LevelTest, OutsideTheCampaignTheLevelIsCompleteWhenThePartyWonIt)
{
    XParty party;
    XParty* saved = g_pParty;
    g_pParty = &party;
    mgr.SetPlayMode(1);
    // An open critical item would hold up a campaign level; here it must make no difference, as
    // the party's flag alone decides.
    AddItem(true, false);
    EXPECT_FALSE(mgr.IsLevelComplete());
    party.SetLevelWon(true);
    EXPECT_TRUE(mgr.IsLevelComplete());
    // The party is local to the test, so the global is put back before it goes. The checks above
    // are EXPECTs, which do not leave the test early and skip this.
    g_pParty = saved;
}

TEST_F(LevelTest, TheBonusLevelCountdownPlaysOneCuePerFrame)
{
    area.SetTraitText("Area.Is Bonus Level", "true");
    area.SetTraitText("Statistics.Time To Complete", "30");
    mgr.CreateRules();
    mgr.BeginLevelState();
    ASSERT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);
    host.calls.clear();
    // 2 s left at the first check.
    Advance(28.0f - GameFlowFixture::kStep);
    Frame();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"cue 0 50"}));
    Frame();
    // Both cues are already due with 2 seconds left, but a frame plays only one, so the second has
    // to wait for the next frame. The third frame adds none, as neither is repeated.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"cue 0 50", "cue 0 51"}));
    Frame();
    EXPECT_EQ(host.calls.size(), 2u);

    // Time runs out: the player goes and the end timer starts.
    Advance(2.0f);
    Frame();
    ASSERT_FALSE(hud.events.empty());
    EXPECT_EQ(hud.events.back(), std::make_pair(17, 43));
    // The level counts as over as soon as the time has run out, while the state changes to
    // STATE_LEVEL_OVER only after the end timer's 5 seconds.
    EXPECT_TRUE(mgr.IsLevelOver());
    EXPECT_FALSE(host.control);
    Advance(5.0f);
    Frame();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_LEVEL_OVER);
    EXPECT_TRUE(hud.results);
    // The results come alone: the puzzle HUDs go first.
    ASSERT_GE(hud.calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(hud.calls.end() - 3, hud.calls.end()),
              (std::vector<std::string>{"reset hud", "hide puzzle huds", "screen ResultsHud"}));
}

// With a par time of 10 the warning is due at 20 seconds. The frame after 19.9 comes just before
// it, and the two frames after a further 0.2 must bring one event between them.
TEST_F(LevelTest, ANormalLevelWarnsOnceAtTwiceItsParTime)
{
    area.SetTraitText("Statistics.Time To Complete", "10");
    mgr.CreateRules();
    mgr.BeginLevelState();
    hud.events.clear();
    Advance(19.9f);
    Frame();
    EXPECT_TRUE(hud.events.empty());
    Advance(0.2f);
    Frame();
    Frame();
    EXPECT_EQ(hud.events, (std::vector<std::pair<int, int>>{{17, 44}}));
    // No critical combatants: the rules never conclude it; the script's EndLevel does.
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);
}

TEST_F(LevelTest, ADeadPlayerLosesALevelWithoutCriticalCombatantsOnceItsDeathTimeHasRun)
{
    mgr.CreateRules();
    mgr.BeginLevelState();
    host.dead = true;
    Frame();
    // Still falling: nothing is decided yet.
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);
    EXPECT_FALSE(mgr.IsLevelOver());
    // Being dead is not enough: the rules wait until the host reports that the death time has run,
    // and only then take the control away and start the loss delay.
    host.deathTimerRun = true;
    Frame();
    EXPECT_TRUE(mgr.IsLevelOver());
    EXPECT_FALSE(host.control);
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);
    // The loss delay (5 s without the player's trait) ends it on the results.
    Advance(4.9f);
    Frame();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);
    Advance(0.2f);
    Frame();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_LEVEL_OVER);
    EXPECT_TRUE(hud.results);
    EXPECT_EQ(hud.calls.back(), "screen ResultsHud");
}

// No scab plant is set up in the host's statistics, so there is nothing left to destroy and the
// goal counts as reached at the first check.
TEST_F(LevelTest, AScabAttackWithoutScabPlantsMeetsItsGoalOnTheFirstFrame)
{
    mgr.SetPlayMode(1);
    mgr.CreateRules();
    mgr.BeginLevelState();
    Frame();
    auto* rules = dynamic_cast<XAttackRules*>(mgr.GetRules());
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(rules->IsGoalReached());
    EXPECT_EQ(mgr.handlers, (std::vector<std::string>{"handleLevelComplete"}));
    // The goal is still met on this frame, but the level's handler must not be called again.
    Frame();
    EXPECT_EQ(mgr.handlers.size(), 1u);
}

// Each attack kind waits for its own counter alone: the other kinds' counters full, and its own
// one short, the run goes on; the last of its targets meets the goal.
TEST_F(LevelTest, EachAttackKindMeetsItsGoalWhenItsOwnCounterReachesItsTotal)
{
    // The counters stand in the order of the play modes 1 to 3, with the totals below in the same
    // order, so play mode m waits for entry m - 1.
    uint32_t* const counts[] = {&host.stats.trackedCount[TRACKING_GROUP_SCAB_PLANT], &host.stats.essenceCollected,
                                &host.stats.trackedCount[TRACKING_GROUP_SECRETS]};
    uint32_t* const totals[] = {&host.stats.trackedTotal[TRACKING_GROUP_SCAB_PLANT], &host.stats.essenceTotal,
                                &host.stats.trackedTotal[TRACKING_GROUP_SECRETS]};
    for (int mode = 1; mode <= 3; ++mode) {
        mgr.handlers.clear();
        mgr.SetPlayMode(mode);
        mgr.CreateRules();
        mgr.BeginLevelState();
        // Gives the mode's own counter 2 of 3 and the two others 3 of 3. Rules that looked at the
        // wrong counter would reach their goal on the next frame.
        for (int kind = 0; kind < 3; ++kind) {
            *totals[kind] = 3;
            *counts[kind] = kind == mode - 1 ? 2 : 3;
        }
        Frame();
        auto* rules = dynamic_cast<XAttackRules*>(mgr.GetRules());
        ASSERT_NE(rules, nullptr) << mode;
        EXPECT_FALSE(rules->IsGoalReached()) << mode;
        EXPECT_TRUE(mgr.handlers.empty()) << mode;
        // Raises the mode's own counter from 2 to 3, the only change between the two frames.
        ++*counts[mode - 1];
        Frame();
        EXPECT_TRUE(rules->IsGoalReached()) << mode;
        EXPECT_EQ(mgr.handlers, (std::vector<std::string>{"handleLevelComplete"})) << mode;
    }
}

// The attack results read the outcome from the party: a goal met alive wins the run, a death
// loses it, and the next start forgets it.
TEST_F(LevelTest, AnAttackGoalMetAliveWinsTheRunAndADeathLosesIt)
{
    XParty party;
    XParty* saved = std::exchange(g_pParty, &party);
    for (bool dead : {false, true}) {
        // Left on purpose as a win, so that the check after BeginLevelState proves that the start
        // clears it.
        party.SetLevelWon(true);   // from an earlier run
        host.dead = false;
        mgr.SetPlayMode(1);
        mgr.CreateRules();
        mgr.BeginLevelState();
        EXPECT_FALSE(party.IsLevelWon()) << dead;
        // Set only after the level has started. With no plants set up the goal is met on the very
        // next frame, so in both passes the player's life alone decides between a win and a loss.
        host.dead = dead;
        Frame();
        EXPECT_EQ(party.IsLevelWon(), !dead) << dead;
        EXPECT_EQ(mgr.IsLevelComplete(), !dead) << dead;
    }
    g_pParty = saved;
}

// A timed callback of the test's kind.
struct Cue : XTimerCallback {
    explicit Cue(bool cinematic) : XTimerCallback(100.0f), cinematic(cinematic) {}
    void Fire(XSceneObject*) override {}
    // The answer that tells the two kinds of timer apart when a level is quit.
    bool IsIGC() const override { return cinematic; }
    bool cinematic;
};

// The actor hangs in the scene's party and has one timer of each kind. Quitting has to remove the
// cinematic one and spare the other, which takes the count from 2 to 1.
TEST_F(LevelTest, QuittingLeavesTheLevelOverWithNoState)
{
    SceneFixture world;
    auto* actor = new XSceneObject();
    actor->SetName("Actor");
    world.scene.GetParty().AddChild(actor);
    actor->AddTimedCallback(new Cue(true));
    actor->AddTimedCallback(new Cue(false));
    mgr.CreateRules();
    mgr.BeginLevelState();
    mgr.QuitLevel();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_NONE);
    EXPECT_TRUE(mgr.IsLevelOver());
    EXPECT_EQ(host.calls.back(), "stop category 5");
    EXPECT_EQ(hud.calls.back(), "clear fade texts");
    EXPECT_EQ(actor->GetTimedCallbackCount(), 1) << "the cinematic timer is gone, the other stays";
}

}  // namespace

namespace {

TEST_F(GameMgrTest, AnAreaChangeQuitsTheLevelAndStartsTheNextOneSecondLater)
{
    mgr.CreateRules();
    mgr.BeginLevelState();
    mgr.RestartAreaChangeTimer();
    host.calls.clear();
    // Twenty-nine frames are still less than the one second to wait, so the level has to be
    // playing and the change pending.
    for (int frame = 0; frame < 29; ++frame)
        Frame();
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);
    EXPECT_TRUE(mgr.IsAreaChangePending());
    Advance(0.1f);
    Frame();
    EXPECT_FALSE(mgr.IsAreaChangePending());
    // Quit, the player reset; without a scene no area is there to start, and the quit state stays.
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "reset player"), host.calls.end());
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_NONE);
    EXPECT_TRUE(mgr.IsLevelOver());
}

}  // namespace

namespace {

// Names an area that the test never creates, so the start of the level has to fail.
struct NamedAreaHost : RecordingFlowHost {
    const char* GetPendingAreaName() const override { return "Nowhere"; }
};

TEST(GameMgrStart, AnAreaThatIsNotThereLeavesThePreviousLevelAsItWas)
{
    // This test does not use the flow fixture, so it brings its own clocks and puts the engine's
    // pointer back at the end.
    XEngineClocks clocks;
    clocks.m_fGameTime = 1.0f;
    XEngineClocks* saved = std::exchange(g_pEngineClocks, &clocks);
    TestGameMgr mgr;
    NamedAreaHost host;
    RecordingHudLink hud;
    mgr.SetFlowHost(&host);
    mgr.SetHudLink(&hud);
    mgr.CreateRules();
    mgr.BeginLevelState();
    XGameRules* rules = mgr.GetRules();
    host.calls.clear();
    hud.calls.clear();
    // The area must be looked up before anything is changed. If the start reset the level first,
    // the rules, the state or the recorded calls would show it.
    mgr.StartLevel(false);
    EXPECT_EQ(mgr.GetRules(), rules);
    EXPECT_EQ(mgr.GetGameState(), XGameMgr::STATE_PLAYING);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(hud.calls.empty());
    g_pEngineClocks = saved;
}

// The level's area by name; the scene host's area name is the folder of its region's file.
struct PendingAreaHost : RecordingFlowHost {
    std::string pending;
    const char* GetPendingAreaName() const override { return pending.c_str(); }
};

TEST(GameMgrStart, AnAreaOfNoLoadedRegionComesWithItsRegionsFile)
{
    XObjectRegistry::Scope registry;
    RegisterCameraTypes();   // an area holds its start positions
    SceneFixture fixture;
    // The region's file lists its area by folder, so the area's own file has to lie in Dock
    // beneath Harbor.
    fixture.WriteSceneFile("Harbor/Region.bin", RegionFile("Harbor", {"Dock\\"}));
    fixture.WriteSceneFile("Harbor/Dock/Area.bin", AreaFile("Dock"));
    TestGameMgr mgr;
    PendingAreaHost host;
    RecordingHudLink hud;
    mgr.SetFlowHost(&host);
    mgr.SetHudLink(&hud);
    host.pending = "Dock";
    fixture.host.areaName = "Harbor";
    // Makes sure the area is not loaded yet, so that finding it after the start proves that the
    // region's file was read.
    ASSERT_EQ(fixture.scene.FindArea("Dock"), nullptr);
    mgr.StartLevel(false);
    EXPECT_NE(fixture.scene.FindArea("Dock"), nullptr) << "read with the Harbor's region file";
    // A region file that cannot be read takes nothing away.
    host.pending = "Quay";
    // There is no region file in this folder, so the start fails; the region loaded before and its
    // area must both still be there.
    fixture.host.areaName = "Nowhere";
    mgr.StartLevel(false);
    EXPECT_EQ(fixture.scene.GetRegions().GetChildCount(), 1);
    EXPECT_NE(fixture.scene.FindArea("Dock"), nullptr);
}

}  // namespace

namespace {

// ---- the hologram manager ----------------------------------------------------------------------

XItemHardHologram HardHologram(const char* stage)
{
    // Uses EXPECT because an ASSERT can only stand in a function that returns nothing.
    XItemHardHologram item;
    EXPECT_TRUE(item.SetTraitText("Hologram.Stage", stage));
    return item;
}

TEST_F(GameMgrTest, SetupHologramsTakesTheInventorysHardHolograms)
{
    ASSERT_NE(mgr.GetHologramMgr(), nullptr);
    // Takes the inventory away first to show that the set-up copes with none and leaves the list
    // of definitions empty.
    XInventory* previous = std::exchange(g_pInventory, nullptr);
    mgr.SetupHolograms();
    EXPECT_EQ(mgr.GetHologramMgr()->GetDefinitionCount(), 0) << "no inventory, no definitions";

    // The records below name their classes by type id, so the classes are registered before the
    // inventory is read.
    itemtest::RegisterItemClasses();
    itemtest::InventoryBytes bytes;
    // The 2 at the end of this line announces the two hard hologram records that follow.
    bytes.Int32(XInventory::kVersion).Int32(0).Int32(0).Int32(0).Int32(2);
    bytes.Record(TypeId::XItemHardHologram, "Barrier", HardHologram("1"));
    bytes.Record(TypeId::XItemHardHologram, "Decoy", HardHologram("0"));
    bytes.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);
    XInventory inventory;
    ASSERT_TRUE(itemtest::LoadBytes(inventory, bytes.Get()));
    g_pInventory = &inventory;
    mgr.SetupHolograms();
    // Put back before the checks, since a failing ASSERT would leave the test with the global
    // still pointing at the local inventory.
    g_pInventory = previous;
    ASSERT_EQ(mgr.GetHologramMgr()->GetDefinitionCount(), 2);
    // Barrier was written first with stage 1 and Decoy second with stage 0, yet Decoy is at index
    // 0: the place of a definition matches its stage and not its place in the inventory.
    EXPECT_STREQ(mgr.GetHologramMgr()->GetDefinition(0)->GetName(), "Decoy");
    EXPECT_STREQ(mgr.GetHologramMgr()->GetDefinition(1)->GetName(), "Barrier");
}

}  // namespace
