#pragma once
// XScriptBundle, a compiled script bundle ("lua.bin"): the scripts of one area, of the HUD
// screens or of the interface, each a chunk of Lua source under its key.
//
//   uint32 count
//   count x { uint32 size; char name[260] }   the directory; each name NUL-terminated
//   the chunks back to back in directory order
//
// Keys compare without regard to case; the first match in directory order wins. A bundle is
// read on its first lookup and a failed read is never tried again until Free. Every count, size
// and name is checked against the bytes present, and a chunk that is not source text (a
// precompiled chunk) refuses the whole file, so nothing but source reaches the Lua loader.
// Game thread only.

#include "core/XString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class XScriptBundle {
public:
    static constexpr size_t kNameSize = 260;
    static constexpr size_t kEntrySize = 4 + kNameSize;

    // True when the bundle is held; reads it from 'path' on the first call.
    bool Load(const char* path);
    // Reads a bundle from bytes in memory (tests, fuzzing); false with the reason for damage.
    bool LoadFromMemory(const uint8_t* bytes, size_t size, XString* error = nullptr);
    bool HasEntry(const char* key) const;
    bool FindChunk(const char* key, const char*& data, size_t& size) const;
    void Free();

    bool IsLoaded() const { return !m_entries.empty() || m_loaded; }
    bool WasAttempted() const { return m_attempted; }
    int GetChunkCount() const { return static_cast<int>(m_entries.size()); }
    const char* GetEntryName(int index) const;

private:
    struct Entry {
        XString name;
        size_t offset;
        size_t size;
    };

    std::vector<uint8_t> m_bytes;
    std::vector<Entry> m_entries;
    bool m_loaded = false;
    bool m_attempted = false;
};
