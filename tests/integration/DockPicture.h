#pragma once
// The program itself on OpenGL without a display (EGL), seeded, in the Dock with its welcome
// dialog read: the picture of its frame 200, read back and kept under 'keepAs'.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

inline void DrawTheDockPastItsDialog(const char* keepAs, WrittenPicture& picture)
{
    SampleRun run(200, "0.0333333", "loose");
    picture = run.DrawPicture("100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n");
    if (!::testing::Test::HasFatalFailure())
        picture.Keep(keepAs);
}
