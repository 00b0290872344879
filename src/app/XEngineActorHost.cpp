#include "app/XEngineActorHost.h"

#include "app/XEngineWin32.h"
#include "camera/XCombatAI.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "hud/XInterfaceMgr.h"

// Until the game manager lands: a single-player game in play, no network, no match options.
int XEngineActorHost::GetGameMode() const
{
    return kSinglePlayer;
}

bool XEngineActorHost::IsNetworkGame() const
{
    return false;
}

bool XEngineActorHost::IsNetworkHost() const
{
    return false;
}

int XEngineActorHost::GetGameState() const
{
    return 1;
}

bool XEngineActorHost::IsLevelOver() const
{
    return false;
}

float XEngineActorHost::GetGameTime() const
{
    return m_engine.GetClocks().m_fGameTime;
}

// The shared generator, seeded by the run options, stands for the game manager's.
int XEngineActorHost::RandomBelow(int count)
{
    if (count < 1)
        return 0;
    const int value = int(FastRandom::Random01() * float(count));
    return value < count ? value : count - 1;
}

int XEngineActorHost::GetMatchOption(int) const
{
    return 0;
}

// Waits for the game manager's score messages.
void XEngineActorHost::SendScores() {}

// Waits for the game manager's tracking of destructibles and items.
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

// Waits for the interface manager's HUD events.
void XEngineActorHost::PostHudEvent(int, int) {}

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

// Waits for the hologram manager: no definitions, so no hologram level.
int XEngineActorHost::GetMaxHologramLevel() const
{
    return 0;
}

// Waits for the camera manager's cinema flag.
bool XEngineActorHost::IsCameraInCinemaMode() const
{
    return false;
}
