// The sample scene's party brings the local player: the whole program, headless with fixed steps
// and a seed, loads the scene's "Player" into the party, and the Dock's level start places it at
// the area's start position, where it still stands after the frames have run. Two runs of one
// seed agree in the frame-state hash, which holds the player.

#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Where {
    std::string name;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

std::vector<Where> LocalPlayerLines(const SampleRun& run)
{
    std::vector<Where> found;
    for (const std::string& line : run.Lines("local player ")) {
        char name[64] = {};
        Where at;
        if (std::sscanf(line.c_str(), "%63s at %f %f %f", name, &at.x, &at.y, &at.z) == 4) {
            at.name = name;
            found.push_back(at);
        } else {
            ADD_FAILURE() << "unreadable line: " << line;
        }
    }
    return found;
}

TEST(SampleLocalPlayer, ThePartysPlayerStandsAtTheDocksStartAfterTheFrames)
{
    // Long enough for the respawn's drop from two units up to land.
    SampleRun run(60, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    const size_t entered = run.IndexOf("entered area Dock");
    ASSERT_LT(entered, run.trace.size());
    // One line when the area starts, one when the engine ends.
    const std::vector<Where> lines = LocalPlayerLines(run);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_LT(entered + 1, run.trace.size());
    EXPECT_EQ(run.trace[entered + 1].rfind("local player ", 0), 0u) << run.trace[entered + 1];
    for (const Where& at : lines) {
        EXPECT_EQ(at.name, "Player");
        // The Dock's start position: (0, -20) on the quay; placed a quarter unit above the
        // ground, and never below it.
        EXPECT_NEAR(at.x, 0.0f, 0.05f);
        EXPECT_NEAR(at.y, -20.0f, 0.05f);
        EXPECT_GE(at.z, -0.05f);
        EXPECT_LE(at.z, 0.3f);
    }
    EXPECT_NEAR(lines[0].z, 0.25f, 0.01f);
    // Its capsule stands on the harbour's water plane (z = 0.05), a skin width above it.
    EXPECT_NEAR(lines[1].z, 0.10f, 0.01f);
}

TEST(SampleLocalPlayer, TwoRunsWithThePlayerAgreeInEveryFrameHash)
{
    std::vector<std::string> states[2];
    for (std::vector<std::string>& frames : states) {
        SampleRun run(15, "0.0333333");
        run.environment.Set("QDV_SEED", "99");
        run.environment.Set("QDV_FRAME_HASH", "1");
        run.Run();
        ASSERT_EQ(run.exitCode, 0);
        ASSERT_EQ(LocalPlayerLines(run).size(), 2u);
        frames = run.Lines("frame ");
    }
    ASSERT_GE(states[0].size(), 15u);
    EXPECT_EQ(states[0], states[1]);
}

// Escape is the pause control of the player's key set: once the Dock's intro has handed the
// player its control back, a press opens the pause menu. While the intro runs, cinema mode holds
// the player's control and the press does nothing.
TEST(SampleLocalPlayer, EscapeOpensThePauseMenuOnceTheIntroHasHandedOver)
{
    for (const int frame : {30, 150}) {
        SampleRun run(frame + 10, "0.0333333");
        run.environment.Set("QDV_SEED", "7");
        const std::string path = run.folder.Posix("input.txt");
        // The Dock's welcome dialog holds the player's control until its three lines are read.
        std::ofstream(path) << "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n" << frame << " Key ESC\n";
        run.environment.Set("QDV_INPUT_SCRIPT", path);
        run.Run();
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.Lines("screen Pause_Menu").size(), frame == 150 ? 1u : 0u) << "Escape on frame " << frame;
    }
}

// A second Escape leaves the pause menu for the game, and that same press must not open the menu
// again once the game has its control back.
TEST(SampleLocalPlayer, EscapeInThePauseMenuResumesTheGameAndStaysResumed)
{
    SampleRun run(200, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n150 Key ESC\n170 Key ESC\n";
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Lines("screen Pause_Menu").size(), 1u);
    const std::vector<std::string> screens = run.Lines("screen ");
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back(), "DockHud");
}

// The pause menu's Retry restarts the Dock with the player facing where its start position
// looks, however the player had turned: by keys (Down to Retry, Return, Return on the question's
// yes) and by mouse (a click on Retry, a click on yes). The restart plays the intro again and the
// welcome hands the view back to the player; the view must not then take the turn of the
// player's own placement (the sea wall behind the start). Without the retry the turn stays.
TEST(SampleLocalPlayer, ThePauseMenusRetryFacesThePlayerWhereTheStartLooks)
{
    // The welcome read, a turn of the mouse, then the pause menu on frame 200.
    const std::string before = "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n150 MouseMove 300 0\n200 Key ESC\n";
    // The restarted level's welcome, read again.
    const std::string after = "330 Key RETURN\n340 Key RETURN\n350 Key RETURN\n";
    struct Case {
        const char* name;
        std::string script;
        bool retried;
    };
    const Case cases[] = {
        {"by keys", before + "230 Key DOWN\n240 Key RETURN\n270 Key RETURN\n" + after, true},
        {"by mouse", before + "230 MousePoint 640 338\n232 MouseClick Left\n260 MousePoint 500 400\n262 MouseClick Left\n" + after,
         true},
        {"no retry", before + "230 Key ESC\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleRun run(420, "0.0333333");
        run.environment.Set("QDV_SEED", "7");
        run.environment.Set("QDV_FRAME_HASH", "1");
        run.UseInput(c.script);
        run.Run();
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.Lines("lua: entered Dock").size(), c.retried ? 2u : 1u);
        EXPECT_EQ(run.Lines("lua: dock dialog read").size(), c.retried ? 2u : 1u);
        // Where the view looks at the level's start and when the engine ends.
        const std::vector<std::string> views = run.Lines("view of the local player toward ");
        ASSERT_EQ(views.size(), 2u);
        EXPECT_EQ(views.front(), "90.0") << "the Dock's start looks along +y, into the yard";
        if (c.retried)
            EXPECT_EQ(views.back(), views.front());
        else
            EXPECT_NE(views.back(), views.front()) << "the mouse did not turn the player";
    }
}

}  // namespace
