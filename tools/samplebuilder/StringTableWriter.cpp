/*
 * Reads "Key = text" lines into entries and writes entries out as a binary string table.
 * ReadStringTableText checks each line and converts its text to UTF-16; it stops at the first bad
 * line, with the entries before it left in the list. WriteStringTable does no checks of its own
 * and refers to entries by their position, so the order of the lines is the order in the table.
 */
#include "samplebuilder/StringTableWriter.h"

#include "core/XFileBuffer.h"
#include "core/XString.h"
#include "samplebuilder/SampleBuilder.h"
#include "samplebuilder/SampleText.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace sample {

namespace {

constexpr uint32_t kTableVersion = 3;
constexpr size_t kMaxStoredLength = 65535;

// UTF-8 to UTF-16; false for a malformed or overlong sequence or a surrogate code point.
bool DecodeUtf8(const std::string& in, std::u16string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size();) {
        const auto lead = static_cast<unsigned char>(in[i]);
        int extra = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // The last byte needed is at i + extra, so that index must lie inside the string before
        // the loop below reads it.
        if (i + static_cast<size_t>(extra) >= in.size() && extra > 0)
            return false;   // cut off
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(in[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code each length may carry, indexed by the number of extra bytes. C0 80
        // decodes to 0, which is below 0x80, and is refused as overlong.
        static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code >= 0x10000) {
            // Codes above 0xFFFF take two units. U+1F600 leaves 0xF600, whose upper bits 0x3D give
            // D83D and whose lower ten bits 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Used to compare keys without regard to case. The lambda takes unsigned char because tolower is
// undefined for negative values other than EOF.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

bool ReadStringTableText(const std::string& text, const std::string& fileName, std::vector<StringTableEntry>& entries,
                         std::string& error)
{
    entries.clear();
    std::set<std::string> keys;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = fileName + ":" + std::to_string(number) + ": ";
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        // Searches the untrimmed line: trimming would take the last blank off "Key = " and turn an
        // empty text into an error.
        const size_t equals = line.find(" = ");
        if (equals == std::string::npos) {
            error = where + "expected \"Key = text\"";
            return false;
        }
        StringTableEntry entry;
        entry.key = Trim(line.substr(0, equals));
        std::string value = line.substr(equals + 3);
        // The value is not trimmed, so the carriage return of a CRLF line has to be taken off
        // here.
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        // The insert is both the test and the record; an empty key short-circuits before it. The
        // entry keeps the key's own spelling, as the lowered form goes into the set alone.
        if (entry.key.empty() || !keys.insert(Lower(entry.key)).second) {
            error = where + (entry.key.empty() ? "a key is needed" : "the key \"" + entry.key + "\" is repeated");
            return false;
        }
        if (!DecodeUtf8(value, entry.text)) {
            error = where + "the text is not UTF-8";
            return false;
        }
        // Keys are counted in bytes and texts in 16-bit units, so a character stored as a
        // surrogate pair counts twice.
        if (entry.key.size() > kMaxStoredLength || entry.text.size() > kMaxStoredLength) {
            error = where + "a key or text of 65536 characters or more cannot be stored";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

std::vector<uint8_t> WriteStringTable(const std::vector<StringTableEntry>& entries)
{
    XFileBuffer buffer;
    buffer.Write32(kTableVersion);
    buffer.Write32(static_cast<uint32_t>(entries.size()));
    // Each key carries the index of its entry, so the second loop must write the entries in this
    // same order.
    for (size_t i = 0; i < entries.size(); ++i) {
        buffer.WriteString(XString(entries[i].key.c_str()));
        buffer.Write32(static_cast<uint32_t>(i));
    }
    buffer.Write32(static_cast<uint32_t>(entries.size()));
    for (const StringTableEntry& entry : entries) {
        buffer.WriteWideString(XWString(entry.text.c_str()));
        buffer.Write32(0);   // colour
        buffer.Write32(0);   // value
        buffer.Write32(0);   // no extra records
    }
    return BufferBytes(buffer);
}

std::string StringTableFileName(const std::string& table, const std::string& language)
{
    return table + "_" + language + ".bin";
}

}  // namespace sample
