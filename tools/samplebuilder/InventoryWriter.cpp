/*
 * Turns the text form of game items into objects and writes them as the binary inventory file.
 * ReadInventoryText parses the text into blocks, creates one item per block by its type name and
 * fills it from the block's values, collecting the results as entries. WriteInventoryFile then
 * saves those entries grouped by item kind. The level names of skills and powerups are kept beside
 * the item in its entry and written straight after it.
 */
#include "samplebuilder/InventoryWriter.h"

#include "core/XFileBuffer.h"
#include "game/items/XInventory.h"
#include "game/items/XItemBarrel.h"
#include "game/items/XItemLevels.h"
#include "objects/XRuntimeType.h"
#include "samplebuilder/SampleText.h"

namespace sample {

namespace {

// The comma-separated names of a list member, blanks around each dropped.
std::vector<std::string> SplitNames(const std::string& text)
{
    // Empty names keep their place, since the callers use the position as the index: "a, ,b" gives
    // "a", "" and "b". An empty text gives one empty name.
    std::vector<std::string> names;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t first = name.find_first_not_of(" \t");
        const size_t last = name.find_last_not_of(" \t");
        names.push_back(first == std::string::npos ? std::string() : name.substr(first, last - first + 1));
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

// The name lists have no text form of their own: they are set name by name.
bool SetNameList(XItem& item, const std::string& key, const std::string& value)
{
    // Returns false when the key is not a name list of this item's class, and the caller then
    // tries it as an ordinary member.
    const std::vector<std::string> names = SplitNames(value);
    if (auto* barrel = XCast<XItemBarrel>(&item); barrel && key == "Barrel.Ammunition Levels") {
        for (size_t i = 0; i < names.size(); ++i)
            barrel->SetAmmoName(static_cast<int>(i), names[i].c_str());
        return true;
    }
    if (auto* level = XCast<XItemSkillLevel>(&item); level && key == "Upgrade.Prerequisites") {
        for (size_t i = 0; i < names.size(); ++i)
            level->SetPrerequisiteName(static_cast<int>(i), names[i].c_str());
        return true;
    }
    return false;
}

}  // namespace

// The layout is the version, then for each kind in order a count and that many items. Within a
// kind the items keep the order of 'entries'.
std::vector<uint8_t> WriteInventoryFile(const std::vector<InventoryEntry>& entries)
{
    XFileBuffer buffer;
    buffer.Write32(static_cast<uint32_t>(XInventory::kVersion));
    for (int kind = 0; kind < XItem::KIND_COUNT; ++kind) {
        // The count stands before the items, so the entries are gone through twice for each kind.
        uint32_t count = 0;
        for (const InventoryEntry& entry : entries)
            count += entry.item->GetKind() == kind ? 1 : 0;
        buffer.Write32(count);
        for (const InventoryEntry& entry : entries) {
            if (entry.item->GetKind() != kind)
                continue;
            entry.item->Save(buffer);
            if (kind == XItem::KIND_SKILL || kind == XItem::KIND_POWERUP) {
                buffer.Write32(static_cast<uint32_t>(entry.levels.size()));
                for (const std::string& level : entry.levels)
                    buffer.WriteString(XString(level.c_str()));
            }
        }
    }
    const uint8_t* bytes = buffer.GetBuffer();
    return std::vector<uint8_t>(bytes, bytes + buffer.GetPosition());
}

// Items are added to 'entries' as their blocks succeed, so after a failure those from earlier
// blocks are still there.
bool ReadInventoryText(const std::string& text, const std::string& fileName, std::vector<InventoryEntry>& entries,
                       std::string& error)
{
    std::vector<std::unique_ptr<Block>> blocks;
    if (!ParseBlocks(text, fileName, blocks, &error))
        return false;
    for (const std::unique_ptr<Block>& block : blocks) {
        const std::string where = fileName + ":" + std::to_string(block->line) + ": ";
        int typeId = -1;
        // Table slots may have no name, so that is checked before comparing.
        for (int id = 0; id < TypeId::Count; ++id)
            if (kTypeIdTable[id].name && block->type == kTypeIdTable[id].name)
                typeId = id;
        // A type with no create function cannot be instantiated and ends up in the "not an item
        // class" error below.
        XFileObjectTyped* created =
            typeId >= 0 && XRuntimeType::Get(typeId).create ? CreateObjectByTypeId(typeId) : nullptr;
        // Owns the new object from here on, so every error return below frees it.
        std::unique_ptr<XFileObjectTyped> object(created);
        XItem* item = XCast<XItem>(created);
        // A negative kind is refused too: WriteInventoryFile counts kinds from 0 and would leave
        // such an item out.
        if (!item || item->GetKind() < 0) {
            error = where + "\"" + block->type + "\" is not an item class";
            return false;
        }
        InventoryEntry entry;
        item->SetName(block->name.c_str());
        const bool hasLevels = item->GetKind() == XItem::KIND_SKILL || item->GetKind() == XItem::KIND_POWERUP;
        // Each "Level" line of a skill or powerup adds one name, in text order. Name lists are
        // tried before SetTraitText because they have no text form there; their branch is empty
        // since SetNameList has already stored the names.
        for (const auto& [key, value] : block->values) {
            if (hasLevels && key == "Level") {
                entry.levels.push_back(value);
            } else if (SetNameList(*item, key, value)) {
            } else if (!item->SetTraitText(key.c_str(), value.c_str())) {
                error = where + "no member \"" + key + "\"";
                return false;
            }
        }
        if (!block->children.empty()) {
            error = where + "an item holds no blocks";
            return false;
        }
        // Ownership passes from 'object' to the entry; without the release both would delete the
        // same item.
        object.release();
        entry.item.reset(item);
        entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace sample
