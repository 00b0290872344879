#pragma once
// XPlayerProgress, the progress block that every humanoid carries: its hologram, skill and
// power-up levels, the fields the player code and the screens keep, its difficulty and its
// level statistics. It is cleared to zero when the humanoid is built; Reset starts a new
// single-player game and leaves the statistics alone.

#include "game/actors/XPlayerStats.h"

struct XPlayerProgress {
    static constexpr int kSkillTypes = XScoreDetails::kSkillTypes;
    static constexpr int kPowerupTypes = XPlayerStats::kPowerupTypes;
    static constexpr int kRewardsAtStart = 3;

    int32_t hologramLevel;
    int32_t skillLevels[kSkillTypes];       // SKILL_TYPE
    int32_t powerupLevels[kPowerupTypes];   // POWERUP_TYPE
    uint8_t playerState[48];                // the player code's
    uint8_t firstFlag;
    uint8_t flags[6];
    int32_t rewardCounter;                  // compared with the area's skill rewards
    int32_t difficulty;                     // 0 easiest to 2 hardest
    XPlayerStats stats;

    // Levels and flags of a new game: "Bullet", "Health" and "Energy Well" at skill level 1,
    // three rewards.
    void Reset();
    // The statistics' scores, then the skill levels.
    void GetScoreDetails(XScoreDetails& details) const;
};
