// The whole program with the yard's monsters, headless with 1/30 s steps and a seed: in the
// Dock, once the welcome dialog is read, W held walks the player from its start through the
// gate into the yard. The program's own frame gives the monsters their AI turns: they idle
// while the player is outside, search once it is inside, take to fighting it and fire at it.
// The player carries a capsule, so the bolts that reach it lower its health, and the main HUD
// shows it.

#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kMonsters[2] = {"Yard Mid", "Yard Front"};

// The frame each trace line was written in: the number of the last "frame N state H" line
// before it, 0 before the first.
std::vector<int> FramesOfLines(const SampleRun& run)
{
    std::vector<int> frames;
    int frame = 0;
    for (const std::string& line : run.trace) {
        int number = 0;
        if (std::sscanf(line.c_str(), "frame %d state", &number) == 1)
            frame = number;
        frames.push_back(frame);
    }
    return frames;
}

// The frame of the first trace line that is 'text', -1 for none.
int FirstFrameOf(const SampleRun& run, const std::vector<int>& frames, const std::string& text)
{
    for (size_t i = 0; i < run.trace.size(); ++i)
        if (run.trace[i] == text)
            return frames[i];
    return -1;
}

struct Health {
    float now = -1.0f, most = -1.0f;
};

std::vector<Health> HealthLines(const SampleRun& run)
{
    std::vector<Health> found;
    for (const std::string& line : run.Lines("player Player health ")) {
        Health health;
        if (std::sscanf(line.c_str(), "%f of %f", &health.now, &health.most) == 2)
            found.push_back(health);
        else
            ADD_FAILURE() << "unreadable line: " << line;
    }
    return found;
}

void WalkIntoTheYard(SampleRun& run)
{
    run.environment.Set("QDV_SEED", "7");
    run.environment.Set("QDV_FRAME_HASH", "1");
    const std::string path = run.folder.Posix("input.txt");
    // The welcome dialog's three lines first: it holds the player's control until then.
    std::ofstream(path) << "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n";
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
}

TEST(SampleYardRun, TheMonstersSeeThePlayerWhoWalksIntoTheYardAndFireAtIt)
{
    SampleRun run(450, "0.0333333");
    WalkIntoTheYard(run);
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<int> frames = FramesOfLines(run);

    // The yard begins five units past the gate: no monster searches before the player is in it.
    const int gate = FirstFrameOf(run, frames, "lua: gate crossed by Player");
    ASSERT_GT(gate, 0);
    for (const char* name : kMonsters) {
        const std::string monster = std::string("monster ") + name;
        EXPECT_GE(FirstFrameOf(run, frames, monster + " state STATE_IDLE"), 0) << name << " idles at the start";
        const int search = FirstFrameOf(run, frames, monster + " state STATE_SEARCH");
        const int combat = FirstFrameOf(run, frames, monster + " state STATE_BUNKER_COMBAT");
        ASSERT_GT(search, gate) << name << " searches once the player is in the yard";
        EXPECT_LT(search, gate + 90) << name;
        ASSERT_GT(combat, search) << name << " takes to fighting the player it sees";
        RecordProperty(std::string(name) + " searches, fights", std::to_string(search) + ", " + std::to_string(combat));
    }

    // Shots, after the first fight began; the one in the middle is in the open and fires first.
    std::vector<int> shots;
    for (size_t i = 0; i < run.trace.size(); ++i)
        if (run.trace[i].rfind("monster Yard Mid fires at ", 0) == 0)
            shots.push_back(frames[i]);
    ASSERT_GE(shots.size(), 3u) << "the middle monster fires again and again";
    EXPECT_GE(shots.front(), FirstFrameOf(run, frames, "monster Yard Mid state STATE_BUNKER_COMBAT"));

    // Its bolts fly at the player, who stands on the quay at x = 0 south of it: each shot point
    // lies between the monster and the player.
    // (The first leaves the way the monster faced when it turned to fight. The monster fights
    // from cover to the side of the quay, so the points lie up to a few units off its line.)
    const std::vector<std::string> aims = run.Lines("monster Yard Mid fires at ");
    for (size_t i = 1; i < aims.size(); ++i) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        ASSERT_EQ(std::sscanf(aims[i].c_str(), "%f %f %f", &x, &y, &z), 3) << aims[i];
        EXPECT_LT(y, 10.0f) << aims[i];
        EXPECT_NEAR(x, 0.0f, 4.0f) << aims[i];
    }
    // The player carries a capsule: at the area's start it is whole; at the engine's end the
    // bolts have lowered its health, a bolt's 12 at a time at most, and it still stands.
    const std::vector<Health> health = HealthLines(run);
    ASSERT_EQ(health.size(), 2u);
    EXPECT_FLOAT_EQ(health[0].now, health[0].most);
    EXPECT_GT(health[1].now, 0.0f) << "still standing";
    EXPECT_LT(health[1].now, health[1].most - 10.0f) << "bolts hit the player";
    RecordProperty("health at the end", std::to_string(health[1].now));

    // The main HUD follows the damage: its health starts whole, only falls, and ends at the
    // player's own.
    std::vector<float> shown;
    for (const std::string& line : run.Lines("main hud DockHud: health ")) {
        float now = 0.0f, most = 0.0f;
        ASSERT_EQ(std::sscanf(line.c_str(), "%f/%f", &now, &most), 2) << line;
        shown.push_back(now);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), health[0].most);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i], shown[i - 1]) << "no heal in this walk";
    EXPECT_NEAR(shown.back(), health[1].now, 1.0f);
}

// The gate's question is read out of the monsters' fight: a player who walks on for a second
// after the question opens (as one does who stops on seeing it) and then stands reading it for
// ten seconds is neither searched for nor fired at, and keeps its whole health.
TEST(SampleYardRun, APlayerReadingTheGatesQuestionIsNotFiredAt)
{
    SampleRun run(560, "0.0333333");
    run.environment.Set("QDV_FRAME_HASH", "1");
    constexpr int kWalkFrom = 160, kWalkFrames = 85;
    run.UseInput("100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n" + std::to_string(kWalkFrom) + " Hold Key W " +
                 std::to_string(kWalkFrames) + "\n");
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<int> frames = FramesOfLines(run);
    const int gate = FirstFrameOf(run, frames, "lua: gate crossed by Player");
    ASSERT_GT(gate, 0);
    EXPECT_GE(kWalkFrom + kWalkFrames - gate, 30) << "the walk went on a second past the question";
    EXPECT_GE(560 - (kWalkFrom + kWalkFrames), 300) << "ten seconds of reading";
    EXPECT_TRUE(run.Lines("lua: trivia done").empty()) << "the question is still open";
    for (const char* name : kMonsters) {
        const std::string monster = std::string("monster ") + name;
        EXPECT_LT(FirstFrameOf(run, frames, monster + " state STATE_SEARCH"), 0) << name;
        EXPECT_TRUE(run.Lines(monster + " fires at ").empty()) << name;
    }
    EXPECT_TRUE(run.Lines("main hud DockHud flashes damage").empty());
    const std::vector<Health> health = HealthLines(run);
    ASSERT_EQ(health.size(), 2u);
    EXPECT_EQ(health.back().now, 100.0f);
}

}  // namespace
