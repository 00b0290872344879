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
#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "game/items/XInventory.h"
#include "objects/XHudScreen.h"
#include "scene/XPlacedObjectMesh.h"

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

namespace {

// The index-th level-critical object of the game manager that still stands, or null.
const XPlacedObjectMesh* OpenTrackedDestructible(int index)
{
    if (!g_pGameMgr || index < 0)
        return nullptr;
    for (const XPlacedObjectMesh* object : g_pGameMgr->GetLevelCriticalObjects()) {
        if (object && g_pGameMgr->IsCriticalObjectOpen(*object) && index-- == 0)
            return object;
    }
    return nullptr;
}

} // namespace

int XEngineActorHost::GetOpenTrackedDestructibleCount() const
{
    int count = 0;
    while (OpenTrackedDestructible(count))
        ++count;
    return count;
}

char XEngineActorHost::GetOpenTrackedDestructibleLetter(int index) const
{
    const XPlacedObjectMesh* object = OpenTrackedDestructible(index);
    return object ? object->GetTrackingLetter() : XPlacedObjectMesh::TrackingLetterOf(0);
}

int XEngineActorHost::GetCountedItemCount() const
{
    return g_pGameMgr ? g_pGameMgr->CountOpenCriticalItems() : 0;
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

void XEngineActorHost::PlayInterfaceCue(int cue)
{
    if (g_pGameSound)
        g_pGameSound->PlayCue(SOUND_BANK_UI, cue, {});
}

void XEngineActorHost::StopInterfaceCue(int cue)
{
    if (g_pGameSound)
        g_pGameSound->StopCue(SOUND_BANK_UI, cue);
}

void XEngineActorHost::RefreshAliveIcons()
{
    if (XMainHud* hud = MainHud())
        hud->UpdateCriticalEnemies();
}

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

bool XEngineActorHost::IsCameraInCinemaMode() const
{
    const XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
    return camera && camera->IsCinemaOn();
}

bool XEngineActorHost::IsLevelRunning() const
{
    return !g_pGameMgr || g_pGameMgr->IsLevelClockStarted();
}

// The game manager's pause timer is its clock freeze (a held game timer).
bool XEngineActorHost::IsGamePauseTimerRunning() const
{
    return g_pGameMgr && g_pGameMgr->IsClockFrozen();
}

void XEngineActorHost::PauseGameTimer(bool pause)
{
    if (!g_pGameMgr)
        return;
    if (pause)
        g_pGameMgr->PauseGameTimer();
    else
        g_pGameMgr->ResumeGameTimer();
}

void XEngineActorHost::HoldGameTimer(float seconds)
{
    if (g_pGameMgr)
        g_pGameMgr->FreezeGameTimer(seconds);
}

// A menu screen blocks play; a HUD screen, or no screen at all, does not.
bool XEngineActorHost::IsHudScreenCurrent() const
{
    XSceneObject* screen = g_pInterfaceMgr ? g_pInterfaceMgr->GetCurrentScreen() : nullptr;
    return !screen || dynamic_cast<XHudScreen*>(screen) != nullptr;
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

void XEngineActorHost::UpdateHudWeaponDisplay(bool primary)
{
    if (XMainHud* hud = MainHud())
        hud->UpdateWeaponDisplay(primary);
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

bool XEngineActorHost::IsHudClockRunning() const
{
    const XMainHud* hud = MainHud();
    return hud && hud->IsTimerRunning();
}

void XEngineActorHost::ShowHudDamage(bool armor)
{
    if (XMainHud* hud = MainHud())
        hud->ShowDamage(armor);
}

void XEngineActorHost::UpdateHudStance()
{
    if (XMainHud* hud = MainHud())
        hud->UpdateStance();
}

void XEngineActorHost::PlaySoundCue(int bank, int cue)
{
    if (g_pGameSound)
        g_pGameSound->PlayCue(bank, cue, {});
}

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

// Outside the campaign the game manager's total is the bonus time the attack results show.
void XEngineActorHost::AddGameTotal(int amount)
{
    if (g_pGameMgr)
        g_pGameMgr->AddBonusTime(float(amount));
}

// The main HUD draws its armour icons from the player's armour every frame: nothing to switch.
void XEngineActorHost::ShowHudBarkSkin(bool) {}

// A slot is filled by the power-up it shows (ShowHudPowerup); hiding one frees it silently.
void XEngineActorHost::ShowHudPowerupSlot(int slot, bool shown)
{
    if (XMainHud* hud = MainHud(); hud && !shown)
        hud->HidePowerupSlot(slot);
}

// The level item of that kind the local player now holds.
void XEngineActorHost::ShowHudPowerup(int kind)
{
    XMainHud* hud = MainHud();
    const XPlayerUser* player = XPlayerUser::Local();
    if (!hud || !player || !g_pInventory || kind < 0 || kind >= XHumanoid::kPowerupTypes)
        return;
    hud->AddPowerup(g_pInventory->GetPowerupLevel(POWERUP_TYPE(kind), player->GetPowerupLevel(kind)));
}

// A power-up that ran out: its slot is freed, with the HUD's cue for it.
void XEngineActorHost::RemoveHudPowerup(int kind)
{
    if (XMainHud* hud = MainHud())
        hud->RemovePowerup(kind, false);
}

void XEngineActorHost::ShowHudCombo(bool shown)
{
    if (XMainHud* hud = MainHud())
        hud->ShowScabCounter(shown);
}

void XEngineActorHost::AddHudTimeBonus(float seconds)
{
    if (XMainHud* hud = MainHud())
        hud->AddTimerSeconds(int(seconds));
}
