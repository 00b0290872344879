/*
 * Keeps checksums of files in a table keyed by name and stores that table on disk between runs.
 * Load fills it through LoadFile and ReadFrom, Check answers from it or adds to it, and Save hands
 * it to SaveFile. The shared m_changed flag decides whether a save touches the disk, so code that
 * alters m_records must also set it.
 */
#include "resources/XRtgCache.h"

#include "core/XFile.h"
#include "core/XFileSystem.h"
#include "core/XMemory.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "core/XTrace.h"
#include "platform/os/File.h"

void XRtgCache::Load(const XResourcePathState& paths)
{
    XPath path;
    if (GetResourcePath(paths, path, RESOURCE_PATH_SEPARATOR, kFileName, RESOURCE_SUBFOLDER_DESIGN)) {
        LoadFile(path);
    } else {
        m_records.RemoveAll();
        m_changed = true;
    }
}

void XRtgCache::Save(const XResourcePathState& paths)
{
    if (!m_changed)
        return;
    XPath path;
    if (CreateResourceFolder(paths, path, RESOURCE_PATH_SEPARATOR, kFileName, RESOURCE_SUBFOLDER_DESIGN))
        SaveFile(path);
}

void XRtgCache::LoadFile(const char* path)
{
    // Set before opening: if the file cannot be opened, the early return leaves the empty table
    // marked as changed, so the next Save creates the file.
    m_changed = true;
    m_records.RemoveAll();
    XFile file;
    if (!file.Open(path, true, false))
        return;
    try {
        ReadFrom(file);
    } catch (QDV_EXCEPTION_TYPE) {
        m_records.RemoveAll();
        file.Close();
        // Kept aside rather than deleted, so that a damaged cache can still be looked at.
        XString aside(path);
        aside += ".bad";
        if (!os::MoveFile(path, aside.GetText()))
            TraceMessage("The damaged cache %s cannot be renamed to %s", path, aside.GetText());
        else
            TraceMessage("The damaged cache %s was renamed to %s", path, aside.GetText());
    }
    m_changed = false;
}

void XRtgCache::ReadFrom(XFile& file)
{
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t count = 0;
    file.ReadPod(magic);
    file.ReadPod(version);
    file.ReadPod(count);
    if (magic != kMagic || version != kVersion)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        XRtgCacheRecord record;
        file.ReadPod(record.lastWriteTime);
        file.ReadPod(record.checksum);
        file.ReadPod(record.extra);
        XString name;
        file.ReadString(name);
        // The whole record, name included, is read before this test, because skipping a stale one
        // early would put the next read at the wrong place.
        if (GetFileLastWriteTime(name.GetText()) == record.lastWriteTime)
            m_records.SetAt(name.GetText(), record);
    }
}

bool XRtgCache::SaveFile(const char* path)
{
    if (!m_changed)
        return true;
    XFile file;
    if (!file.Open(path, false, true))
        return false;
    try {
        file.WritePod(kMagic);
        file.WritePod(kVersion);
        file.WritePod(static_cast<uint32_t>(m_records.GetCount()));
        m_records.ForEach([&file](const auto& node) {
            file.WritePod(node.value.lastWriteTime);
            file.WritePod(node.value.checksum);
            file.WritePod(node.value.extra);
            file.WriteString(node.key);
        });
        file.Close();
    } catch (QDV_EXCEPTION_TYPE kind) {
        TraceMessage("The cache %s cannot be written (exception %d)", path, static_cast<int>(kind));
        return false;
    }
    // Cleared only once Close has succeeded, so a failed write is tried again by the next Save.
    m_changed = false;
    return true;
}

bool XRtgCache::Check(const char* name, XRtgCacheRecord& record)
{
    // Taken before the checksum is computed: if the file changes during the read, the older time
    // is stored and the next Check computes again.
    const int64_t time = GetFileLastWriteTime(name);
    if (time == 0)
        return false;
    XString key(name);
    LowerAscii(key);
    if (const XRtgCacheRecord* cached = m_records.LookupPointer(key.GetText())) {
        if (cached->lastWriteTime == time) {
            // A hit overwrites the caller's 'extra' too; only a miss keeps it and stores it.
            record = *cached;
            return true;
        }
    }
    if (!ComputeFileChecksum(name, record.checksum))
        return false;
    record.lastWriteTime = time;
    m_records.SetAt(key.GetText(), record);
    m_changed = true;
    return true;
}
