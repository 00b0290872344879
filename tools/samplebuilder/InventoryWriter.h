#pragma once
// The sample's item store: "scene/Inventory.txt" (one block an item, "XItemPickupGame Medkit
// { ... }", its traits as "Key = value"; a skill or power-up names its levels in order with
// "Level = <name>" lines) built into the engine's "Inventory.bin" by a writer of the builder's
// own, since the engine only reads that file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XItem;

namespace sample {

// One item with the level names its record ends with (skills and power-ups).
struct InventoryEntry {
    std::unique_ptr<XItem> item;
    std::vector<std::string> levels;
};

// Version 76, then the nine sections in kind order, each item in the section of its kind in the
// order given.
std::vector<uint8_t> WriteInventoryFile(const std::vector<InventoryEntry>& entries);
// The entries of an inventory text; false with the reason in 'error'.
bool ReadInventoryText(const std::string& text, const std::string& fileName, std::vector<InventoryEntry>& entries,
                       std::string& error);

}  // namespace sample
