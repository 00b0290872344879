#pragma once
// A humanoid's skill and power-up levels as the inventory's upgrade items: level n of a kind
// selects that item; level 0, a missing inventory or a missing item leave a value unchanged.

#include "core/XGlobalManagers.h"
#include "game/actors/XGun.h"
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

// The power-up level's upgrade as the gun and the jump take it; false at level 0 or without the item.
inline bool PowerupUpgradeValue(int kind, int level, XUpgradeValue& out)
{
    const XItemUpgrade* item = PowerupUpgrade(kind, level);
    if (!item)
        return false;
    out = XUpgradeValue::Of(*item);
    return true;
}
