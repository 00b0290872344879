// The sample's front end played by the whole program, headless, with fixed steps, a seed and a
// script of key presses: it starts at the attract screen, and the presses walk the start menu,
// the single-player menu's new game and the difficulty screen to the movie screen before the
// level, where the Dock's intro movie plays (or is skipped), which enters the Dock and draws it.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A run from the front end with 'script' as its input file.
struct FrontEndRun : SampleRun {
    FrontEndRun(int frames, const std::string& script) : SampleRun(frames)
    {
        environment.Unset("QDV_START_AREA");
        LinkTree();
        SetInputScript(script);
    }

    // The frame in which the screen became current (the frame hash line follows each frame),
    // 0 when it never did.
    int FrameOfScreen(const std::string& name) const { return FrameOf("screen " + name); }
};

TEST(SampleFrontEnd, KeysWalkFromTheAttractScreenToANewGameOnMediumInTheDock)
{
    FrontEndRun run(185, "# the walk to a new game\n"
                        "10 Key RETURN\n"           // attract: start
                        "20 Key RETURN\n"           // start menu: single player
                        "30 Key RETURN\n"           // single player: new game (no progress: no question)
                        "40 Key DOWN\n"             // difficulty: easy -> medium
                        "41 Key UP\n"
                        "42 Key DOWN\n"
                        "50 Key RETURN\n");         // medium
    // On OpenGL without a display, with the last frame's picture: the level must be on screen
    // once the camera's fade-in from black has run (the run goes on for that).
    const std::string picturePath = run.folder.Posix("dock.tga");
    run.environment.Set("QDV_GRAPHICS", "gl");
    run.environment.Set("QDV_PICTURE", picturePath);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.FrameOfScreen("Attract_Screen"), 1);
    EXPECT_EQ(run.FrameOfScreen("Start_Menu"), 10);
    // The profile's settings are read first, on the user-data system's task: a frame or a few.
    EXPECT_GE(run.FrameOfScreen("SinglePlayer_Screen"), 20);
    EXPECT_LT(run.FrameOfScreen("SinglePlayer_Screen"), 30);
    EXPECT_EQ(run.FrameOfScreen("DifficultyScreen"), 30);
    EXPECT_EQ(run.FrameOfScreen("Movie_Screen"), 50);
    // The Dock's intro movie plays to its end (two seconds, forty frames) before the level loads.
    EXPECT_GE(run.FrameOfScreen("Loading_Screen"), 50 + 38);

    const size_t movie = run.IndexOf("screen Movie_Screen");
    const size_t entered = run.IndexOf("entered area Dock");
    ASSERT_LT(entered, run.trace.size());
    EXPECT_LT(movie, entered);
    EXPECT_EQ(run.Lines("difficulty "), std::vector<std::string>{"1"});
    // The level's own script ran in the area it entered.
    EXPECT_LT(run.IndexOf("lua: entered Dock"), run.trace.size());

    // The level start made the main HUD the current screen, so the frame draws the world: the
    // Dock's sky along the top, its grass along the bottom, where the menus had their one colour.
    EXPECT_GT(run.IndexOf("screen DockHud"), movie);
    EXPECT_LT(run.IndexOf("screen DockHud"), run.trace.size());
    WrittenPicture picture;
    ASSERT_TRUE(picture.Read(picturePath));
    picture.Keep("front-end-dock.png");
    for (float x : {0.5f, 0.75f})   // right of the HUD's area plate at the top left
        EXPECT_TRUE(IsSky(picture.At(x, 0.03f))) << std::hex << picture.At(x, 0.03f);
    for (float x : {0.35f, 0.75f})  // beside the pickups that lie ahead of the start
        EXPECT_TRUE(IsGrass(picture.At(x, 0.93f))) << std::hex << picture.At(x, 0.93f);
}

TEST(SampleFrontEnd, TheLoadingScreenIsOnScreenBetweenTheMovieScreenAndTheDock)
{
    FrontEndRun run(90, "10 Key RETURN\n"
                        "20 Key RETURN\n"
                        "30 Key RETURN\n"
                        "50 Key RETURN\n"     // easy: the movie screen
                        "52 Key RETURN\n");   // the movie skipped: the level
    // Every frame from the movie screen on: the frames run inside the load write none.
    std::string frames;
    for (int frame = 50; frame < 90; ++frame)
        frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    run.environment.Set("QDV_GRAPHICS", "gl");
    run.environment.Set("QDV_PICTURE", run.folder.Posix("run.tga"));
    run.environment.Set("QDV_PICTURE_FRAMES", frames);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    const size_t movie = run.IndexOf("screen Movie_Screen");
    const size_t loading = run.IndexOf("screen Loading_Screen");
    const size_t entered = run.IndexOf("entered area Dock");
    ASSERT_LT(entered, run.trace.size());
    EXPECT_LT(movie, loading);
    EXPECT_LT(loading, entered);

    // The frame that made it current drew it, before the area's load began; the skip ended the
    // movie at once. Its tip is one of the Dock's.
    const int shown = run.FrameOfScreen("Loading_Screen");
    ASSERT_GE(shown, 50);
    EXPECT_LE(shown, 55);
    EXPECT_LT(run.IndexOf("loading screen tip tip_Dock_000"), entered);
    WrittenPicture movieScreen, loadingScreen;
    ASSERT_TRUE(movieScreen.Read(run.folder.Posix("run-50.tga")));
    ASSERT_TRUE(loadingScreen.Read(run.folder.Posix("run-" + std::to_string(shown) + ".tga")));
    loadingScreen.Keep("front-end-loading.png");
    // Its title "Loading", the area's name and a tip, none of which the movie screen has.
    struct Line {
        const char* name;
        int top, bottom;
    };
    for (const Line& line : {Line{"title", 120, 180}, Line{"area name", 200, 240}, Line{"tip", 560, 600}}) {
        EXPECT_GT(PaleIn(loadingScreen, 240, line.top, 1040, line.bottom, 140), 40) << line.name << " not drawn";
    }
    EXPECT_GT(ChangedShare(movieScreen, loadingScreen), 0.005) << "the movie screen is still up";
}

TEST(SampleFrontEnd, TheMultiplayerEntryLeadsToTheLocalNetworksGameBrowser)
{
    FrontEndRun run(60, "10 Key RETURN\n"  // attract: start
                        "20 Key UP\n"      // start menu: up from single player to multiplayer
                        "30 Key RETURN\n"
                        "40 Key DOWN\n"    // match options -> online -> local network
                        "42 Key DOWN\n"
                        "50 Key RETURN\n");
    // The browser opens the network: on a port of the system's choosing.
    run.environment.Set("QDV_NET_PORT", "0");
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.FrameOfScreen("Multiplayer_Menu"), 30);
    EXPECT_EQ(run.FrameOfScreen("Game_Browse"), 50);
    EXPECT_EQ(run.IndexOf("entered area Dock"), run.trace.size()) << "no level before the session";
}

// The little-endian int32 at 'offset' of a file's bytes.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t b = 0; b < 4; ++b)
        value |= static_cast<uint32_t>(bytes[offset + b]) << (8 * b);
    return static_cast<int32_t>(value);
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SampleFrontEnd, TheSoundScreenSavesTheMusicVolumeAndThePictureScreenWritesTheVideoFile)
{
    FrontEndRun run(130, "10 Key RETURN\n"            // attract: start
                         "20 Key DOWN\n"              // start menu: the options (the Steam entries are off)
                         "30 Key RETURN\n"            // options
                         "40 Key DOWN\n"              // sound
                         "45 Key RETURN\n"
                         "55 Key DOWN\n"              // music volume
                         "60 Key LEFT\n"              // 5 less
                         "70 Key RETURN\n"            // keep: saved, then back
                         "90 Key DOWN\n"              // picture
                         "95 Key RETURN\n"
                         "105 Key RETURN\n");        // keep: the video file, then back
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.FrameOfScreen("Options_screen"), 30);
    EXPECT_EQ(run.FrameOfScreen("Audio_Options"), 45);
    EXPECT_EQ(run.FrameOfScreen("Video_Options"), 95);

    const std::string folder = run.folder.Posix("documents") + "/Kelsu";
    const std::vector<uint8_t> settings = ReadBytes(folder + "/Settings.dat");
    ASSERT_EQ(settings.size(), 5020u);
    EXPECT_EQ(Int32At(settings, 16), 75);    // effects, as they were
    EXPECT_EQ(Int32At(settings, 20), 70);    // music, 5 less
    EXPECT_EQ(Int32At(settings, 24), 75);    // voice

    // The running mode: the headless display's 1280 x 1024, full screen.
    const std::vector<uint8_t> video = ReadBytes(folder + "/kelsu.cfg");
    EXPECT_EQ(video, (std::vector<uint8_t>{0x00, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01}));
}

// A player who opens the options before anything else changes one setting: the others stay as
// they were saved, not the defaults of a profile that was never read.
TEST(SampleFrontEnd, AChangeOnTheOptionsScreenFirstKeepsTheOtherSavedSettings)
{
    FrontEndRun run(80, "10 Key RETURN\n"   // attract: start
                        "20 Key DOWN\n"     // start menu: the options
                        "30 Key RETURN\n"
                        "40 Key DOWN\n"     // sound
                        "45 Key RETURN\n"
                        "55 Key DOWN\n"     // music volume
                        "60 Key LEFT\n"     // 5 less
                        "70 Key RETURN\n"); // keep: saved
    const std::string folder = run.folder.Posix("documents") + "/Kelsu";
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> saved(5020, 0);   // a record from before the check: no trailer
    const uint8_t flags[9] = {1, 0, 0, 1, 1, 1, 1, 1, 0};
    std::copy(flags, flags + 9, saved.begin());
    const int32_t numbers[5] = {20, 40, 75, 75, 95};   // look, effects, music, voice, field of view
    for (size_t n = 0; n < 5; ++n)
        for (size_t b = 0; b < 4; ++b)
            saved[12 + 4 * n + b] = static_cast<uint8_t>(static_cast<uint32_t>(numbers[n]) >> (8 * b));
    std::ofstream(folder + "/Settings.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.FrameOfScreen("Audio_Options"), 45);

    const std::vector<uint8_t> settings = ReadBytes(folder + "/Settings.dat");
    ASSERT_EQ(settings.size(), 5020u);
    EXPECT_EQ(Int32At(settings, 12), 20);   // look sensitivity
    EXPECT_EQ(Int32At(settings, 16), 40);   // effects
    EXPECT_EQ(Int32At(settings, 20), 70);   // music, 5 less
    EXPECT_EQ(Int32At(settings, 28), 95);   // field of view
}

TEST(SampleFrontEnd, AMalformedInputScriptStopsTheStartWithItsLineNumber)
{
    FrontEndRun run(5, "10 Key RETURN\n20 Jump\n");
    run.Run();
    EXPECT_EQ(run.exitCode, 1);
    bool reported = false;
    for (const std::string& line : run.trace)
        reported = reported || line.find("input script line 2: no control of that name \"Jump\"") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(run.IndexOf("screen Attract_Screen"), run.trace.size());
}

}  // namespace
