// The program itself on OpenGL without a display (EGL): the pickups lying ahead of the Dock's
// start are drawn in the colours of their kinds once the welcome dialog is read: the health pack
// red, the energy cell blue, the score globe gold and the damage power-up green. The HUD's own
// red and blue bars and its stance gauge lie left of the part of the screen counted here, the
// held gun right of it.

#include "integration/DockPicture.h"
#include "integration/ProgramPicture.h"

#include <gtest/gtest.h>

namespace {

int CountNear(const WrittenPicture& picture, int r, int g, int b)
{
    int count = 0;
    for (int y = 280; y < 720; ++y)
        for (int x = 170; x < 800; ++x)
            count += Near(picture.Pixel(x, y), r, g, b);
    return count;
}

}  // namespace

TEST(SamplePickupPicture, ThePickupsAheadOfTheStartShowInTheirKindsColours)
{
    WrittenPicture picture;
    ASSERT_NO_FATAL_FAILURE(DrawTheDockPastItsDialog("sample-pickups.png", picture));

    const struct {
        const char* kind;
        int r, g, b;
    } kinds[] = {
        {"health pack", 230, 60, 60},
        {"energy cell", 70, 140, 255},
        {"score globe", 255, 210, 60},
        {"damage power-up", 120, 255, 120},
    };
    for (const auto& kind : kinds)
        EXPECT_GT(CountNear(picture, kind.r, kind.g, kind.b), 100) << kind.kind;
}
