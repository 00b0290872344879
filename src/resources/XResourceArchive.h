#pragma once
// XResourceArchive, a reader of the data archive's format (XArchiveEntry.h): "data.qdv" or a
// content archive. It knows the group directory, and while a group request streams, that
// group's entry table, which the blocks in flight point into. A request (LoadGroup) reads the
// entry table on the calling thread, checks every offset, size and count against the file,
// and starts a loader thread (XArchiveLoadJob) that reads the packed bytes into the
// destination arena. One request per archive at a time: a new request waits for the previous
// loader to end. The game thread calls every operation; the loader thread alone touches the
// file while its job runs.
//
// Failures: an archive that cannot be opened, is of another version or whose directory does
// not fit in the file throws QDV_EXCEPTION_TYPE 1 from Open. A group the directory does not
// name gives 0 entries; a group whose table or data do not fit in the file, or whose loader
// cannot start, gives -1 (and says why in the log).

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "platform/os/Event.h"
#include "platform/os/Thread.h"
#include "resources/XArchiveEntry.h"

#include <cstdint>

class XAdoptionBudget;
class XArchiveLoadJob;
class XFile;
class XResourceBuffer;

class XResourceArchive {
public:
    XResourceArchive();
    ~XResourceArchive();
    XResourceArchive(const XResourceArchive&) = delete;
    XResourceArchive& operator=(const XResourceArchive&) = delete;

    // opening
    bool Open(const char* path, XResourceBuffer* arena);
    // The same over a stream already open for reading (a memory block, in tests and fuzzing).
    bool OpenStream(TAutoPtr<XFile> stream, XResourceBuffer* arena);
    bool IsOpen() const { return m_file.Get() != nullptr; }
    // Stops a running loader, closes the file and forgets the directory and the entry table.
    void Close();
    // Lets the loaders prepare buffers of their own for the entries of adopted kinds (null:
    // none). The budget outlives the archive.
    void SetAdoptionBudget(XAdoptionBudget* budget) { m_budget = budget; }

    // requests
    // The number of entries that will arrive: with a selection, the selected hashes the group
    // holds; else the whole group. 0 for an unknown group, -1 for a refused one.
    int32_t LoadGroup(const char* groupName, const uint32_t* selection = nullptr, int selectionCount = 0);
    int32_t LoadGroupByHash(uint32_t groupHash, const uint32_t* selection = nullptr, int selectionCount = 0);
    // True while a loader runs; notices the end of one (polled, no wait) and releases it.
    bool IsLoading();
    void ClearGroup();

    // the directory
    // The file offset of the group, 0 when the directory has none.
    uint32_t FindGroup(uint32_t groupHash) const;
    uint32_t FindGroupByName(const char* groupName) const;
    uint32_t GetVersion() const { return m_version; }
    uint8_t GetFlags() const { return m_flags; }
    int GetGroupCount() const { return m_directory.GetCount(); }
    const XArchiveGroupRecord& GetGroup(int index) const { return m_directory[index]; }
    // The entry table of the last request.
    int GetEntryCount() const { return m_entries.GetCount(); }
    const XArchiveEntry* GetEntries() const { return m_entries.GetData(); }

private:
    void ReadDirectory();
    // Reads and checks the table of the group at 'offset'; false (logged) when it does not fit.
    bool ReadEntryTable(uint32_t groupHash, uint32_t offset, uint64_t& dataStart);
    void StopLoader();

    TAutoPtr<XFile> m_file;
    int64_t m_fileSize = 0;
    uint32_t m_version = 0;
    uint8_t m_flags = 0;
    TArray<XArchiveGroupRecord> m_directory;
    bool m_groupLoaded = false;
    TArray<XArchiveEntry> m_entries;
    XResourceBuffer* m_arena = nullptr;
    XAdoptionBudget* m_budget = nullptr;
    TAutoPtr<XArchiveLoadJob> m_job;
    os::Event m_jobDone;
    os::Thread m_loader;
};
