// The frame's focus handling: in the single-player mode the window going down skips the intro
// once (the party's first member's handler) and opens the pause menu; in the LAN mode the game
// is paused exactly while the window is down.

#include "PublishedGameManagers.h"
#include "app/XEngineFocus.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "objects/XObjectScript.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class RecordingScript final : public XObjectScript {
public:
    explicit RecordingScript(std::vector<std::string>& calls) : m_calls(calls) {}
    bool Init(XSceneObject*, bool) override { return true; }
    void Close() override {}
    void Resume() override {}
    bool IsOpen() const override { return true; }
    bool CallHandler(const char* name) override
    {
        m_calls.emplace_back(name);
        return true;
    }
    bool CallHandlerWithObject(const char*, XSceneObject*) override { return false; }
    bool CallHandlerWithNumber(const char*, int32_t) override { return false; }
    bool CallHandlerWithBool(const char*, bool) override { return false; }
    bool CallHandlerWithString(const char*, const char*) override { return false; }

private:
    std::vector<std::string>& m_calls;
};

class EngineFocusTest : public testing::Test {
protected:
    EngineFocusTest()
    {
        g_pParty = party.get();
        auto* player = new XPlayerUser(true);
        player->SetScript(new RecordingScript(calls));
        party->AddPlayer(player);
        managers.gameMgr.SetGameState(XGameMgr::STATE_PLAYING);
    }
    ~EngineFocusTest() override
    {
        party.reset();
        g_pParty = m_savedParty;
    }

    PublishedGameManagers managers;
    NullActorHost host;
    std::unique_ptr<XParty> party = std::make_unique<XParty>();
    std::vector<std::string> calls;

private:
    XParty* const m_savedParty = g_pParty;
};

}  // namespace

TEST_F(EngineFocusTest, GoingDownInTheSinglePlayerModeSkipsTheIntroOnceAndPauses)
{
    managers.gameMgr.SetGameMode(XGameMgr::MODE_SINGLE);
    ApplyWindowFocus(false, false);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(managers.ui.IsPaused());

    ApplyWindowFocus(true, false);
    EXPECT_EQ(calls, std::vector<std::string>{"handleSkipIntro"});
    EXPECT_TRUE(managers.ui.IsPaused());
    EXPECT_TRUE(managers.ui.IsPausedByFocusLoss());

    // Staying down skips nothing more; coming back leaves the pause menu to the player.
    ApplyWindowFocus(true, true);
    ApplyWindowFocus(false, true);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(managers.ui.IsPaused());

    // Down again after a resume: a second skip and a second pause.
    managers.ui.SetPaused(false, false);
    ApplyWindowFocus(true, false);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(managers.ui.IsPaused());

    // Once the game manager says the intro was skipped, the window only pauses.
    managers.ui.SetPaused(false, false);
    managers.gameMgr.m_bIntroSkipped = true;
    ApplyWindowFocus(true, false);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(managers.ui.IsPaused());
}

TEST_F(EngineFocusTest, OtherModesSkipNoIntro)
{
    managers.gameMgr.SetGameMode(XGameMgr::MODE_LAN);
    ApplyWindowFocus(true, false);
    EXPECT_TRUE(managers.ui.IsPaused());
    EXPECT_FALSE(managers.ui.IsPausedByFocusLoss());
    ApplyWindowFocus(false, true);
    EXPECT_FALSE(managers.ui.IsPaused());
    managers.gameMgr.SetGameMode(XGameMgr::MODE_NONE);
    ApplyWindowFocus(true, false);
    EXPECT_FALSE(managers.ui.IsPaused());
    EXPECT_TRUE(calls.empty());

    // No party: the single-player mode still pauses.
    managers.gameMgr.SetGameMode(XGameMgr::MODE_SINGLE);
    g_pParty = nullptr;
    ApplyWindowFocus(true, false);
    g_pParty = party.get();
    EXPECT_TRUE(managers.ui.IsPaused());
    EXPECT_TRUE(calls.empty());
}
