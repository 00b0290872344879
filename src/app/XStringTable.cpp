/*
 * Reads a table of localized texts from a binary stream and finds its entries by key. Load builds
 * the file name and path, LoadFile opens the file and turns a thrown file error into a report and
 * false, and ReadFrom does the reading. Keys are read before the entry count is known, so their
 * indexes are checked at lookup, in FindIndex, through which GetString and GetEntry both go.
 */
#include "app/XStringTable.h"

#include "app/XEngine.h"
#include "core/XFile.h"
#include "core/XMemory.h"
#include "core/XResourcePaths.h"

#include <cstdio>

namespace {

// The smallest record of each kind, to check a count from the file against what is left.
constexpr int64_t kMinKeyRecordBytes = 2 + 4;
constexpr int64_t kMinEntryBytes = 2 + 4 + 4 + 4;
constexpr int64_t kExtraRecordBytes = 8;

int64_t BytesLeft(XFile& file)
{
    // A seek by 0 from the current position only reports that position, so the next read is not
    // disturbed.
    const int64_t position = file.Seek(0, os::FILE_CURRENT);
    const int64_t size = file.GetSize();
    return size > position ? size - position : 0;
}

uint32_t ReadCount(XFile& file, int64_t recordBytes)
{
    uint32_t count = 0;
    ReadDWord(file, count);
    // The count is tested before it sizes an allocation or a loop. With 140 bytes left and records
    // of at least 14 bytes, 10 passes and 11 throws; dividing avoids a product that could
    // overflow.
    if (static_cast<int64_t>(count) > BytesLeft(file) / recordBytes)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    return count;
}

} // namespace

bool XStringTable::Load(const XResourcePathState& paths, const char* tableName, const char* languageName)
{
    char name[MAX_PATH];
    const int length = std::snprintf(name, sizeof(name), "%s_%s.bin", tableName ? tableName : "",
                                     languageName ? languageName : "");
    // snprintf returns the length it needed, so a result of MAX_PATH or more means a shortened
    // name, which could match the wrong file.
    if (length < 0 || length >= static_cast<int>(sizeof(name)))
        return false;
    XPath path;
    if (!GetResourcePath(paths, path, RESOURCE_PATH_DIALOG, name, RESOURCE_SUBFOLDER_MEDIA_PC))
        return false;
    return LoadFile(path);
}

bool XStringTable::LoadFile(const char* path)
{
    XFile file;
    if (!file.Open(path, true, false))
        return false;
    try {
        return ReadFrom(file);
    } catch (QDV_EXCEPTION_TYPE kind) {
        XEngine::ReportException(kind, path);
        return false;
    }
}

bool XStringTable::ReadFrom(XFile& file)
{
    uint32_t version = 0;
    ReadDWord(file, version);
    // The version is tested before the keys and entries are touched, so a file of another version
    // leaves the table as it was.
    if (version != kVersion)
        return false;

    const uint32_t keyCount = ReadCount(file, kMinKeyRecordBytes);
    XString key;
    for (uint32_t i = 0; i < keyCount; ++i) {
        file.ReadString(key);
        int32_t index = -1;
        ReadDWord(file, index);
        m_keys.SetAt(key.GetText(), index);
    }

    const uint32_t entryCount = ReadCount(file, kMinEntryBytes);
    m_entries.SetSize(static_cast<int>(entryCount));
    for (uint32_t i = 0; i < entryCount; ++i) {
        XStringTableEntry& entry = m_entries[static_cast<int>(i)];
        file.ReadWideString(entry.text);
        ReadDWord(file, entry.color);
        ReadDWord(file, entry.value);
        uint32_t hasExtra = 0;
        ReadDWord(file, hasExtra);
        // The pointer is cleared right after the delete because ReadCount below can throw; a stale
        // pointer would be freed again by the entry's destructor.
        delete[] entry.extra;
        entry.extra = nullptr;
        if (hasExtra) {
            const uint32_t n = ReadCount(file, kExtraRecordBytes);
            // One value for the count and two for each record: n = 3 allocates 7 values and reads
            // 24 bytes into the last 6. The trailing parentheses zero the block.
            entry.extra = new uint32_t[1 + 2 * static_cast<size_t>(n)]();
            entry.extra[0] = n;
            file.Read(entry.extra + 1, n * kExtraRecordBytes);
        }
    }
    return true;
}

int XStringTable::FindIndex(const char* key) const
{
    if (!key)
        return -1;
    int index = -1;
    if (!m_keys.Lookup(key, index) || index < 0 || index >= m_entries.GetCount())
        return -1;
    return index;
}

const XWString& XStringTable::GetString(const char* key) const
{
    // Static, so the returned reference stays valid after the call.
    static const XWString kEmpty;
    const XStringTableEntry* entry = GetEntry(key);
    return entry ? entry->text : kEmpty;
}

const XStringTableEntry* XStringTable::GetEntry(const char* key) const
{
    const int index = FindIndex(key);
    return index < 0 ? nullptr : &m_entries[index];
}
