// The Dock's welcome dialog in the whole program, headless with fixed steps and a seed: three
// left clicks read its three lines as three Returns do (a headless click reaches the render
// window as the display's would, and the open dialog takes the world click) and the player
// walks again, while fewer clicks or other buttons leave it open and the player held; and on OpenGL without a display the program's own
// picture shows the line and its prompt while the dialog is open, and neither once it is read.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kReadLine = "lua: dock dialog read";

// Runs the Dock for 'frames' frames with the presses of 'script'.
void RunDock(SampleRun& run, const std::string& script)
{
    run.SetInputScript(script);
    run.Run();
}

} // namespace

TEST(SampleDialog, ThreeLeftClicksReadTheWelcomeDialogAsThreeReturnsDo)
{
    struct Case {
        const char* presses;
        bool resumed;   // the waiting script went on (after the first line)
        bool ended;     // the last line was read: the player walks again
    };
    const Case cases[] = {
        {"100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n", true, true},
        {"100 MouseClick Left\n110 MouseClick Left\n120 MouseClick Left\n", true, true},
        // Each click reads one line: two leave the last one open.
        {"100 MouseClick Left\n110 MouseClick Left\n", true, false},
        // Presses before the first line is up (frame 70) answer no line, not even the one queued
        // and about to show; the three made while the lines show read them.
        {"20 Key RETURN\n40 Key RETURN\n70 Key RETURN\n100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n", true, true},
        // Taps pressed and let go between two polls read it as presses do.
        {"100 Tap Key RETURN\n110 Tap Key RETURN\n120 Tap Key RETURN\n", true, true},
        {"100 MouseClick Right\n110 MouseClick Right\n120 MouseClick Right\n", false, false},
    };
    for (const Case& c : cases) {
        SampleRun run(200, "0.0333333");
        RunDock(run, std::string(c.presses) + "160 Hold Key W 30\n");
        ASSERT_EQ(run.exitCode, 0) << c.presses;
        EXPECT_EQ(run.Lines(kReadLine).size(), c.resumed ? 1u : 0u) << c.presses;
        // Each line is shown before a press reads it.
        const std::vector<std::string> shown = run.Lines("dialog line ");
        ASSERT_FALSE(shown.empty()) << c.presses;
        EXPECT_EQ(shown[0], "DockLine1") << c.presses;
        if (c.resumed) {
            ASSERT_GE(shown.size(), 2u) << c.presses;
            EXPECT_EQ(shown[1], "DockLine2") << c.presses;
        }
        const std::vector<std::string> where = run.Lines("local player Player at ");
        ASSERT_EQ(where.size(), 2u) << c.presses;
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(where[1].c_str(), "%f %f %f", &x, &y, &z), 3) << where[1];
        if (c.ended)
            EXPECT_GT(y, -19.5f) << c.presses << "the dialog still holds the player";
        else
            EXPECT_NEAR(y, -20.0f, 0.01f) << c.presses << "the player walked with the dialog open";
    }
}

TEST(SampleDialog, TheProgramsOwnPictureShowsTheDialogLineAndItsPromptUntilItIsRead)
{
    struct Case {
        int frames;
        const char* presses;
        const char* name;
        bool open;
    };
    const Case cases[] = {
        {95, "", "program-dock-dialog", true},
        {135, "100 MouseClick Left\n110 MouseClick Left\n120 MouseClick Left\n", "program-dock-dialog-read", false},
    };
    for (const Case& c : cases) {
        SampleRun run(c.frames, "0.0333333");
        const std::string path = run.folder.Posix("dialog.tga");
        run.environment.Set("QDV_GRAPHICS", "gl");
        run.environment.Set("QDV_PICTURE", path);
        RunDock(run, c.presses);
        ASSERT_EQ(run.exitCode, 0);
        ASSERT_FALSE(run.Lines("graphics: OpenGL").empty()) << "OpenGL did not start through EGL";
        EXPECT_EQ(run.Lines(kReadLine).size(), c.open ? 0u : 1u);

        WrittenPicture picture;
        ASSERT_TRUE(picture.Read(path));
        ASSERT_EQ(picture.width, 1280u);
        ASSERT_EQ(picture.height, 720u);
        picture.Keep(std::string(c.name) + ".png");

        // The line, white, along the top of the dialog box (240, 200, 800 x 100), and the
        // prompt, light grey, under it (320, 250, 400 x 40); the sky behind both is blue.
        const int line = PaleIn(picture, 240, 200, 780, 236, 220);
        const int prompt = PaleIn(picture, 320, 250, 600, 276, 170);
        if (c.open) {
            EXPECT_GT(line, 1500) << "no dialog line in the picture";
            EXPECT_GT(prompt, 300) << "no prompt under the line";
        } else {
            EXPECT_EQ(line, 0) << "the read dialog is still drawn";
            EXPECT_EQ(prompt, 0);
        }
    }
}
