#pragma once
// XStringTable, one localized string table: the user-visible texts of one table ("Dialogs",
// "Hud") in one language, found by a key that ignores letter case. Loaded from
// "<table>_<language>.bin" in the dialog folder; never edited at run time. A missing table or
// key reads as empty text, so the game shows nothing rather than failing. Game thread only.
//
// File form (little-endian): uint32 version 3; uint32 key count, then per key a uint16
// length, the 8-bit key and an int32 entry index; uint32 entry count, then per entry a uint16
// length and that many 16-bit characters, uint32 colour, uint32 value, uint32 hasExtra and,
// when set, uint32 n and n records of 8 bytes.

#include "core/TArray.h"
#include "core/THashMap.h"
#include "core/XColor.h"
#include "core/XString.h"

#include <cstdint>

class XFile;
struct XResourcePathState;

struct XStringTableEntry {
    XWString text;
    XColorDWord color;
    uint32_t value = 0;
    // Null, or an owned block: the record count, then that many pairs of 32-bit values.
    uint32_t* extra = nullptr;

    XStringTableEntry() = default;
    XStringTableEntry(const XStringTableEntry&) = delete;
    XStringTableEntry& operator=(const XStringTableEntry&) = delete;
    ~XStringTableEntry() { delete[] extra; }

    uint32_t GetExtraCount() const { return extra ? extra[0] : 0; }
    const uint32_t* GetExtraRecord(uint32_t i) const { return extra + 1 + 2 * i; }
};

class XStringTable {
public:
    static constexpr uint32_t kVersion = 3;

    // Loads "<table>_<language>.bin" from the dialog folder of the media\PC tree. False when the
    // file is missing or of another version (the table keeps what it had), or when it is
    // damaged (reported; what was read until then stays).
    bool Load(const XResourcePathState& paths, const char* tableName, const char* languageName);
    bool LoadFile(const char* path);
    // The body of a load, from any stream; throws the engine's file error on damaged data.
    // Returns false for a wrong version.
    bool ReadFrom(XFile& file);

    // lookups; a key whose index lies outside the entries counts as missing
    int FindIndex(const char* key) const;
    // Never null: the shared empty text when the key is missing.
    const XWString& GetString(const char* key) const;
    const XStringTableEntry* GetEntry(const char* key) const;

    int GetEntryCount() const { return m_entries.GetCount(); }

private:
    THashMap<XString, int> m_keys;
    TArray<XStringTableEntry> m_entries;
};
