// The Dock's main HUD follows play in the whole program, headless with 1/30 s steps and a seed:
// the player reads the welcome dialog, walks through the gate and answers the trivia, which
// ends the level. The HUD traces what it shows whenever that changes: the score counts up to
// the points the script and the trivia give, and the time bonus runs down with the level clock,
// grouped by thousands and never marked as frozen (no Time pickup froze the clock). The results
// screen then reads A twice: the tally is skipped, Accept saves the level and the upgrade
// screen follows (the level gave no experience or rewards, so no reward screen comes between).

#include "integration/SampleRun.h"

#include "app/XEngineLock.h"
#include "app/XEngineWin32.h"
#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XPlayerUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Shown {
    float health = 0, maxHealth = 0, energy = 0, maxEnergy = 0;
    int score = 0;
    std::string bonus;
};

std::vector<Shown> HudLines(const SampleRun& run, std::vector<size_t>* at = nullptr)
{
    std::vector<Shown> lines;
    const std::string prefix = "main hud DockHud: ";
    for (size_t i = 0; i < run.trace.size(); ++i) {
        const std::string& line = run.trace[i];
        if (line.rfind(prefix, 0) != 0)
            continue;
        Shown shown;
        char bonus[64] = {};
        const int read = std::sscanf(line.c_str() + prefix.size(), "health %f/%f energy %f/%f score %d bonus %63s",
                                     &shown.health, &shown.maxHealth, &shown.energy, &shown.maxEnergy, &shown.score, bonus);
        if (read < 5) {
            ADD_FAILURE() << "unreadable line: " << line;
            continue;
        }
        shown.bonus = bonus;
        lines.push_back(shown);
        if (at)
            at->push_back(i);
    }
    return lines;
}

int Digits(const std::string& grouped)
{
    std::string digits;
    for (char c : grouped)
        if (c != ',')
            digits.push_back(c);
    return std::stoi(digits);
}

TEST(SampleMainHud, TheScoreAndTheTimeBonusFollowTheLevelToItsEnd)
{
    SampleRun run(550, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n"
                           "300 Key RETURN\n320 Key RETURN\n340 Key RETURN\n420 Key RETURN\n450 Key RETURN\n"
                           "455 Key RETURN\n460 Key RETURN\n465 Key RETURN\n470 Key RETURN\n475 Key RETURN\n480 Key RETURN\n485 Key RETURN\n490 Key RETURN\n495 Key RETURN\n500 Key RETURN\n";
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    // The HUD names the Dock and gives its notice, once.
    EXPECT_EQ(run.Lines("main hud DockHud shows area "),
              std::vector<std::string>{"Dock: THE DOCK / Ships unload at the harbour wall until the evening bell rings twice"});

    std::vector<size_t> at;
    const std::vector<Shown> lines = HudLines(run, &at);
    ASSERT_GT(lines.size(), 100u);
    // The level starts at full health and energy, no score and the whole bonus.
    EXPECT_EQ(lines[0].health, 100.0f);
    EXPECT_EQ(lines[0].maxHealth, 100.0f);
    EXPECT_EQ(lines[0].energy, 100.0f);
    EXPECT_EQ(lines[0].score, 0);
    EXPECT_EQ(lines[0].bonus, "50,000");

    const std::regex grouped("[0-9]{1,3}(,[0-9]{3})*");
    int previousBonus = 50000;
    int previousScore = 0;
    for (const Shown& shown : lines) {
        ASSERT_TRUE(std::regex_match(shown.bonus, grouped)) << "bonus \"" << shown.bonus << "\"";
        const int bonus = Digits(shown.bonus);
        EXPECT_LE(bonus, previousBonus) << "the bonus only runs down";
        EXPECT_GE(shown.score, previousScore) << "the score only counts up";
        previousBonus = bonus;
        previousScore = shown.score;
    }

    // The 100 of the score globe on the walk from the start show before the gate (the walk
    // breaks no crate, so the script adds none); the trivia's points count up after it.
    const size_t done = run.IndexOf("lua: trivia done");
    ASSERT_LT(done, run.trace.size());
    EXPECT_LT(run.IndexOf("player Player collected Score Globe"), done);
    int scoreAtAnswer = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (at[i] < done)
            scoreAtAnswer = lines[i].score;
    EXPECT_EQ(scoreAtAnswer, 100);
    EXPECT_GT(lines.back().score, 1000);

    // While the level runs, the bonus is the area's 50000 points times the share left of twice
    // the par time (the Dock's 240 s with Easy's extra half, 360 s): 50000 / 720 s, 2 or 3
    // points a 1/30 s frame.
    const size_t requested = run.IndexOf("screen ResultsHud requested");
    ASSERT_LT(requested, run.trace.size());
    int steps = 0;
    for (size_t i = 1; i < lines.size() && at[i] < requested; ++i) {
        const int drop = Digits(lines[i - 1].bonus) - Digits(lines[i].bonus);
        if (drop == 0)
            continue;
        EXPECT_TRUE(drop == 2 || drop == 3) << "a frame's drop of " << drop << " at line " << i;
        ++steps;
    }
    EXPECT_GT(steps, 200);

    // The finished trivia leaves the results screen open: it takes the presses to its end (one
    // skips the tally, the next accepts), and the Dock's board it shows then takes one more, and
    // the experience the Dock earned and each of its ten rewards one more again.
    const size_t results = run.IndexOf("screen ResultsHud");
    const size_t upgrade = run.IndexOf("screen Upgrade_Screen");
    ASSERT_LT(results, run.trace.size());
    ASSERT_LT(upgrade, run.trace.size());
    EXPECT_LT(results, upgrade);
}

// After the welcome dialog the player crouches (C), walks a little crouched, and stands up
// again (C): the stance icon shows the crouch's cell once the drop is done and the standing one
// once the raise is, and the first-person eye, 1.6 over the feet standing, comes down with the
// crouch and goes up again with the raise.
TEST(SampleMainHud, TheStanceIconAndTheEyeFollowACrouchAndTheStand)
{
    SampleRun run(300, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Key C\n190 Hold Key W 20\n"
                           "230 Key C\n260 Hold Key W 20\n";
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    // The eye's height over the player's feet, frame by frame once the level runs.
    std::vector<std::pair<int, float>> eyes;
    std::thread watcher([&] {
        if (!run.WaitForTraceLine("lua: entered Dock", std::chrono::seconds(120)))
            return;
        int last = -1;
        for (;;) {
            {
                XEngineLockScope lock;
                if (!g_pEngine)
                    return;
                const int frame = g_pEngine->GetClocks().m_nTickCount;
                // Done before the run's last frames, so the watcher is gone before the game
                // thread clears the engine pointer without the lock.
                if (frame >= 288)
                    return;
                const XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
                if (frame != last && camera && XPlayerUser::Local()) {
                    eyes.emplace_back(frame, camera->GetEyePosition().z - XPlayerUser::Local()->GetPosition().z);
                    last = frame;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    run.Run();
    watcher.join();
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Lines("main hud DockHud shows stance "), (std::vector<std::string>{"0", "1", "0"}));
    const size_t crouched = run.IndexOf("main hud DockHud shows stance 1");
    ASSERT_LT(crouched, run.trace.size());
    EXPECT_GT(crouched, run.IndexOf("lua: entered Dock"));

    auto eyeAt = [&](int from, int to) {
        float low = 100.0f, high = -100.0f;
        for (const auto& [frame, eye] : eyes)
            if (frame >= from && frame < to) {
                low = std::min(low, eye);
                high = std::max(high, eye);
            }
        return std::pair{low, high};
    };
    const auto standing = eyeAt(140, 160);
    const auto crouchedWalk = eyeAt(200, 215);
    const auto standingWalk = eyeAt(270, 285);
    EXPECT_NEAR(standing.first, 1.6f, 0.02f);
    EXPECT_NEAR(standing.second, 1.6f, 0.02f);
    EXPECT_NEAR(crouchedWalk.second, 1.24f, 0.05f) << "the crouch did not lower the eye";
    EXPECT_NEAR(standingWalk.first, 1.6f, 0.03f) << "the stand did not raise it again";
}

}  // namespace

