/*
 * Checks the rules behind the map, region, game mode and reward screens as free functions on plain
 * values, with no screen or world built. The tests cover picking an icon by stick sector, stepping
 * selections, choosing reward pages, and building time and info texts. The info line takes its
 * formats from a lookup the test supplies.
 */
#include "menus/XMapScreens.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using mapscreen::Icon;

// PickIcon takes the icons, the current index, the sector, the reach and whether to skip locked
// icons, and returns an index or -1. Up means a smaller y, so the icon at 50 is nearer than the
// one at 20.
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
    // 20 across and 87 up is about 13 degrees off, inside the cone; 50 across was about 30.
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {20, 100 - 87}}, 0, 0, 300, false), 1);
    // Sector 1 (60 degrees clockwise from up).
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {87, 50}}, 0, 1, 300, false), 1);
    // Of two at the same distance the earlier stays; locked icons are skipped when asked.
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {0, 50}, {0, 50}}, 0, 0, 300, false), 1);
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {0, 50, true}, {0, 20}}, 0, 0, 300, true), 2);
    EXPECT_EQ(mapscreen::PickIcon({{0, 100}, {0, 50, true}, {0, 20}}, 0, 0, 300, false), 1);
    // A current index past the end finds nothing.
    EXPECT_EQ(mapscreen::PickIcon(icons, 5, 0, 300, false), -1);
}

TEST(MapStick, BestTimes)
{
    EXPECT_EQ(mapscreen::FormatBestTime(75.5f), "1:15.500");
    EXPECT_EQ(mapscreen::FormatBestTime(0.0f), "0:00.000");
    EXPECT_EQ(mapscreen::FormatBestTime(600.25f), "10:00.250");
}

// Four regions show at a time, and the slot is region minus offset. Step -1 raises the region and
// +1 lowers it; the offset moves only when the region leaves the window. From region 3 at offset
// 0, -1 gives region 4, which needs offset 1 and lands in slot 3.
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

// The grid is two by two: true switches the column (3 to 2), false the row (1 to 3). An index
// outside it, such as 7, gives 0.
TEST(GameModeGrid, StepsWithinRowsAndColumns)
{
    EXPECT_EQ(gamemode::StepGrid(1, false), 3);
    EXPECT_EQ(gamemode::StepGrid(3, true), 2);
    EXPECT_EQ(gamemode::StepGrid(0, true), 1);
    EXPECT_EQ(gamemode::StepGrid(2, false), 0);
    EXPECT_EQ(gamemode::StepGrid(7, true), 0);
}

// Experience above zero comes first even when the flag is set; without it the flag chooses between
// the region and skill pages.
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

TEST(MapAreaInfo, TheInfoLineOfEachKindOfArea)
{
    const std::map<std::string, std::u16string> table = {
        {"map_info", u"Par %d:%02d  %.0f XP"},
        {"map_info_bonus", u"Bonus par %d:%02d"},
        {"map_info_complete", u"Par %d:%02d %s %s"},
        {"map_info_bonus_complete", u"Bonus %d:%02d %s %s"},
        {"co_diff_easy", u"Easy"},
        {"co_diff_medium", u"Medium"},
        {"co_diff_hard", u"Hard"},
        {"map_perfect_chain", u" +chain"},
    };
    const auto text = [&](const char* key) -> const char16_t* {
        const auto found = table.find(key);
        return found == table.end() ? nullptr : found->second.c_str();
    };
    // The completed and bonus flags choose the format. Each star adds one &, so no stars leave an
    // empty text and two blanks in a row.
    struct Case {
        mapscreen::AreaInfo info;
        std::u16string line;
    } cases[] = {
        {{false, false, 125, 300.0f, 0, 0, false}, u"Par 2:05  300 XP"},
        {{false, true, 61, 300.0f, 0, 0, false}, u"Bonus par 1:01"},
        {{true, false, 125, 300.0f, 5, 2, false}, u"Par 2:05 &&&&& Hard"},
        {{true, false, 59, 0.0f, 3, 1, true}, u"Par 0:59 &&& Medium +chain"},
        {{true, true, 120, 0.0f, 0, 0, false}, u"Bonus 2:00  Easy"},
        {{true, false, 0, 0.0f, 1, 7, false}, u"Par 0:00 & Hard"},   // a difficulty past hard reads hard
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapscreen::AreaInfoText(c.info, text), c.line) << c.info.parSeconds << c.info.completed;
}

TEST(MapAreaInfo, ALocalisedFormatTakesOnlyTheArgumentsItIsGiven)
{
    using mapscreen::FormatArg;
    const std::vector<FormatArg> args = {FormatArg::Of(7), FormatArg::OfText(u"abc"), FormatArg::OfReal(2.5)};
    // In the second case %s prints the number 7, %d reads the text as 0, and the last %d cuts 2.5
    // to 2.
    struct Case {
        std::u16string format;
        std::u16string out;
    } cases[] = {
        {u"%d %s %.1f", u"7 abc 2.5"},
        {u"%s %d %d", u"7 0 2"},             // each conversion takes the next argument as its kind
        {u"%d %s %.1f %s %d", u"7 abc 2.5  "},   // past the arguments: nothing
        {u"100%% %05d", u"100% 00007"},
        {u"%123d|", std::u16string(11, u' ') + u"7|"},   // a width is kept to two digits
        {u"%n%x", u""},                      // kinds not taken show nothing
        {u"tail %", u"tail "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapscreen::FormatLocalized(c.format, args, 127), c.out);
    // The limit applies to the whole output: four characters of "abcdef" remain.
    EXPECT_EQ(mapscreen::FormatLocalized(u"%s%s%s", {FormatArg::OfText(u"abcdef")}, 4), u"abcd");
}
