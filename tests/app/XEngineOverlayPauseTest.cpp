// The Steam overlay opening pauses a running level once, and nothing else.
#include "PublishedGameManagers.h"
#include "app/XEngineOverlayPause.h"

#include <gtest/gtest.h>

TEST(EngineOverlayPause, TheOverlayPausesARunningLevelOnly)
{
    PublishedGameManagers managers;
    XSceneWin32& scene = managers.scene;
    XGameMgrWin32& gameMgr = managers.gameMgr;
    XInterfaceMgr& ui = managers.ui;
    XEngineOverlayPause listener;

    struct Case {
        int state;
        bool pausedBefore;
        bool opensPauseMenu;
    } const cases[] = {
        {XGameMgr::STATE_NONE, false, false},        // the front end
        {XGameMgr::STATE_LEVEL_OVER, false, false},  // results
        {XGameMgr::STATE_PLAYING, false, true},      // the pause menu, as a focus loss opens it
        {XGameMgr::STATE_PLAYING, true, false},      // already paused: left as it is
    };
    for (const Case& c : cases) {
        XInterfaceMgr fresh;
        fresh.SetScene(&scene);
        g_pInterfaceMgr = &fresh;
        fresh.SetPaused(c.pausedBefore, false);
        gameMgr.SetGameState(c.state);
        listener.OnSteamOverlayOpened();
        EXPECT_EQ(fresh.IsPaused(), c.pausedBefore || c.opensPauseMenu) << c.state << c.pausedBefore;
        EXPECT_EQ(fresh.IsPausedByFocusLoss(), c.opensPauseMenu) << c.state << c.pausedBefore;
        fresh.SetPaused(false, false);
        g_pInterfaceMgr = &ui;
    }
    ui.SetPaused(false, false);
    // Without the managers nothing happens.
    g_pGameMgr = nullptr;
    listener.OnSteamOverlayOpened();
    EXPECT_FALSE(ui.IsPaused());
    g_pGameMgr = &gameMgr;
}
