/*
 * Checks the plain data rules beneath the leaderboard screens, with no Steam service or screen set
 * up. A clip record is built from a run's scores and skill levels, written to bytes, read back and
 * merged with another run's scores. The paging helpers are pure arithmetic on 1-based ranks for
 * the boards and 0-based rows for the selection list. The last test covers the text made from a
 * row's name, time, ratio and stars.
 */
#include "game/flow/XSteamLeaderboards.h"
#include "menus/XLeaderboardScreens.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ClipRecord, WritesThirtyFiveLittleEndianValuesAndReadsThemBack)
{
    XPlayerStats stats {};
    // Category 3 becomes 4000 - 5000 = -1000, so a negative score goes through the round trip too.
    for (int i = 0; i < XPlayerStats::kScoreCategories; ++i)
        stats.scores[i] = (i + 1) * 1000 - (i == 3 ? 5000 : 0);
    stats.scores[22] = -2;
    // The last skill has four different bytes, so a wrong byte order can't pass unnoticed.
    const int32_t skills[XClipRecord::kSkillValues] = {1, 2, 3, 0, 0, 1, 0, 0, 3, 2, 1, 0x01020304};
    const XClipRecord record = XClipRecord::From(stats, skills);
    uint8_t bytes[XClipRecord::kBytes];
    record.Write(bytes);
    // 35 values of 4 bytes each: 23 scores at 0 to 22, then 12 skill levels at 23 to 34.
    static_assert(sizeof bytes == 140);
    // Value 0 is 1000 = 0x3E8, value 22 is -2, value 34 is 0x01020304.
    EXPECT_EQ(bytes[0], 0xE8);
    EXPECT_EQ(bytes[1], 0x03);
    EXPECT_EQ(bytes[2], 0x00);
    const uint8_t minusTwo[4] = {0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes + 22 * 4, minusTwo, 4), 0);
    const uint8_t last[4] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(bytes + 34 * 4, last, 4), 0);

    XClipRecord back;
    ASSERT_TRUE(back.Read(bytes, sizeof bytes));
    EXPECT_EQ(std::memcmp(back.values, record.values, sizeof record.values), 0);
    uint8_t again[XClipRecord::kBytes];
    back.Write(again);
    EXPECT_EQ(std::memcmp(again, bytes, sizeof bytes), 0);
    // Another size is never taken.
    XClipRecord untouched;
    EXPECT_FALSE(untouched.Read(bytes, 139));
    EXPECT_FALSE(untouched.Read(bytes, 141));
    EXPECT_FALSE(untouched.Read(nullptr, 140));
    EXPECT_EQ(untouched.values[0], 0);
}

TEST(ClipRecord, TheOwnLevelRecordReplacesTheScoresOnlyWhenItHoldsAny)
{
    XClipRecord record;
    // A non-zero fill shows which values the calls below overwrite.
    for (int32_t& value : record.values)
        value = 7;
    XPlayerStats empty {};
    record.TakeScoresOf(empty);
    EXPECT_EQ(record.values[0], 7);
    XPlayerStats own {};
    own.scores[5] = 300;
    record.TakeScoresOf(own);
    // The scores are replaced as a block, not merged: the own record's zero overwrites the 7.
    EXPECT_EQ(record.values[0], 0);
    EXPECT_EQ(record.values[5], 300);
    EXPECT_EQ(record.values[23], 7);   // the skill levels stay
}

TEST(LeaderboardPaging, DisplayKindSteps)
{
    using namespace leaderboard;
    // Stepping by -1 cycles all, friends, around the user and back to all; +1 runs the same ring
    // backwards.
    EXPECT_EQ(StepKind(ALL, -1), FRIENDS);
    EXPECT_EQ(StepKind(FRIENDS, -1), AROUND_USER);
    EXPECT_EQ(StepKind(AROUND_USER, -1), ALL);
    EXPECT_EQ(StepKind(AROUND_USER, +1), FRIENDS);
    EXPECT_EQ(StepKind(FRIENDS, +1), ALL);
    EXPECT_EQ(StepKind(ALL, +1), AROUND_USER);
    EXPECT_STREQ(KindKey(FRIENDS), "splb_showfriends");
}

TEST(LeaderboardPaging, PagesOfABoardOfThirtyRows)
{
    using namespace leaderboard;
    // Friends shown 5 at a time: 6 friends give 5 then 1; 10 give 5 and 5.
    EXPECT_EQ(FriendsPageRows(6, 5, 1), 5);
    EXPECT_EQ(FriendsPageRows(6, 5, 6), 1);
    EXPECT_EQ(FriendsPageRows(10, 5, 6), 5);
    EXPECT_EQ(FriendsPageRows(3, 5, 1), 3);
    // Thirty rows in pages of 12: down by the page's rows, up never before rank 1.
    int start = 1;
    int pages = 0;
    // The start goes 1, 13, 25; there 25 + 6 = 31 passes the last rank, so the loop ends after two
    // steps.
    while (start + FriendsPageRows(30, 12, start) <= 30) {
        start += FriendsPageRows(30, 12, start);
        ++pages;
    }
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(start, 25);
    EXPECT_EQ(FriendsPageRows(30, 12, start), 6);
    EXPECT_EQ(PageUpStart(start, 12), 13);
    EXPECT_EQ(PageUpStart(13, 12), 1);
    // 5 - 12 would be -7, so the start is held at rank 1.
    EXPECT_EQ(PageUpStart(5, 12), 1);
}

TEST(LeaderboardPaging, SelectionListPagesStopAtItsLastRow)
{
    using namespace leaderboard;
    int selected = -1;
    ASSERT_TRUE(SelectionPageDown(30, 33, 5, 36, selected));
    // A full page on from row 33 would pass the end, so the selection stops at 35, the last of 36
    // rows.
    EXPECT_EQ(selected, 35);
    EXPECT_FALSE(SelectionPageDown(31, 35, 5, 36, selected));
    ASSERT_TRUE(SelectionPageUp(3, 4, 5, selected));
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(SelectionPageUp(0, 4, 5, selected));
}

TEST(LeaderboardRows, NamesTimesRatiosAndStars)
{
    XLeaderboardRow row;
    // Filling the whole array means that RowName has to bound its own read.
    std::memset(row.m_szName, 'x', sizeof row.m_szName);   // no terminator from the back end
    EXPECT_EQ(leaderboard::RowName(row), std::string(15, 'x'));
    std::strcpy(row.m_szName, "Pier");
    EXPECT_EQ(leaderboard::RowName(row), "Pier");
    // 83250 ms is one minute (60000) plus 23.250 seconds.
    EXPECT_EQ(leaderboard::FormatMilliseconds(83250.0), "1:23.250");
    EXPECT_EQ(leaderboard::FormatScabRatio(0.9876), "98.76");
    EXPECT_EQ(leaderboard::StarText(3), "&&&");
    EXPECT_EQ(leaderboard::StarText(0), "");
    EXPECT_EQ(leaderboard::StarText(-2), "");
}
