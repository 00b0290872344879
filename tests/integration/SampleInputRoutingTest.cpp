// Presses reaching what is on screen in the whole program, headless with fixed steps, a seed and
// a script of presses: a click advances one screen and no more, the mouse picks menu entries
// and trivia answers, a tap quicker than a frame still counts, the gate's trivia is drawn and
// answered from the keyboard (X and Y included) and by click, and the level's end screens go on
// by click.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A run with 'script' as its input file; from the front end unless 'dock'.
struct RoutedRun : SampleRun {
    RoutedRun(int frames, const std::string& script, bool dock) : SampleRun(frames, "0.0333333")
    {
        if (!dock) {
            environment.Unset("QDV_START_AREA");
            LinkTree();
        }
        SetInputScript(script);
    }

    // The frame in which each trace line starting with 'prefix' came, in order.
    std::vector<std::pair<int, std::string>> Frames(const std::string& prefix) const
    {
        std::vector<std::pair<int, std::string>> found;
        int frame = 1;
        for (const std::string& line : trace) {
            int done = 0;
            if (std::sscanf(line.c_str(), "frame %d state", &done) == 1)
                frame = done + 1;
            else if (line.rfind(prefix, 0) == 0)
                found.emplace_back(frame, line.substr(prefix.size()));
        }
        return found;
    }

    std::vector<std::string> Screens() const
    {
        std::vector<std::string> names;
        for (const auto& [frame, name] : Frames("screen "))
            names.push_back(name);
        return names;
    }
};

// The attract screen's "Press start" and the list entries of the start menu, the single-player
// menu and the difficulty screen, in pixels of the 1280 x 720 window.
constexpr const char* kClickStart = "MousePoint 640 540";
constexpr const char* kClickSingle = "MousePoint 640 280";
constexpr const char* kClickNewGame = "MousePoint 640 280";
constexpr const char* kPointMedium = "MousePoint 640 338";

std::string At(int frame, const std::string& what)
{
    return std::to_string(frame) + " " + what + "\n";
}

std::string ClickAt(int frame, const char* point)
{
    return At(frame, point) + At(frame, "MouseClick Left");
}

// The Dock's welcome read by three Returns once its first line is up (frame 70), then W to the
// gate, whose trivia opens at frame 240 and takes answers from frame 256.
std::string ToTheGate()
{
    return At(100, "Key RETURN") + At(110, "Key RETURN") + At(120, "Key RETURN") + At(160, "Hold Key W 200");
}

}  // namespace

TEST(SampleInputRouting, OneClickAdvancesOneScreenAndTheMousePicksTheEntry)
{
    struct Case {
        std::string script;
        std::vector<std::string> screens;
        std::vector<std::string> difficulty;
    };
    const Case cases[] = {
        // One click on the attract screen: the start menu, and there it stays.
        {ClickAt(10, kClickStart), {"Attract_Screen", "Start_Menu"}, {}},
        // A click beside every entry of the start menu does nothing there.
        {ClickAt(10, kClickStart) + ClickAt(30, "MousePoint 100 100"), {"Attract_Screen", "Start_Menu"}, {}},
        // One click a screen walks to a new game; the mouse moved onto "Medium" picks it, and the
        // click takes the entry under it.
        {ClickAt(10, kClickStart) + ClickAt(40, kClickSingle) + ClickAt(60, kClickNewGame) + At(79, kPointMedium)
             + At(80, "MouseClick Left"),
         {"Attract_Screen", "Start_Menu", "SinglePlayer_Screen", "DifficultyScreen", "Movie_Screen"},
         {"1"}},
        // Pointed at "Hard" and clicked in the same frame.
        {ClickAt(10, kClickStart) + ClickAt(40, kClickSingle) + ClickAt(60, kClickNewGame)
             + ClickAt(80, "MousePoint 640 394"),
         {"Attract_Screen", "Start_Menu", "SinglePlayer_Screen", "DifficultyScreen", "Movie_Screen"},
         {"2"}},
    };
    for (const Case& c : cases) {
        RoutedRun run(100, c.script, false);
        run.Run();
        ASSERT_EQ(run.exitCode, 0) << c.script;
        std::vector<std::string> screens = run.Screens();
        // The level's own screens after the movie are not this test's.
        if (auto movie = std::find(screens.begin(), screens.end(), "Movie_Screen"); movie != screens.end())
            screens.erase(movie + 1, screens.end());
        EXPECT_EQ(screens, c.screens) << c.script;
        EXPECT_EQ(run.Lines("difficulty "), c.difficulty) << c.script;
    }
}

TEST(SampleInputRouting, TapsQuickerThanAFrameCountAndEachScreenTakesItsOwnPress)
{
    // Taps of Return pressed and let go between two polls, one a screen, walk the front end.
    RoutedRun run(90, At(10, "Tap Key RETURN") + At(20, "Tap Key RETURN") + At(40, "Tap Key RETURN")
                          + At(50, "Tap Key DOWN") + At(60, "Tap Key RETURN"),
                  false);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    const auto screens = run.Frames("screen ");
    ASSERT_GE(screens.size(), 5u);
    EXPECT_EQ(screens[1], std::make_pair(10, std::string("Start_Menu")));
    EXPECT_EQ(screens[3], std::make_pair(40, std::string("DifficultyScreen")));
    EXPECT_EQ(screens[4], std::make_pair(60, std::string("Movie_Screen")));
    EXPECT_EQ(run.Lines("difficulty "), std::vector<std::string>{"1"});
}

TEST(SampleInputRouting, TheGatesTriviaIsAnsweredByKeyAndByClickOnAnyOfItsFourAnswers)
{
    // Each press or click picks its answer, judged against the right answer of whichever
    // question the seed drew at the gate (the trace names it: "TQ1_001, answer 1").
    struct Case {
        std::string answer;
        int picked;
    };
    const Case cases[] = {
        {At(265, "Key RETURN"), 1},
        {At(265, "Key BKSP"), 2},
        {At(265, "Key Z"), 3},    // X: the key of the action the control set puts on X
        {At(265, "Key TAB"), 4},  // Y likewise
        {ClickAt(265, "MousePoint 850 424"), 4},
        {ClickAt(265, "MousePoint 400 368"), 1},
        {ClickAt(265, "MousePoint 850 368"), 2},
    };
    for (const Case& c : cases) {
        RoutedRun run(300, ToTheGate() + c.answer, true);
        run.Run();
        ASSERT_EQ(run.exitCode, 0) << c.answer;
        const std::vector<std::string> drawn = run.Lines("trivia DockTrivia: ");
        ASSERT_EQ(drawn.size(), 1u) << c.answer;
        int right = 0;
        ASSERT_EQ(std::sscanf(drawn[0].c_str(), "TQ1_%*d, answer %d", &right), 1) << drawn[0];
        const std::string traced =
            "answer " + std::to_string(c.picked) + (c.picked == right ? ", right" : ", wrong");
        EXPECT_EQ(run.Lines("puzzle DockTrivia: "), std::vector<std::string>{traced}) << c.answer;
        EXPECT_FALSE(run.Lines("lua: trivia done").empty()) << c.answer;
    }
}

// The level's end goes on by the mouse as by the keys: a click on the results' key line skips
// the tally and the next accepts them (logged off, the reward screen follows at once). A click
// beside the key line does nothing.
TEST(SampleInputRouting, TheResultsAndTheBoardGoOnByClicksOnTheirKeyLines)
{
    const std::string answered = ToTheGate() + At(265, "Key RETURN");
    struct Case {
        std::string clicks;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {ClickAt(300, "MousePoint 640 620") + ClickAt(330, "MousePoint 640 620"), {"ResultsHud", "Reward_Screen"}},
        {ClickAt(300, "MousePoint 1100 300") + ClickAt(330, "MousePoint 1100 300"), {"ResultsHud"}},
    };
    for (const Case& c : cases) {
        RoutedRun run(360, answered + c.clicks, true);
        run.Run();
        ASSERT_EQ(run.exitCode, 0) << c.clicks;
        std::vector<std::string> screens = run.Screens();
        const auto results = std::find(screens.begin(), screens.end(), "ResultsHud");
        ASSERT_NE(results, screens.end()) << c.clicks;
        EXPECT_EQ(std::vector<std::string>(results, screens.end()), c.after) << c.clicks;
    }
}

TEST(SampleInputRouting, TheProgramsOwnPictureShowsTheTriviasQuestionAnswersAndClock)
{
    RoutedRun run(262, ToTheGate(), true);
    // Seed 2 draws the gate's long question (below).
    run.environment.Set("QDV_SEED", "2");
    const std::string path = run.folder.Posix("trivia.tga");
    run.environment.Set("QDV_GRAPHICS", "gl");
    run.environment.Set("QDV_PICTURE", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.Lines("graphics: OpenGL").empty()) << "OpenGL did not start through EGL";
    ASSERT_FALSE(run.Lines("trivia DockTrivia: ").empty());
    WrittenPicture picture;
    ASSERT_TRUE(picture.Read(path));
    ASSERT_EQ(picture.width, 1280u);
    picture.Keep("program-dock-trivia.png");

    struct Area {
        const char* name;
        int left, top, right, bottom;
    };
    const Area areas[] = {
        {"question", 330, 252, 1230, 332}, {"answer 1", 330, 348, 620, 388}, {"answer 2", 790, 348, 1230, 388},
        {"answer 3", 330, 404, 620, 444},  {"answer 4", 790, 404, 1230, 444}, {"clock", 700, 452, 860, 496},
    };
    for (const Area& area : areas)
        EXPECT_GT(PaleIn(picture, area.left, area.top, area.right, area.bottom, 190), 60) << area.name << " is not drawn";

    // The question is wider than its box: it wraps onto a second row inside the box, and
    // nothing of it lies beside the box on the trivia's plate (300..1256) or below it before
    // the answers.
    const std::vector<std::string> drawn = run.Lines("trivia DockTrivia: ");
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].rfind("TQ1_003, ", 0), 0u) << drawn[0];
    EXPECT_GT(PaleIn(picture, 330, 292, 1230, 332, 190), 100) << "the question has no second row";
    EXPECT_EQ(PaleIn(picture, 300, 252, 330, 332, 190) + PaleIn(picture, 1230, 252, 1280, 332, 190), 0)
        << "the question runs out of its box";
    EXPECT_EQ(PaleIn(picture, 300, 334, 1256, 346, 190), 0) << "the question runs into the answers";
}
