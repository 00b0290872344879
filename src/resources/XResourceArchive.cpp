/*
 * Opens a data archive, keeps its group directory in memory and starts one loader thread per group
 * request. Opening reads and checks the header and directory; a request then looks up the group,
 * reads and checks its entry table, counts what will arrive and hands the table to a load job. The
 * file, the entry table and the job are shared with that thread, so each path that replaces or
 * releases them first waits for the loader or cancels it. The end of a loader is noticed by
 * polling, and that poll also joins the thread.
 */
#include "resources/XResourceArchive.h"

#include "core/HashNameNoCase.h"
#include "core/XFile.h"
#include "core/XMemory.h"
#include "core/XTrace.h"
#include "resources/XArchiveLoadJob.h"
#include "resources/XResourceBuffer.h"

#include <cstring>

namespace {

uint32_t LoadU32(const uint8_t* bytes)
{
    // The copy allows records at unaligned addresses; the value is taken in the machine's own byte
    // order.
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

} // namespace

XResourceArchive::XResourceArchive() = default;

XResourceArchive::~XResourceArchive()
{
    Close();
}

bool XResourceArchive::Open(const char* path, XResourceBuffer* arena)
{
    // The new file is opened before OpenStream closes the old one, so a path that cannot be opened
    // leaves the current archive as it was.
    TAutoPtr<XFile> file(new XFile);
    if (!file->Open(path, true, true))
        ThrowFileError(path);
    return OpenStream(std::move(file), arena);
}

bool XResourceArchive::OpenStream(TAutoPtr<XFile> stream, XResourceBuffer* arena)
{
    Close();
    m_file = std::move(stream);
    m_arena = arena;
    try {
        ReadDirectory();
    } catch (QDV_EXCEPTION_TYPE) {
        // A half-read directory must not stay behind: after the throw IsOpen answers false.
        Close();
        throw;
    }
    return true;
}

void XResourceArchive::ReadDirectory()
{
    m_fileSize = m_file->GetSize();
    m_file->ReadPod(m_version);
    if (m_version != archive::kVersion) {
        TraceError("Data archive of version %u; this engine reads version %u", m_version, archive::kVersion);
        ThrowFileError(m_file->GetFileName());
    }
    uint32_t groupCount = 0;
    m_file->ReadPod(groupCount);
    m_file->ReadPod(m_flags);
    // Dividing the room in the file, instead of multiplying the count, keeps a huge count from
    // overflowing. It also bounds the allocation below by the file's size.
    if (groupCount > (m_fileSize - archive::kHeaderSize) / XArchiveGroupRecord::kStoredSize) {
        TraceError("Data archive names %u groups; its directory does not fit in the file", groupCount);
        ThrowFileError(m_file->GetFileName());
    }
    TArray<uint8_t> bytes;
    bytes.SetSize(static_cast<int>(groupCount * XArchiveGroupRecord::kStoredSize));
    m_file->Read(bytes.GetData(), static_cast<size_t>(bytes.GetCount()));
    m_directory.SetSize(static_cast<int>(groupCount));
    for (uint32_t i = 0; i < groupCount; ++i) {
        const uint8_t* record = bytes.GetData() + i * XArchiveGroupRecord::kStoredSize;
        m_directory[static_cast<int>(i)] = {LoadU32(record), LoadU32(record + 4)};
    }
}

void XResourceArchive::StopLoader()
{
    if (!m_job)
        return;
    // The thread runs inside the job, so the job may go only after the join. The event is reset
    // because the job's closing signal would otherwise still be set when the next job is polled.
    m_job->Cancel();
    m_loader.Join();
    m_job.Reset();
    m_jobDone.Reset();
}

void XResourceArchive::Close()
{
    // The loader must end first, since it reads from the file and uses the entry table released
    // below.
    StopLoader();
    ClearGroup();
    m_directory.RemoveAll();
    m_file.Reset();
    m_fileSize = 0;
    m_version = 0;
    m_flags = 0;
}

void XResourceArchive::ClearGroup()
{
    m_entries.RemoveAll();
    m_groupLoaded = false;
}

bool XResourceArchive::IsLoading()
{
    if (!m_job)
        return false;
    // The flag is raised just before the event is signalled, so in between the loader still counts
    // as running and the next poll settles it.
    if (!m_job->HasEnded() || !m_jobDone.Wait(0))
        return true;
    m_loader.Join();
    m_job.Reset();
    return false;
}

uint32_t XResourceArchive::FindGroup(uint32_t groupHash) const
{
    // The first record wins if a hash occurs twice. Offset 0 can mean 'not found' because the
    // archive's header lies there.
    for (const XArchiveGroupRecord& group : m_directory) {
        if (group.nameHash == groupHash)
            return group.fileOffset;
    }
    return 0;
}

uint32_t XResourceArchive::FindGroupByName(const char* groupName) const
{
    return FindGroup(HashNameNoCase(groupName));
}

int32_t XResourceArchive::LoadGroup(const char* groupName, const uint32_t* selection, int selectionCount)
{
    return LoadGroupByHash(HashNameNoCase(groupName), selection, selectionCount);
}

bool XResourceArchive::ReadEntryTable(uint32_t groupHash, uint32_t offset, uint64_t& dataStart)
{
    const uint64_t size = static_cast<uint64_t>(m_fileSize);
    // The sum is made in 64 bits, so an offset near 4 GiB cannot wrap. Passing this test also
    // keeps the subtraction in the count check below from going negative.
    if (static_cast<uint64_t>(offset) + 4 > size) {
        TraceError("Archive group 0x%08x: its offset %u lies outside the file", groupHash, offset);
        return false;
    }
    m_file->Seek(offset, os::FILE_BEGIN);
    uint32_t count = 0;
    m_file->ReadPod(count);
    if (count > (size - offset - 4) / XArchiveEntry::kStoredSize || count > static_cast<uint32_t>(INT32_MAX)) {
        TraceError("Archive group 0x%08x: a table of %u entries does not fit in the file", groupHash, count);
        return false;
    }
    TArray<uint8_t> bytes;
    bytes.SetSize(static_cast<int>(count * XArchiveEntry::kStoredSize));
    m_file->Read(bytes.GetData(), static_cast<size_t>(bytes.GetCount()));
    m_entries.SetSize(static_cast<int>(count));
    dataStart = static_cast<uint64_t>(offset) + 4 + static_cast<uint64_t>(count) * XArchiveEntry::kStoredSize;
    // Two layouts are checked for each entry. A whole-group read takes the packed data back to
    // back from 'dataStart', so the running sum must stay in the file; a selected read goes to the
    // entry's own offset, so that range must fit as well.
    uint64_t sequentialEnd = dataStart;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* stored = bytes.GetData() + i * XArchiveEntry::kStoredSize;
        XArchiveEntry& entry = m_entries[static_cast<int>(i)];
        entry.nameHash = LoadU32(stored);
        entry.unpackedSize = LoadU32(stored + 4);
        entry.packedSize = LoadU32(stored + 8);
        entry.fileOffset = LoadU32(stored + 12);
        entry.kind = stored[16];
        std::memcpy(entry.unused, stored + 17, sizeof(entry.unused));
        sequentialEnd += entry.packedSize;
        if (sequentialEnd > size || static_cast<uint64_t>(entry.fileOffset) + entry.packedSize > size) {
            TraceError("Archive group 0x%08x: entry %u (0x%08x) lies outside the file", groupHash, i, entry.nameHash);
            return false;
        }
    }
    return true;
}

int32_t XResourceArchive::LoadGroupByHash(uint32_t groupHash, const uint32_t* selection, int selectionCount)
{
    while (IsLoading())
        os::Sleep(10);
    // Blocks of the previous request point into the table dropped here, so the caller must be done
    // with them.
    ClearGroup();
    if (!IsOpen())
        return 0;
    const uint32_t offset = FindGroup(groupHash);
    if (offset == 0)
        return 0;
    uint64_t dataStart = 0;
    try {
        if (!ReadEntryTable(groupHash, offset, dataStart)) {
            ClearGroup();
            return -1;
        }
    } catch (QDV_EXCEPTION_TYPE kind) {
        TraceError("Archive group 0x%08x: its table cannot be read (exception %d)", groupHash, static_cast<int>(kind));
        ClearGroup();
        return -1;
    }
    m_groupLoaded = true;
    int32_t expected = m_entries.GetCount();
    if (selection) {
        // With a selection of A, B and X in a group that holds only A and B, 2 entries are
        // expected. A hash listed twice counts twice.
        expected = 0;
        for (int i = 0; i < selectionCount; ++i) {
            bool held = false;
            for (const XArchiveEntry& entry : m_entries)
                held = held || entry.nameHash == selection[i];
            // A hash the group does not hold can never arrive: it is not waited for.
            expected += held ? 1 : 0;
        }
    }
    // No loader is started for nothing, but the entry table stays readable.
    if (expected == 0)
        return 0;
    if (!m_arena || !m_arena->IsInitialized()) {
        // Nothing could ever be read into it: the request would never end.
        TraceError("Archive group 0x%08x: the archive has no arena to stream into", groupHash);
        ClearGroup();
        return -1;
    }
    // The job keeps a bare pointer to the entries, so the array must not be resized or cleared
    // until the job has ended.
    m_job.Reset(new XArchiveLoadJob(*m_file, m_entries.GetData(), m_entries.GetCount(), dataStart, *m_arena, groupHash,
                                    selection, selectionCount, expected, m_jobDone));
    XArchiveLoadJob* job = m_job.Get();
    job->SetAdoptionBudget(m_budget);
    if (!m_loader.Start([job] { job->Run(); })) {
        TraceError("Archive group 0x%08x: the loader thread cannot start", groupHash);
        // No thread was started, so the job can go without a join.
        m_job.Reset();
        ClearGroup();
        return -1;
    }
    return expected;
}
