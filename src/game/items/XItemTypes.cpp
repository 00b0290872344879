/*
 * Hands the concrete item classes to XRuntimeType one by one, then lets RegisterDestructibleTypes
 * add the destructible ones, so a single call covers both groups. A new item class needs its own
 * line in this list.
 */
#include "game/items/XItemTypes.h"

#include "game/items/XDestructibleActions.h"
#include "game/items/XHologram.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "game/items/XItemImpactEffect.h"
#include "game/items/XItemLevels.h"

void RegisterItemTypes()
{
    XRuntimeType::Register<XItemPickup>();
    XRuntimeType::Register<XItemPickupGame>();
    XRuntimeType::Register<XItemSkillLevel>();
    XRuntimeType::Register<XItemPowerupLevel>();
    XRuntimeType::Register<XItemAmmo>();
    XRuntimeType::Register<XItemSkill>();
    XRuntimeType::Register<XItemBarrel>();
    XRuntimeType::Register<XItemHardHologram>();
    XRuntimeType::Register<XItemPowerup>();
    XRuntimeType::Register<XItemImpactEffect>();
    XRuntimeType::Register<XHologram>();
    RegisterDestructibleTypes();
}
