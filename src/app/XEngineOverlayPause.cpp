/*
 * Opens the pause menu when the overlay appears, testing each manager pointer before use since
 * either may be null.
 */
#include "app/XEngineOverlayPause.h"

#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XInterfaceMgr.h"

void XEngineOverlayPause::OnSteamOverlayOpened()
{
    if (g_pGameMgr && g_pGameMgr->GetGameState() == XGameMgr::STATE_PLAYING && g_pInterfaceMgr &&
        !g_pInterfaceMgr->IsPaused())
        g_pInterfaceMgr->OpenPauseMenu();
}
