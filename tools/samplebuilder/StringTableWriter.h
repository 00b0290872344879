#pragma once
// The sample's localized string tables ("Hud", "Dialogs") from text: one "Key = text" line an
// entry, blank lines and lines starting with '#' skipped, the text in UTF-8 kept as it is after
// the first " = " (leading and trailing blanks of the key dropped). Written in the engine's
// table form: version 3, the keys with their entry indices, then the entries (16-bit text, a
// colour of 0, a value of 0, no extra records).

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

struct StringTableEntry {
    std::string key;
    std::u16string text;
};

// False with a message naming the file and line for a line without " = ", an empty or
// repeated key (letter case aside), text that is not UTF-8, or a key or text of 65536
// characters or more.
bool ReadStringTableText(const std::string& text, const std::string& fileName, std::vector<StringTableEntry>& entries,
                         std::string& error);
std::vector<uint8_t> WriteStringTable(const std::vector<StringTableEntry>& entries);
// The table's file in the dialog folder for a language ("Hud_English.bin").
std::string StringTableFileName(const std::string& table, const std::string& language);

}  // namespace sample
