#pragma once
// The program itself on OpenGL without a display (EGL), seeded, in the Dock with its welcome
// dialog read: the picture of its frame 200, read back and kept under 'keepAs'.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

inline void DrawTheDockPastItsDialog(const char* keepAs, WrittenPicture& picture)
{
    SampleRun run(200, "0.0333333", "loose");
    const std::string path = run.folder.Posix("dock.tga");
    run.environment.Set("QDV_GRAPHICS", "gl");
    run.environment.Set("QDV_SEED", "7");
    run.environment.Set("QDV_PICTURE", path);
    const std::string input = run.folder.Posix("input.txt");
    std::ofstream(input) << "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n";
    run.environment.Set("QDV_INPUT_SCRIPT", input);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.Lines("graphics: OpenGL").empty()) << "OpenGL did not start through EGL";
    ASSERT_TRUE(picture.Read(path));
    ASSERT_EQ(picture.width, 1280u);
    ASSERT_EQ(picture.height, 720u);
    picture.Keep(keepAs);
}
