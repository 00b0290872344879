// The engine's hooks that reach the local player: the input host answers the party's players,
// and cinema mode takes the player's control and gives it back with its callback cleared.

#include "app/XEngineCameraHost.h"
#include "app/XEngineInputHost.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "input/XControllerState.h"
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
