/*
 * Parses a bundle into one byte buffer plus a directory of names, offsets and sizes, then answers
 * lookups by a linear scan of that directory. Load reads the whole file and hands it to
 * LoadFromMemory, which checks the layout before keeping the bytes. FindChunk returns pointers
 * into the buffer, so they last only until Free or another LoadFromMemory.
 */
#include "script/XScriptBundle.h"

#include "core/XFile.h"
#include "core/XMemory.h"
#include "core/XTrace.h"

#include <cstring>

namespace {

// The bundle format holds source text only: Lua's precompiled chunks start with ESC "Lua".
bool IsPrecompiled(const uint8_t* chunk, size_t size) { return size >= 1 && chunk[0] == 0x1B; }

}  // namespace

bool XScriptBundle::LoadFromMemory(const uint8_t* bytes, size_t size, XString* error)
{
    // A refusal also drops whatever was held before, so no half-read directory stays behind;
    // m_attempted is left alone, which keeps Load from retrying.
    auto fail = [&](const char* why) {
        if (error)
            error->Assign(why);
        m_bytes.clear();
        m_entries.clear();
        m_loaded = false;
        return false;
    };
    m_entries.clear();
    if (size < 4)
        return fail("the bundle is shorter than its count");
    uint32_t count = 0;
    std::memcpy(&count, bytes, 4);
    // Dividing the room avoids multiplying an unchecked count: a 600-byte file has room for (600 -
    // 4) / 264 = 2 entries, so a count of 3 is refused.
    const size_t directoryRoom = (size - 4) / kEntrySize;
    if (count > directoryRoom)
        return fail("the bundle's count promises more entries than it holds");
    const size_t chunksAt = 4 + size_t(count) * kEntrySize;
    size_t offset = chunksAt;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + 4 + size_t(i) * kEntrySize;
        uint32_t chunkSize = 0;
        std::memcpy(&chunkSize, entry, 4);
        const char* name = reinterpret_cast<const char*>(entry + 4);
        const size_t nameLength = strnlen(name, kNameSize);
        if (nameLength == kNameSize)
            return fail("a bundle entry's name has no terminator");
        // offset never exceeds size here, so the subtraction cannot wrap. With two entries the
        // chunks start at 532, which leaves a 600-byte file 68 bytes for the first.
        if (chunkSize > size - offset)
            return fail("a bundle entry's chunk runs past the end of the file");
        if (IsPrecompiled(bytes + offset, chunkSize))
            return fail("a bundle entry is a precompiled chunk, not source text");
        m_entries.push_back({XString(name, int(nameLength)), offset, chunkSize});
        offset += chunkSize;
    }
    m_bytes.assign(bytes, bytes + size);
    // Tells a valid bundle with a count of zero from one that was never read, as m_entries is
    // empty in both.
    m_loaded = true;
    return true;
}

bool XScriptBundle::Load(const char* path)
{
    if (m_loaded)
        return true;
    if (m_attempted)
        return false;
    // Set before the file is opened, so each failure below counts as the one attempt.
    m_attempted = true;
    std::vector<uint8_t> bytes;
    try {
        XFile file;
        if (!file.Open(path, true, false))
            return false;
        const int64_t size = file.GetSize();
        if (size < 0 || size > (int64_t(256) << 20)) {
            TraceMessage("Script bundle %s: unusable size", path);
            return false;
        }
        bytes.resize(size_t(size));
        if (size > 0)
            file.Read(bytes.data(), bytes.size());
    } catch (QDV_EXCEPTION_TYPE) {
        TraceMessage("Script bundle %s: cannot be read", path);
        return false;
    }
    XString error;
    if (!LoadFromMemory(bytes.data(), bytes.size(), &error)) {
        TraceMessage("Script bundle %s: %s", path, error.GetText());
        return false;
    }
    return true;
}

bool XScriptBundle::HasEntry(const char* key) const
{
    const char* data = nullptr;
    size_t size = 0;
    return FindChunk(key, data, size);
}

bool XScriptBundle::FindChunk(const char* key, const char*& data, size_t& size) const
{
    if (!key)
        return false;
    for (const Entry& entry : m_entries)
        if (entry.name.CompareNoCase(key) == 0) {
            data = reinterpret_cast<const char*>(m_bytes.data() + entry.offset);
            size = entry.size;
            return true;
        }
    return false;
}

void XScriptBundle::Free()
{
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    m_entries.clear();
    m_loaded = false;
    m_attempted = false;
}

const char* XScriptBundle::GetEntryName(int index) const
{
    return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].name.GetText() : nullptr;
}
