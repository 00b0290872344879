/*
 * Stores a player's progress in public fields, so a test can set up a state directly, pass the
 * object to code that expects the interface, and inspect the fields afterwards. Indexes out of
 * range are tolerated throughout: reads give false or 0 and writes are dropped. The two calls that
 * would act on more than the fields only raise a counter.
 */
#pragma once
// A local player for the progress records: plain fields behind XProgressOwner, a skill-level
// list of a chosen length, and counters of the calls that have effects beyond the fields.

#include "game/actors/XProgressOwner.h"

#include <cstring>
#include <vector>

class ProgressOwnerDouble : public XProgressOwner {
public:
    // Items start locked, which is what the 1 stands for, and the list keeps this length for the
    // object's life. The count must not be negative, because it is converted to an unsigned size.
    explicit ProgressOwnerDouble(int skillLevelItems = 60) : itemLocked(static_cast<size_t>(skillLevelItems), 1)
    {
        stats.Clear();
    }

    float GetExperience() const override { return experience; }
    // Sets both values, so displayedExperience differs from experience only when a test writes one
    // of the fields itself.
    void SetExperience(float points) override { experience = displayedExperience = points; }
    int32_t GetHologramLevel() const override { return hologramLevel; }
    void SetHologramLevel(int32_t level) override { hologramLevel = level; }
    int32_t GetNextReward() const override { return nextReward; }
    void SetNextReward(int32_t index) override { nextReward = index; }
    int32_t GetDifficulty() const override { return difficulty; }
    void SetDifficulty(int32_t value) override { difficulty = value; }
    bool IsRegionLocked(int r) const override { return r >= 0 && r < kRegionCount && regionLocked[r]; }
    void SetRegionLocked(int r, bool locked) override
    {
        if (r >= 0 && r < kRegionCount)
            regionLocked[r] = locked;
    }
    bool IsAreaCompleted(int a) const override { return a >= 0 && a < kAreaCount && completed[a]; }
    void SetAreaCompleted(int a, bool done) override
    {
        if (a >= 0 && a < kAreaCount)
            completed[a] = done;
    }
    int32_t GetSkillLevel(int s) const override { return s >= 0 && s < kSkillCount ? skills[s] : 0; }
    void SetSkillLevel(int s, int32_t level) override
    {
        if (s >= 0 && s < kSkillCount)
            skills[s] = level;
    }
    bool GetHologramFlag(int i) const override { return i >= 0 && i < kHologramFlagCount && hologramFlags[i]; }
    void SetHologramFlag(int i, bool set) override
    {
        if (i >= 0 && i < kHologramFlagCount)
            hologramFlags[i] = set;
    }
    const XPlayerStats& GetStats() const override { return stats; }
    int GetSkillLevelItemCount() const override { return static_cast<int>(itemLocked.size()); }
    bool IsSkillLevelItemLocked(int i) const override
    {
        return i >= 0 && i < GetSkillLevelItemCount() && itemLocked[static_cast<size_t>(i)];
    }
    void SetSkillLevelItemLocked(int i, bool locked) override
    {
        if (i >= 0 && i < GetSkillLevelItemCount())
            itemLocked[static_cast<size_t>(i)] = locked;
    }
    // Counts the request and leaves itemLocked as it is, so a test can tell a reset from locks
    // that were set one by one.
    void ResetSkillLevelItems() override { ++skillItemResets; }
    void RestoreHealthAndEnergy() override { ++restores; }

    float experience = 0.0f;
    float displayedExperience = 0.0f;
    int32_t hologramLevel = 0;
    int32_t nextReward = 0;
    int32_t difficulty = 0;
    bool regionLocked[kRegionCount] = {};
    bool completed[kAreaCount] = {};
    int32_t skills[kSkillCount] = {};
    bool hologramFlags[kHologramFlagCount] = {};
    XPlayerStats stats;
    std::vector<char> itemLocked;
    int skillItemResets = 0;
    int restores = 0;
};
