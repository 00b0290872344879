#include "menus/XMapScreens.h"

#include <gtest/gtest.h>

using mapscreen::Icon;

TEST(MapStick, TheNearestIconInsideTheSectorsCone)
{
    // The highlighted icon at (100, 100); straight up is sector 0.
    std::vector<Icon> icons = {{100, 100}, {100, 50}, {100, 20}};
    EXPECT_EQ(mapscreen::PickIcon(icons, 0, 0, 300, false), 1);
    EXPECT_EQ(mapscreen::PickIcon(icons, 0, 3, 300, false), -1);   // nothing below
    // 301 units away is out of reach; 300 is in.
    EXPECT_EQ(mapscreen::PickIcon({{100, 400}, {100, 99}}, 0, 0, 300, false), -1);
    EXPECT_EQ(mapscreen::PickIcon({{100, 400}, {100, 100}}, 0, 0, 300, false), 1);
    // 30 degrees off the sector's direction (the cone is 22.5 on each side).
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {50, 100 - 87}}, 0, 0, 300, false), -1);
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {20, 100 - 87}}, 0, 0, 300, false), 1);
    // Sector 1 (60 degrees clockwise from up).
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {87, 50}}, 0, 1, 300, false), 1);
    // Of two at the same distance the earlier stays; locked icons are skipped when asked.
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {0, 50}, {0, 50}}, 0, 0, 300, false), 1);
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {0, 50, true}, {0, 20}}, 0, 0, 300, true), 2);
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {0, 50, true}, {0, 20}}, 0, 0, 300, false), 1);
    EXPECT_EQ(mapscreen::PickIcon(icons, 5, 0, 300, false), -1);
}

TEST(MapStick, BestTimes)
{
    EXPECT_EQ(mapscreen::FormatBestTime(75.5f), "1:15.500");
    EXPECT_EQ(mapscreen::FormatBestTime(0.0f), "0:00.000");
    EXPECT_EQ(mapscreen::FormatBestTime(600.25f), "10:00.250");
}

TEST(RegionMap, StepsWrapOverTheEightRegions)
{
    struct Case {
        int region, offset, step;
        int newRegion, newOffset, slot;
    } cases[] = {
        {7, 4, -1, 0, 0, 0},
        {0, 0, +1, 7, 4, 3},
        {3, 0, -1, 4, 1, 3},
        {1, 0, -1, 2, 0, 2},
        {4, 4, +1, 3, 3, 0},
        {5, 4, +1, 4, 4, 0},
        {2, 0, 0, 2, 0, 2},
        {6, 4, -1, 7, 4, 3},
    };
    for (const Case& c : cases) {
        regionmap::Selection s{c.region, c.offset};
        regionmap::Step(s, c.step);
        EXPECT_EQ(s.region, c.newRegion) << c.region << " " << c.step;
        EXPECT_EQ(s.offset, c.newOffset) << c.region << " " << c.step;
        EXPECT_EQ(s.Slot(), c.slot) << c.region << " " << c.step;
    }
}

TEST(GameModeGrid, StepsWithinRowsAndColumns)
{
    EXPECT_EQ(gamemode::StepGrid(1, false), 3);
    EXPECT_EQ(gamemode::StepGrid(3, true), 2);
    EXPECT_EQ(gamemode::StepGrid(0, true), 1);
    EXPECT_EQ(gamemode::StepGrid(2, false), 0);
    EXPECT_EQ(gamemode::StepGrid(7, true), 0);
}

TEST(RewardPages, FirstPageAndRewardIndices)
{
    EXPECT_EQ(rewards::FirstPage(0.0f, false), rewards::SKILL);
    EXPECT_EQ(rewards::FirstPage(0.0f, true), rewards::REGION);
    EXPECT_EQ(rewards::FirstPage(12.0f, true), rewards::EXPERIENCE);
    int a = 1, b = 2;
    std::vector<int*> list = {&a, &b};
    EXPECT_EQ(rewards::RewardAt(list, 0), &a);
    EXPECT_EQ(rewards::RewardAt(list, 1), &b);
    EXPECT_EQ(rewards::RewardAt(list, 2), nullptr);
    EXPECT_EQ(rewards::RewardAt(list, -1), nullptr);   // more rewards counted than granted
}
