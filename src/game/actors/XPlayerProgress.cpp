/*
 * Sets the progress block to a new game's starting values and copies scores and skill levels out
 * into a caller's details.
 */
#include "game/actors/XPlayerProgress.h"

#include <cstring>

void XPlayerProgress::Reset()
{
    hologramLevel = 0;
    std::memset(powerupLevels, 0, sizeof(powerupLevels));
    std::memset(playerState, 0, sizeof(playerState));
    firstFlag = 0;
    flags[0] = 1;
    for (int i = 1; i < 6; ++i)
        flags[i] = 0;
    rewardCounter = kRewardsAtStart;
    std::memset(skillLevels, 0, sizeof(skillLevels));
    // Has to come after the memset, which would wipe these three starting levels.
    skillLevels[SKILL_TYPE_BULLET] = 1;
    skillLevels[SKILL_TYPE_HEALTH] = 1;
    skillLevels[SKILL_TYPE_ENERGY_WELL] = 1;
}

void XPlayerProgress::GetScoreDetails(XScoreDetails& details) const
{
    std::memcpy(details.scores, stats.scores, sizeof(details.scores));
    std::memcpy(details.skillLevels, skillLevels, sizeof(details.skillLevels));
}
