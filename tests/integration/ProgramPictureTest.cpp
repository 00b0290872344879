// The program itself on OpenGL without a display (EGL on Mesa's software rasteriser): its own
// load of the sample game, the first area entered through the game manager's level start, the
// intro camera flown on its spline for eight seconds of fixed steps, and the last frame's back
// buffer written by the program as a picture (the "Picture" run option), then read back with
// the engine's own image reader and checked for the sky, the grass and the figure.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

} // namespace

TEST(ProgramPicture, TheProgramsOwnDockFrameShowsSkyGrassAndTheFigure)
{
    SampleRun run(240, "0.0333333", "loose");
    const std::string path = run.folder.Posix("dock.tga");
    run.environment.Set("QDV_GRAPHICS", "gl");
    run.environment.Set("QDV_SEED", "7");
    run.environment.Set("QDV_PICTURE", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.Lines("graphics: OpenGL").empty()) << "OpenGL did not start through EGL";
    EXPECT_FALSE(run.Lines("picture written to").empty());
    EXPECT_LT(run.IndexOf("entered area Dock"), run.trace.size());

    WrittenPicture picture;
    ASSERT_TRUE(picture.Read(path));
    ASSERT_EQ(picture.width, 1280u);
    ASSERT_EQ(picture.height, 720u);
    picture.Keep("program-dock.png");

    // The sky above the horizon, the grass of the terrain below it.
    for (float x : {0.05f, 0.5f}) {
        EXPECT_TRUE(IsSky(picture.At(x, 0.03f))) << std::hex << picture.At(x, 0.03f);
        EXPECT_TRUE(IsGrass(picture.At(x, 0.95f))) << std::hex << picture.At(x, 0.95f);
    }
    // The pale figure stands near the middle, where the intro camera ends looking.
    int pale = 0;
    for (float y = 0.35f; y <= 0.65f; y += 0.005f)
        for (float x = 0.4f; x <= 0.6f; x += 0.005f) {
            const uint32_t p = picture.At(x, y);
            pale += std::min({Channel(p, 16), Channel(p, 8), Channel(p, 0)}) > 180;
        }
    // (about 20 samples of it are that pale; the guard walking its round beside it changes the
    // frame's timing a little)
    EXPECT_GT(pale, 15) << "no figure in the middle of the picture";
}
