#include "app/XEngineActorHost.h"

#include "app/XEngineWin32.h"
#include "camera/XCombatAI.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XProfileData.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/items/XHologram.h"
#include "game/items/XHologramMgr.h"
#include "audio/XGameSound.h"
#include "game/flow/XAward.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XProfileData.h"
#include "hud/XInterfaceMgr.h"
#include "net/NetworkMessage.h"
#include "net/XNetworkManager.h"
#include "app/XEngineMenuHost.h"
#include "menus/XMainHud.h"

int XEngineActorHost::GetGameMode() const
{
    return g_pGameMgr ? g_pGameMgr->GetGameMode() : kSinglePlayer;
}

bool XEngineActorHost::IsNetworkGame() const
{
    return g_pGameMgr && g_pGameMgr->IsNetworkGame();
}

bool XEngineActorHost::IsNetworkHost() const
{
    return g_pGameMgr && g_pGameMgr->IsNetworkHost();
}

int XEngineActorHost::GetGameState() const
{
    return g_pGameMgr ? g_pGameMgr->GetGameState() : 1;
}

bool XEngineActorHost::IsLevelOver() const
{
    return g_pGameMgr && g_pGameMgr->IsLevelOver();
}

float XEngineActorHost::GetGameTime() const
{
    return g_pGameMgr ? g_pGameMgr->GetGameTime() : m_engine.GetClocks().m_fGameTime;
}

int XEngineActorHost::RandomBelow(int count)
{
    if (count < 1)
        return 0;
    if (g_pGameMgr)
        return g_pGameMgr->RandomBelow(count);
    const int value = int(FastRandom::Random01() * float(count));
    return value < count ? value : count - 1;
}

int XEngineActorHost::GetMatchOption(int index) const
{
    if (!g_pGameMgr || index < 0 || index >= XGameOptions::kSize)
        return 0;
    return g_pGameMgr->GetGameOptions().bytes[index];
}

void XEngineActorHost::SendScores()
{
    if (g_pGameMgr)
        g_pGameMgr->SendScores();
}

// Waits for the destructibles' tracking, which gives each open object its letter.
int XEngineActorHost::GetOpenTrackedDestructibleCount() const
{
    return 0;
}

char XEngineActorHost::GetOpenTrackedDestructibleLetter(int) const
{
    return 'A';
}

int XEngineActorHost::GetCountedItemCount() const
{
    return 0;
}

void XEngineActorHost::PostHudEvent(int event, int argument)
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PostHudEvent(event, argument);
}

bool XEngineActorHost::IsInterfacePaused() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->m_bPaused;
}

// Waits for the interface's sound bank.
void XEngineActorHost::PlayInterfaceCue(int) {}

// Waits for the main HUD's alive icons.
void XEngineActorHost::RefreshAliveIcons() {}

XCombatZone* XEngineActorHost::GetCurrentCombatZone() const
{
    return g_pCombatAI ? g_pCombatAI->GetCurrentCombatZone() : nullptr;
}

int XEngineActorHost::GetMaxHologramLevel() const
{
    XHologramMgr* holograms = GetHologramMgr();
    return holograms ? holograms->GetDefinitionCount() : 0;
}

XHologramMgr* XEngineActorHost::GetHologramMgr() const
{
    return g_pGameMgr ? g_pGameMgr->GetHologramMgr() : nullptr;
}

// Waits for the camera manager's cinema flag.
bool XEngineActorHost::IsCameraInCinemaMode() const
{
    return false;
}

bool XEngineActorHost::IsLevelRunning() const
{
    return !g_pGameMgr || g_pGameMgr->IsLevelClockStarted();
}

// Waits for the game manager's pause timer and game-timer pause.
bool XEngineActorHost::IsGamePauseTimerRunning() const
{
    return false;
}

void XEngineActorHost::PauseGameTimer(bool) {}

// Waits for the interface's HUD managers: with no menu screen, play is never blocked.
bool XEngineActorHost::IsHudScreenCurrent() const
{
    return true;
}

// The pause control opens the pause menu as a lost focus does.
void XEngineActorHost::OpenPauseMenu()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->OpenPauseMenu();
}

// The main HUD's snap direction, aim target, crosshair and bonus clock; nothing without one.
void XEngineActorHost::UpdateHudSnapDirection()
{
    if (XMainHud* hud = MainHud())
        hud->UpdateSnapDirection();
}

void XEngineActorHost::SetHudAimTarget(XPlacedObject* target)
{
    if (XMainHud* hud = MainHud())
        hud->SetAimedObject(target);
}

void XEngineActorHost::SetHudCrosshair(bool)
{
    if (XMainHud* hud = MainHud())
        hud->UpdateCrosshair();
}

void XEngineActorHost::SetHudClockPaused(bool paused)
{
    if (XMainHud* hud = MainHud())
        hud->PauseTimer(paused);
}

void XEngineActorHost::PlaySoundCue(int bank, int cue)
{
    if (g_pGameSound)
        g_pGameSound->PlayCue(bank, cue, {});
}

// Waits for the hologram manager: no preview is made, so nothing is deployed.
// The preview is the hologram itself, in the scene but not deployed until the release.
XPlacedObjectMesh* XEngineActorHost::CreateHologramPreview(XHumanoid& owner, int index)
{
    XHologramMgr* holograms = GetHologramMgr();
    XHologram* hologram = holograms ? holograms->CreateHologram(index, &owner) : nullptr;
    if (!hologram)
        return nullptr;
    hologram->SetOwner(&owner);
    holograms->AddToScene(hologram);
    return hologram;
}

void XEngineActorHost::DeployHologram(XPlacedObjectMesh& preview, int index)
{
    XHologramMgr* holograms = GetHologramMgr();
    if (auto* hologram = XCast<XHologram>(&preview); hologram && holograms)
        holograms->Deploy(hologram, index);
}

bool XEngineActorHost::SendToPeers(NetworkMessage& message, bool reliable)
{
    return g_pNetworkMgr && g_pNetworkMgr->SendToAll(&message, reliable ? kMessageFlagReliable : 0);
}

int XEngineActorHost::GetPlayMode() const
{
    return g_pGameMgr ? g_pGameMgr->GetPlayMode() : 0;
}

// The awards of the engine's profile block, which stands in for the player's own.
void XEngineActorHost::ProgressAward(int award, int value)
{
    XProfileData* profile = m_engine.GetMenuHost().GetProfile();
    if (XAward* entry = profile ? profile->GetAwards().FindAward(award) : nullptr)
        entry->AddProgress(value, false);
}

void XEngineActorHost::AddTimeBonus(float seconds)
{
    if (!g_pGameMgr)
        return;
    g_pGameMgr->AddBonusTime(seconds);
    g_pGameMgr->RearmCountdownWarnings();
}

// Waits for the game manager's pause timer, as PauseGameTimer does.
void XEngineActorHost::HoldGameTimer(float) {}

// Waits for the game manager's running total of the modes outside the campaign.
void XEngineActorHost::AddGameTotal(int) {}

// Waits for the interface's sound bank, as PlayInterfaceCue does.
void XEngineActorHost::StopInterfaceCue(int) {}

// Wait for the main HUD's bark-skin, power-up, combo and time-bonus displays.
void XEngineActorHost::ShowHudBarkSkin(bool) {}
void XEngineActorHost::ShowHudPowerupSlot(int, bool) {}
void XEngineActorHost::ShowHudPowerup(int) {}
void XEngineActorHost::ShowHudCombo(bool) {}
void XEngineActorHost::AddHudTimeBonus(float) {}
