/*
 * Carries out the game flow's requests on the player, camera, sound, movie and network managers.
 * Pointers are looked up at the time of each request and not kept, so a request made while its
 * target is absent does nothing or returns a fallback. The player is reached in two ways: as the
 * party's XHumanoid for general actions, and as XPlayerUser::Local() for control, experience,
 * stats and networking. Two members stand in when there is no XPlayerUser: m_bControl for the
 * control state and m_stats for the statistics.
 */
#include "app/XEngineGameFlowHost.h"

#include "game/actors/XPlayerUser.h"

#include "app/XEngine.h"
#include "audio/XGameSound.h"
#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "camera/XCombatAI.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XGun.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/enemies/XAI.h"
#include "movie/XBinkMovieMgrWin32.h"
#include "net/XDistributedObjectManager.h"
#include "core/XTrace.h"
#include "net/XNetworkManager.h"
#include "render/XGraphicsWin32.h"
#include "scene/XPlacedObjectMesh.h"

#include <cstring>

namespace {

XHumanoid* LocalPlayer() { return g_pParty ? g_pParty->GetLocalPlayer() : nullptr; }

// The cast is unchecked, so g_pGraphics must be an XGraphicsWin32 whenever it is set; null stays
// null.
XGraphicsWin32* Graphics() { return static_cast<XGraphicsWin32*>(g_pGraphics); }

}  // namespace

XEngineGameFlowHost::XEngineGameFlowHost(XEngine& engine) : m_engine(engine)
{
    // Cleared here because GetPlayerStats can hand this block out before any player exists.
    m_stats.Clear();
}

int XEngineGameFlowHost::GetPlayerDifficulty() const
{
    return m_engine.m_nPlayerDifficulty;
}

bool XEngineGameFlowHost::HasPlayer() const
{
    return LocalPlayer() != nullptr;
}

// No player counts as not dead, so a caller that must tell the two apart also needs HasPlayer.
bool XEngineGameFlowHost::IsPlayerDead() const
{
    const XHumanoid* player = LocalPlayer();
    return player && player->IsDead();
}

bool XEngineGameFlowHost::HasPlayerDeathTimerRun() const
{
    const XHumanoid* player = LocalPlayer();
    // Death is tested first, so a living player gives false whatever its timer says.
    return player && player->IsDead() && player->HasDeathTimeRun();
}

void XEngineGameFlowHost::ResetPlayer()
{
    if (XHumanoid* player = LocalPlayer())
        player->Reset(false);
}

void XEngineGameFlowHost::SetPlayerControl(bool enabled)
{
    // Remembered even without a player, so that IsPlayerControlEnabled can answer in the meantime.
    // Once a player exists, its own state decides and this value is not consulted.
    m_bControl = enabled;
    if (XPlayerUser* player = XPlayerUser::Local())
        player->EnableControl(enabled);
}

bool XEngineGameFlowHost::IsPlayerControlEnabled() const
{
    const XPlayerUser* player = XPlayerUser::Local();
    return player ? !player->IsControlDisabled() : m_bControl;
}

void XEngineGameFlowHost::EndPlayerEffects()
{
    XPlayerUser* player = XPlayerUser::Local();
    if (!player)
        return;
    player->ClearTimedEffects();
    // The gun is optional; the timed effects and the hand are reset with or without one.
    if (XGun* gun = player->GetGun())
        gun->PutAwaySecondary();
    player->ResetHand();
}

void XEngineGameFlowHost::RemovePlayerHologram()
{
    XPlayerUser* player = XPlayerUser::Local();
    if (XHologramEmitter* emitter = player ? player->GetHologramEmitter() : nullptr)
        emitter->RemoveHologram();
}

void XEngineGameFlowHost::AwardExperience(float points)
{
    if (XPlayerUser* player = XPlayerUser::Local())
        player->AddXP(points);
}

void XEngineGameFlowHost::AwardAreaExperience()
{
    if (XPlayerUser* player = XPlayerUser::Local())
        player->AddAreaXP();
}

// Knows two names, compared exactly and with case. Another name, a null name or a missing player
// gives the caller's fallback.
float XEngineGameFlowHost::GetPlayerFloat(const char* name, float fallback) const
{
    const XPlayerUser* player = XPlayerUser::Local();
    if (!player || !name)
        return fallback;
    if (std::strcmp(name, "Player.Delay After Round Loss") == 0)
        return player->GetDelayAfterRoundLoss();
    if (std::strcmp(name, "Player.Delay After Bonus Round") == 0)
        return player->GetDelayAfterBonusRound();
    return fallback;
}

void XEngineGameFlowHost::PlayPlayerIdle()
{
    if (XHumanoid* player = LocalPlayer())
        player->PlayIdleAnimation(0.0f, true);
}

void XEngineGameFlowHost::HidePlayer()
{
    if (XHumanoid* player = LocalPlayer())
        player->SetVisible(false);
}

// The text belongs to the engine's area name, so it should not be held across a change of that
// name.
const char* XEngineGameFlowHost::GetPendingAreaName() const
{
    return m_engine.m_strAreaName.GetText();
}

void XEngineGameFlowHost::ShowLoadingScreen(bool shown)
{
    if (XGraphicsWin32* graphics = Graphics()) {
        if (shown)
            graphics->BeginLoadingScreen();
        else
            graphics->EndLoadingScreen();
    }
}

void XEngineGameFlowHost::HideMouseCursor()
{
    if (g_pGraphics)
        g_pGraphics->ShowCursor(false);
}

void XEngineGameFlowHost::PlayCue(int bank, int cue)
{
    if (g_pGameSound)
        g_pGameSound->PlayCue(bank, cue, {});
}

void XEngineGameFlowHost::StopCue(int bank, int cue)
{
    if (g_pGameSound)
        g_pGameSound->StopCue(bank, cue);
}

void XEngineGameFlowHost::StopSoundCategory(int category)
{
    if (g_pGameSound)
        g_pGameSound->StopCategory(category, true);
}

void XEngineGameFlowHost::StopMovie()
{
    if (g_pMovieMgr && g_pMovieMgr->IsOpen())
        g_pMovieMgr->Stop();
}

void XEngineGameFlowHost::FadeInCurrentCamera()
{
    if (XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr)
        camera->StartFade(true, false);
}

void XEngineGameFlowHost::ResetCameraZoom()
{
    if (XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr)
        camera->ResetZoom();
}

void XEngineGameFlowHost::SwitchCamera(XSceneObject* camera)
{
    // An object that is not an XCamera fails the cast, and the current camera then stays in place.
    if (XCamera* target = XCast<XCamera>(camera); target && g_pCameraMgr)
        g_pCameraMgr->SetCamera(target, 0.0f, false, false);
}

void XEngineGameFlowHost::ForgetCombatZone()
{
    if (g_pCombatAI)
        g_pCombatAI->SetCurrentCombatZone(nullptr);
}

void XEngineGameFlowHost::ResetAI()
{
    if (g_pAI)
        g_pAI->Reset();
}

// An object without destructibles has nothing to destroy, so it holds no level open.
bool XEngineGameFlowHost::IsObjectDestroyed(const XPlacedObjectMesh& object) const
{
    return !object.HasDestructibles() || object.AreAllDestructiblesDestroyed();
}

void XEngineGameFlowHost::DeleteAmmunitionInFlight()
{
    if (g_pAmmunitionMgr)
        g_pAmmunitionMgr->Clear();
}

// Counts the objects for which IsObjectDestroyed would be false, so the two tests must change
// together. Of three objects, one without destructibles, one fully destroyed and one still intact,
// the result is 1. An empty array gives 0, and the entries must not be null.
int XEngineGameFlowHost::CountStandingObjects(const TArray<XPlacedObjectMesh*>& objects) const
{
    int standing = 0;
    for (const XPlacedObjectMesh* object : objects)
        standing += object->HasDestructibles() && !object->AreAllDestructiblesDestroyed();
    return standing;
}

// ---- the network session

bool XEngineGameFlowHost::IsNetworkHost() const
{
    return g_pNetworkMgr && g_pNetworkMgr->IsHost();
}

int XEngineGameFlowHost::GetHostConnection() const
{
    const int connection = g_pNetworkMgr ? g_pNetworkMgr->GetHostConnection() : 0;
    // Zero and negative values, and a missing network manager, all become -1, so a caller has one
    // value to test for no host connection.
    return connection > 0 ? connection : -1;
}

bool XEngineGameFlowHost::SendToAll(NetworkMessage& message)
{
    // Before the session has a peer nothing goes: a peer learns the state when it joins.
    return g_pNetworkMgr && g_pNetworkMgr->SendToAll(&message, kMessageFlagReliable);
}

void XEngineGameFlowHost::HandleObjectMessage(NetworkMessage& message, int sender)
{
    if (g_pDistributedObjectMgr)
        g_pDistributedObjectMgr->HandleMessage(message, sender);
}

void XEngineGameFlowHost::AddNetworkedPlayer(int connection)
{
    if (!g_pDistributedObjectMgr)
        return;
    // The host's own player is distributed from the first peer on, so each view sends it.
    if (XPlayerUser* local = XPlayerUser::Local()) {
        XDistributedObject& object = local->GetDistributed();
        // Looked up by id but compared by address: an id that is unknown, or that leads to another
        // object, means this player still has to be registered. For later peers the test finds the
        // player itself and registration is not repeated.
        if (g_pDistributedObjectMgr->FindObject(object.GetObjectId()) != &object)
            local->RegisterWithNetwork();
    }
    // Comes after the local player's registration, so that the player is already among the
    // distributed objects when the peer is added. A failed add is not passed to the caller; it
    // only changes the trace line.
    const bool added = g_pDistributedObjectMgr->AddPeer(connection);
    // Zeroed so that the trace prints an empty name when there is no network manager to fill it.
    char name[kPlayerNameSize] = {};
    if (g_pNetworkMgr)
        g_pNetworkMgr->GetPeerName(connection, name);
    TraceMessage("network peer %d joined as \"%s\"%s", connection, name, added ? "" : " without a networked player");
}

void XEngineGameFlowHost::RemovePeerObjects(int connection)
{
    if (!g_pDistributedObjectMgr)
        return;
    // The result only chooses the wording of the trace; a peer that had nothing to remove is still
    // logged as having left.
    const bool removed = g_pDistributedObjectMgr->RemovePeer(connection);
    TraceMessage("network peer %d left%s", connection, removed ? " with its objects" : "");
}

void XEngineGameFlowHost::SetPlayerChainCount(int count)
{
    if (XPlayerUser* player = XPlayerUser::Local())
        player->SetChainGroupCount(count);
}

XPlayerStats* XEngineGameFlowHost::GetPlayerStats()
{
    XPlayerUser* player = XPlayerUser::Local();
    return player ? &player->GetMutableStats() : &m_stats;
}
