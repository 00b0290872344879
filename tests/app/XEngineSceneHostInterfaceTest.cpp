// The engine's scene host hands the scene's interface calls to the interface manager: HUD
// events, the interface frame, the current screen and the main-HUD-only switch.
#include "PublishedGameManagers.h"
#include "app/XEngineSceneHost.h"
#include "app/XEngineWin32.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudLogic.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XHudObjectMgrBase.h"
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
    // The engine deletes the published managers when it goes: it goes after they are put back.
    XEngineWin32 engine;
    XEngineSceneHost host(engine);
    PublishedGameManagers managers;
    XSceneWin32& scene = managers.scene;
    XInterfaceMgr& ui = managers.ui;
    auto* hud = new QueueProbe();
    hud->SetName("Hud");
    scene.GetHudScreens().AddChild(hud);
    XHudScreen* const previousMain = std::exchange(g_pMainHud, hud);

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
}

}  // namespace
