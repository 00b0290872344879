// The sample played from the program's own start, as a player meets it: the real program on
// OpenGL without a display (EGL), fixed steps and a seed, driven by a script of presses through
// the attract screen and the menus into the Dock, the welcome dialog read, a walk, a turn of the
// mouse, clicks at a crate until it breaks (each fire spends energy, which the HUD shows), the
// walk through the gate, the trivia's answer and the results' tally skipped.
// The program writes a picture at each step's frame; each step checks the screen and camera by
// name and what the picture shows, against the step before where the change is the point.
//
// To check something more, add a row to kSteps (and, when it needs them, presses to kPresses).

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
    PlayRun() : SampleRun(kFrames, "0.05")
    {
        environment.Unset("QDV_START_AREA");
        SetInputScript(kPresses);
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
    {kFrames, "answered", "ResultsHud", "",
     [](const StepView& s) {
         EXPECT_GE(s.run.FrameOf("lua: trivia done"), 420);
         EXPECT_GE(s.run.FrameOf("screen ResultsHud requested"), 420);
         // Every line shows once the tally is skipped: each label from the string table in its
         // column (100..460 and 640..910), each figure in its own (500.. and 930..), and 30 pixels
         // of clear space before each figure on every row.
         EXPECT_GT(PaleIn(s.picture, 100, 80, 460, 160, 190), 150) << "no results labels";
         for (const auto& [top, left] : {std::pair{220, 100}, std::pair{260, 100}, std::pair{300, 100},
                                         std::pair{170, 640}, std::pair{220, 640}, std::pair{260, 640},
                                         std::pair{300, 640}, std::pair{340, 640}}) {
             SCOPED_TRACE("the line at " + std::to_string(left) + ", " + std::to_string(top));
             const int figure = left == 100 ? 500 : 930;
             EXPECT_GT(PaleIn(s.picture, left, top, figure - 30, top + 40, 190), 60) << "no label";
             EXPECT_EQ(PaleIn(s.picture, figure - 30, top, figure, top + 40, 190), 0) << "a label touches its figure";
             EXPECT_GT(PaleIn(s.picture, figure, top, figure + 200, top + 40, 190), 20) << "no figure";
         }
         EXPECT_EQ(PaleIn(s.picture, 40, 200, 90, 240, 190), 0) << "the main HUD is drawn over the results";
         ExpectTheLevelHeldBehindTheResults(s);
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

}  // namespace
