// The engine's hooks that reach the local player: the input host answers the party's players,
// and cinema mode takes the player's control and gives it back with its callback cleared.

#include "PublishedGameManagers.h"
#include "app/XEngineActorHost.h"
#include "app/XEngineCameraHost.h"
#include "app/XEngineHosts.h"
#include "app/XEngineInputHost.h"
#include "app/XEngineInterfaceHost.h"
#include "camera/XCameraGlobal.h"
#include "app/XEngineWin32.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/items/XDestructibleActionHost.h"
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

// The pause hands the view back to the player: its own camera, shown, its control given back.
TEST_F(PlayerHooksTest, TheInterfaceHostHandsThePauseThePlayersCamera)
{
    XEngineWin32 engine;
    XEngineInterfaceHost ui(engine);
    EXPECT_EQ(ui.GetLocalPlayerCamera(), nullptr);
    XCameraGlobal camera;
    player->AttachCamera(&camera);
    EXPECT_EQ(ui.GetLocalPlayerCamera(), &camera);
    player->SetVisible(false);
    player->EnableControl(false);
    ui.RestoreLocalPlayerForPause();
    EXPECT_TRUE(player->IsVisible());
    EXPECT_FALSE(player->IsControlDisabled());
    ui.RestoreLocalPlayerForPause();   // control given back once only
    player->EnableControl(false);
    EXPECT_TRUE(player->IsControlDisabled());
    player->AttachCamera(nullptr);
    g_pParty = nullptr;
    EXPECT_EQ(ui.GetLocalPlayerCamera(), nullptr);
    ui.RestoreLocalPlayerForPause();
    g_pParty = party.get();
}

// The scene start gives the local player the engine's profile block: the player answers the
// block's settings and the current profile's name, and the block copies progress from that
// player; the teardown takes both links away.
TEST_F(PlayerHooksTest, TheLocalPlayerHoldsTheEnginesProfileBlock)
{
    XEngineWin32 engine;
    XEngineMenuHost& menus = engine.GetMenuHost();
    XProfileData& block = *menus.GetProfile();
    block.GetSettings().SetDefaults();
    block.GetSettings().fieldOfView = 95;
    menus.LinkLocalPlayer();
    EXPECT_EQ(player->GetProfile(), &block);
    EXPECT_FLOAT_EQ(player->GetFieldOfView(), 95.0f);
    EXPECT_EQ(block.GetSinglePlayer().GetOwner(), player);
    EXPECT_STREQ(player->GetDisplayName(), "Player 1");
    XProfileSavedGamePC named(XWString(u"Ann"), XString("."));
    engine.SetCurrentProfile(&named);
    EXPECT_STREQ(player->GetDisplayName(), "Ann");
    engine.SetCurrentProfile(nullptr);

    // No user-data system: the progress steps cannot start, so the save is over at once.
    menus.BeginProgressSave();
    EXPECT_TRUE(menus.StepProgressSave());

    menus.LinkLocalPlayer(true);
    EXPECT_EQ(player->GetProfile(), nullptr);
    EXPECT_EQ(block.GetSinglePlayer().GetOwner(), nullptr);
    g_pParty = nullptr;   // no local player: the block holds no owner
    menus.LinkLocalPlayer();
    EXPECT_EQ(block.GetSinglePlayer().GetOwner(), nullptr);
    g_pParty = party.get();
}

// The engine publishes its answers to the destructible actions once it installs its hosts and
// until it goes: the party's first player is the local player, whose skill levels they read.
TEST_F(PlayerHooksTest, TheEngineAnswersTheDestructibleActions)
{
    {
        XEngineWin32 engine;
        XEngineHosts::Install(engine);
        XDestructibleActionHost* host = XDestructibleActionHost::Get();
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->IsLocalPlayer(player));
        EXPECT_FALSE(host->IsLocalPlayer(nullptr));
        player->SetSkillLevel(SKILL_TYPE_BARKSKIN, 2);
        EXPECT_EQ(host->GetLocalPlayerSkillLevel(SKILL_TYPE_BARKSKIN), 2);
        EXPECT_EQ(host->GetLocalPlayerScoreMultiplierLevel(), 0);
        EXPECT_EQ(host->GetLocalPlayerStreakCount(), 0);
        player->OnTrackDestructible(TRACKING_GROUP_SCAB_PLANT, nullptr);
        player->OnTrackDestructible(TRACKING_GROUP_SCAB_PLANT, nullptr);
        EXPECT_EQ(host->GetLocalPlayerStreakCount(), 2);
        g_pParty = nullptr;
        EXPECT_EQ(host->GetLocalPlayerStreakCount(), 0);
        EXPECT_FALSE(host->IsLocalPlayer(player));
        EXPECT_EQ(host->GetLocalPlayerSkillLevel(SKILL_TYPE_BARKSKIN), 0);
        host->AddLocalPlayerScore(SCORE_CATEGORY_TIME, 5);   // nobody to score: nothing
        g_pParty = party.get();
    }
    EXPECT_EQ(XDestructibleActionHost::Get(), nullptr);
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
