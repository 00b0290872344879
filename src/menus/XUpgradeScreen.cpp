#include "menus/XUpgradeScreen.h"

#include "game/items/XItemLevels.h"

#include <algorithm>

namespace upgrade {

namespace {

// Deeper than any real chain of skill levels: a loop in the data ends here.
constexpr int kMaxPrerequisiteDepth = 32;

bool Met(const XItemSkillLevel& level, const PlayerView& player, int depth)
{
    if (depth > kMaxPrerequisiteDepth)
        return false;
    for (const XItemSkillLevel* prerequisite : level.GetPrerequisites()) {
        if (!prerequisite)
            continue;
        const XItemSkill* skill = prerequisite->GetSkill();
        const int held = skill && player.level ? player.level(skill->GetSkillType()) : 0;
        if (held < prerequisite->GetLevelNumber())
            return false;
        if (!Met(*prerequisite, player, depth + 1))
            return false;
    }
    return true;
}

int LevelOf(const XItemSkill& skill, const PlayerView& player)
{
    return player.level ? player.level(skill.GetSkillType()) : 0;
}

}  // namespace

bool IsOwned(const XItemSkill& skill, const PlayerView& player)
{
    return LevelOf(skill, player) >= skill.GetLevelCount();
}

XItemSkillLevel* NextLevel(const XItemSkill& skill, const PlayerView& player)
{
    const int n = LevelOf(skill, player);
    return n >= 0 && n < skill.GetLevelCount() ? skill.GetLevel(n) : nullptr;
}

bool IsLevelLocked(const XItemSkillLevel& level)
{
    const XItemSkill* skill = level.GetSkill();
    if (skill && level.GetLevelNumber() == 1) {
        const int type = skill->GetSkillType();
        if (type == SKILL_TYPE_BULLET || type == SKILL_TYPE_HEALTH || type == SKILL_TYPE_ENERGY_WELL)
            return false;
    }
    return level.IsLocked();
}

bool ArePrerequisitesMet(const XItemSkillLevel& level, const PlayerView& player)
{
    return Met(level, player, 0);
}

bool IsAvailable(const XItemSkill& skill, const PlayerView& player)
{
    const XItemSkillLevel* next = NextLevel(skill, player);
    return next && !IsLevelLocked(*next) && ArePrerequisitesMet(*next, player);
}

bool IsAffordable(const XItemSkill& skill, const PlayerView& player)
{
    if (IsOwned(skill, player))
        return true;
    const XItemSkillLevel* next = NextLevel(skill, player);
    return next && player.experience >= float(next->GetCost());
}

bool IsSecondaryWeapon(int skillType)
{
    return skillType == SKILL_TYPE_POISON || skillType == SKILL_TYPE_NAPALM || skillType == SKILL_TYPE_SHOCKER ||
           skillType == SKILL_TYPE_SWARMER;
}

float EasedFraction(float t, float total, float accel)
{
    if (t >= total)
        return 1.0f;
    const float d = 2.0f * (total - accel);
    if (!(d > 0.0f) || !(accel > 0.0f))
        return std::clamp(total > 0.0f ? t / total : 1.0f, 0.0f, 1.0f);
    float f;
    if (t < accel)
        f = t * t / (d * accel);
    else if (t > total - accel)
        f = 1.0f - (total - t) * (total - t) / (d * accel);
    else
        f = (2.0f * t - accel) / d;
    return std::clamp(f, 0.0f, 1.0f);
}

}  // namespace upgrade
