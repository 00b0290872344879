/*
 * Loads the item store from one file and finds items in it by name or type. The sections are read
 * in order of kind into a temporary set and swapped in only when all of them are complete, so a
 * failed load leaves the store as it was. Links between items are resolved by name: levels of
 * skills and powerups during reading, prerequisites after the swap. The lists own their items, so
 * a successful reload deletes the previous ones, and pointers obtained earlier must not be used
 * after it.
 */
#include "game/items/XInventory.h"

#include "core/XFile.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "core/XPath.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "game/items/XItemImpactEffect.h"
#include "game/items/XItemLevels.h"
#include "scene/XScene.h"

#include <strings.h>
#include <utility>

namespace {

// A record is at least its type id and the length of its name.
constexpr int64_t kMinRecordSize = 4 + 2;

// Owns lists being read; deletes what they hold unless they were handed over.
struct XFreshLists {
    XItemList lists[XItem::KIND_COUNT];
    ~XFreshLists()
    {
        // After a failed load these are the new items read so far; after a successful one, the
        // store's previous items, which the swap put here.
        for (XItemList& list : lists)
            DeleteItems(list);
    }
};

// The cast is unchecked. It holds because ReadRecord lets only items of the section's kind into
// each list, so T must be the class of the list passed in.
template <class T>
T* FindByName(const XItemList& list, const char* name)
{
    return static_cast<T*>(FindItemByName(list, name));
}

XItem* ReadRecord(XFile& stream, int kind)
{
    XFileObjectTyped* object = XFileObjectTyped::CreateFromStream(stream, XItem::kTypeId);
    XItem* item = static_cast<XItem*>(object);
    // A record of another kind would later be read as this section's class.
    if (item->GetKind() != kind) {
        // The item is in no list yet, so nothing else would delete it once the exception leaves.
        delete item;
        ThrowFileError(stream.GetFileName());
    }
    return item;
}

void ReadSections(XFile& stream, XFreshLists& fresh)
{
    for (int kind = 0; kind < XItem::KIND_COUNT; ++kind) {
        int32_t count = 0;
        stream.ReadPod(count);
        // A record takes at least 6 bytes, so 60 remaining bytes allow a count of 10 at most. A
        // damaged count is thus refused before Reserve can ask for a huge block.
        if (count < 0 || count > stream.Remaining() / kMinRecordSize)
            ThrowFileError(stream.GetFileName());
        XItemList& list = fresh.lists[kind];
        list.Reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            XItem* item = ReadRecord(stream, kind);
            // Added before its levels are resolved, so that the list already owns it if a later
            // step throws.
            list.Add(item);
            if (kind == XItem::KIND_SKILL) {
                // The lookup uses the fresh lists, as the store still holds the old items. Only
                // sections already read can be searched, so KIND_SKILL_LEVEL must come before
                // KIND_SKILL; the same goes for the powerups below.
                const XItemList& levels = fresh.lists[XItem::KIND_SKILL_LEVEL];
                static_cast<XItemSkill*>(item)->ResolveLevels(
                    [&levels](const char* name) { return FindByName<XItemSkillLevel>(levels, name); });
            } else if (kind == XItem::KIND_POWERUP) {
                const XItemList& levels = fresh.lists[XItem::KIND_POWERUP_LEVEL];
                static_cast<XItemPowerup*>(item)->ResolveLevels(
                    [&levels](const char* name) { return FindByName<XItemPowerupLevel>(levels, name); });
            }
        }
    }
}

}  // namespace

XItem* FindItemByName(const XItemList& list, const char* name)
{
    if (!name)
        return nullptr;
    // Case is ignored, and of several items with the same name the first one is returned. Null
    // entries are passed over.
    for (XItem* item : list)
        if (item && strcasecmp(item->GetName(), name) == 0)
            return item;
    return nullptr;
}

void DeleteItems(XItemList& list)
{
    for (XItem* item : list)
        delete item;
    // Emptied so that no deleted pointer stays behind and a second call does nothing.
    list.RemoveAll();
}

// ---- the pickup list --------------------------------------------------------------------------

XInventoryBase::~XInventoryBase()
{
    DeleteItems(m_pickups);
}

XItemPickup* XInventoryBase::FindItem(const char* name) const
{
    return FindByName<XItemPickup>(m_pickups, name);
}

// ---- the store --------------------------------------------------------------------------------

XInventory::XInventory()
{
    if (g_pFrameStateHash)
        g_pFrameStateHash->Register("inventory", &XInventory::AddFrameState, this);
}

XInventory::~XInventory()
{
    // Unregistered before the items go, because the callback reads them.
    if (g_pFrameStateHash)
        g_pFrameStateHash->Unregister(&XInventory::AddFrameState, this);
    for (XItemList& list : m_lists)
        DeleteItems(list);
}

const XItemList& XInventory::GetList(int kind) const
{
    // A kind out of range gives list 0, so the returned reference is valid for any argument. The
    // const_cast only reaches the non-const List; the caller gets the list back as const.
    return const_cast<XInventory*>(this)->List(kind >= 0 && kind < XItem::KIND_COUNT ? kind : 0);
}

bool XInventory::Load()
{
    XPath path;
    if (!XScene::GetSceneFilePath(path, kFileName))
        return false;
    XFile file;
    if (!file.Open(path.GetText(), true, false))
        return false;
    return Load(file);
}

bool XInventory::Load(XFile& stream)
{
    XFreshLists fresh;
    try {
        int32_t version = 0;
        stream.ReadPod(version);
        // Another version is refused before any section is read, with no exception reported.
        if (version != kVersion)
            return false;
        ReadSections(stream, fresh);
    } catch (QDV_EXCEPTION_TYPE kind) {
        // Errors thrown while reading end here as a report and false. The swap has not happened
        // yet, so the store is unchanged.
        XScene::Host().ReportException(kind, stream.GetFileName());
        return false;
    }
    for (int kind = 0; kind < XItem::KIND_COUNT; ++kind)
        std::swap(List(kind), fresh.lists[kind]);
    // Has to follow the swap, since the lookup searches the store itself. With the whole list in
    // place, a level can also name one that stands after it.
    ResolveSkillPrerequisites();
    return true;
}

void XInventory::ResolveSkillPrerequisites()
{
    for (XItem* item : List(XItem::KIND_SKILL_LEVEL))
        static_cast<XItemSkillLevel*>(item)->ResolvePrerequisites(
            [this](const char* name) { return FindSkillLevelByName(name); });
}

void XInventory::ResetSkillLocks()
{
    for (XItem* item : List(XItem::KIND_SKILL_LEVEL))
        static_cast<XItemSkillLevel*>(item)->Lock();
    // Comes after the locking, which would undo it. A type without a skill or without levels is
    // skipped.
    for (SKILL_TYPE type : {SKILL_TYPE(0), SKILL_TYPE(8), SKILL_TYPE(9)})
        if (XItemSkillLevel* first = GetSkillLevel(type, 1))
            first->Unlock();
}

XItemPickup* XInventory::FindItem(const char* name) const
{
    // Pickups are searched first, then skill levels, then powerup levels, so a name used in
    // several of them gives the pickup.
    if (XItemPickup* pickup = XInventoryBase::FindItem(name))
        return pickup;
    if (XItemPickup* level = FindSkillLevelByName(name))
        return level;
    return FindPowerupLevelByName(name);
}

XItemAmmo* XInventory::FindAmmo(const char* name) const
{
    return FindByName<XItemAmmo>(GetList(XItem::KIND_AMMO), name);
}

XItemBarrel* XInventory::FindBarrel(SKILL_TYPE skillType) const
{
    // If several barrels share a skill type, the first in the list is returned.
    for (XItem* item : GetList(XItem::KIND_BARREL))
        if (static_cast<XItemBarrel*>(item)->GetSkillType() == skillType)
            return static_cast<XItemBarrel*>(item);
    return nullptr;
}

XItemBarrel* XInventory::FindBarrelByName(const char* name) const
{
    return FindByName<XItemBarrel>(GetList(XItem::KIND_BARREL), name);
}

XItemHardHologram* XInventory::FindHardHologram(const char* name) const
{
    return FindByName<XItemHardHologram>(GetList(XItem::KIND_HARD_HOLOGRAM), name);
}

XItemSkillLevel* XInventory::FindSkillLevelByName(const char* name) const
{
    return FindByName<XItemSkillLevel>(GetList(XItem::KIND_SKILL_LEVEL), name);
}

XItemPowerupLevel* XInventory::FindPowerupLevelByName(const char* name) const
{
    return FindByName<XItemPowerupLevel>(GetList(XItem::KIND_POWERUP_LEVEL), name);
}

XItemSkill* XInventory::FindSkill(SKILL_TYPE skillType) const
{
    for (XItem* item : GetList(XItem::KIND_SKILL))
        if (static_cast<XItemSkill*>(item)->GetSkillType() == skillType)
            return static_cast<XItemSkill*>(item);
    return nullptr;
}

XItemSkill* XInventory::FindSkillByName(const char* name) const
{
    return FindByName<XItemSkill>(GetList(XItem::KIND_SKILL), name);
}

XItemPowerup* XInventory::FindPowerup(POWERUP_TYPE powerupType) const
{
    for (XItem* item : GetList(XItem::KIND_POWERUP))
        if (static_cast<XItemPowerup*>(item)->GetPowerupType() == powerupType)
            return static_cast<XItemPowerup*>(item);
    return nullptr;
}

XItemPowerup* XInventory::FindPowerupByName(const char* name) const
{
    return FindByName<XItemPowerup>(GetList(XItem::KIND_POWERUP), name);
}

XItemImpactEffect* XInventory::FindImpactEffect(const char* name) const
{
    return FindByName<XItemImpactEffect>(GetList(XItem::KIND_IMPACT_EFFECT), name);
}

XItemSkillLevel* XInventory::GetSkillLevel(SKILL_TYPE skillType, int n) const
{
    const XItemSkill* skill = FindSkill(skillType);
    // Levels are counted from 1 here and from 0 in the skill: with three levels, n of 1 to 3 reads
    // positions 0 to 2, while 0 and 4 give null.
    if (!skill || n < 1 || n > skill->GetLevelCount())
        return nullptr;
    return skill->GetLevel(n - 1);
}

XItemPowerupLevel* XInventory::GetPowerupLevel(POWERUP_TYPE powerupType, int n) const
{
    const XItemPowerup* powerup = FindPowerup(powerupType);
    // Counted from 1 like the skill levels, with null for a missing powerup or an n outside its
    // levels.
    if (!powerup || n < 1 || n > powerup->GetLevelCount())
        return nullptr;
    return powerup->GetLevel(n - 1);
}

void XInventory::AddFrameState(XFrameHasher& hasher, const void* context)
{
    const XInventory& inventory = *static_cast<const XInventory*>(context);
    // Only these three lists are hashed, in this fixed order, each as its length and then the
    // count of every item. The order of the items therefore affects the result, while their names
    // do not.
    for (int kind : {XItem::KIND_PICKUP, XItem::KIND_SKILL_LEVEL, XItem::KIND_POWERUP_LEVEL}) {
        const XItemList& list = inventory.GetList(kind);
        hasher.AddI32(list.GetCount());
        for (const XItem* item : list)
            hasher.AddI32(static_cast<const XItemPickup*>(item)->GetCount());
    }
}
