// The sample played from the program's own start, as a player meets it: the real program on
// OpenGL without a display (EGL), fixed steps and a seed, driven by a script of presses through
// the attract screen and the menus (the intro movie skipped) into the Dock, the welcome dialog
// read, a walk, a turn of the mouse, clicks at a crate until it breaks (each fire spends
// energy, which the HUD shows), the walk through the gate, the trivia's answer and the results'
// tally skipped. Onward, logged on to the local store and on the loose files and the data
// archive alike: the Dock's board, its rewards, a level bought on the upgrade screen by keys, the
// region map and the Harbor's map to the Pier's game mode screen, an essence attack there to its
// results, and the program's own end.
// The program writes a picture at each step's frame; each step checks the screen and camera by
// name and what the picture shows, against the step before where the change is the point.
//
// To check something more, add a row to kSteps (and, when it needs them, presses to kPresses).

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kPresses =
    "# the front end: attract, start menu, single player, new game, easy\n"
    "10 Key RETURN\n"
    "20 Key RETURN\n"
    "30 Key RETURN\n"
    "50 Key RETURN\n"
    "# the Dock's intro movie skipped\n"
    "52 Key RETURN\n"
    "# the welcome dialog's three lines, once they are up\n"
    "130 Key RETURN\n"
    "140 Key RETURN\n"
    "150 Key RETURN\n"
    "# along the quay; a look far to the right and back; then right and a little down, to the\n"
    "# first crate\n"
    "170 Hold Key W 30\n"
    "205 MouseMove 1800 0\n"
    "208 MouseMove -1800 0\n"
    "210 MouseMove 508 100\n"
    "# fourteen clicks, one each 0.3 s: the gun's rate lets each fire\n"
    "220 MouseClick Left\n226 MouseClick Left\n232 MouseClick Left\n238 MouseClick Left\n"
    "244 MouseClick Left\n250 MouseClick Left\n256 MouseClick Left\n262 MouseClick Left\n"
    "268 MouseClick Left\n274 MouseClick Left\n280 MouseClick Left\n286 MouseClick Left\n"
    "292 MouseClick Left\n298 MouseClick Left\n"
    "# back along the quay and through the gate; the trivia's first answer\n"
    "320 MouseMove -508 -100\n"
    "330 Hold Key W 60\n"
    "420 Key RETURN\n"
    "# the results' tally skipped: every line at once\n"
    "470 Key RETURN\n";
constexpr int kClicks = 14;
constexpr int kFrames = 490;

// The interface's clear colour, which filled the screen while the menus kept the level away.
constexpr uint32_t kMenuClearColour = 0xFF8080FF;

struct PlayRun : SampleRun {
    PlayRun(int frames = kFrames, const char* presses = kPresses, const char* tree = "loose")
        : SampleRun(frames, "0.05", tree)
    {
        environment.Unset("QDV_START_AREA");
        LinkTree();
        SetInputScript(presses);
        environment.Set("QDV_GRAPHICS", "gl");
        environment.Set("QDV_PICTURE", folder.Posix("play.tga"));
    }

    // The last line starting with 'prefix' before the end of 'frame', without the prefix;
    // empty when there is none.
    std::string LastBefore(int frame, const std::string& prefix) const
    {
        std::string found;
        const std::string end = "frame " + std::to_string(frame) + " state ";
        for (const std::string& line : trace) {
            if (line.rfind(end, 0) == 0)
                break;
            if (line.rfind(prefix, 0) == 0)
                found = line.substr(prefix.size());
        }
        return found;
    }

    // The lines starting with 'prefix' before the end of 'frame', without the prefix.
    std::vector<std::string> LinesBefore(int frame, const std::string& prefix) const
    {
        std::vector<std::string> found;
        const std::string end = "frame " + std::to_string(frame) + " state ";
        for (const std::string& line : trace) {
            if (line.rfind(end, 0) == 0)
                break;
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line.substr(prefix.size()));
        }
        return found;
    }

    // Each screen made current, with its frame: what a failure's message shows.
    std::string Screens() const
    {
        std::string text;
        int frame = 1;
        for (const std::string& line : trace) {
            int done = 0;
            if (std::sscanf(line.c_str(), "frame %d state", &done) == 1)
                frame = done + 1;
            else if (line.rfind("screen ", 0) == 0 || line.rfind("entered area ", 0) == 0 ||
                     line.rfind("upgrade bought ", 0) == 0)
                text += std::to_string(frame) + ": " + line + "\n";
        }
        return text;
    }
};

// What a step's check sees: the run, its own picture and the previous step's.
struct StepView {
    const PlayRun& run;
    const WrittenPicture& picture;
    const WrittenPicture& previous;
    int frame;
};

struct Step {
    int frame;
    const char* label;
    const char* screen;   // the current screen then, by name
    const char* camera;   // the current camera then, by name; empty: not checked
    std::function<void(const StepView&)> check;
};

// The level drawn: sky along the top, grass along the bottom, and not the menus' flat colour.
void ExpectTheLevel(const StepView& s)
{
    for (float x : {0.5f, 0.75f})   // right of the HUD's area plate at the top left
        EXPECT_TRUE(IsSky(s.picture.At(x, 0.03f))) << std::hex << s.picture.At(x, 0.03f);
    for (float x : {0.35f, 0.75f})  // beside the pickups that lie ahead of the start
        EXPECT_TRUE(IsGrass(s.picture.At(x, 0.93f))) << std::hex << s.picture.At(x, 0.93f);
    EXPECT_LT(ShareOfColour(s.picture, kMenuClearColour), 0.05);
}

// The energy the main HUD showed last before the end of 'frame' (each fire spends it), -1
// when it traced none.
float EnergyShownBy(const PlayRun& run, int frame)
{
    float health = 0, maxHealth = 0, energy = -1;
    const std::string shown = run.LastBefore(frame, "main hud DockHud: ");
    return std::sscanf(shown.c_str(), "health %f/%f energy %f", &health, &maxHealth, &energy) == 3 ? energy : -1;
}

// The energy bar's filled colour at (x, 590): the bar lies at x 80..280, y 580..600, filled
// from the left.
bool EnergyBarFilledAt(const WrittenPicture& picture, int x)
{
    return Near(picture.Pixel(x, 590), 40, 120, 230);
}

// The pale pixels of the rows top..bottom that lie in the band left0..right0 but outside the
// columns left..right.
int PaleOutside(const WrittenPicture& picture, int left0, int right0, int top, int bottom, int left, int right)
{
    return PaleIn(picture, left0, top, left, bottom, 190) + PaleIn(picture, right, top, right0, bottom, 190);
}

int ShotsBy(const PlayRun& run, int frame)
{
    int shots = 0;
    const std::string end = "frame " + std::to_string(frame) + " state ";
    for (const std::string& line : run.trace) {
        if (line.rfind(end, 0) == 0)
            break;
        shots += line == "shot Bullet Rounds launched by Player";
    }
    return shots;
}

// Behind the results the level stands still: its monsters where the fight ended for them, no
// shot fired, the level clock where the level ended, to the run's last frame.
void ExpectTheLevelHeldBehindTheResults(const StepView& s)
{
    const std::vector<std::string> ended = s.run.Lines("combat over for ");
    EXPECT_GE(ended.size(), 2u) << "the monsters' fight did not end with the level";
    const std::vector<std::string> last = s.run.Lines("combatant ");
    for (const std::string& where : ended)
        EXPECT_NE(std::find(last.begin(), last.end(), where), last.end()) << "moved after the level ended: " << where;
    bool results = false;
    for (const std::string& line : s.run.trace) {
        results = results || line == "screen ResultsHud requested";
        EXPECT_FALSE(results && line.rfind("monster ", 0) == 0 && line.find(" fires at ") != std::string::npos)
            << "behind the results: " << line;
    }
    const std::vector<std::string> over = s.run.Lines("level over, level time ");
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(s.run.Lines("game state ").back(), "2, level time " + over[0]);
}

// The results' own panel (56..1224, 44..708, its dark navy inside its edge) under them, with
// nothing over it where they write nothing: at its lower left, and at its right where the
// trivia's plate (300..1256, 200..506) would stand.
void ExpectTheResultsPanel(const StepView& s)
{
    for (const auto& [x, y] : {std::pair{200, 560}, std::pair{1100, 480}, std::pair{1000, 560}})
        EXPECT_TRUE(Near(s.picture.Pixel(x, y), 14, 20, 40)) << "the results' panel at " << x << "," << y << ": "
                                                             << std::hex << s.picture.Pixel(x, y);
}

// The pale pixels of a text object's box: its text was drawn.
bool TextIn(const WrittenPicture& picture, int left, int top, int width, int height, int least = 40)
{
    return PaleIn(picture, left, top, left + width, top + height, 190) > least;
}

const std::vector<Step> kSteps = {
    {5, "attract", "Attract_Screen", "", nullptr},
    {165, "dock", "DockHud", "Main_Camera",
     [](const StepView& s) {
         ExpectTheLevel(s);
         EXPECT_LT(s.run.FrameOf("lua: dock dialog read"), s.frame);
     }},
    {204, "walked", "DockHud", "Main_Camera",
     [](const StepView& s) {
         ExpectTheLevel(s);
         // The view went along with the player: the quay's objects came nearer.
         EXPECT_GT(ChangedShare(s.previous, s.picture), 0.04);
     }},
    {206, "turned", "DockHud", "Main_Camera",
     [](const StepView& s) {
         ExpectTheLevel(s);
         // The sky is one colour: the turn shows below the horizon (half the height, the view
         // being level), in the lit ground and all that stands on it; the gun held at the lower
         // right stays where it is.
         EXPECT_GT(ChangedShare(s.previous, s.picture, 0.5f, 8), 0.5) << "the mouse did not turn the view";
     }},
    {209, "turned-back", "DockHud", "Main_Camera",
     [](const StepView& s) { EXPECT_GT(ChangedShare(s.previous, s.picture, 0.5f, 8), 0.5); }},
    {220, "before-shot", "DockHud", "Main_Camera",
     [](const StepView& s) {
         EXPECT_EQ(ShotsBy(s.run, s.frame), 0);
         EXPECT_EQ(EnergyShownBy(s.run, s.frame), 100.0f);
         EXPECT_TRUE(EnergyBarFilledAt(s.picture, 278)) << "the energy bar is not full";
         // The ammunition gauge right of the stance: the loaded barrel's cell (the bullets'
         // steel) under its skill level's bar.
         EXPECT_TRUE(Near(s.picture.Pixel(204, 656), 170, 190, 210)) << std::hex << s.picture.Pixel(204, 656);
     }},
    {222, "shot", "DockHud", "Main_Camera",
     [](const StepView& s) {
         EXPECT_EQ(ShotsBy(s.run, s.frame), 1);
         EXPECT_GT(PixelsTurnedBright(s.previous, s.picture), 150) << "no muzzle flash";
         // The fire spent its 3 energy: the figure dropped, and the bar's fill ends 6 pixels
         // short of its right end.
         EXPECT_EQ(EnergyShownBy(s.run, s.frame), 97.0f);
         EXPECT_FALSE(EnergyBarFilledAt(s.picture, 278)) << "the energy bar did not drop";
         EXPECT_TRUE(EnergyBarFilledAt(s.picture, 270));
     }},
    {270, "crate-whole", "DockHud", "Main_Camera",
     [](const StepView& s) {
         const int broken = s.run.FrameOf("lua: crate 1 destroyed");
         EXPECT_TRUE(broken == 0 || broken > s.frame) << broken;
     }},
    {300, "crate-broken", "DockHud", "Main_Camera",
     [](const StepView& s) {
         EXPECT_GT(s.run.FrameOf("lua: crate 1 destroyed"), 270);
         EXPECT_EQ(ShotsBy(s.run, s.frame), kClicks) << "a click the gun's rate allows did not fire";
         // The crate's dark wood is gone from where it stood: much of the picture changed.
         EXPECT_GT(ChangedShare(s.previous, s.picture), 0.01);
     }},
    {415, "gate", "DockHud", "Main_Camera",
     [](const StepView& s) {
         EXPECT_GT(s.run.FrameOf("lua: gate crossed by Player"), 330);
         EXPECT_FALSE(s.run.LastBefore(s.frame, "trivia DockTrivia: ").empty());
         // The question in its box (330..1230, 252..332) on the trivia's plate (from 300), and
         // nothing of it beside the box or in the gap down to the answers; its first answer and
         // its clock are drawn.
         EXPECT_GT(PaleIn(s.picture, 330, 252, 1230, 292, 190), 200) << "no trivia question";
         EXPECT_EQ(PaleOutside(s.picture, 300, 1280, 252, 332, 330, 1230), 0) << "the question runs out of its box";
         EXPECT_EQ(PaleIn(s.picture, 300, 334, 1256, 346, 190), 0) << "the question runs into the answers";
         EXPECT_GT(PaleIn(s.picture, 330, 348, 620, 388, 190), 60) << "no first answer";
         EXPECT_GT(PaleIn(s.picture, 700, 452, 860, 496, 190), 60) << "no trivia clock";
     }},
    {424, "results-open", "ResultsHud", "",
     [](const StepView& s) {
         // The results came on the answer, within the trivia's end delay: the trivia went with
         // them, its answers are not drawn (where the results write nothing), and they stand on
         // their panel.
         EXPECT_GE(s.run.FrameOf("screen ResultsHud requested"), 420);
         EXPECT_EQ(s.run.FrameOf("puzzle hud DockTrivia hidden"), s.run.FrameOf("screen ResultsHud requested"));
         EXPECT_EQ(PaleIn(s.picture, 330, 348, 620, 388, 190), 0) << "the trivia's first answer over the results";
         ExpectTheResultsPanel(s);
     }},
    {kFrames, "answered", "ResultsHud", "",
     [](const StepView& s) {
         EXPECT_GE(s.run.FrameOf("lua: trivia done"), 420);
         EXPECT_GE(s.run.FrameOf("screen ResultsHud requested"), 420);
         // Every line the Dock can earn shows once the tally is skipped: each label from the
         // string table in its column (100..460 and 640..910), each figure in its own (500.. and
         // 930..), and 30 pixels of clear space before each figure on every row. The scab
         // plants' rows (destroyed, their bonus, the best chain) stay empty: the Dock has none,
         // though the Pier's count in the level's totals.
         EXPECT_GT(PaleIn(s.picture, 100, 80, 460, 160, 190), 150) << "no results labels";
         for (const auto& [top, left] : {std::pair{260, 100}, std::pair{260, 640}, std::pair{340, 640}})
             EXPECT_EQ(PaleIn(s.picture, left, top, left + 420, top + 40, 190), 0) << "a scab line at " << left << ", " << top;
         for (const auto& [top, left] : {std::pair{220, 100}, std::pair{300, 100}, std::pair{170, 640},
                                         std::pair{220, 640}, std::pair{300, 640}, std::pair{380, 640}}) {
             SCOPED_TRACE("the line at " + std::to_string(left) + ", " + std::to_string(top));
             const int figure = left == 100 ? 500 : 930;
             EXPECT_GT(PaleIn(s.picture, left, top, figure - 30, top + 40, 190), 60) << "no label";
             EXPECT_EQ(PaleIn(s.picture, figure - 30, top, figure, top + 40, 190), 0) << "a label touches its figure";
             EXPECT_GT(PaleIn(s.picture, figure, top, figure + 200, top + 40, 190), 20) << "no figure";
         }
         EXPECT_EQ(PaleIn(s.picture, 40, 200, 90, 240, 190), 0) << "the main HUD is drawn over the results";
         ExpectTheResultsPanel(s);
         ExpectTheLevelHeldBehindTheResults(s);
     }},
};


// Onward from the results, logged on: the same way into the Dock (logged on, the attract screen
// takes its first Return a moment later, so one more comes before the difficulty's), then the
// results accepted, the Dock's board, the experience it earned and its ten rewards; the upgrade
// screen by keys, the region map, the Harbor's map and the Pier's essence attack.
constexpr const char* kOnwardPresses =
    "10 Key RETURN\n20 Key RETURN\n30 Key RETURN\n40 Key RETURN\n50 Key RETURN\n"
    "# the Dock's intro movie skipped\n"
    "52 Key RETURN\n"
    "130 Key RETURN\n140 Key RETURN\n150 Key RETURN\n"
    "170 Hold Key W 30\n"
    "320 MouseMove -508 -100\n"
    "330 Hold Key W 60\n"
    "420 Key RETURN\n"
    "470 Key RETURN\n"
    "500 Key RETURN\n"
    "540 Key RETURN\n"
    "570 Key RETURN\n"
    "575 Key RETURN\n580 Key RETURN\n585 Key RETURN\n590 Key RETURN\n595 Key RETURN\n"
    "600 Key RETURN\n605 Key RETURN\n610 Key RETURN\n615 Key RETURN\n620 Key RETURN\n"
    "# the upgrade screen: Right picks the weapons' tree, Return opens it; Right the bullets,\n"
    "# Return buys their second level; Tab goes on to the region map\n"
    "650 Key RIGHT\n660 Key RETURN\n690 Key RIGHT\n700 Key RETURN\n720 Key TAB\n"
    "# the region map: Right onto a locked card and Left back; Return opens the Harbor's map,\n"
    "# where the Pier is chosen; Down picks the essence attack, Return starts it\n"
    "760 Key RIGHT\n790 Key LEFT\n810 Key RETURN\n850 Key RETURN\n880 Key DOWN\n890 Key RETURN\n"
    "# on the Pier: a few steps forward, then a walk to the left through the orbs\n"
    "980 Hold Key W 17\n1000 Hold Key A 34\n";
constexpr int kOnwardFrames = 1100;

const std::vector<Step> kOnwardSteps = {
    {530, "board", "LeaderboardSP", "",
     [](const StepView& s) {
         EXPECT_GE(s.run.FrameOf("results accepted"), 500);
         EXPECT_FALSE(s.run.LinesBefore(s.frame, "LeaderboardSP: 1 rows of 1").empty()) << "the run is not on the board";
     }},
    {640, "upgrade", "Upgrade_Screen", "",
     [](const StepView& s) {
         EXPECT_FALSE(s.run.LinesBefore(s.frame, "screen Reward_Screen").empty());
         // Both trees in the overview (the character tree green on the left, the weapons tree
         // rust-red on the right), and the keys that go on and back named at the top.
         EXPECT_TRUE(Near(s.picture.Pixel(340, 360), 60, 150, 90)) << std::hex << s.picture.Pixel(340, 360);
         EXPECT_TRUE(Near(s.picture.Pixel(940, 360), 170, 80, 50)) << std::hex << s.picture.Pixel(940, 360);
         EXPECT_TRUE(TextIn(s.picture, 500, 90, 280, 30)) << "the keys are not named";
     }},
    {710, "bought", "Upgrade_Screen", "",
     [](const StepView& s) {
         // The bullets' second level bought by keys: the weapons' tree in the middle, the level
         // shown owned.
         const int bought = s.run.FrameOf("upgrade bought Bullet level 2");
         EXPECT_GE(bought, 700) << s.run.Screens();
         EXPECT_LT(bought, s.frame) << s.run.Screens();
         EXPECT_TRUE(Near(s.picture.Pixel(640, 360), 170, 80, 50)) << std::hex << s.picture.Pixel(640, 360);
         EXPECT_TRUE(TextIn(s.picture, 340, 520, 600, 40)) << "no level title";
     }},
    {750, "region-map", "Region_Map_Screen", "",
     [](const StepView& s) {
         // The Harbor's card selected: lifted 24 pixels over the others, which stand at 290..430.
         EXPECT_TRUE(Near(s.picture.Pixel(250, 276), 40, 140, 200)) << std::hex << s.picture.Pixel(250, 276);
         EXPECT_FALSE(Near(s.picture.Pixel(510, 276), 200, 140, 40)) << std::hex << s.picture.Pixel(510, 276);
         EXPECT_TRUE(TextIn(s.picture, 340, 600, 600, 40)) << "no prompt to go on";
     }},
    {780, "locked-card", "Region_Map_Screen", "",
     [](const StepView& s) {
         // Right moved the selection onto the second card, a region the sample does not have:
         // that card is lifted now, the Harbor's is not, and the screen says it is locked.
         EXPECT_TRUE(Near(s.picture.Pixel(510, 276), 200, 140, 40)) << std::hex << s.picture.Pixel(510, 276);
         EXPECT_FALSE(Near(s.picture.Pixel(250, 276), 40, 140, 200)) << std::hex << s.picture.Pixel(250, 276);
         EXPECT_TRUE(TextIn(s.picture, 340, 560, 600, 40)) << "the locked card does not say so";
         EXPECT_FALSE(TextIn(s.picture, 340, 600, 600, 40, 0)) << "a locked card offers to go on";
     }},
    {840, "areas-map", "Map_Screen", "",
     [](const StepView& s) {
         // Each icon's area is named under it; the highlighted one, the Pier (the first area
         // open and not done), stands in a light frame, the Dock in none.
         EXPECT_TRUE(TextIn(s.picture, 417, 370, 110, 28)) << "the Dock is not named";
         EXPECT_TRUE(TextIn(s.picture, 737, 370, 110, 28)) << "the Pier is not named";
         EXPECT_TRUE(Near(s.picture.Pixel(757, 332), 242, 238, 220)) << std::hex << s.picture.Pixel(757, 332);
         EXPECT_FALSE(Near(s.picture.Pixel(437, 332), 242, 238, 220)) << std::hex << s.picture.Pixel(437, 332);
     }},
    {885, "modes", "GameModeScreen", "",
     [](const StepView& s) {
         // The Pier's modes, Down having selected the essence attack: its tile (below left) lifted
         // 12 pixels over its hotspot, the campaign's back down on its own.
         EXPECT_TRUE(Near(s.picture.Pixel(530, 372), 60, 160, 80)) << std::hex << s.picture.Pixel(530, 372);
         EXPECT_FALSE(Near(s.picture.Pixel(530, 232), 40, 140, 200)) << std::hex << s.picture.Pixel(530, 232);
         EXPECT_TRUE(Near(s.picture.Pixel(530, 244), 40, 140, 200)) << std::hex << s.picture.Pixel(530, 244);
     }},
    {kOnwardFrames, "attack-results", "AttackResultsHud", "",
     [](const StepView& s) {
         EXPECT_GT(s.run.FrameOf("entered area Pier"), 890) << s.run.Screens();
         EXPECT_FALSE(s.run.Lines("attack goal reached: 3 of 3").empty()) << "the orbs were not all taken";
         EXPECT_TRUE(TextIn(s.picture, 340, 80, 600, 120, 100)) << "no area, mode or status line";
     }},
};

TEST(SamplePlayThrough, FromTheAttractScreenIntoTheDockToWalkLookFireAndAnswer)
{
    PlayRun run;
    std::string frames;
    for (const Step& step : kSteps)
        if (step.frame != kFrames)
            frames += (frames.empty() ? "" : ",") + std::to_string(step.frame);
    run.environment.Set("QDV_PICTURE_FRAMES", frames);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.Lines("graphics: OpenGL").empty()) << "OpenGL did not start through EGL";

    WrittenPicture previous;
    for (const Step& step : kSteps) {
        SCOPED_TRACE(std::string(step.label) + " at frame " + std::to_string(step.frame));
        WrittenPicture picture;
        const std::string path = step.frame == kFrames
            ? run.folder.Posix("play.tga")
            : run.folder.Posix("play-" + std::to_string(step.frame) + ".tga");
        ASSERT_TRUE(picture.Read(path));
        picture.Keep(std::string("play-through-") + step.label + ".png");
        EXPECT_EQ(run.LastBefore(step.frame, "screen "), step.screen);
        if (*step.camera) {
            EXPECT_EQ(run.LastBefore(step.frame, "camera "), step.camera);
        }
        if (step.check)
            step.check(StepView{run, picture, previous, step.frame});
        previous = std::move(picture);
    }
}

class SamplePlayThroughOnward : public ::testing::TestWithParam<const char*> {};

TEST_P(SamplePlayThroughOnward, FromTheResultsThroughTheScreensBetweenLevelsToAnAttackOnThePier)
{
    PlayRun run(kOnwardFrames, kOnwardPresses, GetParam());
    // Logged on to the local store: the results upload the run and show the Dock's board.
    run.environment.Unset("QDV_STEAM");
    std::string frames;
    for (const Step& step : kOnwardSteps)
        if (step.frame != kOnwardFrames)
            frames += (frames.empty() ? "" : ",") + std::to_string(step.frame);
    run.environment.Set("QDV_PICTURE_FRAMES", frames);
    run.Run();
    ASSERT_EQ(run.exitCode, 0) << run.TraceText();
    ASSERT_GE(run.FrameOf("screen ResultsHud"), 400) << run.Screens();

    WrittenPicture previous;
    for (const Step& step : kOnwardSteps) {
        SCOPED_TRACE(std::string(step.label) + " at frame " + std::to_string(step.frame));
        WrittenPicture picture;
        const std::string path = step.frame == kOnwardFrames
            ? run.folder.Posix("play.tga")
            : run.folder.Posix("play-" + std::to_string(step.frame) + ".tga");
        ASSERT_TRUE(picture.Read(path)) << run.Screens();
        picture.Keep(std::string("play-through-") + GetParam() + "-" + step.label + ".png");
        EXPECT_EQ(run.LastBefore(step.frame, "screen "), step.screen) << run.Screens();
        if (step.check)
            step.check(StepView{run, picture, previous, step.frame});
        previous = std::move(picture);
    }
    // The program ended by itself after its last frame, with no crash report anywhere in its
    // folders and no group the data lacked.
    EXPECT_FALSE(run.Lines("engine ended after").empty());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.folder.Posix("")))
        EXPECT_EQ(entry.path().filename().string().rfind("kelsu-", 0), std::string::npos) << entry.path();
    for (const std::string& line : run.trace)
        EXPECT_EQ(line.find("is not in the archive"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Trees, SamplePlayThroughOnward, ::testing::Values("loose", "archive"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
