// The campaign and attack-mode records: their stored bytes (in both byte orders), the copies
// to and from the player, the new-game defaults, level results and refused records.
#include "core/XFileBuffer.h"
#include "game/flow/XAttackModeDataMgr.h"
#include "game/flow/XSinglePlayerDataMgr.h"

#include "ProgressOwnerDouble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The expected bytes, built field by field.
struct ByteWriter {
    // The expected bytes are put together without XFileBuffer, so a mistake in its byte order
    // cannot cancel itself out in the comparison.
    Bytes bytes;
    bool swap = false;
    // With raw set the value stays little-endian whatever swap says, as the skill count needs.
    void U32(uint32_t v, bool raw = false)
    {
        for (int i = 0; i < 4; ++i) {
            // For 0x01020304 the plain order gives 04 03 02 01 and the swapped order 01 02 03 04.
            const int shift = (swap && !raw) ? 8 * (3 - i) : 8 * i;
            bytes.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    void F32(float f)
    {
        // The float's bit pattern is copied and then ordered like any other 32-bit value: 12.5f is
        // 0x41480000, stored plainly as 00 00 48 41.
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Byte(uint8_t b) { bytes.push_back(b); }
};

// Runs the writer on a fresh buffer and copies out the bytes up to the write position. The swap
// flag is set first, since it has to hold from the first value on.
Bytes Written(const std::function<void(XFileBuffer&)>& write, bool swap = false)
{
    XFileBuffer buffer;
    buffer.SetByteSwap(swap);
    write(buffer);
    return Bytes(buffer.GetBuffer(), buffer.GetBuffer() + buffer.GetPosition());
}

// A level record whose every 32-bit value is its own place in the record.
XPlayerStats NumberedStats(uint32_t base)
{
    // Consecutive numbers make two exchanged fields show up as a mismatch, which equal or zero
    // values would hide.
    XPlayerStats s;
    s.Clear();
    uint32_t n = base;
    for (int g = 0; g < XPlayerStats::kTrackingGroups; ++g) {
        s.trackedCount[g] = n++;
        s.trackedTotal[g] = n++;
    }
    for (int k = 0; k < XPlayerStats::kWeaponKinds; ++k) {
        s.shotsFired[k] = n++;
        s.shotsHit[k] = n++;
    }
    for (uint32_t& p : s.powerupsCollected)
        p = n++;
    for (int32_t& c : s.scores)
        c = static_cast<int32_t>(n++);
    s.essenceCollected = n++;
    s.essenceTotal = n++;
    s.totalScore = static_cast<int32_t>(n++);
    s.shotsExpired = n++;
    s.timesDamaged = n++;
    s.levelTimeMs = n++;
    s.longestCombo = n++;
    s.timeBonus = static_cast<int32_t>(n++);
    s.scabBonus = static_cast<int32_t>(n++);
    s.accuracyBonus = static_cast<int32_t>(n++);
    s.xpGained = static_cast<int32_t>(n++);
    // Difficulty, the flag and the stars take small fixed values instead of the next number. The
    // bases in use, 7 and 100, never produce a 2, so the difficulty still stands out.
    s.difficulty = 2;
    s.levelFlag = 1;
    s.stars[1] = s.stars[4] = 1;
    return s;
}

// Spells out the stored order of a level record. Counts and totals alternate group by group, as do
// shots fired and hit, although they are separate arrays in memory. The flag and the stars are
// single bytes, so swapping does not touch them.
void ExpectStats(ByteWriter& w, const XPlayerStats& s)
{
    for (int g = 0; g < XPlayerStats::kTrackingGroups; ++g) {
        w.U32(s.trackedCount[g]);
        w.U32(s.trackedTotal[g]);
    }
    for (int k = 0; k < XPlayerStats::kWeaponKinds; ++k) {
        w.U32(s.shotsFired[k]);
        w.U32(s.shotsHit[k]);
    }
    for (uint32_t p : s.powerupsCollected)
        w.U32(p);
    for (int32_t c : s.scores)
        w.U32(static_cast<uint32_t>(c));
    for (uint32_t v : {s.essenceCollected, s.essenceTotal, static_cast<uint32_t>(s.totalScore), s.shotsExpired,
                       s.timesDamaged, s.levelTimeMs, s.longestCombo, static_cast<uint32_t>(s.timeBonus),
                       static_cast<uint32_t>(s.scabBonus), static_cast<uint32_t>(s.accuracyBonus),
                       static_cast<uint32_t>(s.xpGained), static_cast<uint32_t>(s.difficulty)})
        w.U32(v);
    w.Byte(s.levelFlag);
    for (uint8_t star : s.stars)
        w.Byte(star);
}

class ProgressRecordTest : public ::testing::Test {
protected:
    // Gives the owner values that differ from a new game's, so that both a stored record and a
    // reset have something to show.
    void SetUp() override
    {
        record.SetOwner(&owner);
        owner.experience = 1234.5f;
        owner.hologramLevel = 3;
        owner.nextReward = 7;
        owner.difficulty = 1;
        owner.regionLocked[2] = owner.regionLocked[3] = true;
        owner.completed[0] = owner.completed[5] = owner.completed[47] = true;
        // The levels run 0, 1, 2, 3 and repeat, so neighbouring skills differ.
        for (int s = 0; s < XProgressOwner::kSkillCount; ++s)
            owner.skills[s] = s % 4;
        owner.hologramFlags[0] = owner.hologramFlags[4] = true;
        // 1 means locked here, while the record stores the opposite, owned: items 0, 24 and 59
        // become its three 1 bytes.
        owner.itemLocked.assign(60, 1);
        owner.itemLocked[0] = owner.itemLocked[24] = owner.itemLocked[59] = 0;
    }

    // The record SetUp's owner gives, with a stored result for area 5, in the given order.
    Bytes ExpectedCampaign(bool swap, const XPlayerStats& area5)
    {
        ByteWriter w;
        w.swap = swap;
        // The header is six 32-bit values, 24 bytes: version, experience, hologram level, next
        // reward, difficulty and region count. The refusal test below patches these by offset.
        w.U32(1);
        w.F32(1234.5f);
        w.U32(3);
        w.U32(7);
        w.U32(1);
        w.U32(4);
        for (uint8_t locked : {0, 0, 1, 1})
            w.Byte(locked);
        w.U32(48);
        XPlayerStats empty;
        empty.Clear();
        for (int a = 0; a < 48; ++a) {
            // Each area takes 411 bytes: this completed byte, then 410 for its level record.
            w.Byte(a == 0 || a == 5 || a == 47 ? 1 : 0);
            ExpectStats(w, a == 5 ? area5 : empty);
        }
        // The count keeps its order under swapping, but the twelve levels after it are swapped.
        w.U32(12, true);
        for (int s = 0; s < 12; ++s)
            w.U32(static_cast<uint32_t>(s % 4));
        w.U32(60);
        // Owned is stored as 1, the reverse of the owner's itemLocked; the region bytes above are
        // stored as locked, without reversal.
        for (int i = 0; i < 60; ++i)
            w.Byte(i == 0 || i == 24 || i == 59 ? 1 : 0);
        for (uint8_t flag : {1, 0, 0, 0, 1, 0})
            w.Byte(flag);
        return w.bytes;
    }

    ProgressOwnerDouble owner;
    XSinglePlayerDataMgr record;
};

TEST_F(ProgressRecordTest, TheCampaignRecordIsStoredByteByByteInEitherOrder)
{
    owner.stats = NumberedStats(100);
    // Copies the owner's current stats into the record for area 5; the other areas stay cleared.
    record.StoreLevelResult(5);
    XPlayerStats stored = owner.stats;
    // Storing a result sets this flag, so the expected copy sets it as well and does not rely on
    // the numbered stats having it.
    stored.levelFlag = 1;
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "byte-swapped" : "little-endian");
        const Bytes bytes = Written([&](XFileBuffer& b) { record.Write(b); }, swap);
        EXPECT_EQ(bytes.size(), XSinglePlayerDataMgr::kStoredSize);
        EXPECT_EQ(bytes, ExpectedCampaign(swap, stored));
    }
    // The skill count stays as written whatever the flag: its four bytes are the same in both.
    const size_t skillCount = 6 * 4 + 4 + 4 + 48 * 411;
    const Bytes plain = Written([&](XFileBuffer& b) { record.Write(b); });
    const Bytes swapped = Written([&](XFileBuffer& b) { record.Write(b); }, true);
    // The offset is 24 header bytes + 4 region bytes + 4 for the level count + 48 * 411 = 19760.
    EXPECT_EQ(Bytes(plain.begin() + skillCount, plain.begin() + skillCount + 4), (Bytes{12, 0, 0, 0}));
    EXPECT_EQ(Bytes(swapped.begin() + skillCount, swapped.begin() + skillCount + 4), (Bytes{12, 0, 0, 0}));
}

TEST_F(ProgressRecordTest, ARecordReadsBackToTheOwnerInEitherOrder)
{
    owner.stats = NumberedStats(7);
    record.StoreLevelResult(5);
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "byte-swapped" : "little-endian");
        Bytes bytes = Written([&](XFileBuffer& b) { record.Write(b); }, swap);
        ProgressOwnerDouble reader(60);
        XSinglePlayerDataMgr loaded;
        loaded.SetOwner(&reader);
        XFileBuffer in;
        in.OpenMemory(bytes.data(), bytes.size());
        // Must match the order the bytes were written in: read the other way, the version 1 would
        // come out as 0x01000000.
        in.SetByteSwap(swap);
        ASSERT_TRUE(loaded.Read(in));
        EXPECT_FLOAT_EQ(reader.experience, 1234.5f);
        // The record holds one experience value, and a read sets both of the owner's fields from
        // it.
        EXPECT_FLOAT_EQ(reader.displayedExperience, 1234.5f);
        EXPECT_EQ(reader.hologramLevel, 3);
        EXPECT_EQ(reader.nextReward, 7);
        EXPECT_EQ(reader.difficulty, 1);
        EXPECT_EQ(std::vector<bool>(reader.regionLocked, reader.regionLocked + 4),
                  (std::vector<bool>{false, false, true, true}));
        EXPECT_TRUE(reader.completed[5] && reader.completed[47] && !reader.completed[6]);
        // Skill 3 was set to 3 % 4 = 3.
        EXPECT_EQ(reader.skills[3], 3);
        EXPECT_TRUE(reader.hologramFlags[0] && reader.hologramFlags[4] && !reader.hologramFlags[1]);
        EXPECT_FALSE(reader.itemLocked[24]);
        EXPECT_TRUE(reader.itemLocked[25]);
        EXPECT_EQ(reader.restores, 1);
        EXPECT_EQ(loaded.GetLevelRecord(5).totalScore, owner.stats.totalScore);
        EXPECT_EQ(loaded.GetLevelRecord(5).levelTimeMs, owner.stats.levelTimeMs);
        // The count follows the completed bytes of areas 0, 5 and 47. The flag inside the level
        // records is set for area 5 alone, which would give 1.
        EXPECT_EQ(loaded.CountLevelFlags(), 3);
    }
}

TEST_F(ProgressRecordTest, ARefusedRecordChangesNothing)
{
    const Bytes good = Written([&](XFileBuffer& b) { record.Write(b); });
    // Offsets of the three later counts: the level count at 28, the skill count at 28 + 4 + 48 *
    // 411 = 19760, and the skill-level count, called flags here, at 19760 + 4 + 48 = 19812.
    const size_t levels = 6 * 4 + 4;
    const size_t skills = levels + 4 + 48 * 411;
    const size_t flags = skills + 4 + 12 * 4;
    // Counts must match exactly, so 47 levels are refused just as 61 skill levels are. The two cut
    // records write 1 over the version, which is 1 already, so their length is the one thing wrong
    // with them.
    const struct {
        const char* name;
        size_t offset;   // where a 32-bit value is replaced
        uint32_t value;
        size_t keep;     // bytes kept (the record cut short), or 0
    } cases[] = {
        {"version", 0, 2, 0},
        {"region count", 20, 5, 0},
        {"level count", levels, 47, 0},
        {"skill count", skills, 13, 0},
        {"skill-level count", flags, 61, 0},
        {"difficulty", 16, 3, 0},
        {"negative hologram level", 8, 0xFFFFFFFF, 0},
        {"skill level", skills + 4, 0x7FFFFFFF, 0},
        {"cut short", 0, 1, good.size() - 1},
        {"cut in a level record", 0, 1, levels + 4 + 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        // The good record was written unswapped, so the patch is little-endian too.
        for (int i = 0; i < 4; ++i)
            bytes[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
        if (c.keep)
            bytes.resize(c.keep);
        ProgressOwnerDouble reader(60);
        // A marker: the record holds 1234.5 near its start, ahead of most of the bad values, so a
        // read that applied fields before checking the whole record would overwrite the 9.
        reader.experience = 9.0f;
        XSinglePlayerDataMgr loaded;
        loaded.SetOwner(&reader);
        XFileBuffer in;
        in.OpenMemory(bytes.data(), bytes.size());
        const char* why = nullptr;
        EXPECT_FALSE(loaded.Read(in, &why));
        EXPECT_NE(why, nullptr);
        EXPECT_FLOAT_EQ(reader.experience, 9.0f);
        EXPECT_EQ(reader.restores, 0);
        // The good record has three completed areas, so 0 shows that the record object was left
        // alone as well as the owner.
        EXPECT_EQ(loaded.CountLevelFlags(), 0);
    }
}

TEST_F(ProgressRecordTest, AFreshProfileHasOneOpenRegionThreeSkillsAndRewardThree)
{
    // SetUp left the owner with other values, such as reward 7 and area 0 completed, so the
    // results below come from the reset and not from a fresh double.
    record.ResetProgress();
    EXPECT_EQ(std::vector<bool>(owner.regionLocked, owner.regionLocked + 4),
              (std::vector<bool>{false, true, true, true}));
    int owned = 0;
    for (int i = 0; i < 60; ++i)
        owned += record.IsSkillLevelOwned(i) ? 1 : 0;
    EXPECT_EQ(owned, 3);
    EXPECT_TRUE(record.IsSkillLevelOwned(0) && record.IsSkillLevelOwned(24) && record.IsSkillLevelOwned(27));
    // The reset reaches the owner's inventory in both directions: item 27 was locked and opens,
    // item 59 was open and locks.
    EXPECT_FALSE(owner.itemLocked[27]);
    EXPECT_TRUE(owner.itemLocked[59]);
    EXPECT_EQ(owner.nextReward, 3);
    EXPECT_EQ(owner.skills[SKILL_TYPE_BULLET], 1);
    EXPECT_EQ(owner.skills[SKILL_TYPE_HEALTH], 1);
    EXPECT_EQ(owner.skills[SKILL_TYPE_ENERGY_WELL], 1);
    EXPECT_EQ(owner.skills[SKILL_TYPE_ROCKET], 0);
    EXPECT_TRUE(owner.hologramFlags[0]);
    EXPECT_FALSE(owner.hologramFlags[4]);
    EXPECT_EQ(owner.hologramLevel, 0);
    EXPECT_FLOAT_EQ(owner.experience, 0.0f);
    EXPECT_EQ(owner.difficulty, 0);
    EXPECT_FALSE(owner.completed[0]);
    EXPECT_EQ(owner.skillItemResets, 1);
    EXPECT_EQ(record.CountLevelFlags(), 0);
}

TEST_F(ProgressRecordTest, ALowerScoreKeepsTheEarlierResultAndOutOfRangeAreasStoreNothing)
{
    owner.stats.totalScore = 5000;
    owner.stats.levelTimeMs = 111;
    record.StoreLevelResult(4);
    owner.stats.totalScore = 4000;
    owner.stats.levelTimeMs = 222;
    record.StoreLevelResult(4);
    // The lower score is dropped as a whole: the time stays 111 and is not taken from the second
    // result.
    EXPECT_EQ(record.GetLevelRecord(4).totalScore, 5000);
    EXPECT_EQ(record.GetLevelRecord(4).levelTimeMs, 111u);
    EXPECT_EQ(record.GetLevelRecord(4).levelFlag, 1);
    // Scores compare unsigned: a wrapped total counts as higher.
    owner.stats.totalScore = -1;
    // As an unsigned value -1 is 4294967295, which beats 5000.
    record.StoreLevelResult(4);
    EXPECT_EQ(record.GetLevelRecord(4).totalScore, -1);

    // An area that was not found (-1) or past the last stores nothing and reads record 0.
    owner.stats.totalScore = 999;
    // Valid areas are 0 to 47, so -1 and 48 are the nearest misses on either side.
    for (int area : {-1, 48, 1000}) {
        record.StoreLevelResult(area);
        // Addresses are compared to show that it is the same object and not an equal copy. Callers
        // cannot tell this fallback from a real request for area 0.
        EXPECT_EQ(&record.GetLevelRecord(area), &record.GetLevelRecord(0));
    }
    // Area 0 is still empty, so the bad areas were not redirected to it when storing.
    EXPECT_EQ(record.GetLevelRecord(0).totalScore, 0);
    EXPECT_EQ(record.GetLevelRecord(0).levelFlag, 0);
}

TEST_F(ProgressRecordTest, ALongerSkillLevelListKeepsItsItemsPastSixty)
{
    ProgressOwnerDouble longList(64);
    longList.itemLocked[62] = 0;
    XSinglePlayerDataMgr progress;
    progress.SetOwner(&longList);
    Bytes bytes = Written([&](XFileBuffer& b) { progress.Write(b); });
    EXPECT_EQ(bytes.size(), XSinglePlayerDataMgr::kStoredSize);
    // The record holds 60 of them: a read leaves the others as the inventory has them.
    longList.itemLocked[62] = 1;
    // Both items are changed after the write. Item 3 lies within the stored 60, so the read locks
    // it again; item 62 lies past them and keeps the value just set, although it was open when the
    // record was written.
    longList.itemLocked[3] = 0;
    XFileBuffer in;
    in.OpenMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(progress.Read(in));
    EXPECT_TRUE(longList.itemLocked[62]);
    EXPECT_TRUE(longList.itemLocked[3]);
}

// The layout is a 12-byte header of version, area count and mode count, then 48 * 3 = 144 floats,
// 588 bytes in total.
TEST(AttackRecordTest, TheRecordIsStoredByteByByteAndReadsBack)
{
    XAttackModeDataMgr times;
    EXPECT_TRUE(times.StoreBestTime(0, 1, 12.5f));
    EXPECT_TRUE(times.StoreBestTime(47, 3, 99.0f));
    EXPECT_TRUE(times.StoreBestTime(10, 2, 3.0f));
    ByteWriter w;
    w.U32(1);
    w.U32(48);
    w.U32(3);
    // Modes count from 1, so a time sits at area * 3 + mode - 1: area 10 mode 2 is 31, and area 47
    // mode 3 is 143.
    for (int i = 0; i < 144; ++i)
        w.F32(i == 0 ? 12.5f : i == 143 ? 99.0f : i == 31 ? 3.0f : 0.0f);
    Bytes bytes = Written([&](XFileBuffer& b) { times.Write(b); });
    EXPECT_EQ(bytes.size(), XAttackModeDataMgr::kStoredSize);
    EXPECT_EQ(bytes, w.bytes);

    XAttackModeDataMgr loaded;
    XFileBuffer in;
    in.OpenMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Read(in));
    EXPECT_FLOAT_EQ(loaded.GetBestTime(10, 2), 3.0f);
    EXPECT_FLOAT_EQ(loaded.GetBestTime(47, 3), 99.0f);
}

TEST(AttackRecordTest, ARefusedRecordChangesNothing)
{
    XAttackModeDataMgr times;
    times.StoreBestTime(0, 1, 12.5f);
    const Bytes good = Written([&](XFileBuffer& b) { times.Write(b); });
    // The times start at offset 12, so the bad ones replace modes 1 and 2 of area 0: 0xBF800000 is
    // -1.0f and 0x7FC00000 is a NaN. The short case leaves the version at 1 and fails on its
    // length.
    const struct {
        const char* name;
        size_t offset;
        uint32_t value;
        size_t keep;
    } cases[] = {
        {"version", 0, 0, 0},     {"areas", 4, 35, 0},          {"modes", 8, 4, 0},
        {"negative", 12, 0xBF800000u, 0}, {"not a number", 16, 0x7FC00000u, 0}, {"short", 0, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
        if (c.keep)
            bytes.resize(c.keep);
        XAttackModeDataMgr loaded;
        // The good record has 0 for this time, at offset 12 + 16 * 4 = 76. That is inside even the
        // 100-byte cut, so a read that stored values as it went would wipe out the 4.
        loaded.StoreBestTime(5, 2, 4.0f);
        XFileBuffer in;
        in.OpenMemory(bytes.data(), bytes.size());
        EXPECT_FALSE(loaded.Read(in));
        EXPECT_FLOAT_EQ(loaded.GetBestTime(5, 2), 4.0f);
    }
}

TEST(AttackRecordTest, AZeroBestCountsAsNoneAndOnlyLowerTimesReplaceABest)
{
    XAttackModeDataMgr times;
    // A time of 0 is accepted and stored but does not count as a best, so the slower 50 can still
    // replace it.
    EXPECT_TRUE(times.StoreBestTime(3, 1, 0.0f));
    EXPECT_TRUE(times.StoreBestTime(3, 1, 50.0f));   // 0 stored is no best
    EXPECT_FALSE(times.StoreBestTime(3, 1, 60.0f));
    EXPECT_TRUE(times.StoreBestTime(3, 1, 40.0f));
    EXPECT_FLOAT_EQ(times.GetBestTime(3, 1), 40.0f);
    // Modes run from 1 to 3; 0 and 4 are the values just outside.
    for (int mode : {0, 4})
        EXPECT_FALSE(times.StoreBestTime(3, mode, 1.0f));
    EXPECT_FALSE(times.StoreBestTime(-1, 1, 1.0f));
    EXPECT_FALSE(times.StoreBestTime(48, 1, 1.0f));
    // An area out of range reads as 0, the same answer as an area with no best time yet.
    EXPECT_FLOAT_EQ(times.GetBestTime(48, 1), 0.0f);
}

} // namespace
