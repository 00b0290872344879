// The program itself on OpenGL without a display (EGL), walked by keys and the mouse from its
// attract screen to screens a new player meets in the options and the start menu, each frame
// of interest written as a picture: the control editor's rows one under another, a message
// standing on its plate over the menu below it, and the option screens' arrows that the mouse
// holds down to change a value.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// A run from the attract screen without Steam (the start menu's leaderboards and achievements
// are then off, so Down from "Single player" lands on the options), with 'script' as input.
struct MenuPictureRun : SampleRun {
    MenuPictureRun(int frames, const std::string& script, const std::string& pictureFrames = {})
        : SampleRun(frames, "0.0333333", "loose")
    {
        environment.Unset("QDV_START_AREA");
        environment.Set("QDV_STEAM", "0");
        environment.Set("QDV_SEED", "7");
        environment.Set("QDV_GRAPHICS", "gl");
        const std::string input = folder.Posix("input.txt");
        std::ofstream(input) << script;
        environment.Set("QDV_INPUT_SCRIPT", input);
        environment.Set("QDV_PICTURE", folder.Posix("menu.tga"));
        if (!pictureFrames.empty())
            environment.Set("QDV_PICTURE_FRAMES", pictureFrames);
    }

    WrittenPicture Picture(const std::string& name) const
    {
        WrittenPicture picture;
        EXPECT_TRUE(picture.Read(folder.Posix(name))) << name;
        return picture;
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
    MenuPictureRun run(70, std::string(kToTheControls) + "50 Key Z\n");   // X: the control editor
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_LT(run.IndexOf("screen ControlEditor"), run.trace.size());
    const WrittenPicture picture = run.Picture("menu.tga");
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
    MenuPictureRun run(60, "10 Key RETURN\n"
                           "20 Key DOWN\n"       // options
                           "30 Key DOWN\n"       // quit
                           "40 Key RETURN\n");   // "Quit the game?"
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    const WrittenPicture picture = run.Picture("menu.tga");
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
    MenuPictureRun run(110, "10 Key RETURN\n"
                            "20 Key DOWN\n"
                            "30 Key RETURN\n"                  // options
                            "40 Key DOWN\n"
                            "50 Key RETURN\n"                  // sound
                            "60 MousePoint 912 277\n"          // on the right arrow of the first row
                            "70 Hold MouseClick Left 15\n",
                        "65,105");
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_LT(run.IndexOf("screen Audio_Options"), run.trace.size());
    const WrittenPicture before = run.Picture("menu-65.tga");
    const WrittenPicture after = run.Picture("menu-105.tga");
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
