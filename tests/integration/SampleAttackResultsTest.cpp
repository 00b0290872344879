// An attack mode played as a player reaches it: the whole program on OpenGL without a display
// (EGL), fixed 1/30 s steps and a seed, plays the Dock to its end, leaves the upgrade screen for
// the single-player menu, opens the region map and the Pier's map, and picks the scab attack on
// the game mode screen. The Pier has no scab plants, so its goal is met as the run starts and its
// script ends the level: the attack results screen comes up with its texts drawn.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The Dock to its end (the dialog, the walk through the gate, the trivia, the results, the
// Dock's board and the experience it earned accepted), Escape from the upgrade screen, Return on the menu's world map entry,
// on the region map and on the Pier's map; Right to the scab attack and Return to start it.
constexpr const char* kToTheAttack = "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n"
                                     "300 Key RETURN\n320 Key RETURN\n340 Key RETURN\n420 Key RETURN\n450 Key RETURN\n"
                                     "480 Key ESC\n520 Key RETURN\n560 Key RETURN\n600 Key RETURN\n"
                                     "640 Key RIGHT\n670 Key RETURN\n";
constexpr int kFrames = 790;

TEST(SampleAttackResults, AScabAttackOnThePierEndsOnTheAttackResultsScreen)
{
    SampleRun run(kFrames, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    run.environment.Set("QDV_FRAME_HASH", "1");
    run.environment.Set("QDV_GRAPHICS", "gl");
    run.environment.Set("QDV_PICTURE", run.folder.Posix("attack.tga"));
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << kToTheAttack;
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    const size_t modes = run.IndexOf("screen GameModeScreen");
    const size_t pier = run.IndexOf("entered area Pier");
    const size_t goal = run.IndexOf("lua: attack goal met");
    const size_t results = run.IndexOf("screen AttackResultsHud");
    ASSERT_LT(modes, run.trace.size()) << "the game mode screen never opened";
    ASSERT_LT(pier, run.trace.size()) << "the attack never started";
    ASSERT_LT(goal, run.trace.size()) << "the rules never met the attack's goal";
    ASSERT_LT(results, run.trace.size()) << "no attack results screen";
    EXPECT_LT(modes, pier);
    EXPECT_LT(pier, goal);
    EXPECT_LT(goal, results);
    for (size_t i = modes; i < run.trace.size(); ++i)
        EXPECT_NE(run.trace[i], "screen ResultsHud") << "the campaign's results screen came up for the attack";

    WrittenPicture picture;
    ASSERT_TRUE(picture.Read(run.folder.Posix("attack.tga")));
    picture.Keep("attack-results.png");
    // The area's and the mode's names and the run's status at the top of the screen, the run's
    // time below them, and the choices at its foot.
    EXPECT_GT(PaleIn(picture, 340, 80, 940, 200, 190), 100) << "no area, mode or status line";
    EXPECT_GT(PaleIn(picture, 340, 220, 940, 300, 190), 100) << "no time lines";
    EXPECT_GT(PaleIn(picture, 340, 600, 940, 680, 190), 20) << "no choice lines";
}

}  // namespace
