#pragma once
// A humanoid's skill and power-up levels as the inventory's upgrade items: level n of a kind
// selects that item; level 0, a missing inventory or a missing item leave a value unchanged.

#include "core/XGlobalManagers.h"
#include "game/items/XInventory.h"
#include "game/items/XItemLevels.h"

inline const XItemUpgrade* SkillUpgrade(int kind, int level)
{
    return g_pInventory && level > 0 ? g_pInventory->GetSkillLevel(SKILL_TYPE(kind), level) : nullptr;
}

inline const XItemUpgrade* PowerupUpgrade(int kind, int level)
{
    return g_pInventory && level > 0 ? g_pInventory->GetPowerupLevel(POWERUP_TYPE(kind), level) : nullptr;
}

inline float Upgraded(const XItemUpgrade* upgrade, float value) { return upgrade ? upgrade->ApplyTo(value) : value; }
