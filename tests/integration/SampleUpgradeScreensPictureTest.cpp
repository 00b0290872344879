// The program on OpenGL without a display (EGL) after the Dock: the upgrade screen's two skill
// trees, and the region map's four region cards, drawn by the interface's own light with no
// area loaded. Each stands where the screen file places it (pixels from the screen's centre, y
// up): the character tree green on the left, the weapons tree rust-red on the right, each with
// its skills' level plates in their states' colours; the cards in a row, each on its cell of the
// regions' atlas. The screens' texts draw, none of them empty.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// The Dock to its end, then its results, board, experience and ten rewards: the upgrade screen
// at about frame 500.
// The cells of the skill plates: a level owned, open to buy, locked.
constexpr int kOwned[3] = {120, 200, 255};
constexpr int kOpen[3] = {240, 190, 60};
constexpr int kLocked[3] = {70, 70, 90};

constexpr const char* kToUpgrade = "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n"
                                   "300 Key RETURN\n320 Key RETURN\n340 Key RETURN\n420 Key RETURN\n450 Key RETURN\n"
                                   "455 Key RETURN\n460 Key RETURN\n465 Key RETURN\n470 Key RETURN\n475 Key RETURN\n480 Key RETURN\n485 Key RETURN\n490 Key RETURN\n495 Key RETURN\n500 Key RETURN\n";

}  // namespace

TEST(SampleUpgradeScreensPicture, TheUpgradeScreenShowsBothSkillTrees)
{
    SampleRun run(560, "0.0333333", "loose");
    // The pointer rests on the weapons tree: highlighted in the overview, the trees name
    // themselves.
    const WrittenPicture picture = run.DrawPicture(std::string(kToUpgrade) + "530 MousePoint 940 360\n");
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
    // The character tree draws its two skills, health's and the energy well's (at x -55 and 45
    // on the tree), each a plate a level from the bottom up: level 1 held from the start
    // (owned), level 2 open to buy.
    for (int x : {640 - 300 - 55, 640 - 300 + 45}) {
        EXPECT_TRUE(Near(picture.Pixel(x, 390), kOwned[0], kOwned[1], kOwned[2])) << x << ": " << std::hex
                                                                                  << picture.Pixel(x, 390);
        EXPECT_TRUE(Near(picture.Pixel(x, 340), kOpen[0], kOpen[1], kOpen[2])) << x << ": " << std::hex
                                                                               << picture.Pixel(x, 340);
    }
}

TEST(SampleUpgradeScreensPicture, TheRegionMapShowsItsFourCards)
{
    SampleRun run(630, "0.0333333", "loose");
    const WrittenPicture picture = run.DrawPicture(std::string(kToUpgrade) + "540 Key ESC\n580 Key RETURN\n");
    if (HasFatalFailure())
        return;
    picture.Keep("sample-region-map.png");
    ASSERT_LT(run.IndexOf("screen Region_Map_Screen"), run.trace.size());

    // Cards at x -390, -130, 130, 390, each 200 x 140: centres 250, 510, 770, 1030, y 290..430,
    // on the atlas's cells 0 to 3; the selected first card (the Harbor's) lifted 24 pixels, to
    // 266..406.
    const int kColours[4][3] = {{40, 140, 200}, {200, 140, 40}, {120, 60, 160}, {60, 160, 80}};
    EXPECT_TRUE(Near(picture.Pixel(250, 276), 40, 140, 200)) << "the selected card is not lifted";
    EXPECT_FALSE(Near(picture.Pixel(250, 420), 40, 140, 200)) << "the selected card is not lifted";
    EXPECT_FALSE(Near(picture.Pixel(510, 276), 200, 140, 40)) << "an unselected card is lifted";
    for (int card = 0; card < 4; ++card) {
        const int x = 250 + 260 * card;
        for (int y : {300, 360, card == 0 ? 400 : 420}) {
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
// figures draw, and the tree's skills each level's state.
TEST(SampleUpgradeScreensPicture, TheWeaponsTreeShowsItsFirstSkillsLevelAndFigures)
{
    SampleRun run(630, "0.0333333", "loose");
    const WrittenPicture picture = run.DrawPicture(std::string(kToUpgrade) + "530 MousePoint 940 360\n"
                                                   "540 MouseClick Left\n590 MousePoint 545 360\n");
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
    // Its three skills over their mouse areas (x 500, 600, 700, 90 wide), a plate a level from
    // the bottom up, each in its state: the bullets' level 1 owned and level 2 open; the sniper
    // rail's only level locked (no reward unlocked it); the rockets' open (a Dock reward did);
    // nothing over the one-level skills.
    const struct {
        int x, y;
        const int* colour;
        const char* what;
    } plates[] = {{545, 390, kOwned, "the bullets' level 1"}, {545, 340, kOpen, "the bullets' level 2"},
                  {645, 390, kLocked, "the sniper rail's level 1"}, {745, 390, kOpen, "the rockets' level 1"}};
    for (const auto& plate : plates)
        EXPECT_TRUE(Near(picture.Pixel(plate.x, plate.y), plate.colour[0], plate.colour[1], plate.colour[2]))
            << plate.what << ": " << std::hex << picture.Pixel(plate.x, plate.y);
    for (int x : {645, 745})
        EXPECT_TRUE(Near(picture.Pixel(x, 340), 170, 80, 50)) << x << ": " << std::hex << picture.Pixel(x, 340);
}

// From the region map Return opens the Harbor's map: the Dock's icon done (green), the Pier's
// open (amber) and highlighted, with the region's and the area's names and the Pier's info line.
TEST(SampleUpgradeScreensPicture, TheMapScreenShowsTheHarborsAreas)
{
    SampleRun run(670, "0.0333333", "loose");
    const WrittenPicture picture = run.DrawPicture(std::string(kToUpgrade) + "540 Key ESC\n"
                                                   "580 Key RETURN\n620 Key RETURN\n");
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
