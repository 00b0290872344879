// The attack modes played as a player reaches them: the whole program without a display, fixed
// 1/30 s steps and a seed, plays the Dock to its end, leaves the upgrade screen for the
// single-player menu, opens the region map and the Pier's map, and picks an attack on the game
// mode screen. The Pier's clock starts with the area; the scab attack ends once its three scab
// plants are shot down, the essence attack once its three orbs are taken, and the attack results
// screen shows the time the run took. A level left with a spawned bomber still flying, by the
// results or by the pause menu's quit, lets the program end cleanly. The archive tree plays the
// same route frame for frame.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The Dock to its end (the dialog, the walk through the gate, the trivia, the results, the
// Dock's board, the experience it earned and its ten rewards accepted), Escape from the upgrade screen, Return on
// the menu's world map entry, on the region map and on the Pier's map; then the game mode
// screen's step to the attack (its modes stand in a grid: campaign and scab attack in the top
// row, essence and brain attack below) and Return to start it.
std::string ToTheAttack(const char* step)
{
    return std::string("100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n"
                       "300 Key RETURN\n320 Key RETURN\n340 Key RETURN\n420 Key RETURN\n450 Key RETURN\n"
                       "455 Key RETURN\n460 Key RETURN\n465 Key RETURN\n470 Key RETURN\n475 Key RETURN\n480 Key RETURN\n485 Key RETURN\n490 Key RETURN\n495 Key RETURN\n500 Key RETURN\n"
                       "540 Key ESC\n580 Key RETURN\n620 Key RETURN\n660 Key RETURN\n700 Key ") +
           step + "\n730 Key RETURN\n";
}

struct AttackRoute {
    const char* name;
    const char* step;   // the game mode screen's key to the attack
    const char* play;   // what the player does on the Pier
    const char* mode;   // the mode's string key on the results screen
    bool picture;       // drawn on OpenGL (EGL), its last frame read back
};

// A failed case names its route.
void PrintTo(const AttackRoute& route, std::ostream* out)
{
    *out << route.name;
}

// The scab plants stand in a row a step to the right, one bullet each: a step right, then three
// clicks shoot them down one after another. The orbs float in a row ahead and to the left: a few
// steps forward, then a walk to the left takes them.
const AttackRoute kRoutes[] = {
    {"ScabPlantsShotDown", "RIGHT", "805 Hold Key D 22\n840 MouseClick Left\n860 MouseClick Left\n880 MouseClick Left\n",
     "gm_scab", true},
    {"EssenceOrbsTaken", "DOWN", "800 Hold Key W 26\n830 Hold Key A 50\n", "gm_essence", false},
};

class SampleAttackResults : public ::testing::TestWithParam<AttackRoute> {};

// The first trace line from 'from' on that begins with 'prefix'; the trace's size when none does.
size_t Starting(const SampleRun& run, const std::string& prefix, size_t from = 0)
{
    for (size_t i = from; i < run.trace.size(); ++i)
        if (run.trace[i].rfind(prefix, 0) == 0)
            return i;
    return run.trace.size();
}

// "M:SS.mmm" as seconds; -1 when the text is not a time.
double Seconds(const std::string& text)
{
    int minutes = 0;
    double seconds = 0.0;
    return std::sscanf(text.c_str(), "%d:%lf", &minutes, &seconds) == 2 ? minutes * 60.0 + seconds : -1.0;
}

TEST_P(SampleAttackResults, TheRunTakesTimeAndEndsOnTheAttackResultsWithItsFigures)
{
    const AttackRoute& route = GetParam();
    SampleRun run(940, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    run.environment.Set("QDV_FRAME_HASH", "1");
    if (route.picture) {
        run.environment.Set("QDV_GRAPHICS", "gl");
        run.environment.Set("QDV_PICTURE", run.folder.Posix("attack.tga"));
    }
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << ToTheAttack(route.step) << route.play;
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    const size_t modes = run.IndexOf("screen GameModeScreen");
    const size_t pier = run.IndexOf("entered area Pier");
    const size_t clock = Starting(run, "level clock started at", pier);
    const size_t goal = run.IndexOf("attack goal reached: 3 of 3");
    const size_t met = run.IndexOf("lua: attack goal met");
    const size_t results = run.IndexOf("screen AttackResultsHud");
    ASSERT_LT(modes, run.trace.size()) << "the game mode screen never opened";
    ASSERT_LT(pier, run.trace.size()) << "the attack never started";
    ASSERT_LT(clock, run.trace.size()) << "the Pier's clock never started";
    ASSERT_LT(goal, run.trace.size()) << "the rules never counted the attack's three targets";
    ASSERT_LT(met, run.trace.size()) << "the Pier's script never heard of the goal";
    ASSERT_LT(results, run.trace.size()) << "no attack results screen";
    EXPECT_LT(modes, pier);
    EXPECT_LT(pier, goal);
    EXPECT_LT(goal, met);
    EXPECT_LT(met, results);
    // Nothing is met before the player acts: the goal comes a second or more into the run.
    EXPECT_GT(run.FrameOf("attack goal reached: 3 of 3"), run.FrameOf("entered area Pier") + 30);
    for (size_t i = modes; i < run.trace.size(); ++i)
        EXPECT_NE(run.trace[i], "screen ResultsHud") << "the campaign's results screen came up for the attack";

    // The level's clock as the rules closed it, and the time the results screen shows for it.
    float levelTime = -1.0f;
    for (size_t i = met; i < run.trace.size() && levelTime < 0.0f; ++i)
        std::sscanf(run.trace[i].c_str(), "level over, level time %f", &levelTime);
    EXPECT_GT(levelTime, 1.0f);
    EXPECT_LT(levelTime, 10.0f);
    const std::string shown = "attack results of area 1 in " + std::string(route.mode) + ": completed, time ";
    const size_t line = Starting(run, shown);
    ASSERT_LT(line, run.trace.size()) << "the results did not show a completed " << route.mode;
    const double seconds = Seconds(run.trace[line].substr(shown.size()));
    EXPECT_NEAR(seconds, levelTime, 0.001) << run.trace[line];

    if (!route.picture)
        return;
    WrittenPicture picture;
    ASSERT_TRUE(picture.Read(run.folder.Posix("attack.tga")));
    picture.Keep("attack-results.png");
    // The area's and the mode's names and the run's status at the top of the screen, the run's
    // time below them, and the choices at its foot.
    EXPECT_GT(PaleIn(picture, 340, 80, 940, 200, 190), 100) << "no area, mode or status line";
    EXPECT_GT(PaleIn(picture, 340, 220, 940, 300, 190), 100) << "no time lines";
    EXPECT_GT(PaleIn(picture, 340, 600, 940, 640, 190), 20) << "no line says how to go on";
    EXPECT_GT(PaleIn(picture, 340, 640, 940, 680, 190), 20) << "no retry line";
}

INSTANTIATE_TEST_SUITE_P(Pier, SampleAttackResults, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<AttackRoute>& info) { return std::string(info.param.name); });


// ---- the archive tree -------------------------------------------------------------------------

// The data archive holds what the loose files do, in the groups the game asks for: the route
// from the Dock through its results, the upgrade screen and the maps to the essence attack's
// results plays frame for frame alike from both trees (the frame-state hash of every frame is
// the same), and no group or resource the game asks for is missing from the archive.
TEST(SampleArchiveTree, PlaysTheRouteToTheAttackResultsFrameForFrameAsTheLooseFilesDo)
{
    std::vector<std::string> states[2];
    std::vector<std::string> screens[2];
    const char* const trees[] = {"loose", "archive"};
    for (int tree = 0; tree < 2; ++tree) {
        SCOPED_TRACE(trees[tree]);
        SampleRun run(960, "0.0333333", trees[tree]);
        run.SetInputScript(ToTheAttack("DOWN") + kRoutes[1].play);
        run.Run();
        ASSERT_EQ(run.exitCode, 0) << run.TraceText();
        states[tree] = run.Lines("frame ");
        screens[tree] = run.Lines("screen ");
        ASSERT_LT(run.IndexOf("screen AttackResultsHud"), run.trace.size()) << run.TraceText();
        for (const std::string& line : run.trace) {
            EXPECT_EQ(line.find("is not in the archive"), std::string::npos) << line;
            EXPECT_EQ(line.find("a load as kind"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(screens[0], screens[1]);
    ASSERT_EQ(states[0].size(), states[1].size());
    for (size_t frame = 0; frame < states[0].size(); ++frame)
        ASSERT_EQ(states[0][frame], states[1][frame]) << "the trees part at frame " << frame + 1;
}

// ---- leaving with a spawned bomber alive -----------------------------------------------------

struct LeaveRoute {
    const char* name;
    const char* play;    // on the Pier, after the steps that wake the nest
    const char* leave;   // the screen the player leaves the level from
};

void PrintTo(const LeaveRoute& route, std::ostream* out)
{
    *out << route.name;
}

// A few steps forward wake the nest, whose first bomber comes about four seconds later; the
// level is then left while that bomber still flies: by the essence attack's results (the orbs
// taken, Return to the map), or by the pause menu's quit (Up from Resume is Quit, then Yes).
const LeaveRoute kLeaveRoutes[] = {
    {"ByTheResults", "960 Hold Key A 50\n1070 Key RETURN\n1100 Key RETURN\n", "screen AttackResultsHud"},
    {"ByThePauseMenusQuit", "990 Key ESC\n1000 Key UP\n1010 Key RETURN\n1030 Key RETURN\n", "screen Pause_Menu"},
};

class SampleLeaveWithBomber : public ::testing::TestWithParam<LeaveRoute> {};

// The bomber the nest spawned is freed with the level while the party still counts it; the
// program then ends (before another level starts) and walks the party's members on its way
// out. Run under the address sanitizer, a member left behind in any list is a use after free.
TEST_P(SampleLeaveWithBomber, TheProgramEndsCleanlyAfterTheLevelIsLeft)
{
    const LeaveRoute& route = GetParam();
    SampleRun run(1160, "0.0333333");
    run.SetInputScript(ToTheAttack("DOWN") + "800 Hold Key W 26\n" + route.play);
    // With seed 6 the nest's first spawn is a bomber, not its health pack.
    run.environment.Set("QDV_SEED", "6");
    run.Run();
    ASSERT_EQ(run.exitCode, 0) << run.TraceText();
    EXPECT_TRUE(run.boxes.Boxes().empty());

    const size_t pier = run.IndexOf("entered area Pier");
    const size_t spawned = Starting(run, "spawner Nest spawned Bomber Template", pier);
    const size_t leave = run.IndexOf(route.leave);
    const size_t map = run.IndexOf("screen Region_Map_Screen");
    const size_t ended = Starting(run, "engine ended after");
    ASSERT_LT(pier, run.trace.size()) << "the attack never started";
    ASSERT_LT(spawned, run.trace.size()) << "the nest spawned no bomber";
    ASSERT_LT(leave, run.trace.size()) << run.TraceText();
    EXPECT_LT(spawned, leave);
    // The map after the level: the first one came before the Pier, on the way to it.
    const size_t mapAfter = Starting(run, "screen Region_Map_Screen", leave);
    ASSERT_LT(map, pier);
    ASSERT_LT(mapAfter, run.trace.size()) << "the level was not left";
    // Still a member when the level went: it had not gone off.
    const size_t freed = Starting(run, "party member Bomber Template freed", leave);
    EXPECT_LT(freed, mapAfter) << "no living spawned bomber was freed with the level";
    EXPECT_LT(mapAfter, ended);
    EXPECT_EQ(Starting(run, "entered area", pier + 1), run.trace.size()) << "another level started";
}

INSTANTIATE_TEST_SUITE_P(Pier, SampleLeaveWithBomber, ::testing::ValuesIn(kLeaveRoutes),
                         [](const ::testing::TestParamInfo<LeaveRoute>& info) { return std::string(info.param.name); });

}  // namespace
