// The program on OpenGL without a display (EGL) after the Dock: the upgrade screen's two skill
// trees, and the region map's four region cards, drawn by the interface's own light with no
// area loaded. Each stands where the screen file places it (pixels from the screen's centre, y
// up): the character tree green on the left, the weapons tree rust-red on the right; the cards
// in a row, each on its cell of the regions' atlas. The screens' texts draw, none of them empty.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

constexpr const char* kToUpgrade = "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n"
                                   "300 Key RETURN\n320 Key RETURN\n340 Key RETURN\n420 Key RETURN\n450 Key RETURN\n";

}  // namespace

TEST(SampleUpgradeScreensPicture, TheUpgradeScreenShowsBothSkillTrees)
{
    SampleRun run(500, "0.0333333", "loose");
    // The pointer rests on the weapons tree: highlighted in the overview, the trees name
    // themselves.
    const WrittenPicture picture = run.DrawPicture(std::string(kToUpgrade) + "470 MousePoint 940 360\n");
    if (HasFatalFailure())
        return;
    picture.Keep("sample-upgrade-screen.png");
    ASSERT_LT(run.IndexOf("screen Upgrade_Screen"), run.trace.size());

    // The character tree at (-300, 0), 320 x 240: screen x 180..500, y 240..480; the weapons
    // tree at (300, 0): x 780..1100.
    for (int y : {260, 360, 460}) {
        EXPECT_TRUE(Near(picture.Pixel(340, y), 60, 150, 90)) << "character tree at y " << y << ": " << std::hex
                                                              << picture.Pixel(340, y);
        EXPECT_TRUE(Near(picture.Pixel(940, y), 170, 80, 50)) << "weapons tree at y " << y << ": " << std::hex
                                                              << picture.Pixel(940, y);
    }
    // Between the trees and above them: neither colour.
    for (const auto& [x, y] : {std::pair{640, 360}, std::pair{340, 220}, std::pair{940, 500}}) {
        const uint32_t p = picture.Pixel(x, y);
        EXPECT_FALSE(Near(p, 60, 150, 90) || Near(p, 170, 80, 50)) << x << "," << y << ": " << std::hex << p;
    }
    // The experience texts, the prompt and the return prompt are not empty.
    EXPECT_GT(WhitePixels(picture, 40, 40, 400, 44), 50);
    EXPECT_GT(WhitePixels(picture, 840, 40, 400, 44), 50);
    EXPECT_GT(WhitePixels(picture, 340, 600, 600, 40), 50);
    EXPECT_GT(WhitePixels(picture, 340, 640, 600, 40), 50);
    // Each tree's header over it.
    EXPECT_GT(WhitePixels(picture, 80, 150, 440, 40), 50) << "the character tree's header";
    EXPECT_GT(WhitePixels(picture, 760, 150, 440, 40), 50) << "the weapons tree's header";
}

TEST(SampleUpgradeScreensPicture, TheRegionMapShowsItsFourCards)
{
    SampleRun run(570, "0.0333333", "loose");
    const WrittenPicture picture = run.DrawPicture(std::string(kToUpgrade) + "480 Key ESC\n520 Key RETURN\n");
    if (HasFatalFailure())
        return;
    picture.Keep("sample-region-map.png");
    ASSERT_LT(run.IndexOf("screen Region_Map_Screen"), run.trace.size());

    // Cards at x -390, -130, 130, 390, each 200 x 140: centres 250, 510, 770, 1030, y 290..430,
    // on the atlas's cells 0 to 3.
    const int kColours[4][3] = {{40, 140, 200}, {200, 140, 40}, {120, 60, 160}, {60, 160, 80}};
    for (int card = 0; card < 4; ++card) {
        const int x = 250 + 260 * card;
        for (int y : {300, 360, 420}) {
            const uint32_t p = picture.Pixel(x, y);
            EXPECT_TRUE(Near(p, kColours[card][0], kColours[card][1], kColours[card][2]))
                << "card " << card << " at y " << y << ": " << std::hex << p;
        }
        // Its label (the Harbor's name, or "Locked" past the sample's one region) draws under it.
        EXPECT_GT(WhitePixels(picture, x - 100, 440, 200, 32), 30) << "label of card " << card;
        // The gaps between the cards show none of them.
        const uint32_t gap = picture.Pixel(x + 130, 360);
        for (const auto& c : kColours)
            EXPECT_FALSE(Near(gap, c[0], c[1], c[2])) << "gap after card " << card << ": " << std::hex << gap;
    }
    // The region's name and the select prompt are not empty.
    EXPECT_GT(WhitePixels(picture, 340, 120, 600, 50), 50);
    EXPECT_GT(WhitePixels(picture, 340, 600, 600, 40), 50);
}

// In keyboard mode the mouse picks: a click on the weapons tree opens it and the pointer over
// its first skill highlights it: the bullets' level, its descriptions and its ammunition's
// figures draw.
TEST(SampleUpgradeScreensPicture, TheWeaponsTreeShowsItsFirstSkillsLevelAndFigures)
{
    SampleRun run(570, "0.0333333", "loose");
    const WrittenPicture picture = run.DrawPicture(std::string(kToUpgrade) + "470 MousePoint 940 360\n"
                                                   "480 MouseClick Left\n530 MousePoint 545 360\n");
    if (HasFatalFailure())
        return;
    picture.Keep("sample-upgrade-weapons.png");
    ASSERT_LT(run.IndexOf("screen Upgrade_Screen"), run.trace.size());
    // The weapons tree in the middle now, the character tree gone to the left.
    EXPECT_TRUE(Near(picture.Pixel(640, 360), 170, 80, 50)) << std::hex << picture.Pixel(640, 360);
    EXPECT_FALSE(Near(picture.Pixel(340, 360), 60, 150, 90)) << std::hex << picture.Pixel(340, 360);
    EXPECT_GT(WhitePixels(picture, 340, 520, 600, 40), 50) << "the level's title";
    EXPECT_GT(WhitePixels(picture, 40, 440, 400, 120), 50) << "the descriptions";
    EXPECT_GT(WhitePixels(picture, 1000, 300, 240, 28), 10) << "the energy figure";
    EXPECT_GT(WhitePixels(picture, 1000, 480, 240, 28), 10) << "the projectiles figure";
}

// From the region map Return opens the Harbor's map: the Dock's icon done (green), the Pier's
// open (amber) and highlighted, with the region's and the area's names and the Pier's info line.
TEST(SampleUpgradeScreensPicture, TheMapScreenShowsTheHarborsAreas)
{
    SampleRun run(610, "0.0333333", "loose");
    const WrittenPicture picture = run.DrawPicture(std::string(kToUpgrade) + "480 Key ESC\n"
                                                   "520 Key RETURN\n560 Key RETURN\n");
    if (HasFatalFailure())
        return;
    picture.Keep("sample-map-screen.png");
    ASSERT_LT(run.IndexOf("screen Map_Screen"), run.trace.size());
    EXPECT_TRUE(Near(picture.Pixel(472, 332), 60, 200, 90)) << std::hex << picture.Pixel(472, 332);
    EXPECT_TRUE(Near(picture.Pixel(792, 332), 230, 190, 60)) << std::hex << picture.Pixel(792, 332);
    EXPECT_GT(WhitePixels(picture, 340, 60, 600, 50), 50) << "the region's name";
    EXPECT_GT(WhitePixels(picture, 340, 120, 600, 44), 50) << "the area's name";
    EXPECT_GT(WhitePixels(picture, 340, 520, 600, 36), 50) << "the info line";
}
