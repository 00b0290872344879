/*
 * Moves entries from the packed arena to the unpacked one, a block at a time, on a thread of its
 * own. Each input block is fetched, walked entry by entry and freed only when all its entries have
 * been dealt with. Unless a stop intervenes, an entry leaves as exactly one output block, holding
 * either its bytes or a failure notice, so the receiver can count arrivals. Both waits, for input
 * and for output room, end early on the stop flag.
 */
#include "resources/XDecompressJob.h"

#include "core/XAlignedBuffer.h"
#include "core/XTrace.h"
#include "resources/XAdoptionBudget.h"
#include "resources/XArchiveEntry.h"
#include "resources/XResourceBuffer.h"

#include <utility>

XDecompressJob::XDecompressJob(XResourceBuffer& output, XResourceBuffer& input) : m_output(output), m_input(input)
{
    m_compressor.Init();
    m_input.AddReadyWaiter(&m_ready);
    m_output.AddSpaceWaiter(&m_space);
}

XDecompressJob::~XDecompressJob()
{
    // The arenas hold bare pointers to these events, so they must be withdrawn before the members
    // are destroyed.
    m_input.RemoveReadyWaiter(&m_ready);
    m_output.RemoveSpaceWaiter(&m_space);
}

void XDecompressJob::RequestStop()
{
    // The flag goes first, so that a thread woken by either event finds it set. Both events are
    // needed because the thread may be waiting for input or for output room.
    m_stop = true;
    m_ready.Set();
    m_space.Set();
}

void XDecompressJob::Run()
{
    while (!m_stop)
        RunOnce();
}

bool XDecompressJob::RunOnce(uint32_t waitMs)
{
    XResourceBlock* block;
    for (;;) {
        if (m_stop)
            return false;
        block = m_input.FetchReady();
        if (block)
            break;
        // A wake-up only hints at a ready block, which may already have been taken, so the loop
        // fetches again.
        if (!m_ready.Wait(waitMs))
            return false;
    }
    if (block->missing > 0 || !block->entry) {
        SendNotice(*block, nullptr, block->missing);
    } else {
        uint32_t used = 0;
        // Only a block of one entry carries a buffer of its own.
        uint8_t* own = block->count == 1 ? std::exchange(block->adopted, nullptr) : nullptr;
        for (int32_t k = 0; k < block->count; ++k) {
            // Once the group's last entry is committed the game thread may free the entry
            // table: nothing of an entry is read after its commit.
            const XArchiveEntry& entry = block->entry[k];
            const uint32_t available = static_cast<uint32_t>(block->size) - used;
            // In a 220-byte block, entries of 100, 50 and 70 packed bytes start at 0, 100 and 150.
            // The clamp keeps 'used' within the block when a size is too large, so 'available'
            // cannot wrap below zero.
            const uint32_t packed = entry.packedSize <= available ? entry.packedSize : available;
            Inflate(*block, entry, block->address + used, available, k == 0 ? own : nullptr);
            used += packed;
        }
    }
    m_input.Free(block);
    return true;
}

void XDecompressJob::SendNotice(const XResourceBlock& input, const XArchiveEntry* entry, int32_t missing)
{
    XResourceBlock* notice = m_output.AllocateWaiting(0, m_space, m_stop);
    if (!notice)
        return;
    notice->groupHash = input.groupHash;
    notice->count = 0;
    notice->entry = entry;
    notice->missing = missing;
    m_output.Commit(notice);
}

void XDecompressJob::Inflate(const XResourceBlock& input, const XArchiveEntry& entry, const uint8_t* packed,
                             uint32_t available, uint8_t* own)
{
    // Freed on every way that does not hand it on.
    XAlignedBuffer owned;
    owned.block = own;
    // The budget gets its bytes back as soon as the buffer is taken over, so no return below has
    // to do it.
    if (own && m_budget)
        m_budget->Give(entry.unpackedSize);
    if (entry.packedSize > available) {
        TraceError("Archive entry 0x%08x: %u packed bytes announced, %u in its block", entry.nameHash,
                     entry.packedSize, available);
        SendNotice(input, &entry, 1);
        return;
    }
    // Allocate would refuse such a size every time, and AllocateWaiting would wait until the stop.
    if (entry.unpackedSize > m_output.GetCapacity()) {
        TraceError("Archive entry 0x%08x unpacks to %u bytes, more than the %u-byte output arena", entry.nameHash,
                     entry.unpackedSize, m_output.GetCapacity());
        SendNotice(input, &entry, 1);
        return;
    }
    XResourceBlock* out = m_output.AllocateWaiting(own ? 0 : entry.unpackedSize, m_space, m_stop);
    if (!out)
        return;
    uint32_t length = entry.unpackedSize;
    // Uncompress also succeeds on a stream that ends early, hence the comparison of lengths.
    const bool ok = m_compressor.Uncompress(own ? own : out->address, length, packed, entry.packedSize) &&
                    length == entry.unpackedSize;
    out->groupHash = input.groupHash;
    out->entry = &entry;
    out->count = ok ? static_cast<int32_t>(length) : 0;
    out->missing = ok ? 0 : 1;
    out->adopted = ok ? static_cast<uint8_t*>(std::exchange(owned.block, nullptr)) : nullptr;
    if (!ok)
        TraceError("Archive entry 0x%08x does not inflate to its %u bytes", entry.nameHash, entry.unpackedSize);
    m_output.Commit(out);
}
