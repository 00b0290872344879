// Level statistics: the end-of-level evaluation at and around each threshold, the small
// queries and the 410-byte stored form.
#include "game/actors/XPlayerStats.h"
#include "core/XFileBuffer.h"

#include "objects/TraitTestSupport.h"
#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// Every test starts from this record, so a field that a test does not set holds what Clear gives
// it.
XPlayerStats Cleared()
{
    XPlayerStats stats;
    stats.Clear();
    return stats;
}

// One row of the evaluation table: what the player did on the level, then what ComputeStars must
// leave in the record.
struct StarCase {
    const char* name;
    uint32_t levelTimeMs;
    uint32_t scabKilled, scabTotal;
    uint32_t hits, shots;
    uint32_t longestCombo;
    bool bonusLevel;
    bool levelsComplete;   // scores 20 to 22 set
    // expected
    uint8_t stars[5];
    // The expected numbers fit three straight lines: 100000 x (1 - time / 600 s), 30000 x scab
    // ratio and 30000 x accuracy. So 150 s gives 75000, 9 plants of 10 give 27000, and 51 hits in
    // 100 shots give 15300. A level time of 0 earns no time bonus.
    int32_t timeBonus, scabBonus, accuracyBonus;
    // The bonuses written plus one point for each star under the default rules. "Every star" adds
    // up to 75000 + 30000 + 27000 + 5 = 132005.
    int32_t totalScore;
};

// Par time 300 s and the default rules throughout; bonuses of -7 mean "left as they were".
const StarCase kStarCases[] = {
    {"nothing played", 0, 0, 0, 0, 0, 0, false, false, {1, 0, 0, 0, 0}, -7, -7, -7, 1},
    {"half the limit", 150000, 0, 0, 0, 0, 0, false, false, {1, 1, 0, 0, 0}, 75000, 0, 0, 75002},
    {"time exactly at the threshold", 300000, 0, 0, 0, 0, 0, false, false, {1, 0, 0, 0, 0}, 50000, 0, 0, 50001},
    {"time just under it", 299999, 0, 0, 0, 0, 0, false, false, {1, 1, 0, 0, 0}, 50000, 0, 0, 50002},
    {"twice the par time", 600000, 0, 0, 0, 0, 0, false, false, {1, 0, 0, 0, 0}, -7, -7, -7, 1},
    {"past twice the par time", 900000, 0, 0, 0, 0, 0, false, false, {1, 0, 0, 0, 0}, -7, -7, -7, 1},
    {"scab ratio at the threshold", 0, 9, 10, 0, 0, 0, false, false, {1, 0, 0, 0, 0}, 0, 27000, 0, 27001},
    {"every scab plant", 0, 10, 10, 0, 0, 0, false, false, {1, 0, 1, 0, 0}, 0, 30000, 0, 30002},
    {"two thirds of the scab plants", 0, 2, 3, 0, 0, 0, false, false, {1, 0, 0, 0, 0}, 0, 20000, 0, 20001},
    {"accuracy at the threshold", 0, 0, 0, 1, 2, 0, false, false, {1, 0, 0, 0, 0}, 0, 0, 15000, 15001},
    {"accuracy just over it", 0, 0, 0, 51, 100, 0, false, false, {1, 0, 0, 1, 0}, 0, 0, 15300, 15302},
    {"combo of 3 in 10", 0, 0, 10, 0, 0, 3, false, false, {1, 0, 0, 0, 0}, -7, -7, -7, 1},
    {"combo of 4 in 10", 0, 0, 10, 0, 0, 4, false, false, {1, 0, 0, 0, 1}, -7, -7, -7, 2},
    {"combo without scab plants", 0, 0, 0, 0, 0, 4, false, false, {1, 0, 0, 0, 0}, -7, -7, -7, 1},
    {"bonus level, all complete", 150000, 0, 0, 0, 0, 0, true, true, {1, 1, 0, 0, 0}, -7, -7, -7, 2},
    {"bonus level, not complete", 150000, 0, 0, 0, 0, 0, true, false, {1, 0, 0, 0, 0}, -7, -7, -7, 1},
    {"every star", 150000, 10, 10, 9, 10, 5, false, false, {1, 1, 1, 1, 1}, 75000, 30000, 27000, 132005},
};

// Runs each row through a fresh record. The rows on a threshold show that the comparisons are
// strict: exactly 300 s, 9 of 10 plants, 1 hit in 2 shots and a combo of 3 in 10 each miss their
// star. On a bonus level the second star comes from completion and not from the time.
TEST(XPlayerStatsComputeStars, RatesTimeScabsAccuracyAndComboAtAndAroundEachThreshold)
{
    for (const StarCase& c : kStarCases) {
        XPlayerStats stats = Cleared();
        stats.levelTimeMs = c.levelTimeMs;
        stats.trackedCount[TRACKING_GROUP_SCAB_PLANT] = c.scabKilled;
        stats.trackedTotal[TRACKING_GROUP_SCAB_PLANT] = c.scabTotal;
        stats.shotsHit[SKILL_TYPE_ROCKET] = c.hits;
        stats.shotsFired[SKILL_TYPE_ROCKET] = c.shots;
        stats.longestCombo = c.longestCombo;
        // A mark that no bonus can produce. It tells "left alone" from "written as 0": when all
        // three bonuses come to nothing, or on a bonus level, the old values stay, but one bonus
        // above 0 makes all three be written.
        stats.timeBonus = stats.scabBonus = stats.accuracyBonus = -7;
        for (int category : {20, 21, 22})
            stats.scores[category] = c.levelsComplete ? 1 : 0;
        XStarRules rules;
        rules.parTimeSeconds = 300;
        rules.isBonusLevel = c.bonusLevel;

        const int earned = stats.ComputeStars(rules);
        int expectedCount = 0;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(stats.stars[i], c.stars[i]) << c.name << " star " << i + 1;
            expectedCount += c.stars[i];
        }
        EXPECT_EQ(earned, expectedCount) << c.name;
        EXPECT_EQ(stats.timeBonus, c.timeBonus) << c.name;
        EXPECT_EQ(stats.scabBonus, c.scabBonus) << c.name;
        EXPECT_EQ(stats.accuracyBonus, c.accuracyBonus) << c.name;
        EXPECT_EQ(stats.totalScore, c.totalScore) << c.name;
        // The default rules give one point a star, so the star bonus score equals the number of
        // stars.
        EXPECT_EQ(stats.scores[SCORE_CATEGORY_STAR_BONUS], expectedCount) << c.name;
        // The score categories copy the bonuses only when these were written, so the rows marked
        // -7 are skipped.
        if (c.timeBonus != -7) {
            EXPECT_EQ(stats.scores[SCORE_CATEGORY_TIME], c.timeBonus) << c.name;
            EXPECT_EQ(stats.scores[SCORE_CATEGORY_SCAB_PERCENTAGE], c.scabBonus) << c.name;
            EXPECT_EQ(stats.scores[SCORE_CATEGORY_ACCURACY], c.accuracyBonus) << c.name;
        }
    }
}

TEST(XPlayerStatsComputeStars, TheStarBonusAddsTheFirstValuesForTheStarsEarned)
{
    XPlayerStats stats = Cleared();
    stats.levelTimeMs = 150000;
    stats.trackedTotal[TRACKING_GROUP_SCAB_PLANT] = 10;
    stats.longestCombo = 4;
    XStarRules rules;
    rules.parTimeSeconds = 300;
    rules.timeBonusPoints = 0;
    const int32_t points[5] = {100, 20, 3, 4000, 50000};
    std::memcpy(rules.starBonusPoints, points, sizeof(points));
    // The stars earned are the first, the one for time (150 s of 300 s) and the one for the combo
    // (4 of 10 is above 3 of 10). They are stars 1, 2 and 5, but the bonus goes by their count:
    // 100 + 20 + 3 = 123, not 100 + 20 + 50000.
    EXPECT_EQ(stats.ComputeStars(rules), 3);
    EXPECT_EQ(stats.scores[SCORE_CATEGORY_STAR_BONUS], 123);
    EXPECT_EQ(stats.GetStarBonus(points), 123);
}

TEST(XPlayerStatsComputeStars, BonusesTooLargeForThirtyTwoBitsSaturate)
{
    XPlayerStats stats = Cleared();
    stats.trackedCount[TRACKING_GROUP_SCAB_PLANT] = stats.trackedTotal[TRACKING_GROUP_SCAB_PLANT] = 4;
    XStarRules rules;
    // All 4 of 4 plants give the ratio 1, so the bonus would be 4000000000, above the largest
    // int32_t, 2147483647. It must stop there and not wrap to a negative score.
    rules.maxScabPoints = 4000000000u;
    stats.ComputeStars(rules);
    EXPECT_EQ(stats.scabBonus, std::numeric_limits<int32_t>::max());
}

TEST(XPlayerStats, PointsCountOnlyInCampaignPlayAndOnlyForKnownCategories)
{
    XPlayerStats stats = Cleared();
    EXPECT_TRUE(stats.AddPoints(250, SCORE_CATEGORY_ENEMY, true));
    EXPECT_TRUE(stats.AddPoints(-50, SCORE_CATEGORY_ENEMY, true));
    EXPECT_FALSE(stats.AddPoints(1000, SCORE_CATEGORY_ENEMY, false));
    // The categories run from 0 to 22, so 23 is the first one past the end.
    EXPECT_FALSE(stats.AddPoints(1000, 23, true));
    EXPECT_FALSE(stats.AddPoints(1000, -1, true));
    EXPECT_EQ(stats.scores[SCORE_CATEGORY_ENEMY], 200);
    EXPECT_EQ(stats.totalScore, 200);
}

TEST(XPlayerStats, SetScoresClearsTheRecordFirst)
{
    XPlayerStats stats = Cleared();
    stats.totalScore = 9;
    stats.stars[2] = 1;
    int32_t values[XPlayerStats::kScoreCategories];
    for (int i = 0; i < XPlayerStats::kScoreCategories; ++i)
        values[i] = i * 10;
    stats.SetScores(values);
    // The total is cleared along with the rest and is not summed up again from the new scores.
    EXPECT_EQ(stats.totalScore, 0);
    EXPECT_EQ(stats.CountStars(), 0);
    EXPECT_EQ(stats.scores[22], 220);
}

TEST(XPlayerStats, WeaponQueries)
{
    XPlayerStats stats = Cleared();
    // A weapon that has not fired cannot be the only one used.
    EXPECT_FALSE(stats.UsedOnlyWeapon(5));
    stats.shotsFired[5] = 4;
    EXPECT_TRUE(stats.UsedOnlyWeapon(5));
    stats.shotsHit[5] = 6;   // more hits than shots: not clamped per kind
    stats.shotsFired[1] = 2;
    // Weapon 1 has fired twice by now but hit nothing, and weapon 5 still counts as the only one.
    // The first hit of weapon 1, below, ends that.
    EXPECT_TRUE(stats.UsedOnlyWeapon(5));
    stats.shotsHit[1] = 1;
    EXPECT_FALSE(stats.UsedOnlyWeapon(5));
    EXPECT_FALSE(stats.UsedOnlyWeapon(8));
    EXPECT_FALSE(stats.UsedOnlyWeapon(-1));

    float accuracies[XPlayerStats::kWeaponKinds];
    stats.GetWeaponAccuracies(accuracies);
    EXPECT_EQ(accuracies[5], 1.5f);
    EXPECT_EQ(accuracies[1], 0.5f);
    // A weapon without shots reads as 0 and not as the result of a division by zero.
    EXPECT_EQ(accuracies[0], 0.0f);
    EXPECT_EQ(stats.GetAccuracy(), 1.0f);   // 7 hits in 6 shots, clamped
    // There are 22 tracking groups, so 22 is one past the last and reads as 0, just like -1.
    EXPECT_EQ(stats.GetRatio(22), 0.0f);
    EXPECT_EQ(stats.GetRatio(-1), 0.0f);
}

// A record with a different value in every field.
XPlayerStats Numbered()
{
    XPlayerStats stats = Cleared();
    // The counter gives 1 to 66 to the counts, shots and power-ups, and -67 to -89 to the scores.
    // Two fields swapped in the stored form would therefore show, and so would a lost sign.
    uint32_t next = 1;
    for (int g = 0; g < XPlayerStats::kTrackingGroups; ++g) {
        stats.trackedCount[g] = next++;
        stats.trackedTotal[g] = next++;
    }
    for (int k = 0; k < XPlayerStats::kWeaponKinds; ++k) {
        stats.shotsFired[k] = next++;
        stats.shotsHit[k] = next++;
    }
    for (uint32_t& v : stats.powerupsCollected)
        v = next++;
    for (int32_t& v : stats.scores)
        v = -static_cast<int32_t>(next++);
    stats.essenceCollected = 201;
    stats.essenceTotal = 202;
    stats.totalScore = -203;
    stats.shotsExpired = 204;
    stats.timesDamaged = 205;
    stats.levelTimeMs = 206;
    stats.longestCombo = 207;
    stats.timeBonus = 208;
    stats.scabBonus = 209;
    stats.accuracyBonus = 210;
    stats.xpGained = 211;
    stats.difficulty = 2;
    stats.levelFlag = 1;
    // The 7 is there for the flag rule: it must be stored as 1.
    const uint8_t stars[5] = {1, 0, 7, 1, 0};
    std::memcpy(stats.stars, stars, 5);
    return stats;
}

TEST(XPlayerStatsStoredForm, IsFourHundredTenBytesInTheDocumentedOrder)
{
    Bytes expected;
    uint32_t next = 1;
    // The stored form is 66 unsigned words, 23 signed scores, 12 further words and 6 flag bytes:
    // 101 x 4 + 6 = 410.
    for (int i = 0; i < 2 * 22 + 2 * 8 + 6; ++i)
        expected.U32(next++);
    for (int i = 0; i < 23; ++i)
        expected.I32(-static_cast<int32_t>(next++));
    expected.U32(201).U32(202).I32(-203).U32(204).U32(205).U32(206).U32(207);
    expected.U32(208).U32(209).U32(210).U32(211).U32(2);
    // The level flag comes first, then the five stars, with the star of 7 written as 1.
    expected.U8(1).U8(1).U8(0).U8(1).U8(1).U8(0);
    ASSERT_EQ(expected.str().size(), XPlayerStats::kStoredSize);

    const XPlayerStats stats = Numbered();
    EXPECT_EQ(Written([&](XFileBuffer& out) { stats.Write(out); }), expected.str());
}

TEST(XPlayerStatsStoredForm, ReadsBackFieldByFieldWithFlagBytesAsOne)
{
    Bytes bytes;
    // Word i holds 1000 + i, so an expected value shows its position: trackedTotal[21] is word 43,
    // the last of the 22 pairs, and scores[22] is word 66 + 22 = 88.
    for (int i = 0; i < 101; ++i)
        bytes.U32(1000 + i);
    // Flag bytes of 9, 2 and 255 must all read back as 1.
    bytes.U8(9).U8(0).U8(2).U8(0).U8(255).U8(1);
    ASSERT_EQ(bytes.str().size(), XPlayerStats::kStoredSize);

    XPlayerStats stats = Cleared();
    EXPECT_EQ(ReadFrom(bytes, [&](XFile& in) { stats.Read(in); }), 0u);
    EXPECT_EQ(stats.trackedCount[0], 1000u);
    EXPECT_EQ(stats.trackedTotal[21], 1043u);
    EXPECT_EQ(stats.shotsHit[7], 1059u);
    EXPECT_EQ(stats.powerupsCollected[5], 1065u);
    EXPECT_EQ(stats.scores[22], 1088);
    EXPECT_EQ(stats.essenceCollected, 1089u);
    EXPECT_EQ(stats.levelTimeMs, 1094u);
    EXPECT_EQ(stats.difficulty, 1100);
    EXPECT_EQ(stats.levelFlag, 1);
    const uint8_t stars[5] = {0, 1, 0, 1, 1};
    EXPECT_EQ(std::memcmp(stats.stars, stars, 5), 0);

    // A round trip is equal except for flag bytes above 1.
    const XPlayerStats original = Numbered();
    XPlayerStats copy = Cleared();
    ReadFrom(Written([&](XFileBuffer& out) { original.Write(out); }), [&](XFile& in) { copy.Read(in); });
    XPlayerStats normalised = original;
    // The one difference a round trip may make: the 7 comes back as 1.
    normalised.stars[2] = 1;
    EXPECT_EQ(std::memcmp(&copy, &normalised, sizeof(copy)), 0);

    // One byte short of 410: the read must raise a file error and not leave the last star unread
    // in silence.
    EXPECT_EQ(ExceptionKindOf([&] { ReadFrom(bytes.str().substr(0, 409), [&](XFile& in) { stats.Read(in); }); }),
              QDV_EXCEPTION_FILE_ERROR);
}

}  // namespace
