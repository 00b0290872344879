#include "menus/XStatisticsHud.h"

#include <gtest/gtest.h>

namespace {

std::u16string Key(const char* key)
{
    std::u16string text;
    for (const char* c = key; *c; ++c)
        text.push_back(char16_t(*c));
    return text + u" %d";
}

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

}  // namespace

TEST(StatisticsLists, AccuracyLinesOnlyForWeaponsFired)
{
    XPlayerStats stats {};
    EXPECT_EQ(Narrow(XStatisticsHud::AccuracyList(stats, Key)), "stat_acc_nothing %d");
    stats.shotsFired[2] = 3;
    stats.shotsHit[2] = 2;
    EXPECT_EQ(Narrow(XStatisticsHud::AccuracyList(stats, Key)), "stat_sniper 67");
    stats.shotsFired[5] = 4;
    stats.shotsHit[5] = 1;
    EXPECT_EQ(Narrow(XStatisticsHud::AccuracyList(stats, Key)), "stat_sniper 67\nstat_napalm 25");
}

TEST(StatisticsLists, PowerupsAndWhatWasDestroyed)
{
    XPlayerStats stats {};
    EXPECT_EQ(Narrow(XStatisticsHud::PowerupList(stats, Key)), "stat_powerup_nothing %d");
    EXPECT_EQ(Narrow(XStatisticsHud::DestroyList(stats, Key)), "stat_destroy_nothing %d");
    stats.powerupsCollected[POWERUP_TYPE_WINGS] = 2;
    EXPECT_EQ(Narrow(XStatisticsHud::PowerupList(stats, Key)), "stat_powerup_wings 2");
    stats.trackedCount[3] = 1;
    stats.trackedCount[9] = 2;
    stats.trackedCount[13] = 1;
    stats.trackedCount[14] = 1;
    stats.trackedCount[TRACKING_GROUP_SCAB_PLANT] = 5;
    stats.shotsExpired = 7;
    EXPECT_EQ(Narrow(XStatisticsHud::DestroyList(stats, Key)),
              "stat_destroy_ammo 7\nstat_destroy_scourge 2\nstat_destroy_cultist 3\nstat_destroy_scabs 5");
    EXPECT_EQ(Narrow(XStatisticsHud::FillNumber(u"no number", 4)), "no number");
}

TEST(AttackResults, PersonalBestsAndTheStoredTime)
{
    EXPECT_TRUE(attackresults::IsNewPersonalBest(0, 80000));
    EXPECT_TRUE(attackresults::IsNewPersonalBest(-1, 80000));
    EXPECT_TRUE(attackresults::IsNewPersonalBest(80001, 80000));
    EXPECT_FALSE(attackresults::IsNewPersonalBest(80000, 80000));
    EXPECT_FALSE(attackresults::IsNewPersonalBest(70000, 80000));
    EXPECT_FLOAT_EQ(attackresults::AcceptedBestTime(0.0f, 80.0f), 80.0f);
    EXPECT_FLOAT_EQ(attackresults::AcceptedBestTime(90.0f, 80.0f), 80.0f);
    EXPECT_FLOAT_EQ(attackresults::AcceptedBestTime(70.0f, 80.0f), 70.0f);
}
