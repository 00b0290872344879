// The program itself on OpenGL without a display (EGL): the Dock's main HUD over the level once
// the welcome dialog is read. Its 3D gauges stand at the lower left as the HUD file places them
// (pixels from the screen's centre, y up): the health and energy bars full at the start, each
// showing the part of the player's skill level with its texture scrolled to the full half, and
// the stance gauge on the cell of its 4 x 2 atlas for the standing stance. The time bonus reads
// in green digits: no clock freeze runs.

#include "integration/DockPicture.h"
#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

TEST(SampleMainHudPicture, TheGaugesShowFullBarsAndTheStanceCellAndTheBonusIsGreen)
{
    WrittenPicture picture;
    ASSERT_NO_FATAL_FAILURE(DrawTheDockPastItsDialog("sample-main-hud.png", picture));

    // Health at (-600, -320), 24 x 160: screen x 40..64, y 520..680; energy 40 pixels right.
    for (int y : {524, 600, 676}) {
        EXPECT_TRUE(Near(picture.Pixel(52, y), 220, 40, 40)) << "health at y " << y << ": " << std::hex
                                                              << picture.Pixel(52, y);
        EXPECT_TRUE(Near(picture.Pixel(92, y), 40, 120, 230)) << "energy at y " << y << ": " << std::hex
                                                               << picture.Pixel(92, y);
    }
    // Above the bars and between them: not the gauges' colours.
    for (int x : {52, 92}) {
        const uint32_t above = picture.Pixel(x, 510);
        EXPECT_FALSE(Near(above, 220, 40, 40) || Near(above, 40, 120, 230)) << std::hex << above;
    }
    EXPECT_FALSE(Near(picture.Pixel(72, 600), 220, 40, 40));
    // The stance gauge at (-520, -320), 48 x 48: the atlas's first cell.
    EXPECT_TRUE(Near(picture.Pixel(144, 656), 240, 200, 40)) << std::hex << picture.Pixel(144, 656);

    // The time bonus's box: green digits and no red ones.
    int green = 0, red = 0;
    for (int y = 298; y < 332; ++y)
        for (int x = 50; x < 270; ++x) {
            const uint32_t p = picture.Pixel(x, y);
            green += Channel(p, 8) > 180 && Channel(p, 16) < 100;
            red += Channel(p, 16) > 180 && Channel(p, 8) < 100;
        }
    EXPECT_GT(green, 100);
    EXPECT_EQ(red, 0);
}
