// The engine's scene host hands the scene's interface calls to the interface manager: HUD
// events, the interface frame, the current screen and the main-HUD-only switch.
#include "app/XEngineSceneHost.h"
#include "app/XEngineWin32.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudLogic.h"
#include "hud/XInterfaceMgr.h"
#include "objects/XHudObjectMgrBase.h"
#include "objects/XObjectRegistry.h"
#include "scene/XSceneWin32.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

class QueueProbe : public XHudObjectMgrBase {
public:
    void HandleHudEvent(int event, int argument) override { last = {event, argument}; }
    std::pair<int, int> last{-1, -1};
};

TEST(EngineSceneHostInterface, TheSceneHostForwardsToTheInterfaceManager)
{
    XObjectRegistry::Scope registry;
    XEngineClocks clocks;
    XEngineClocks* const previousClocks = std::exchange(g_pEngineClocks, &clocks);
    XEngineWin32 engine;
    XEngineSceneHost host(engine);
    XSceneWin32 scene;
    XGameMgrWin32 gameMgr;
    XInterfaceMgr ui;
    ui.SetScene(&scene);
    XInterfaceMgr* const previousUi = std::exchange(g_pInterfaceMgr, &ui);
    XGameMgrWin32* const previousGame = std::exchange(g_pGameMgr, &gameMgr);
    auto* hud = new QueueProbe();
    hud->SetName("Hud");
    scene.GetHudScreens().AddChild(hud);
    XHudObjectMgrBase* const previousMain = std::exchange(g_pMainHud, hud);

    ui.SetCurrentScreen(nullptr, false);
    EXPECT_EQ(host.GetCurrentScreen(), hud);
    EXPECT_FALSE(host.IsInterfaceMenuMode());
    host.PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, 71);
    EXPECT_EQ(hud->last, std::make_pair(static_cast<int>(HUD_EVENT_CUSTOM_SCRIPT), 71));
    EXPECT_FALSE(host.IsMessageBoxShown());
    EXPECT_EQ(host.GetMessageScreen(), nullptr);

    ui.m_nMouseX = 33;
    EXPECT_TRUE(host.UpdateInterface());
    EXPECT_EQ(ui.m_nPrevMouseX, 33);
    host.PostUpdateInterface();
    host.DrawInterfaceContainer();

    hud->SetActive(false);
    host.ShowOnlyMainHud();
    EXPECT_TRUE(hud->IsActive());
    ui.SetPaused(true, false);
    EXPECT_TRUE(host.IsInterfacePaused());
    ui.SetPaused(false, false);

    g_pMainHud = previousMain;
    scene.GetHudScreens().ClearChildren();
    g_pGameMgr = previousGame;
    g_pInterfaceMgr = previousUi;
    g_pEngineClocks = previousClocks;
}

}  // namespace
