#pragma once
// XProgressOwner, what the saved-progress records (game/flow) copy to and from the local
// player: the campaign fields it keeps, its level statistics and the inventory's skill-level
// items it owns. The records sit above the player, so they reach it only through this; the
// local player implements it. Indices out of range are ignored by setters and read as 0.
// Game thread only.

#include "game/actors/XPlayerStats.h"

#include <cstdint>

class XProgressOwner {
public:
    static constexpr int kRegionCount = 4;         // the campaign regions
    static constexpr int kAreaCount = 48;          // areas over every region, by running index
    static constexpr int kSkillCount = 12;         // SKILL_TYPE
    static constexpr int kHologramFlagCount = 6;   // hologram pickup indices

    virtual float GetExperience() const = 0;
    // The experience and its displayed copy.
    virtual void SetExperience(float points) = 0;
    virtual int32_t GetHologramLevel() const = 0;
    virtual void SetHologramLevel(int32_t level) = 0;
    // Index into the game manager's reward list of the next skill reward.
    virtual int32_t GetNextReward() const = 0;
    virtual void SetNextReward(int32_t index) = 0;
    virtual int32_t GetDifficulty() const = 0;
    virtual void SetDifficulty(int32_t difficulty) = 0;
    virtual bool IsRegionLocked(int region) const = 0;
    // Also locks or unlocks the scene's region of that index.
    virtual void SetRegionLocked(int region, bool locked) = 0;
    virtual bool IsAreaCompleted(int area) const = 0;
    virtual void SetAreaCompleted(int area, bool completed) = 0;
    virtual int32_t GetSkillLevel(int skill) const = 0;
    virtual void SetSkillLevel(int skill, int32_t level) = 0;
    virtual bool GetHologramFlag(int index) const = 0;
    virtual void SetHologramFlag(int index, bool set) = 0;
    // The statistics of the level just played.
    virtual const XPlayerStats& GetStats() const = 0;

    // The inventory's skill-level items, in list order.
    virtual int GetSkillLevelItemCount() const = 0;
    virtual bool IsSkillLevelItemLocked(int index) const = 0;
    virtual void SetSkillLevelItemLocked(int index, bool locked) = 0;
    // The inventory's skill levels as a new game has them.
    virtual void ResetSkillLevelItems() = 0;

    // Health and energy to their maxima.
    virtual void RestoreHealthAndEnergy() = 0;

protected:
    ~XProgressOwner() = default;
};
