// Par time and time bonus at and around their edges.

#include "scene/XArea.h"

#include <gtest/gtest.h>

namespace {

TEST(XAreaParTime, ScalesRoundsAndLowersToAMultipleOfFive)
{
    struct Case {
        int timeToComplete;
        int difficulty;
        float factor;
        int parTime;
    };
    const Case kCases[] = {
        {300, AREA_DIFFICULTY_EASY, 0.1f, 330},
        {300, AREA_DIFFICULTY_EASY, 0.12f, 335},        // 336 is lowered to 335
        {300, AREA_DIFFICULTY_MODERATE, 0.0f, 300},
        {300, AREA_DIFFICULTY_HARD, 0.5f, 300},         // Hard ignores the factor
        {301, AREA_DIFFICULTY_HARD, 0.0f, 301},         // and is not lowered
        {299, AREA_DIFFICULTY_EASY, 0.0f, 295},
        {100, AREA_DIFFICULTY_EASY, 0.045f, 100},       // 104.5 rounds to 105 (halves away)
        {100, AREA_DIFFICULTY_EASY, 0.044f, 100},       // 104.4 rounds to 104, lowered to 100
        {100, AREA_DIFFICULTY_EASY, -0.5f, 50},
        {0, AREA_DIFFICULTY_EASY, 1.0f, 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(XArea::ParTimeOf(c.timeToComplete, c.difficulty, c.factor), c.parTime)
            << c.timeToComplete << " " << c.difficulty << " " << c.factor;
}

TEST(XAreaTimeBonus, FallsFromTheFullPointsToNothingAtTwiceThePar)
{
    struct Case {
        int points;
        int parTime;
        float gameTime;
        int bonus;
    };
    const Case kCases[] = {
        {100000, 300, 0.0f, 100000},
        {100000, 300, 300.0f, 50000},
        {100000, 300, 599.0f, 167},     // 1/600 of the points, rounded
        {100000, 300, 600.0f, 0},
        {100000, 300, 900.0f, 0},
        {100000, 300, -10.0f, 100000},  // clamped to the whole
        {100000, 0, 0.0f, 0},           // no par: no bonus
        {3, 300, 300.0f, 2},            // 1.5 rounds away from zero
    };
    for (const Case& c : kCases)
        EXPECT_EQ(XArea::TimeBonusOf(c.points, c.parTime, c.gameTime), c.bonus)
            << c.points << " " << c.parTime << " " << c.gameTime;
}

}  // namespace
