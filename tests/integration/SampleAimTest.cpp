// The whole program on OpenGL without a display, seeded, with 1/30 s steps: in the Dock, once
// the welcome dialog is read, the player fires straight ahead, then turns left to the pillar and
// fires again. The bolt that meets the pillar meets it where the view ray through the crosshair
// does, although it leaves from the muzzle at the lower right; and the first shot's flash stays
// at the muzzle instead of floating in the sky above the crosshair.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include "core/XVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kPresses =
    "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n"
    "170 MouseClick Left\n"
    // a fifth of a radian to the left, onto the pillar 28 units away
    "180 MouseMove -375 0\n"
    "190 MouseClick Left\n";
constexpr int kBeforeShot = 169;
constexpr int kAfterShot = 173;   // two frames after the launch: the flash still burns
constexpr int kFrames = 215;

struct View {
    Vec3 eye, at;
};

std::vector<View> ViewsFiredFrom(const SampleRun& run)
{
    std::vector<View> views;
    for (const std::string& line : run.Lines("player Player fires looking from ")) {
        View v;
        if (std::sscanf(line.c_str(), "%f %f %f toward %f %f %f", &v.eye.x, &v.eye.y, &v.eye.z, &v.at.x, &v.at.y,
                        &v.at.z) == 6)
            views.push_back(v);
    }
    return views;
}

TEST(SampleAim, TheBoltLandsOnTheViewRayAndItsFlashStaysAtTheMuzzle)
{
    SampleRun run(kFrames, "0.0333333", "loose");
    const std::string picture = run.folder.Posix("aim.tga");
    run.environment.Set("QDV_GRAPHICS", "gl");
    run.environment.Set("QDV_PICTURE", picture);
    run.environment.Set("QDV_PICTURE_FRAMES", std::to_string(kBeforeShot) + "," + std::to_string(kAfterShot));
    run.SetInputScript(kPresses);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.Lines("graphics: OpenGL").empty()) << "OpenGL did not start through EGL";

    const std::vector<View> views = ViewsFiredFrom(run);
    ASSERT_EQ(views.size(), 2u);
    const std::vector<std::string> hits = run.Lines("shot Bullet Rounds of Player hit ");
    ASSERT_EQ(hits.size(), 1u) << "the first bolt meets nothing in its range, the second the pillar";
    // "<object> at x y z"
    const size_t at = hits[0].rfind(" at ");
    ASSERT_NE(at, std::string::npos) << hits[0];
    EXPECT_EQ(hits[0].substr(0, at), "Pillar");
    Vec3 point;
    ASSERT_EQ(std::sscanf(hits[0].c_str() + at, " at %f %f %f", &point.x, &point.y, &point.z), 3) << hits[0];

    // On the view ray: within a twentieth of a unit, about one pixel at the pillar's distance
    // (from the muzzle toward the ray's far end the bolt would pass 0.16 beside it).
    const View& view = views[1];
    Vec3 direction = view.at - view.eye;
    direction.Normalize();
    const Vec3 along = point - view.eye;
    EXPECT_GT(Dot(along, direction), 20.0f);
    EXPECT_LT(Cross(along, direction).Length(), 0.05f)
        << "hit at " << point.x << " " << point.y << " " << point.z;

    // Above the crosshair nothing lights up with the first shot (its flash, hung at the muzzle's
    // world place a second time over, stood there).
    WrittenPicture before, after;
    ASSERT_TRUE(before.Read(run.folder.Posix("aim-" + std::to_string(kBeforeShot) + ".tga")));
    ASSERT_TRUE(after.Read(run.folder.Posix("aim-" + std::to_string(kAfterShot) + ".tga")));
    after.Keep("sample-aim-flash.png");
    EXPECT_EQ(PixelsTurnedBrightIn(before, after, 560, 200, 720, 345), 0) << "a light above the crosshair";
    // At the muzzle, beside the barrel's end right of the crosshair, the flash still burns. It
    // is warm (1 0.85 0.4), so its blue channel, the lowest, decides what counts as lit.
    EXPECT_GT(PixelsTurnedBrightIn(before, after, 720, 340, 1000, 520, 150), 50) << "no flash at the muzzle";
}

}  // namespace
