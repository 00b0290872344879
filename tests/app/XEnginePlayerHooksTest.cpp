// The engine's hooks that reach the local player: the input host answers the party's players,
// and cinema mode takes the player's control and gives it back with its callback cleared.

#include "PublishedGameManagers.h"
#include "app/XEngineActorHost.h"
#include "app/XEngineCameraHost.h"
#include "app/XEngineInputHost.h"
#include "app/XEngineWin32.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControllerState.h"
#include "menus/XControlEditorScreen.h"
#include "menus/XFrontEndMenus.h"
#include "menus/XMenuTypes.h"
#include "objects/XObjectRegistry.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

class PlayerHooksTest : public ::testing::Test {
protected:
    PlayerHooksTest() : m_savedParty(g_pParty), m_savedClocks(g_pEngineClocks)
    {
        clocks.m_fFrameStep = 1.0f / 30.0f;
        clocks.m_fGameTime = 1.0f;
        g_pEngineClocks = &clocks;
        g_pParty = party.get();
        player = new XPlayerUser(true);
        player->SetControllerState(&state);
        party->AddPlayer(player);   // the party's child
    }
    ~PlayerHooksTest() override
    {
        party.reset();
        g_pParty = m_savedParty;
        g_pEngineClocks = m_savedClocks;
    }

    XEngineClocks clocks;
    XObjectRegistry::Scope registry;
    NullActorHost host;
    std::unique_ptr<XParty> party = std::make_unique<XParty>();
    XControllerState state;
    XPlayerUser* player = nullptr;

private:
    XParty* m_savedParty;
    XEngineClocks* m_savedClocks;
};

TEST_F(PlayerHooksTest, TheInputHostAnswersThePartysPlayers)
{
    XEngineInputHost input;
    EXPECT_EQ(input.GetPlayerCount(), 1);
    EXPECT_EQ(input.GetPlayerState(0), &state);
    EXPECT_EQ(input.GetPlayerRumble(0), &player->GetRumble());
    EXPECT_EQ(input.GetPlayerState(1), nullptr);
    EXPECT_EQ(input.GetPlayerState(-1), nullptr);
    EXPECT_TRUE(input.IsPlayerVibrationOn(0));
    EXPECT_FALSE(input.IsPlayerControlDisabled(0));
    player->EnableControl(false);
    EXPECT_TRUE(input.IsPlayerControlDisabled(0));
    EXPECT_EQ(input.GetControlSetCount(), 0);
    EXPECT_EQ(input.GetControlSet(0), nullptr);
}

// The settings screens edit the engine's settings record; the control manager reads the local
// player's vibration and look inversion from the same record, at once, and no other player's.
TEST_F(PlayerHooksTest, TheLocalPlayersVibrationAndInversionFollowTheEnginesSettings)
{
    XEngineWin32 engine;
    XEngineInputHost input(engine);
    XProfileSettings& settings = engine.GetMenuHost().GetProfile()->GetSettings();
    struct Case {
        uint8_t vibration, invertX, invertY;
    } const cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        settings.vibration = c.vibration;
        settings.invertX = c.invertX;
        settings.invertY = c.invertY;
        EXPECT_EQ(input.IsPlayerVibrationOn(0), c.vibration != 0);
        EXPECT_EQ(input.IsPlayerInvertX(0), c.invertX != 0);
        EXPECT_EQ(input.IsPlayerInvertY(0), c.invertY != 0);
        // No second player: the defaults, whatever the record says.
        EXPECT_TRUE(input.IsPlayerVibrationOn(1));
        EXPECT_FALSE(input.IsPlayerInvertX(1));
        EXPECT_FALSE(input.IsPlayerInvertY(-1));
    }
    // Without a party there is no local player to answer for.
    g_pParty = nullptr;
    EXPECT_TRUE(input.IsPlayerVibrationOn(0));
    EXPECT_FALSE(input.IsPlayerInvertX(0));
    g_pParty = party.get();
}

TEST_F(PlayerHooksTest, CinemaModeTakesControlAndGivesItBackWithoutTheCallback)
{
    XEngineCameraHost cameras;
    cameras.SetCinemaCallback("handleCutDone");
    EXPECT_STREQ(player->GetCinemaCallback(), "handleCutDone");
    cameras.EnterCinema();
    EXPECT_TRUE(player->IsControlDisabled());
    cameras.LeaveCinema();
    EXPECT_FALSE(player->IsControlDisabled());
    EXPECT_STREQ(player->GetCinemaCallback(), "");
    cameras.SetCinemaCallback(nullptr);
    EXPECT_STREQ(player->GetCinemaCallback(), "");
}

}  // namespace

// The player's pause control reaches the interface through the engine's actor host and pauses
// the level the way a lost focus does, with the pause menu current; after the level is over, or
// with no interface, the press opens nothing.
TEST(EnginePlayerPause, ThePauseControlOpensThePauseMenu)
{
    XEngineWin32 engine;
    XEngineActorHost actors(engine);
    PublishedGameManagers managers;
    XActorHost* const previousHost = std::exchange(g_pActorHost, &actors);
    managers.gameMgr.SetGameState(XGameMgr::STATE_PLAYING);
    auto* pause = new XPauseMenu();
    pause->SetName("Pause_Menu");
    managers.scene.GetFrontEnds().AddChild(pause);
    XPlayerUser player(true);
    XPlayerControls start;
    start.startPressed = true;

    player.UpdateInput(XPlayerControls{});
    EXPECT_FALSE(managers.ui.IsPaused());
    player.UpdateInput(start);
    EXPECT_TRUE(managers.ui.IsPaused());
    EXPECT_TRUE(managers.ui.IsPausedByFocusLoss());
    EXPECT_EQ(managers.ui.GetCurrentScreen(), pause);

    managers.ui.SetPaused(false, false);
    managers.gameMgr.SetGameState(XGameMgr::STATE_LEVEL_OVER);
    player.UpdateInput(start);
    EXPECT_FALSE(managers.ui.IsPaused());

    g_pInterfaceMgr = nullptr;   // no interface: nothing to open
    managers.gameMgr.SetGameState(XGameMgr::STATE_PLAYING);
    player.UpdateInput(start);
    g_pInterfaceMgr = &managers.ui;
    EXPECT_FALSE(managers.ui.IsPaused());
    g_pActorHost = previousHost;
}

TEST(EngineInputHost, TheMouseWorksInTheControlEditorOnly)
{
    RegisterMenuTypes();
    XObjectRegistry::Scope registry;
    XScene scene;
    XInterfaceMgr ui;
    ui.SetScene(&scene);
    XInterfaceMgr* saved = g_pInterfaceMgr;
    g_pInterfaceMgr = &ui;
    XEngineInputHost input;
    EXPECT_FALSE(input.IsControlEditorShown());
    auto* editor = new XControlEditorScreen();
    auto* other = new XMenuScreen();
    scene.GetFrontEnds().AddChild(editor);
    scene.GetFrontEnds().AddChild(other);
    ui.SetCurrentScreen(other, true);
    EXPECT_FALSE(input.IsControlEditorShown());
    ui.SetCurrentScreen(editor, true);
    EXPECT_TRUE(input.IsControlEditorShown());
    ui.SetCurrentScreen(nullptr, true);
    scene.GetFrontEnds().ClearChildren();
    g_pInterfaceMgr = saved;
}
