// The whole program walks its player by scripted input, headless with 1/30 s steps and a seed:
// in the Dock, once the intro has handed over and the welcome dialog is read, W held walks the
// player forward from its start (0, -20) through the gate across the pier's approach at
// y = -13. The gate opens the harbour's trivia, and an answer given with Return ends the level.

#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Where {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

std::vector<Where> PlayerLines(const SampleRun& run)
{
    std::vector<Where> found;
    for (const std::string& line : run.Lines("local player Player at ")) {
        Where at;
        if (std::sscanf(line.c_str(), "%f %f %f", &at.x, &at.y, &at.z) == 3)
            found.push_back(at);
        else
            ADD_FAILURE() << "unreadable line: " << line;
    }
    return found;
}

// The index of the first trace line that starts with 'prefix', the trace's size for none.
size_t FirstStarting(const SampleRun& run, const std::string& prefix)
{
    for (size_t i = 0; i < run.trace.size(); ++i)
        if (run.trace[i].rfind(prefix, 0) == 0)
            return i;
    return run.trace.size();
}

// The welcome dialog's three lines are read first: it holds the player's control until then.
constexpr const char* kReadDialog = "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n";

TEST(SampleWalk, WHeldWalksThePlayerForwardShortOfTheGate)
{
    SampleRun run(220, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << kReadDialog << "160 Hold Key W 30\n";
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    // Where the area starts, and where the engine ends.
    const std::vector<Where> lines = PlayerLines(run);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].y, -20.0f, 0.05f);
    // Straight ahead along the quay, and well short of the gate; its capsule stands on the
    // harbour's water plane (z = 0.05), a skin width above it.
    EXPECT_NEAR(lines[1].x, 0.0f, 0.05f);
    EXPECT_GT(lines[1].y, -19.0f);
    EXPECT_LT(lines[1].y, -12.0f);
    EXPECT_NEAR(lines[1].z, 0.10f, 0.01f);
    EXPECT_TRUE(run.Lines("gate crossed").empty());
}

TEST(SampleWalk, TheWalkThroughTheGateOpensTheTriviaAndReturnAnswersItToEndTheLevel)
{
    for (const bool answer : {false, true}) {
        SampleRun run(420, "0.0333333");
        run.environment.Set("QDV_SEED", "7");
        const std::string path = run.folder.Posix("input.txt");
        std::ofstream script(path);
        script << kReadDialog << "160 Hold Key W 110\n";
        if (answer)
            script << "300 Key RETURN\n";   // further presses would reach the results screen
        script.close();
        run.environment.Set("QDV_INPUT_SCRIPT", path);
        run.Run();
        ASSERT_EQ(run.exitCode, 0);

        const std::vector<Where> lines = PlayerLines(run);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[1].x, 0.0f, 0.05f);
        // Answered, the Returns after the answer reach the results, which may leave the level
        // and put the player back at its start.
        if (!answer) {
            EXPECT_GT(lines[1].y, -9.0f) << "the walk ends past the gate";
        }

        const size_t read = run.IndexOf("lua: dock dialog read");
        const size_t gate = run.IndexOf("lua: gate crossed by Player");
        const size_t trivia = FirstStarting(run, "trivia DockTrivia: ");
        ASSERT_LT(read, run.trace.size());
        ASSERT_LT(gate, run.trace.size());
        EXPECT_LT(read, gate);
        ASSERT_LT(trivia, run.trace.size());
        EXPECT_LT(gate, trivia);
        EXPECT_EQ(run.Lines("lua: gate crossed").size(), 1u) << "the gate asks once";

        const size_t done = run.IndexOf("lua: trivia done");
        const size_t over = run.IndexOf("game state 2");
        const size_t results = run.IndexOf("screen ResultsHud requested");
        if (!answer) {
            // Unanswered, the trivia waits and the level goes on.
            EXPECT_EQ(done, run.trace.size());
            EXPECT_EQ(over, run.trace.size());
            EXPECT_EQ(results, run.trace.size());
            continue;
        }
        ASSERT_LT(done, run.trace.size());
        EXPECT_LT(trivia, done);
        ASSERT_LT(over, run.trace.size());
        EXPECT_LT(done, over);
        ASSERT_LT(results, run.trace.size());
        EXPECT_LT(over, results);
    }
}

// The power-ups beside the start are collected by walking over them: left and back to the
// Wings at (-6, -22), then ahead and right past the damage power-up at (-2, -16), short of the
// buoy at (-4, -16) in between.
TEST(SampleWalk, ThePowerUpsBesideTheStartAreCollectedOnTheWalkOverThem)
{
    SampleRun run(400, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << kReadDialog
                        << "160 Hold Key A 52\n215 Hold Key S 20\n240 Hold Key W 44\n290 Hold Key D 40\n";
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    const size_t read = run.IndexOf("lua: dock dialog read");
    const size_t wings = run.IndexOf("player Player collected Wings 1");
    const size_t damage = run.IndexOf("player Player collected Damage 1");
    ASSERT_LT(read, run.trace.size());
    ASSERT_LT(wings, run.trace.size()) << "the Wings were not collected";
    ASSERT_LT(damage, run.trace.size()) << "the damage power-up was not collected";
    EXPECT_LT(read, wings);
    EXPECT_LT(wings, damage);
}

}  // namespace
