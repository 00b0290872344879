/*
 * Loads one archive group, whole or as a selection of name hashes, and hands its packed entries on
 * as blocks of the input arena. Run reads a whole group front to back in batches, which ReadBatch
 * splits into one block per entry, and seeks to selected entries one by one. m_remaining counts
 * the expected entries neither committed nor reported missing; Run reports what is left at the
 * end. m_inFlight names the block that Run must free when a step throws or stops early.
 */
#include "resources/XArchiveLoadJob.h"

#include "core/XFile.h"
#include "core/XMemory.h"
#include "core/XTrace.h"
#include "resources/XAdoptionBudget.h"
#include "resources/XArchiveEntry.h"
#include "resources/XResourceBuffer.h"

XArchiveLoadJob::XArchiveLoadJob(XFile& file, const XArchiveEntry* entries, int count, uint64_t dataStart,
                                 XResourceBuffer& arena, uint32_t groupHash, const uint32_t* selection,
                                 int selectionCount, int32_t expected, os::Event& done)
    : m_file(file), m_entries(entries), m_count(count), m_dataStart(dataStart), m_arena(arena),
      m_groupHash(groupHash), m_hasSelection(selection != nullptr), m_remaining(expected), m_done(done)
{
    // The hashes are copied, but the entry table is only pointed to, by the job and by its blocks,
    // and must outlast their use. A selection with no hashes reads nothing, whereas a null one
    // reads the whole group.
    for (int i = 0; selection && i < selectionCount; ++i)
        m_selection.Add(selection[i]);
}

void XArchiveLoadJob::Cancel()
{
    // The flag goes up before the signals, so a wait woken by them finds it set; the loader may be
    // waiting on either event.
    m_cancelled = true;
    m_space.Set();
    m_room.Set();
}

void XArchiveLoadJob::Run()
{
    m_arena.AddSpaceWaiter(&m_space);
    bool going = true;
    try {
        if (m_hasSelection) {
            for (int i = 0; going && i < m_selection.GetCount() && m_remaining > 0; ++i) {
                // A hash the group lacks is passed over without lowering m_remaining, so if it was
                // expected the closing notice reports it.
                const int index = FindEntry(m_selection[i]);
                if (index >= 0)
                    going = ReadSelected(index);
            }
        } else {
            m_file.Seek(static_cast<int64_t>(m_dataStart), os::FILE_BEGIN);
            for (int first = 0; going && first < m_count;) {
                uint64_t sum = 0;
                int n = 0;
                // A batch has at least one entry, even one larger than the arena, which ReadBatch
                // reports. With a capacity of 100, packed sizes of 60, 30 and 20 give a batch of
                // two, unless kBatchBytes ends it sooner, as 110 would not fit.
                while (first + n < m_count && n < kMaxBatchEntries) {
                    const uint32_t packed = m_entries[first + n].packedSize;
                    if (n > 0 && sum + packed > m_arena.GetCapacity())
                        break;
                    sum += packed;
                    ++n;
                    if (sum >= kBatchBytes)
                        break;
                }
                going = ReadBatch(first, n);
                first += n;
            }
        }
    } catch (QDV_EXCEPTION_TYPE kind) {
        TraceError("Archive group 0x%08x: read failed (exception %d); %d entries will not arrive", m_groupHash,
                     static_cast<int>(kind), m_remaining);
    } catch (...) {
        TraceError("Archive group 0x%08x: the loader failed; %d entries will not arrive", m_groupHash, m_remaining);
    }
    if (m_inFlight) {
        m_arena.Free(m_inFlight);
        m_inFlight = nullptr;
    }
    if (m_remaining > 0 && !m_cancelled)
        SendNotice(m_remaining);
    m_arena.RemoveSpaceWaiter(&m_space);
    // Stored before the signal, so a thread that wakes on m_done finds the job marked as ended.
    m_ended.store(true, std::memory_order_release);
    m_done.Set();
}

int XArchiveLoadJob::FindEntry(uint32_t hash) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_entries[i].nameHash == hash)
            return i;
    }
    return -1;
}

void XArchiveLoadJob::Label(XResourceBlock* block, int index)
{
    block->groupHash = m_groupHash;
    block->count = 1;
    block->entry = &m_entries[index];
    block->missing = 0;
}

bool XArchiveLoadJob::Prepare(XResourceBlock* block)
{
    const XArchiveEntry& entry = *block->entry;
    // True also when no buffer is prepared: the block is still committed and its entry goes
    // through the output arena. False means that the wait for the budget was stopped.
    if (!m_budget || entry.unpackedSize == 0 || !m_budget->Adopts(entry.kind) ||
        !m_budget->CanEverTake(entry.unpackedSize))
        return true;
    // The budget comes back as the decompression thread takes the entries committed before
    // this one.
    if (!m_budget->TakeWaiting(entry.unpackedSize, m_room, m_cancelled))
        return false;
    uint8_t* bytes;
    try {
        bytes = static_cast<uint8_t*>(EngineAlloc(entry.unpackedSize));
    } catch (QDV_EXCEPTION_TYPE) {
        // The entry goes through the output arena, whose memory is there already.
        m_budget->Give(entry.unpackedSize);
        return true;
    }
    // The first write to each page faults it in: here rather than on the decompression thread.
    for (uint32_t at = 0; at < entry.unpackedSize; at += kPageBytes)
        bytes[at] = 0;
    block->adopted = bytes;
    return true;
}

void XArchiveLoadJob::SendNotice(int32_t missing)
{
    XResourceBlock* block = m_arena.AllocateWaiting(0, m_space, m_cancelled);
    if (!block)
        return;
    block->groupHash = m_groupHash;
    block->count = 0;
    block->entry = nullptr;
    block->missing = missing;
    m_arena.Commit(block);
    // Entries reported here are taken off, so that the closing notice in Run does not report them
    // twice.
    m_remaining -= missing;
}

XResourceBlock* XArchiveLoadJob::AllocateForRead(uint32_t size)
{
    // A block as large as the whole arena can only go where it is.
    if (static_cast<uint64_t>(size) + kReadAlignment - 1 > m_arena.GetCapacity())
        return m_arena.AllocateWaiting(size, m_space, m_cancelled);
    // The read copies what the file has read ahead, then goes on from there.
    const size_t ahead = m_file.GetReadAhead() < size ? m_file.GetReadAhead() : size;
    // With 700 bytes read ahead and an alignment of 512, the skew would be 188.
    const uint32_t skew = static_cast<uint32_t>(ahead % kReadAlignment);
    return m_arena.AllocateWaiting(size, m_space, m_cancelled, kReadAlignment, skew);
}

bool XArchiveLoadJob::ReadBatch(int first, int n)
{
    uint64_t sum = 0;
    for (int k = 0; k < n; ++k)
        sum += m_entries[first + k].packedSize;
    if (sum > m_arena.GetCapacity()) {
        // Only a batch of one entry can be this large: the batch rule stops before the arena
        // would overflow.
        TraceError("Archive group 0x%08x: entry 0x%08x is %llu bytes packed, more than the %u-byte input arena",
                     m_groupHash, m_entries[first].nameHash, static_cast<unsigned long long>(sum), m_arena.GetCapacity());
        // The file stays where it is and the gap is added up, so oversized entries in a row cost
        // one seek, and none when no read follows.
        m_skip += sum;
        SendNotice(n);
        return !m_cancelled;
    }
    if (m_skip > 0) {
        m_file.Seek(static_cast<int64_t>(m_skip), os::FILE_CURRENT);
        m_skip = 0;
    }
    XResourceBlock* block = AllocateForRead(static_cast<uint32_t>(sum));
    if (!block)
        return false;
    // Recorded before the read, which may throw; Run then frees the block.
    m_inFlight = block;
    m_file.Read(block->address, static_cast<size_t>(sum));
    if (n == 1) {
        Label(block, first);
        if (!Prepare(block))
            return false;
        m_inFlight = nullptr;
        m_arena.Commit(block);
        --m_remaining;
        return true;
    }
    uint32_t sizes[kMaxBatchEntries];
    XResourceBlock* pieces[kMaxBatchEntries];
    for (int k = 0; k < n; ++k)
        sizes[k] = m_entries[first + k].packedSize;
    // Too few free slots: the decompression thread frees input blocks as it goes.
    while (!m_arena.SplitBlock(block, n, sizes, pieces)) {
        // The split is tried again after each wait, as m_room also serves the budget wait and
        // Cancel.
        if (!m_arena.WaitForSlots(n, m_room, m_cancelled))
            return false;
    }
    m_inFlight = nullptr;
    // Each piece goes as soon as it is ready: preparing the next one's buffer overlaps the
    // inflating of this one.
    for (int k = 0; k < n; ++k) {
        Label(pieces[k], first + k);
        if (!Prepare(pieces[k])) {
            // The blocks from k on are not committed and no longer covered by m_inFlight, so they
            // are freed here.
            for (int rest = k; rest < n; ++rest)
                m_arena.Free(pieces[rest]);
            return false;
        }
        m_arena.Commit(pieces[k]);
        --m_remaining;
    }
    return true;
}

bool XArchiveLoadJob::ReadSelected(int index)
{
    const XArchiveEntry& entry = m_entries[index];
    // The read starts on a sector boundary and DropFront removes the extra bytes. With a mask of
    // 511, offset 1300 gives a pad of 276 and a read from 1024.
    const uint32_t pad = entry.fileOffset & kSectorMask;
    const uint64_t size = static_cast<uint64_t>(entry.packedSize) + pad;
    if (size > m_arena.GetCapacity()) {
        TraceError("Archive group 0x%08x: entry 0x%08x is %u bytes packed, more than the %u-byte input arena",
                     m_groupHash, entry.nameHash, entry.packedSize, m_arena.GetCapacity());
        SendNotice(1);
        return !m_cancelled;
    }
    m_file.Seek(static_cast<int64_t>(entry.fileOffset - pad), os::FILE_BEGIN);
    XResourceBlock* block = AllocateForRead(static_cast<uint32_t>(size));
    if (!block)
        return false;
    m_inFlight = block;
    m_file.Read(block->address, static_cast<size_t>(size));
    m_arena.DropFront(block, pad);
    Label(block, index);
    if (!Prepare(block))
        return false;
    m_inFlight = nullptr;
    m_arena.Commit(block);
    --m_remaining;
    return true;
}
