// The player's death in the Dock, in the whole program headless with 1/30 s steps and a seed:
// the player reads the welcome dialog and walks through the gate into the yard, where the two
// monsters shoot it down. Its health stops at 0, the pause menu still opens while it lies dead,
// the level ends on the results screen as lost once its death time and the loss delay have
// run, and the results' retry restarts the Dock with the player at its start, whole again. The
// player's own script hears the view leave it at the death and come back with the respawn.

#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The frame each trace line came in: the number of the last frame-state hash before it (a
// frame's hash line closes it, so a key of frame n shows in lines counted n - 1).
struct FramedLine {
    int frame = 0;
    std::string text;
};

std::vector<FramedLine> Framed(const SampleRun& run)
{
    std::vector<FramedLine> lines;
    int frame = 0;
    for (const std::string& line : run.trace) {
        if (std::sscanf(line.c_str(), "frame %d state", &frame) == 1)
            continue;
        lines.push_back({frame, line});
    }
    return lines;
}

TEST(SampleDeath, TheShotDownPlayerLosesTheLevelAndTheRetryRestartsTheDock)
{
    SampleRun run(1300, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    run.environment.Set("QDV_FRAME_HASH", "1");
    const std::string path = run.folder.Posix("input.txt");
    // The dialog, the walk into the yard, then Escape and Return on the dead player (the pause
    // menu and its resume), and Escape and Return on the results (the retry and its yes).
    std::ofstream(path) << "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 170\n"
                           "700 Key ESC\n760 Key RETURN\n1100 Key ESC\n1130 Key RETURN\n";
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    const std::vector<FramedLine> lines = Framed(run);
    int deadAt = -1;
    float lowest = 100.0f;
    for (const FramedLine& line : lines) {
        float health = 0.0f;
        if (std::sscanf(line.text.c_str(), "main hud DockHud: health %f/", &health) != 1)
            continue;
        lowest = std::min(lowest, health);
        if (health == 0.0f && deadAt < 0)
            deadAt = line.frame;
    }
    ASSERT_GT(deadAt, 0) << "the monsters never brought the player down";
    EXPECT_EQ(lowest, 0.0f) << "health went below 0";

    // Each hit that hurt flashed the main HUD red, no two within the flash's repeat time (0.6 s,
    // 18 frames), the first as the health first fell.
    std::vector<int> flashes;
    int firstHurt = -1;
    for (const FramedLine& line : lines) {
        float health = 100.0f;
        if (line.text == "main hud DockHud flashes damage")
            flashes.push_back(line.frame);
        else if (firstHurt < 0 && std::sscanf(line.text.c_str(), "main hud DockHud: health %f/", &health) == 1 &&
                 health < 100.0f)
            firstHurt = line.frame;
    }
    ASSERT_FALSE(flashes.empty()) << "no hit flashed the main HUD";
    EXPECT_LE(std::abs(flashes.front() - firstHurt), 1) << "the first flash came at " << flashes.front();
    for (size_t i = 1; i < flashes.size(); ++i)
        EXPECT_GE(flashes[i] - flashes[i - 1], 18) << "flash " << i;

    // What follows the death, in this order, each after the one before.
    struct Step {
        const char* line;
        int notBefore;   // the key's frame, counted as above
    };
    const Step steps[] = {
        {"screen Pause_Menu", 699},
        {"screen DockHud", 759},
        {"screen ResultsHud", 759},
        {"results of area 0: lost, total 100", 759},
        {"lua: entered Dock", 1129},
        {"player Player health 100.000 of 100.000", 1129},
    };
    size_t at = 0;
    for (const Step& step : steps) {
        while (at < lines.size() && !(lines[at].text == step.line && lines[at].frame >= step.notBefore))
            ++at;
        ASSERT_LT(at, lines.size()) << "missing after the death: " << step.line;
        EXPECT_GT(lines[at].frame, deadAt) << step.line;
    }
    // The player's own script, opened at the level start, hears its view go at the death and
    // come back with the respawn of the retry.
    const auto heard = [&](const char* line, int notBefore) {
        return std::find_if(lines.begin(), lines.end(), [&](const FramedLine& framed) {
            return framed.text == line && framed.frame >= notBefore;
        });
    };
    const auto left = heard("lua: player view: third person", deadAt - 1);
    ASSERT_NE(left, lines.end()) << "the player's script did not hear its death";
    EXPECT_LT(left->frame, 699) << "before the pause";
    EXPECT_NE(heard("lua: player view: first person", 1129), lines.end()) << "nor its respawn";
    // The restarted level runs with the player back at the Dock's start.
    EXPECT_EQ(run.Lines("local player Player at ").back(), "0.000 -20.000 0.102");
    EXPECT_EQ(run.Lines("game state ").back().rfind("1, level time", 0), 0u);
}

}  // namespace
