#pragma once
// XSinglePlayerDataMgr, the campaign progress of one profile: which regions are locked, which
// areas are completed with the best result stored for each, the skill levels and owned
// skill-level items, experience, hologram level and flags, the next skill reward and the
// difficulty. It is copied from its owner (the local player) before a write and back to it
// after a read, and stored in the "Campaign Progress" user-data slot.
//
// The stored record: int32 version 1, experience, hologram level, next reward, difficulty;
// int32 4 and the 4 region bytes; int32 48 and, per area, its completed byte and its 410-byte
// level record; int32 12 (never byte-swapped) and the 12 skill levels; int32 60 and the 60
// skill-level bytes; the 6 hologram flag bytes. 32-bit values go through the buffer's 32-bit
// writer and reader, so its byte-swap flag reverses them. A record that does not read whole,
// has a wrong version or count, or holds a value out of its range is refused and changes
// nothing. Game thread only.

#include "game/actors/XPlayerStats.h"
#include "game/actors/XProgressOwner.h"

#include <cstdint>

class XFileBuffer;

class XSinglePlayerDataMgr {
public:
    static constexpr int kVersion = 1;
    static constexpr int kRegionCount = XProgressOwner::kRegionCount;
    static constexpr int kAreaCount = XProgressOwner::kAreaCount;
    static constexpr int kSkillCount = XProgressOwner::kSkillCount;
    static constexpr int kSkillLevelFlagCount = 60;
    static constexpr int kHologramFlagCount = XProgressOwner::kHologramFlagCount;
    static constexpr int kRewardsAtStart = 3;
    // The bytes a record takes.
    static constexpr size_t kStoredSize =
        6 * 4 + kRegionCount + 4 + kAreaCount * (1 + XPlayerStats::kStoredSize) + 4 + kSkillCount * 4 + 4 +
        kSkillLevelFlagCount + kHologramFlagCount;

    XSinglePlayerDataMgr();

    void SetOwner(XProgressOwner* owner) { m_pOwner = owner; }
    XProgressOwner* GetOwner() const { return m_pOwner; }

    // the stored record
    // Copies the owner's fields in (when there is an owner), then writes the record.
    void Write(XFileBuffer& buffer);
    // Reads a record; false (nothing changed) when it is refused, else copies it to the owner.
    // 'why' receives the reason of a refusal.
    bool Read(XFileBuffer& buffer, const char** why = nullptr);

    // progress
    // The new-game defaults, applied to the owner too.
    void ResetProgress();
    // After an area is played: the owner's statistics replace the stored record when their
    // total score is at least as high (unsigned); the stored record's result flag is set. An
    // area index outside 0..47 stores nothing.
    void StoreLevelResult(int area);
    // The stored record of an area; record 0 for an index outside 0..47.
    const XPlayerStats& GetLevelRecord(int area) const;
    int CountLevelFlags() const;

    // fields
    bool IsRegionLocked(int region) const { return region >= 0 && region < kRegionCount && m_RegionLocked[region]; }
    bool IsLevelCompleted(int area) const { return area >= 0 && area < kAreaCount && m_LevelFlags[area]; }
    int32_t GetSkillLevel(int skill) const { return skill >= 0 && skill < kSkillCount ? m_SkillLevels[skill] : 0; }
    bool IsSkillLevelOwned(int index) const
    {
        return index >= 0 && index < kSkillLevelFlagCount && m_SkillLevelFlags[index];
    }
    bool GetHologramFlag(int index) const
    {
        return index >= 0 && index < kHologramFlagCount && m_HologramFlags[index];
    }
    float GetExperience() const { return m_fExperience; }
    int32_t GetHologramLevel() const { return m_nHologramLevel; }
    int32_t GetNextReward() const { return m_nNextReward; }
    int32_t GetDifficulty() const { return m_nDifficulty; }

private:
    // Reads into this object; false at the first count or value it refuses.
    bool ReadFields(XFileBuffer& buffer, const char** why);
    void CopyIn();
    void CopyOut();

    uint8_t m_RegionLocked[kRegionCount];
    uint8_t m_LevelFlags[kAreaCount];
    XPlayerStats m_LevelRecords[kAreaCount];
    int32_t m_SkillLevels[kSkillCount];
    uint8_t m_SkillLevelFlags[kSkillLevelFlagCount];
    float m_fExperience;
    int32_t m_nHologramLevel;
    int32_t m_nNextReward;
    uint8_t m_HologramFlags[kHologramFlagCount];
    int32_t m_nDifficulty;
    XProgressOwner* m_pOwner = nullptr;
};
