// The small records the game flow keeps of players, teams and combatants: the score breakdown
// of the statistics, the combatants' kill and death counters, the side point of a team's zone,
// and the puzzle and profile records of the local player.

#include "ActorTestSupport.h"

#include "camera/XCombatZone.h"
#include "game/actors/XCombatantScore.h"
#include "game/actors/XPlayerRecords.h"
#include "game/actors/XPlayerStats.h"
#include "game/actors/XTeam.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drops each character to one byte, which is enough for the plain ASCII texts compared here.
std::string Narrow(const XWString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text.GetText()[i]);
    return out;
}

TEST(XPlayerStatsBreakdown, PointsHaveACommaBetweenGroupsOfThreeDigits)
{
    // The minus sign is not counted as a digit, so -999 gets no comma. INT32_MIN is in the list
    // because its magnitude does not fit in an int32_t, so negating it in that type would
    // overflow.
    struct Case {
        int32_t points;
        const char* text;
    } const cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"},
        {-1234, "-1,234"}, {-999, "-999"}, {INT32_MIN, "-2,147,483,648"}, {INT32_MAX, "2,147,483,647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(XPlayerStats::FormatPoints(c.points)), c.text) << c.points;
}

TEST(XPlayerStatsBreakdown, FortyFourStringsInterleavingTheTwoHalvesOfTheCategories)
{
    XPlayerStats stats;
    stats.Clear();
    // Each score is its category number times 1000, so a text names its category: "12,000" can
    // only be category 12.
    for (int i = 1; i < XPlayerStats::kScoreCategories; ++i)
        stats.scores[i] = i * 1000;
    stats.scores[5] = 0;   // a zero category still has its pair
    TArray<XWString> out;
    // The lookup puts the key in brackets, which shows that a label went through it. A missing key
    // would appear as [?].
    stats.GetScoreBreakdown(out, [](const char* key) {
        std::string label = std::string("[") + (key ? key : "?") + "]";
        XWString text;
        for (char c : label)
            text += XWString(std::u16string(1, char16_t(c)).c_str());
        return text;
    });
    // 22 categories with a label and a number each. Categories 1 to 11 alternate with 12 to 22:
    // pair 0 is category 1, pair 1 is category 12, and pair 8, at index 16, is category 5, the one
    // set to zero.
    ASSERT_EQ(out.GetCount(), 44);
    EXPECT_EQ(Narrow(out[0]), "[score_starbonus]");
    EXPECT_EQ(Narrow(out[1]), "1,000");
    EXPECT_EQ(Narrow(out[2]), "[score_ammo]");
    EXPECT_EQ(Narrow(out[3]), "12,000");
    EXPECT_EQ(Narrow(out[16]), "[score_enemy]");
    EXPECT_EQ(Narrow(out[17]), "0");
    EXPECT_EQ(Narrow(out[40]), "[score_secrets]");
    EXPECT_EQ(Narrow(out[43]), "22,000");
    EXPECT_EQ(Narrow(out[42]), "[score_brains_complete]");
    // Every key of categories 1 to 22 and none other.
    EXPECT_EQ(XPlayerStats::GetCategoryLabelKey(0), nullptr);
    EXPECT_EQ(XPlayerStats::GetCategoryLabelKey(23), nullptr);
    EXPECT_EQ(XPlayerStats::GetCategoryLabelKey(-1), nullptr);
    EXPECT_STREQ(XPlayerStats::GetCategoryLabelKey(19), "score_perfect_chain");
}

TEST(XCombatantScore, IndicesOtherThanKillsAndDeathsReadZeroAndChangeNothing)
{
    XCombatantScore score;
    EXPECT_EQ(score.AddValue(XCombatantScore::KILLS, 3), 3);
    EXPECT_EQ(score.AddValue(XCombatantScore::DEATHS, 2), 2);
    // Indices on both sides of the valid ones. AddValue returns 0 and SetValue drops the 9, and
    // the kills and deaths set above must still be 3 and 2 afterwards.
    for (int index : {-1, -2, 2, 1000}) {
        EXPECT_EQ(score.AddValue(index, 5), 0) << index;
        score.SetValue(index, 9);
        EXPECT_EQ(score.GetValue(index), 0) << index;
    }
    EXPECT_EQ(score.GetValue(XCombatantScore::KILLS), 3);
    EXPECT_EQ(score.GetValue(XCombatantScore::DEATHS), 2);
    score.Reset();
    EXPECT_EQ(score.GetValue(XCombatantScore::KILLS), 0);
    EXPECT_EQ(score.GetValue(XCombatantScore::DEATHS), 0);
}

class TeamSideTest : public ::testing::Test, protected ActorFixture {};

TEST_F(TeamSideTest, TheZoneSidePointIsInFrontForThePlayersAndBehindForTheOthers)
{
    // Team 0 is the players' side, and 3 stands for any other team.
    XTeam players(0), monsters(3);
    // A team without a zone gets the origin.
    EXPECT_EQ(players.GetZoneSidePoint(), (Vec3{0.0f, 0.0f, 0.0f}));

    XCombatZone zone;
    Mat4 at;
    at.SetRow(3, Vec3{10.0f, 20.0f, 0.0f});
    zone.SetTransform(at, false);
    players.LinkZone(&zone);
    monsters.LinkZone(&zone);
    // The zone is at y = 20 and its front faces -y. The point lies one unit from the centre, so
    // the players get 19 and the monsters 21.
    const Vec3 front = players.GetZoneSidePoint();
    const Vec3 back = monsters.GetZoneSidePoint();
    EXPECT_NEAR(front.x, 10.0f, 1e-5f);
    EXPECT_NEAR(front.y, 19.0f, 1e-5f);
    EXPECT_NEAR(back.y, 21.0f, 1e-5f);
    // The zone lets go of its team while the zone and both teams still exist.
    zone.SetTeam(nullptr);
}

TEST(XPlayerRecords, PuzzleScoresClearAndTheProfileFlagStartsSet)
{
    XPlayerPuzzleScores scores;
    // The fields get non-zero values first, so the zeros checked below are the work of Clear() and
    // not of the constructor.
    scores.lastPoints = 5;
    scores.firstTotal = 10;
    scores.secondTotal = 10;
    scores.fourthValue = 1;
    scores.ranks[3] = 2;
    scores.Clear();
    EXPECT_EQ(scores.lastPoints + scores.firstTotal + scores.secondTotal + scores.fourthValue, 0);
    for (int32_t rank : scores.ranks)
        EXPECT_EQ(rank, 0);
    EXPECT_TRUE(XPlayerProfileState().hasProfile);
}

}  // namespace
