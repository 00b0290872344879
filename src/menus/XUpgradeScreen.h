#pragma once
// The upgrade screen's rules: which level of a skill comes next, whether it is locked, whether
// its prerequisites are met (each prerequisite level held, and its own prerequisites likewise),
// whether the player can pay for it, and the eased motion of a skill tree. The player's levels
// and points are read through a small view so that the rules stand on their own. A chain of
// prerequisites that loops back on itself is never met (it cannot be bought in any order).
// Game thread only.

#include "objects/XTraitEnums.h"

#include <functional>

class XItemSkill;
class XItemSkillLevel;

namespace upgrade {

// What the rules read of the player.
struct PlayerView {
    std::function<int(int skillType)> level;   // the player's level of a SKILL_TYPE
    float experience = 0.0f;
};

bool IsOwned(const XItemSkill& skill, const PlayerView& player);
// The level the player would buy next (entry n for level n), or null when every level is owned.
XItemSkillLevel* NextLevel(const XItemSkill& skill, const PlayerView& player);
// Locked until an area's reward unlocks it; level 1 of Bullet, Health and Energy Well never is.
bool IsLevelLocked(const XItemSkillLevel& level);
bool ArePrerequisitesMet(const XItemSkillLevel& level, const PlayerView& player);
bool IsAvailable(const XItemSkill& skill, const PlayerView& player);
// Owned, or the points reach the next level's cost.
bool IsAffordable(const XItemSkill& skill, const PlayerView& player);
// Poison, Napalm, Shocker and Swarmer.
bool IsSecondaryWeapon(int skillType);

// The share of a tree move after t of T seconds with A seconds of acceleration and as many of
// deceleration, in 0..1.
float EasedFraction(float t, float total, float accel);

}  // namespace upgrade
