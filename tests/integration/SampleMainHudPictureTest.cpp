// The program itself on OpenGL without a display (EGL): the Dock's main HUD over the level once
// the welcome dialog is read. Its 3D gauges stand at the lower left as the HUD file places them
// (pixels from the screen's centre, y up): the health and energy bars full at the start, each
// showing the part of the player's skill level with its texture scrolled to the full half, the
// energy bar turned to lie along the screen, with the ammunition-cost marker across it at the
// energy one fire of the loaded bullets costs; the stance gauge on the cell of its 4 x 2 atlas
// for the standing stance, and the ammunition gauge on the bullet barrel's cell. The time bonus
// reads in green digits: no clock freeze runs.

#include "integration/DockPicture.h"
#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

TEST(SampleMainHudPicture, TheGaugesShowFullBarsTheCostMarkerAndTheStanceCellAndTheBonusIsGreen)
{
    WrittenPicture picture;
    ASSERT_NO_FATAL_FAILURE(DrawTheDockPastItsDialog("sample-main-hud.png", picture));

    // Health at (-600, -320), 24 x 160 standing: screen x 40..64, y 520..680.
    for (int y : {524, 600, 676})
        EXPECT_TRUE(Near(picture.Pixel(52, y), 220, 40, 40)) << "health at y " << y << ": " << std::hex
                                                              << picture.Pixel(52, y);
    EXPECT_FALSE(Near(picture.Pixel(52, 510), 220, 40, 40)) << "above the health bar";
    // Energy at (-560, -220) turned a quarter clockwise, 200 x 20 lying: x 80..280, y 580..600,
    // full out to its right end.
    for (int x : {96, 180, 276})
        EXPECT_TRUE(Near(picture.Pixel(x, 590), 40, 120, 230)) << "energy at x " << x << ": " << std::hex
                                                                << picture.Pixel(x, 590);
    for (const auto& [x, y] : {std::pair{180, 574}, std::pair{180, 606}, std::pair{286, 590}, std::pair{72, 590}}) {
        const uint32_t outside = picture.Pixel(x, y);
        EXPECT_FALSE(Near(outside, 40, 120, 230) || Near(outside, 220, 40, 40))
            << "around the energy bar at " << x << ", " << y << ": " << std::hex << outside;
    }
    // The marker, 4 wide from x = 78 + 200 x cost / maximum energy: the bullets cost 3 of 100,
    // so it stands at 84..88 across the bar, not at the empty end (78..82) where no cost would
    // put it.
    const auto marker = [&picture](int x, int y) { return Near(picture.Pixel(x, y), 255, 240, 120); };
    for (int y : {577, 590, 602})
        EXPECT_TRUE(marker(86, y)) << "the cost marker at y " << y << ": " << std::hex << picture.Pixel(86, y);
    EXPECT_FALSE(marker(80, 590)) << std::hex << picture.Pixel(80, 590);
    EXPECT_FALSE(marker(92, 590)) << std::hex << picture.Pixel(92, 590);
    // The stance gauge at (-520, -320), 48 x 48: the atlas's first cell.
    EXPECT_TRUE(Near(picture.Pixel(144, 656), 240, 200, 40)) << std::hex << picture.Pixel(144, 656);
    // The ammunition gauge right of it: the loaded bullet barrel's cell (the bullets' steel).
    EXPECT_TRUE(Near(picture.Pixel(204, 656), 170, 190, 210)) << std::hex << picture.Pixel(204, 656);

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
