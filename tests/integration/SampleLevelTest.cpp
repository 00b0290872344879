// The sample's Dock played as a campaign level by the whole program, headless, with fixed
// steps and a seed: the first area starts through the game manager, whose level is playing once
// it has started, and whose clock, started by the area's script, advances by the fixed step.

#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(SampleLevel, TheDockStartsAsACampaignLevelAndItsClockRunsWithTheFrames)
{
    // The load runs frames of its own, after the frame of the loading screen.
    SampleRun run(60);
    run.environment.Set("QDV_SEED", "7");
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    const size_t entered = run.IndexOf("entered area Dock");
    const size_t playing = run.IndexOf("game state 1");
    ASSERT_LT(entered, run.trace.size());
    ASSERT_LT(playing, run.trace.size());
    EXPECT_LT(playing, entered);   // the level start makes it playing before it reports the area

    const std::vector<std::string> started = run.Lines("level clock started at ");
    ASSERT_EQ(started.size(), 1u);   // by the Dock's handleStartArea
    const double startedAt = std::stod(started[0]);

    const std::vector<std::string> left = run.Lines("game state ");
    ASSERT_FALSE(left.empty());
    int state = -1;
    double levelTime = 0.0;
    ASSERT_EQ(std::sscanf(left.back().c_str(), "%d, level time %lf", &state, &levelTime), 2) << left.back();
    EXPECT_EQ(state, 1);

    const std::vector<std::string> ended = run.Lines("engine ended after ");
    ASSERT_EQ(ended.size(), 1u);
    int frames = 0;
    double gameTime = 0.0;
    ASSERT_EQ(std::sscanf(ended[0].c_str(), "%d frames, game time %lf", &frames, &gameTime), 2);
    // The level clock ran every frame since the script started it, by the fixed step.
    EXPECT_GT(levelTime, 0.0);
    EXPECT_NEAR(levelTime, gameTime - startedAt, 1e-4);
    const double steps = levelTime / 0.05;
    EXPECT_NEAR(steps, double(long(steps + 0.5)), 1e-3);
}

}  // namespace
