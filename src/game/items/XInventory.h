#pragma once
// The item store: every item definition, one list per item kind (XItem::Kind), loaded from
// "Inventory.bin" and looked up by name (without regard to case, first in file order) or by a
// key of the kind. The pickups also carry the counts the player holds.
// - XInventoryBase: the pickup list and FindItem.
// - XInventory: the other eight lists, the load, the lookups and the skill locks. The engine
//   creates it in its second creation step and deletes it at teardown; reached through
//   g_pInventory.
//
// File: int32 version 76, then one section per kind, 0 to 8: an int32 count and that many item
// records (XItem.h). Skill and power-up levels come before their skills and power-ups, which
// resolve their level names against them as they load. A load reads into new lists and only
// replaces the old ones when the whole file was read, so a failed load changes nothing.
// Game thread only.

#include "core/TArray.h"
#include "game/items/XItem.h"
#include "objects/XTraitEnums.h"

class XFile;
class XFrameHasher;
class XItemAmmo;
class XItemBarrel;
class XItemHardHologram;
class XItemImpactEffect;
class XItemPickup;
class XItemPowerup;
class XItemPowerupLevel;
class XItemSkill;
class XItemSkillLevel;

using XItemList = TArray<XItem*>;

class XInventoryBase {
public:
    XInventoryBase() = default;
    virtual ~XInventoryBase();
    XInventoryBase(const XInventoryBase&) = delete;
    XInventoryBase& operator=(const XInventoryBase&) = delete;

    // The first pickup of that name; null when none.
    virtual XItemPickup* FindItem(const char* name) const;

    const XItemList& GetPickups() const { return m_pickups; }

protected:
    XItemList m_pickups;
};

class XInventory : public XInventoryBase {
public:
    static constexpr int kVersion = 76;
    static constexpr const char* kFileName = "Inventory.bin";

    XInventory();
    ~XInventory() override;

    // "Inventory.bin" in the scene folder; false when it is missing or cannot be read (a read
    // error is reported with the file's path).
    bool Load();
    // The same from an open stream.
    bool Load(XFile& stream);
    // Every skill level's prerequisites, from this inventory's skill levels.
    void ResolveSkillPrerequisites();
    // Every skill level locked, then level 1 of the "Bullet", "Health" and "Energy Well" skills
    // open.
    void ResetSkillLocks();

    // The list of one kind (XItem::Kind).
    const XItemList& GetList(int kind) const;

    // Searches the pickups, then the skill levels, then the power-up levels.
    XItemPickup* FindItem(const char* name) const override;
    XItemAmmo* FindAmmo(const char* name) const;
    XItemBarrel* FindBarrel(SKILL_TYPE skillType) const;
    XItemBarrel* FindBarrelByName(const char* name) const;
    XItemHardHologram* FindHardHologram(const char* name) const;
    XItemSkillLevel* FindSkillLevelByName(const char* name) const;
    XItemPowerupLevel* FindPowerupLevelByName(const char* name) const;
    XItemSkill* FindSkill(SKILL_TYPE skillType) const;
    XItemSkill* FindSkillByName(const char* name) const;
    XItemPowerup* FindPowerup(POWERUP_TYPE powerupType) const;
    XItemPowerup* FindPowerupByName(const char* name) const;
    XItemImpactEffect* FindImpactEffect(const char* name) const;
    // Level n (from 1) of the skill (power-up) of that type; null for 0, beyond its levels or
    // without such a skill (power-up).
    XItemSkillLevel* GetSkillLevel(SKILL_TYPE skillType, int n) const;
    XItemPowerupLevel* GetPowerupLevel(POWERUP_TYPE powerupType, int n) const;

    // The held counts of the pickups and levels, in list order.
    static void AddFrameState(XFrameHasher& hasher, const void* context);

private:
    XItemList& List(int kind) { return kind == XItem::KIND_PICKUP ? m_pickups : m_lists[kind - 1]; }

    XItemList m_lists[XItem::KIND_COUNT - 1];   // kinds 1 to 8
};

// The first item of the list whose name equals 'name' without regard to case, or null.
XItem* FindItemByName(const XItemList& list, const char* name);
// Deletes every item of the list and empties it.
void DeleteItems(XItemList& list);
