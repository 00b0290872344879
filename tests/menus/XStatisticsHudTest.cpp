/*
 * Checks the text lists, the best-time rules and the score page of the statistics display. The
 * list tests pass Key as the string lookup, so the expected text spells out key names instead of
 * translated strings. The page test puts RecordingTable under the hud as ScoreTable, renders, and
 * compares the recorded cells with the breakdown taken straight from the same stats.
 */
#include "menus/XStatisticsHud.h"

#include "hud/HudTestSupport.h"
#include "hud/TestFonts.h"
#include "hud/XScrollBoxObject.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Key(const char* key)
{
    std::u16string text;
    for (const char* c = key; *c; ++c)
        text.push_back(char16_t(*c));
    // The tail gives a line a place for its number; the "nothing" lines keep it unfilled, which is
    // why they are expected with "%d" still in them.
    return text + u" %d";
}

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// A scroll box that keeps the cell texts it is asked to draw, in order.
class RecordingTable : public XScrollBoxObject {
public:
    std::vector<std::u16string> cells;

protected:
    void DrawCell(XFont&, const XScreenRect&, const char16_t* text, uint32_t, FONT_JUSTIFY) override
    {
        cells.push_back(text);
    }
};

}  // namespace

TEST(StatisticsLists, AccuracyLinesOnlyForWeaponsFired)
{
    XPlayerStats stats {};
    EXPECT_EQ(Narrow(XStatisticsHud::AccuracyList(stats, Key)), "stat_acc_nothing %d");
    stats.shotsFired[2] = 3;
    stats.shotsHit[2] = 2;
    // Hits are shown as a rounded percentage of shots: 2 of 3 is 66.7 and gives 67.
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
    // Several tracking groups add into one line: the counts 1, 2, 1 and 1 come out as a 2 and a 3.
    // The ammo line takes its 7 from shotsExpired.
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
    // The first argument is the stored best and the second the new time. Zero or less means
    // nothing is stored, a lower time wins, and a tie is no new best.
    EXPECT_TRUE(attackresults::IsNewPersonalBest(0, 80000));
    EXPECT_TRUE(attackresults::IsNewPersonalBest(-1, 80000));
    EXPECT_TRUE(attackresults::IsNewPersonalBest(80001, 80000));
    EXPECT_FALSE(attackresults::IsNewPersonalBest(80000, 80000));
    EXPECT_FALSE(attackresults::IsNewPersonalBest(70000, 80000));
    EXPECT_FLOAT_EQ(attackresults::AcceptedBestTime(0.0f, 80.0f), 80.0f);
    EXPECT_FLOAT_EQ(attackresults::AcceptedBestTime(90.0f, 80.0f), 80.0f);
    EXPECT_FLOAT_EQ(attackresults::AcceptedBestTime(70.0f, 80.0f), 70.0f);
}

// The score page draws the breakdown into "ScoreTable", four cells a row over eleven rows; the
// level page leaves the table alone.
TEST(StatisticsPage, TheScorePageDrawsTheBreakdownInTheScoreTable)
{
    NullGraphics graphics;
    hudtest::InterfaceWorld world;
    hudtest::TestFonts fonts;
    XStatisticsHud hud;
    auto* table = new RecordingTable;
    table->SetName("ScoreTable");
    ASSERT_TRUE(table->SetTraitText("ScrollBox.Window Size", "11"));
    for (int column = 0; column < 4; ++column) {
        auto* spec = new XColumnSpec;
        ASSERT_TRUE(spec->SetTraitText("Column.Width", "100"));
        table->GetColumns().AddTail(TAutoPtr<XColumnSpec>(spec));
    }
    hud.AddChild(table);

    XPlayerStats stats {};
    // Different scores per category make swapped categories show up in the comparison.
    for (int category = 0; category < XPlayerStats::kScoreCategories; ++category)
        stats.scores[category] = 100 * category;
    hud.Show(stats);
    TArray<XWString> expected;
    stats.GetScoreBreakdown(expected, nullptr);
    ASSERT_EQ(expected.GetCount(), 44);

    hud.RenderHudObjs();
    ASSERT_EQ(table->cells.size(), 44u);
    for (int i = 0; i < 44; i += 2)   // the points cells; the labels are the string table's
        EXPECT_EQ(table->cells[size_t(i + 1)], std::u16string(expected[i + 1].GetText())) << i + 1;

    hud.SwitchPage();
    // The recorder only appends, so the first page's cells must go before the second render.
    table->cells.clear();
    hud.RenderHudObjs();
    EXPECT_TRUE(table->cells.empty());
}
