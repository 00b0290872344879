/*
 * Holds a copy of the campaign progress between the owner, which has the live values, and a byte
 * buffer. Write pulls the owner's values in and then stores them; Read checks a whole record
 * before pushing it out to the owner, and ResetProgress pushes the starting values the same way.
 * The per-area records are the exception: they live here, are not part of either copy, and change
 * through StoreLevelResult, a read or a reset. Without an owner the copies do nothing and the
 * object works on its own fields.
 */
#include "game/flow/XSinglePlayerDataMgr.h"

#include "core/XFileBuffer.h"

#include <cmath>
#include <cstring>

namespace {

// The skill-level items a new game owns: the first level of "Bullet", "Health" and
// "Energy Well".
constexpr int kStartingSkillLevelItems[] = {0, 24, 27};
// Difficulties run from 0 to 2, both for the profile and inside each area's record.
constexpr int32_t kMaxDifficulty = 2;

void WriteBytes(XFileBuffer& buffer, const uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        buffer.WriteBool(bytes[i] != 0);
}

void ReadBytes(XFileBuffer& buffer, uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = buffer.ReadStreamBool() ? 1 : 0;
}

// Returns false in every case, so a check can set the reason and leave in one statement; a null
// 'why' drops the reason.
bool Refuse(const char** why, const char* reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

// Everything starts at zero, which is not yet a new game: no region is locked and no skill is
// owned until ResetProgress fills those in.
XSinglePlayerDataMgr::XSinglePlayerDataMgr()
{
    std::memset(m_RegionLocked, 0, sizeof(m_RegionLocked));
    std::memset(m_LevelFlags, 0, sizeof(m_LevelFlags));
    for (XPlayerStats& record : m_LevelRecords)
        record.Clear();
    std::memset(m_SkillLevels, 0, sizeof(m_SkillLevels));
    std::memset(m_SkillLevelFlags, 0, sizeof(m_SkillLevelFlags));
    m_fExperience = 0.0f;
    m_nHologramLevel = 0;
    m_nNextReward = 0;
    std::memset(m_HologramFlags, 0, sizeof(m_HologramFlags));
    m_nDifficulty = 0;
}

void XSinglePlayerDataMgr::CopyIn()
{
    XProgressOwner* owner = m_pOwner;
    if (!owner)
        return;
    m_fExperience = owner->GetExperience();
    m_nHologramLevel = owner->GetHologramLevel();
    m_nNextReward = owner->GetNextReward();
    m_nDifficulty = owner->GetDifficulty();
    for (int r = 0; r < kRegionCount; ++r)
        m_RegionLocked[r] = owner->IsRegionLocked(r) ? 1 : 0;
    for (int a = 0; a < kAreaCount; ++a)
        m_LevelFlags[a] = owner->IsAreaCompleted(a) ? 1 : 0;
    for (int s = 0; s < kSkillCount; ++s)
        m_SkillLevels[s] = owner->GetSkillLevel(s);
    for (int h = 0; h < kHologramFlagCount; ++h)
        m_HologramFlags[h] = owner->GetHologramFlag(h) ? 1 : 0;
    // Items past the 60 the record holds are not stored.
    const int items = owner->GetSkillLevelItemCount();
    // The sense flips here: the owner tells which items are locked, the record which are owned.
    // With an owner of 50 items, entries 50 to 59 keep the values they had.
    for (int i = 0; i < items && i < kSkillLevelFlagCount; ++i)
        m_SkillLevelFlags[i] = owner->IsSkillLevelItemLocked(i) ? 0 : 1;
}

void XSinglePlayerDataMgr::CopyOut()
{
    XProgressOwner* owner = m_pOwner;
    if (!owner)
        return;
    owner->SetExperience(m_fExperience);
    owner->SetHologramLevel(m_nHologramLevel);
    owner->SetNextReward(m_nNextReward);
    owner->SetHologramFlag(0, m_HologramFlags[0] != 0);
    owner->SetDifficulty(m_nDifficulty);
    for (int r = 0; r < kRegionCount; ++r)
        owner->SetRegionLocked(r, m_RegionLocked[r] != 0);
    for (int a = 0; a < kAreaCount; ++a)
        owner->SetAreaCompleted(a, m_LevelFlags[a] != 0);
    for (int s = 0; s < kSkillCount; ++s)
        owner->SetSkillLevel(s, m_SkillLevels[s]);
    for (int h = 1; h < kHologramFlagCount; ++h)
        owner->SetHologramFlag(h, m_HologramFlags[h] != 0);
    // Bounded by both counts, so neither the owner's list nor the 60 stored flags is overrun.
    const int items = owner->GetSkillLevelItemCount();
    for (int i = 0; i < items && i < kSkillLevelFlagCount; ++i)
        owner->SetSkillLevelItemLocked(i, m_SkillLevelFlags[i] == 0);
    // Comes last, once the owner has its skill levels and items.
    owner->RestoreHealthAndEnergy();
}

// The order of the calls is the record's layout, and ReadFields must follow it step by step. With
// 410-byte level records the total is 24 + 4 + 4 + 48 * 411 + 4 + 48 + 4 + 60 + 6 = 19882 bytes,
// the sum kStoredSize makes; a new field has to be added in all three places.
void XSinglePlayerDataMgr::Write(XFileBuffer& buffer)
{
    CopyIn();
    buffer.Write32(kVersion);
    buffer.Write4Bytes(m_fExperience);
    buffer.Write4Bytes(m_nHologramLevel);
    buffer.Write4Bytes(m_nNextReward);
    buffer.Write4Bytes(m_nDifficulty);
    buffer.Write32(kRegionCount);
    WriteBytes(buffer, m_RegionLocked, kRegionCount);
    buffer.Write32(kAreaCount);
    for (int a = 0; a < kAreaCount; ++a) {
        buffer.WriteBool(m_LevelFlags[a] != 0);
        m_LevelRecords[a].Write(buffer);
    }
    // The skill count is stored as it is, whatever the byte order of the rest.
    buffer.WritePod(static_cast<int32_t>(kSkillCount));
    for (int32_t level : m_SkillLevels)
        buffer.Write4Bytes(level);
    buffer.Write32(kSkillLevelFlagCount);
    WriteBytes(buffer, m_SkillLevelFlags, kSkillLevelFlagCount);
    // Two calls, but the bytes are adjacent, so the reader takes all the flags in one run.
    WriteBytes(buffer, m_HologramFlags, 1);
    WriteBytes(buffer, m_HologramFlags + 1, kHologramFlagCount - 1);
}

// Fills the fields as it goes and stops at the first refusal, leaving the object half read. Read
// therefore runs it on a copy.
bool XSinglePlayerDataMgr::ReadFields(XFileBuffer& buffer, const char** why)
{
    if (buffer.Read32() != kVersion)
        return Refuse(why, "wrong version");
    buffer.Read4Bytes(m_fExperience);
    buffer.Read4Bytes(m_nHologramLevel);
    buffer.Read4Bytes(m_nNextReward);
    buffer.Read4Bytes(m_nDifficulty);
    // The finite test is needed beside the sign test: NaN compares false with everything and would
    // pass as not below zero.
    if (!std::isfinite(m_fExperience) || m_fExperience < 0.0f)
        return Refuse(why, "experience out of range");
    // The level may equal the flag count, so 0 to 6 are accepted.
    if (m_nHologramLevel < 0 || m_nHologramLevel > kHologramFlagCount)
        return Refuse(why, "hologram level out of range");
    if (m_nNextReward < 0)
        return Refuse(why, "reward index out of range");
    if (m_nDifficulty < 0 || m_nDifficulty > kMaxDifficulty)
        return Refuse(why, "difficulty out of range");
    // The arrays have fixed sizes, so a stored count must match exactly; any other would shift
    // every field after it.
    if (buffer.Read32() != kRegionCount)
        return Refuse(why, "wrong region count");
    ReadBytes(buffer, m_RegionLocked, kRegionCount);
    if (buffer.Read32() != kAreaCount)
        return Refuse(why, "wrong level count");
    for (int a = 0; a < kAreaCount; ++a) {
        m_LevelFlags[a] = buffer.ReadStreamBool() ? 1 : 0;
        m_LevelRecords[a].Read(buffer);
        if (m_LevelRecords[a].difficulty < 0 || m_LevelRecords[a].difficulty > kMaxDifficulty)
            return Refuse(why, "level record out of range");
    }
    int32_t skillCount;
    // Pairs with WritePod in Write; the swapping reader would turn 12 into another number in a
    // byte-swapped record.
    buffer.ReadPod(skillCount);
    if (skillCount != kSkillCount)
        return Refuse(why, "wrong skill count");
    for (int32_t& level : m_SkillLevels) {
        buffer.Read4Bytes(level);
        if (level < 0 || level > kSkillLevelFlagCount)
            return Refuse(why, "skill level out of range");
    }
    if (buffer.Read32() != kSkillLevelFlagCount)
        return Refuse(why, "wrong skill-level count");
    ReadBytes(buffer, m_SkillLevelFlags, kSkillLevelFlagCount);
    ReadBytes(buffer, m_HologramFlags, kHologramFlagCount);
    return true;
}

bool XSinglePlayerDataMgr::Read(XFileBuffer& buffer, const char** why)
{
    // The copy carries m_pOwner along, so the assignment after a good read keeps the owner. Until
    // then neither this object nor the owner has been touched.
    XSinglePlayerDataMgr read(*this);
    try {
        if (!read.ReadFields(buffer, why))
            return false;
    } catch (QDV_EXCEPTION_TYPE) {
        // Any exception thrown while reading ends up here, whatever its cause, and is reported as
        // a short record.
        return Refuse(why, "record too short");
    }
    *this = read;
    CopyOut();
    return true;
}

void XSinglePlayerDataMgr::ResetProgress()
{
    // Saved first because assigning a fresh object sets m_pOwner to null, and CopyOut would then
    // do nothing.
    XProgressOwner* owner = m_pOwner;
    *this = XSinglePlayerDataMgr();
    m_pOwner = owner;
    // Region 0 stays open as the place to start.
    m_RegionLocked[1] = m_RegionLocked[2] = m_RegionLocked[3] = 1;
    // These three levels go with the three starting items marked below; change them together.
    m_SkillLevels[SKILL_TYPE_BULLET] = 1;
    m_SkillLevels[SKILL_TYPE_HEALTH] = 1;
    m_SkillLevels[SKILL_TYPE_ENERGY_WELL] = 1;
    for (int item : kStartingSkillLevelItems)
        m_SkillLevelFlags[item] = 1;
    m_nNextReward = kRewardsAtStart;
    m_HologramFlags[0] = 1;
    // Must precede CopyOut, which then sets the lock of each item the record covers; items past
    // the 60th keep what this reset gives them.
    if (owner)
        owner->ResetSkillLevelItems();
    CopyOut();
}

void XSinglePlayerDataMgr::StoreLevelResult(int area)
{
    if (area < 0 || area >= kAreaCount)
        return;
    XPlayerStats& stored = m_LevelRecords[area];
    if (m_pOwner) {
        const XPlayerStats& stats = m_pOwner->GetStats();
        // A tie goes to the newer result: with 500 stored, 500 replaces it and 499 does not. Being
        // unsigned, a total with its top bit set counts as very large, not negative.
        if (static_cast<uint32_t>(stats.totalScore) >= static_cast<uint32_t>(stored.totalScore))
            stored = stats;
    }
    // Set after the copy, which would overwrite it, and set even when the older record stays or
    // there is no owner. The area's completed flag in m_LevelFlags is separate and comes from the
    // owner in CopyIn.
    stored.levelFlag = 1;
}

const XPlayerStats& XSinglePlayerDataMgr::GetLevelRecord(int area) const
{
    // A reference must refer to something, so a bad index yields record 0; callers cannot tell it
    // from a real request for area 0.
    return m_LevelRecords[area >= 0 && area < kAreaCount ? area : 0];
}

// Counts completed areas as of the last copy, read or reset; an area the owner has completed since
// is not included.
int XSinglePlayerDataMgr::CountLevelFlags() const
{
    int count = 0;
    for (uint8_t flag : m_LevelFlags)
        count += flag ? 1 : 0;
    return count;
}
