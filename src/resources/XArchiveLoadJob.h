#pragma once
// XArchiveLoadJob, the body of one archive loader thread: it reads the packed entries of one
// group request into the destination arena and commits one block per entry, in table order.
// Without a selection it reads the group's data sequentially in batches of about 9 MiB
// (each batch ends with the entry that reaches 9 MiB, or before an entry that would make it
// larger than the arena, or at 511 entries) and splits each batch into its entries. With a
// selection it seeks to each selected entry, from the 2 KiB boundary below it.
//
// Every entry the request promised arrives, or is accounted for: an entry larger than the
// arena, or the rest of the group after a read error, travels on as a failure notice (a
// block with 'missing' set), so the game thread's pump always completes the request. With an
// adoption budget, an entry of an adopted kind gets a buffer of its own, allocated and its
// pages touched here, before its block is committed (XAdoptionBudget.h). Runs on
// its own thread (or inline in tests); it owns the file until it has signalled 'done'.

#include "core/TArray.h"
#include "platform/os/Event.h"

#include <atomic>
#include <cstdint>

class XAdoptionBudget;
class XFile;
class XResourceBuffer;
struct XArchiveEntry;
struct XResourceBlock;

class XArchiveLoadJob {
public:
    static constexpr uint32_t kBatchBytes = 0x900000;
    static constexpr uint32_t kSectorMask = 0x7ff;
    static constexpr int kMaxBatchEntries = 511;
    // The step at which a prepared buffer is touched: the smallest page size.
    static constexpr uint32_t kPageBytes = 4096;
    // Where in the input arena a read lands: past the bytes the file has read ahead, on a
    // cache line, so that the file reads straight into the arena and not through its own
    // 4 KiB buffer, one system call and one copy a buffer.
    static constexpr uint32_t kReadAlignment = 64;

    // 'entries' and 'count' are the group's table; 'dataStart' the file offset of its first
    // packed byte; 'selection' (copied) the hashes to read, or null for the whole group.
    // 'expected' is the number of entries the request promised.
    XArchiveLoadJob(XFile& file, const XArchiveEntry* entries, int count, uint64_t dataStart, XResourceBuffer& arena,
                    uint32_t groupHash, const uint32_t* selection, int selectionCount, int32_t expected, os::Event& done);

    // Reads the group and signals 'done' as its last act.
    void Run();
    // Asks a running job to stop: it delivers nothing more and ends.
    void Cancel();
    // True once Run is about to signal 'done'. A plain flag, so that the game thread, which
    // polls between every two entries, does not enter the kernel for an event that is not set.
    bool HasEnded() const { return m_ended.load(std::memory_order_acquire); }
    // Set before Run; null prepares no buffers.
    void SetAdoptionBudget(XAdoptionBudget* budget) { m_budget = budget; }

private:
    // Each answers false when the job was cancelled.
    bool ReadBatch(int first, int n);
    bool ReadSelected(int index);
    // A block of 'size' bytes for the next read, placed on kReadAlignment when the arena has
    // room for that; null when the job was cancelled.
    XResourceBlock* AllocateForRead(uint32_t size);
    void Label(XResourceBlock* block, int index);
    // For an entry of an adopted kind, gives the labelled block a buffer of its own, waiting
    // for the budget; false when the job was cancelled meanwhile.
    bool Prepare(XResourceBlock* block);
    void SendNotice(int32_t missing);
    int FindEntry(uint32_t hash) const;

    XFile& m_file;
    const XArchiveEntry* m_entries;
    int m_count;
    uint64_t m_dataStart;
    XResourceBuffer& m_arena;
    uint32_t m_groupHash;
    TArray<uint32_t> m_selection;
    bool m_hasSelection;
    int32_t m_remaining;
    os::Event& m_done;
    os::Event m_space;  // the input arena's space waiter
    // Signalled once the slots or the budget the job waits for are there.
    os::Event m_room;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_ended{false};
    XResourceBlock* m_inFlight = nullptr;  // allocated, not yet committed
    uint64_t m_skip = 0;                   // packed bytes passed over since the last read
    XAdoptionBudget* m_budget = nullptr;
};
