// The awards: how each kind is earned, the stored records of 46 and of 25, and an earned
// award reaching the local Steam store.
#include "core/XGlobalManagers.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XSteamWorksMgr.h"
#include "platform/steam/SteamServices.h"

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Gives each test a full set of awards with no progress, plus helpers that move the records
// through memory buffers.
class AwardsTest : public ::testing::Test {
protected:
    void SetUp() override { m_awards.CreateAwards(nullptr); }
    XAward& Award(int id)
    {
        XAward* award = m_awards.FindAward(id);
        EXPECT_NE(award, nullptr);
        return *award;
    }
    // Copies only up to the current position, which is where the writing stopped; the buffer
    // itself may be larger.
    std::vector<uint8_t> Saved() const
    {
        XFileBuffer buffer;
        m_awards.Save(buffer);
        return std::vector<uint8_t>(buffer.GetBuffer(), buffer.GetBuffer() + buffer.GetPosition());
    }
    // Takes the bytes by value because OpenMemory needs memory it may write to, and the copy lives
    // until Load has returned.
    bool Load(std::vector<uint8_t> bytes)
    {
        XFileBuffer buffer;
        buffer.OpenMemory(bytes.data(), bytes.size());
        return m_awards.Load(buffer);
    }

    XAwardMgr m_awards;
};

TEST_F(AwardsTest, EveryAwardIsMadeInIdOrderWithItsKind)
{
    ASSERT_EQ(m_awards.GetAwardCount(), 46);
    // Position and id agree, so an index and an id can be used for each other here. The stored
    // records depend on this order too, as they carry no ids.
    for (int id = 0; id < 46; ++id)
        EXPECT_EQ(m_awards.GetAward(id)->GetId(), id);
    EXPECT_EQ(m_awards.FindAward(46), nullptr);
    EXPECT_EQ(m_awards.FindAward(-1), nullptr);
    EXPECT_EQ(Award(AWARD_ACHV_SHARP_SHOOTER).GetTarget(), 10);
    EXPECT_EQ(Award(AWARD_ACHV_SCAB_COLLECTOR).GetTarget(), 5000);
    EXPECT_EQ(Award(AWARD_ACHV_EPIC_CHAMPION).GetTarget(), 23);
    EXPECT_EQ(Award(AWARD_ACHV_GREEN_THUMB).GetPartsNeeded(), 15);
    EXPECT_EQ(Award(AWARD_ACHV_HEAD_HUNTER).GetPartsNeeded(), 5);
    EXPECT_STREQ(static_cast<XAchievement&>(Award(AWARD_ACHV_BRAIN_FREEZE)).GetSteamName(), "AWARD_ACHV_BRAIN_FREEZE");
}

TEST_F(AwardsTest, EachKindIsEarnedByItsOwnProgress)
{
    const struct {
        const char* what;
        int id;
        std::vector<int> reports;
        int earnedAfter;  // 0: never
    } cases[] = {
        {"a false condition changes nothing", AWARD_ACHV_JUMP_KILL, {0, 0, 1}, 3},
        {"a count of 10 from 4, 4 and 4", AWARD_ACHV_SHARP_SHOOTER, {4, 4, 4}, 3},
        {"five distinct parts of 23", AWARD_ACHV_HEAD_HUNTER, {3, 3, 1, 2, 4, 22}, 6},
        {"parts 23 to 31 never count, others are ignored", AWARD_ACHV_HEAD_HUNTER, {23, 31, 40, -1, 1, 2, 3, 4}, 0},
        {"every part of 23", AWARD_ACHV_EPIC_CHAMPION, {}, 0},
    };
    for (const auto& c : cases) {
        XAward& award = Award(c.id);
        // Needed because the same award appears in two cases, and the first of them leaves it
        // earned.
        award.Reset(true);
        for (size_t i = 0; i < c.reports.size(); ++i) {
            award.AddProgress(c.reports[i], false);
            const bool shouldBeEarned = c.earnedAfter != 0 && static_cast<int>(i + 1) >= c.earnedAfter;
            EXPECT_EQ(award.IsEarned(), shouldBeEarned) << c.what << ", report " << i;
        }
    }
    XAwardCountedAchievement& counted = static_cast<XAwardCountedAchievement&>(Award(AWARD_ACHV_SHARP_SHOOTER));
    // The count is not cut to the target of 10: it keeps the full 4 + 4 + 4 left by the loop
    // above.
    EXPECT_EQ(counted.GetCount(), 12);
    counted.AddProgress(5, false);  // earned: no more progress
    EXPECT_EQ(counted.GetCount(), 12);

    XAward& all = Award(AWARD_ACHV_EPIC_CHAMPION);
    // Parts 0 to 21 are 22 of the 23, one short of earning the award.
    for (int part = 0; part < 22; ++part)
        all.AddProgress(part, false);
    EXPECT_FALSE(all.IsEarned());
    EXPECT_TRUE(all.IsPartEarned(21));
    EXPECT_FALSE(all.IsPartEarned(22));
    all.AddProgress(22, false);
    EXPECT_TRUE(all.IsEarned());
    // Part 23 is out of range, so it answers false even though the award is earned.
    EXPECT_FALSE(all.IsPartEarned(23));
}

TEST_F(AwardsTest, ANewlyEarnedAwardIsTakenOnceAndResetClearsIt)
{
    XAward& award = Award(AWARD_ACHV_DEFUSER);
    award.AddProgress(10, false);
    // Taking the flag clears it, so an award is announced once, while its earned state stays.
    EXPECT_TRUE(award.TakeNewlyEarned());
    EXPECT_FALSE(award.TakeNewlyEarned());
    EXPECT_TRUE(award.IsEarned());
    // Without the argument set, a reset leaves an earned award alone; only Reset(true) takes it
    // back and sets its count to zero.
    award.Reset(false);
    EXPECT_TRUE(award.IsEarned());
    award.Reset(true);
    EXPECT_FALSE(award.IsEarned());
    EXPECT_EQ(static_cast<XAwardCountedAchievement&>(award).GetCount(), 0);
}

TEST_F(AwardsTest, TheRecordHoldsEveryAwardsStateByteByByte)
{
    Award(AWARD_ACHV_HOLOGRAM_RIDER).AddProgress(1, false);
    // Clears the newly earned flag, so this award is stored as 1, 0, while the counted one below
    // keeps both flags and starts with 1, 1.
    Award(AWARD_ACHV_HOLOGRAM_RIDER).TakeNewlyEarned();
    // Far above the target, so it earns the award, and its four different bytes show the order:
    // stored lowest first, as 4, 3, 2, 1.
    Award(AWARD_ACHV_SHARP_SHOOTER).AddProgress(0x01020304, false);
    Award(AWARD_ACHV_GREEN_THUMB).AddProgress(1, false);
    Award(AWARD_ACHV_GREEN_THUMB).AddProgress(9, false);
    const std::vector<uint8_t> bytes = Saved();
    // 4 for the count, 2 for each of 35 conditional awards, 6 for the 8 counted and 3 part ones.
    ASSERT_EQ(bytes.size(), 4u + 35 * 2 + 11 * 6);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{46, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 6), (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 6, bytes.begin() + 12),
              (std::vector<uint8_t>{1, 1, 4, 3, 2, 1}));
    // Green thumb, the eighth award: the seven before it take 2+6+2+6+2+2+6 bytes.
    const size_t greenThumb = 4 + 2 + 6 + 2 + 6 + 2 + 2 + 6;
    // Parts 1 and 9 set those bits of the mask, giving 0x202, stored as 02 02 00 00. Two parts of
    // the 15 needed leave both flags at 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + greenThumb, bytes.begin() + greenThumb + 6),
              (std::vector<uint8_t>{0, 0, 0x02, 0x02, 0, 0}));

    XAwardMgr other;
    // Load fills in awards that already exist, so they have to be created first.
    other.CreateAwards(nullptr);
    XFileBuffer buffer;
    std::vector<uint8_t> copy = bytes;
    buffer.OpenMemory(copy.data(), copy.size());
    ASSERT_TRUE(other.Load(buffer));
    EXPECT_TRUE(other.FindAward(AWARD_ACHV_HOLOGRAM_RIDER)->IsEarned());
    EXPECT_FALSE(other.FindAward(AWARD_ACHV_HOLOGRAM_RIDER)->IsNewlyEarned());
    EXPECT_TRUE(other.FindAward(AWARD_ACHV_GREEN_THUMB)->IsPartEarned(9));
    XFileBuffer again;
    // Saving again and comparing all the bytes covers the awards that are not checked one by one.
    other.Save(again);
    EXPECT_EQ(std::vector<uint8_t>(again.GetBuffer(), again.GetBuffer() + again.GetPosition()), bytes);
}

TEST_F(AwardsTest, ASwappedRecordKeepsItsCountRawAndReadsBackWithTheSameFlag)
{
    Award(AWARD_ACHV_SHARP_SHOOTER).AddProgress(0x01020304, false);
    Award(AWARD_ACHV_GREEN_THUMB).AddProgress(9, false);
    XFileBuffer saved;
    saved.SetByteSwap(true);
    m_awards.Save(saved);
    const std::vector<uint8_t> bytes(saved.GetBuffer(), saved.GetBuffer() + saved.GetPosition());
    // The count as it stands; the award's own values byte-reversed.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{46, 0, 0, 0}));
    // The value starts at byte 8: 4 for the count, 2 for the first award and 2 for this award's
    // flags.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12), (std::vector<uint8_t>{1, 2, 3, 4}));

    // The record carries no mark of its byte order. Reading with the wrong flag still succeeds and
    // yields reversed values, so reader and writer have to agree on it: bit 9, 0x200, comes back
    // as 0x20000.
    for (bool swap : {true, false}) {
        XAwardMgr other;
        other.CreateAwards(nullptr);
        std::vector<uint8_t> copy = bytes;
        XFileBuffer buffer;
        buffer.OpenMemory(copy.data(), copy.size());
        buffer.SetByteSwap(swap);
        ASSERT_TRUE(other.Load(buffer)) << swap;
        const auto* shooter = static_cast<const XAwardCountedAchievement*>(other.FindAward(AWARD_ACHV_SHARP_SHOOTER));
        const auto* thumb = static_cast<const XAwardPartsAchievement*>(other.FindAward(AWARD_ACHV_GREEN_THUMB));
        // Read with the flag it was written with, every value comes back; without it, reversed.
        EXPECT_EQ(shooter->GetCount(), swap ? 0x01020304 : 0x04030201) << swap;
        EXPECT_EQ(thumb->GetMask(), swap ? 1u << 9 : __builtin_bswap32(1u << 9)) << swap;
    }
}

TEST_F(AwardsTest, AnOlderRecordOf25LeavesTheRestAndOtherRecordsChangeNothing)
{
    Award(AWARD_ACHV_TIME_ESSENCE).AddProgress(1, false);  // award 44, past the older record
    std::vector<uint8_t> older = {25, 0, 0, 0};
    for (int id = 0; id < 25; ++id) {
        older.push_back(1);  // earned
        older.push_back(0);
        const XAward& award = *m_awards.GetAward(id);
        // A size of 6 means two flags and a 4-byte value, so those awards need four more bytes to
        // keep the next one in place.
        if (award.GetRecordSize() == 6)
            older.insert(older.end(), {0, 0, 0, 0});
    }
    ASSERT_TRUE(Load(older));
    EXPECT_FALSE(Award(AWARD_ACHV_CONTAGION).IsEarned());  // the 26th award: past the record
    EXPECT_FALSE(Award(AWARD_ACHV_DEATH_BY_FIRE).IsEarned());
    EXPECT_TRUE(Award(AWARD_ACHV_LIBERATOR).IsEarned());
    EXPECT_TRUE(Award(AWARD_ACHV_TIME_ESSENCE).IsEarned());

    // The records below start their first award with 1, 1, so a load that read anything before
    // refusing would show up as this award being earned.
    m_awards.GetAward(0)->Reset(true);
    // A count of 30 is neither of the two accepted ones, 46 and 25, and the last record of the
    // three is too short even for its count.
    EXPECT_FALSE(Load({30, 0, 0, 0, 1, 1}));
    EXPECT_FALSE(Load({46, 0, 0, 0, 1, 1}));  // too short for 46: nothing read
    EXPECT_FALSE(Load({46, 0}));
    EXPECT_FALSE(m_awards.GetAward(0)->IsEarned());
}

TEST(AwardsSteam, AnEarnedAwardReachesTheLocalStoreAfterTheCallbacksRun)
{
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_DOCUMENTS_DIR", folder.Path());
    XSteamWorksMgr mgr;
    // Awards find the Steam manager through this global, so it points at the local one during the
    // test, and the last line puts the earlier pointer back.
    XSteamWorksMgr* const previous = std::exchange(g_pSteamWorksMgr, &mgr);
    ASSERT_TRUE(mgr.Init(true, "english", nullptr));

    XAwardMgr awards;
    awards.CreateAwards(nullptr);
    awards.FindAward(AWARD_ACHV_JUMP_KILL)->AddProgress(1, false);  // before the statistics: local only
    // Starts as true, so the false checked below must have been written by the call.
    bool achieved = true;
    ASSERT_TRUE(steam::GetAchievement("AWARD_ACHV_JUMP_KILL", &achieved));
    EXPECT_FALSE(achieved);
    // After this the statistics are there, and the next award earned is passed on to the store at
    // once. The earlier one stays earned locally.
    mgr.RunCallbacks();
    awards.FindAward(AWARD_ACHV_DOUBLE_KILL)->AddProgress(1, false);
    ASSERT_TRUE(steam::GetAchievement("AWARD_ACHV_DOUBLE_KILL", &achieved));
    EXPECT_TRUE(achieved);
    EXPECT_TRUE(awards.FindAward(AWARD_ACHV_JUMP_KILL)->IsEarned());
    g_pSteamWorksMgr = previous;
}

} // namespace
