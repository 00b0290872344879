// libFuzzer target: one "Inventory.bin" per input through the inventory's load. A damaged file
// must fail the load and leave the store as it was (here: empty, then the last good load), with
// nothing leaked.

#include "core/XFileBuffer.h"
#include "core/XMessageBox.h"
#include "game/items/XInventory.h"
#include "game/items/XItemLevels.h"
#include "game/items/XItemTypes.h"
#include "objects/XObjectModelTypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        RegisterObjectModelTypes();
        RegisterItemTypes();
        EnableMessageBoxes(false);
        return true;
    }();
    (void)ready;

    XInventory inventory;
    XFileBuffer stream;
    stream.OpenMemory(const_cast<uint8_t*>(data), size);
    if (!inventory.Load(stream))
        return 0;
    // Walk what the lookups walk: every list, every level and prerequisite.
    for (int kind = 0; kind < XItem::KIND_COUNT; ++kind)
        for (const XItem* item : inventory.GetList(kind))
            inventory.FindItem(item->GetName());
    for (int type = 0; type < 12; ++type)
        for (int n = 0; n < 4; ++n)
            if (const XItemSkillLevel* level = inventory.GetSkillLevel(SKILL_TYPE(type), n))
                (void)level->GetPrerequisites().GetCount();
    inventory.ResetSkillLocks();
    return 0;
}
