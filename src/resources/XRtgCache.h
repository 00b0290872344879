#pragma once
// XRtgCache remembers, for each mesh-template (RTG) file, its last-write time and a checksum
// of its bytes, so that a file whose time has not changed need not be read again. Names are
// looked up without regard to case and stored in lower case by Check.
//
// File "rtg_cache.dat" (little-endian): uint32 magic 0x4352436D ("mCRC"), uint32 version 1,
// uint32 record count, then per record {int64 last-write time, uint32 checksum, uint32 a
// value kept for the caller} and the file name (uint16 length, the bytes).
//
// Load keeps only the records whose file still has the stored time. A cache of another magic
// or version is ignored (the table starts empty and the file stays until the next save); a
// damaged one (it ends early) is renamed aside to "<name>.bad" and the table starts empty.
// Save writes only after a change, replacing the file whole. Game thread only.

#include "core/THashMap.h"
#include "core/XString.h"

#include <cstdint>

class XFile;
struct XResourcePathState;

struct XRtgCacheRecord {
    int64_t lastWriteTime;  // seconds since 1970; 0 for a missing file
    uint32_t checksum;
    uint32_t extra;
};

class XRtgCache {
public:
    static constexpr uint32_t kMagic = 0x4352436D;
    static constexpr uint32_t kVersion = 1;
    static constexpr const char* kFileName = "rtg_cache.dat";

    // The cache file of the engine's resource paths.
    void Load(const XResourcePathState& paths);
    void Save(const XResourcePathState& paths);
    void LoadFile(const char* path);
    // False when the file cannot be opened or written; the table then stays changed.
    bool SaveFile(const char* path);
    // Reads the records of a cache stream into the table; throws kind 1 when it ends early.
    void ReadFrom(XFile& file);

    // True with the record of the named file: the cached one when its time is unchanged, else
    // one computed now (the caller's 'extra' kept). False when the file is missing or unreadable.
    bool Check(const char* name, XRtgCacheRecord& record);

    bool IsChanged() const { return m_changed; }
    int GetCount() const { return m_records.GetCount(); }
    const XRtgCacheRecord* Find(const char* name) const { return m_records.LookupPointer(name); }

private:
    THashMap<XString, XRtgCacheRecord> m_records;
    bool m_changed = false;
};
