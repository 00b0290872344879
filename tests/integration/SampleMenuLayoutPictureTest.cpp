// The program itself on OpenGL without a display (EGL), walked by keys and the mouse from its
// attract screen to screens a new player meets in the options and the start menu, each frame
// of interest written as a picture: the control editor's rows one under another, a message
// standing on its plate over the menu below it, the option screens' arrows that the mouse
// holds down to change a value, and the game mode screen's four tiles.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// A run from the attract screen without Steam (the start menu's leaderboards and achievements
// are then off, so Down from "Single player" lands on the options).
struct MenuPictureRun : SampleRun {
    explicit MenuPictureRun(int frames, const std::string& pictureFrames = {}) : SampleRun(frames, "0.0333333", "loose")
    {
        environment.Unset("QDV_START_AREA");
        LinkTree();
        environment.Set("QDV_STEAM", "0");
        if (!pictureFrames.empty())
            environment.Set("QDV_PICTURE_FRAMES", pictureFrames);
    }
};

// Attract screen, start menu, options, its first entry (controls).
constexpr const char* kToTheControls = "10 Key RETURN\n"
                                       "20 Key DOWN\n"
                                       "30 Key RETURN\n"
                                       "40 Key RETURN\n";

} // namespace

TEST(SampleMenuLayoutPicture, TheControlEditorListsEachActionOnARowOfItsOwn)
{
    MenuPictureRun run(70);
    // X: the control editor
    const WrittenPicture picture = run.DrawPicture(std::string(kToTheControls) + "50 Key Z\n");
    if (HasFatalFailure())
        return;
    ASSERT_LT(run.IndexOf("screen ControlEditor"), run.trace.size());
    picture.Keep("program-control-editor.png");

    // The list's box from the screen file: from x 340, 600 wide, rows from y 240. Each of the
    // first rows has its action's name on the left and its key on the right, at its own height.
    constexpr int kTop = 240, kPitch = 40;
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const int top = kTop + row * kPitch;
        EXPECT_GT(PaleIn(picture, 340, top, 640, top + 30, 140), 15) << "no action name";
        EXPECT_GT(PaleIn(picture, 740, top, 940, top + 30, 140), 15) << "no key";
    }
}

TEST(SampleMenuLayoutPicture, AMessageStandsOnItsPlateOverTheMenuBelowIt)
{
    MenuPictureRun run(60);
    const WrittenPicture picture = run.DrawPicture("10 Key RETURN\n"
                                                   "20 Key DOWN\n"       // options
                                                   "30 Key DOWN\n"       // quit
                                                   "40 Key RETURN\n");   // "Quit the game?"
    if (HasFatalFailure())
        return;
    picture.Keep("program-quit-message.png");

    // Inside the plate, beside the question and its answers: the plate's dark blue, not the
    // menus' backdrop, and none of the start menu's entries (from y 260 to 528) show through.
    EXPECT_TRUE(Near(picture.Pixel(300, 470), 20, 40, 90)) << std::hex << picture.Pixel(300, 470);
    EXPECT_FALSE(Near(picture.Pixel(300, 470), 18, 28, 48));
    EXPECT_EQ(PaleIn(picture, 540, 316, 740, 372, 140), 0) << "an entry shows between the question and its answers";
    EXPECT_EQ(PaleIn(picture, 540, 430, 740, 530, 140), 0) << "an entry shows below the answers";
    EXPECT_GT(PaleIn(picture, 440, 280, 840, 340, 140), 40) << "no question";
}

TEST(SampleMenuLayoutPicture, TheMouseHeldOnTheSoundScreensRightArrowRaisesTheSelectedVolume)
{
    MenuPictureRun run(110, "65,105");
    run.DrawPicture("10 Key RETURN\n"
                    "20 Key DOWN\n"
                    "30 Key RETURN\n"                  // options
                    "40 Key DOWN\n"
                    "50 Key RETURN\n"                  // sound
                    "60 MousePoint 912 277\n"          // on the right arrow of the first row
                    "70 Hold MouseClick Left 15\n");
    if (HasFatalFailure())
        return;
    ASSERT_LT(run.IndexOf("screen Audio_Options"), run.trace.size());
    const WrittenPicture before = run.FramePicture(65);
    const WrittenPicture after = run.FramePicture(105);
    ASSERT_FALSE(before.pixels.empty() || after.pixels.empty());
    after.Keep("program-sound-arrows.png");

    // Both arrows stand on the selected row, either side of its value, in their gold.
    auto gold = [](const WrittenPicture& p, int left, int top) {
        int count = 0;
        for (int y = top; y < top + 24; ++y)
            for (int x = left; x < left + 24; ++x)
                count += Near(p.Pixel(x, y), 230, 200, 60);
        return count;
    };
    EXPECT_GT(gold(before, 664, 265), 100) << "no left arrow";
    EXPECT_GT(gold(before, 900, 265), 100) << "no right arrow";
    // The effects volume's value (x 700 to 900 on the first row) is another number.
    int changed = 0;
    for (int y = 260; y < 300; ++y)
        for (int x = 700; x < 900; ++x)
            changed += before.Pixel(x, y) != after.Pixel(x, y);
    EXPECT_GT(changed, 20) << "the value stayed";
}

// Logged on, the start menu's Leaderboards entry opens the game mode screen. The attract screen
// takes Start once its leaderboard cache is ready, a few frames in.
TEST(SampleMenuLayoutPicture, TheGameModeScreenShowsItsFourModesOnTilesOverTheirHotspots)
{
    MenuPictureRun run(75);
    run.environment.Set("QDV_STEAM", "1");
    const WrittenPicture picture = run.DrawPicture("20 Key RETURN\n"
                                                   "50 Key DOWN\n"       // leaderboards
                                                   "60 Key RETURN\n");   // the game mode screen
    if (HasFatalFailure())
        return;
    ASSERT_LT(run.IndexOf("screen GameModeScreen"), run.trace.size());
    picture.Keep("program-game-modes.png");

    // The 2 x 2 grid the stick walks and the mouse points at: the campaign and the scab attack
    // above, the essence and the brain attack below. Each tile fills its hotspot from the screen
    // file (180 x 120, from its left and top) in its mode's colour, to the hotspot's edges and
    // not past them, with the mode's name in its middle; the selected one (the campaign, as the
    // screen opens) stands lifted 12 pixels, its hotspot's width still.
    struct Tile {
        const char* mode;
        int left, top;
        int r, g, b;
        int lift;
    };
    const Tile tiles[] = {{"campaign", 440, 240, 40, 140, 200, 12},
                          {"scab attack", 660, 240, 160, 60, 60, 0},
                          {"essence attack", 440, 380, 60, 160, 80, 0},
                          {"brain attack", 660, 380, 120, 60, 160, 0}};
    constexpr int kWidth = 180, kHeight = 120, kInset = 4;
    for (const Tile& tile : tiles) {
        SCOPED_TRACE(tile.mode);
        const int top = tile.top - tile.lift;
        const int right = tile.left + kWidth, bottom = top + kHeight;
        const int middleX = tile.left + kWidth / 2, middleY = tile.top + kHeight / 2;
        const std::pair<int, int> inside[] = {{tile.left + kInset, top + kInset},
                                              {right - kInset, top + kInset},
                                              {tile.left + kInset, bottom - kInset},
                                              {right - kInset, bottom - kInset}};
        for (const auto& [x, y] : inside)
            EXPECT_TRUE(Near(picture.Pixel(x, y), tile.r, tile.g, tile.b))
                << x << "," << y << ": " << std::hex << picture.Pixel(x, y);
        const std::pair<int, int> outside[] = {{tile.left - kInset, middleY},
                                               {right + kInset, middleY},
                                               {middleX, top - kInset},
                                               {middleX, bottom + kInset}};
        for (const auto& [x, y] : outside)
            EXPECT_FALSE(Near(picture.Pixel(x, y), tile.r, tile.g, tile.b)) << "past the hotspot at " << x << "," << y;
        EXPECT_GT(PaleIn(picture, middleX - 80, middleY - 15, middleX + 80, middleY + 15, 200), 20)
            << "no name on the tile";
    }
}
