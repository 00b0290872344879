/*
 * Hands out blocks from one fixed stretch of memory, described by a fixed pool of slots that are
 * linked in order of offset. A producer allocates a block, fills it and commits it; a consumer
 * fetches the ready block, uses it and frees it. Whatever lies between linked blocks is free
 * space, so there is no separate free list. One lock guards the list, the pool and the waiter
 * lists, and the private helpers expect it to be held. Commits wake those waiting for ready
 * blocks, and frees wake those waiting for space or slots.
 */
#include "resources/XResourceBuffer.h"

#include "core/XMemory.h"
#include "core/XScopedLock.h"

#include <cinttypes>
#include <cstring>

XResourceBuffer::~XResourceBuffer()
{
    // Blocks never consumed may still own a separate buffer, which the arena's memory does not
    // include.
    for (XResourceBlock* block = m_head; block; block = block->next)
        EngineFree(block->adopted);
    EngineFree(m_memory);
    delete[] m_pool;
}

bool XResourceBuffer::Init(uint32_t size)
{
    if (m_memory)
        return false;
    m_memory = static_cast<uint8_t*>(EngineAlloc(size));
    m_capacity = size;
    m_pool = new XResourceBlock[m_poolSize];
    // A zeroed slot has 'inUse' 0, which marks it as free.
    std::memset(m_pool, 0, sizeof(XResourceBlock) * m_poolSize);
    return m_memory != nullptr;
}

XResourceBlock* XResourceBuffer::TakeSlot()
{
    for (int i = 0; i < m_poolSize; ++i) {
        XResourceBlock* slot = &m_pool[i];
        if (!slot->inUse) {
            // Clearing also wipes the 'adopted' pointer of the slot's last use, so its buffer must
            // have been taken over before the block was freed.
            std::memset(slot, 0, sizeof(*slot));
            slot->inUse = 1;
            return slot;
        }
    }
    return nullptr;
}

void XResourceBuffer::ReleaseSlot(XResourceBlock* block)
{
    // The linked count is left alone, so this also serves a slot that was taken but never linked.
    block->next = nullptr;
    block->prev = nullptr;
    block->inUse = 0;
}

void XResourceBuffer::LinkBefore(XResourceBlock* block, XResourceBlock* before)
{
    block->next = before;
    block->prev = before->prev;
    (before->prev ? before->prev->next : m_head) = block;
    before->prev = block;
    ++m_linkedCount;
}

void XResourceBuffer::LinkAfter(XResourceBlock* block, XResourceBlock* after)
{
    // A null 'after' is meant for the empty list: the block then becomes both head and tail.
    block->prev = after;
    block->next = after ? after->next : nullptr;
    if (after)
        after->next = block;
    else
        m_head = block;
    (block->next ? block->next->prev : m_tail) = block;
    ++m_linkedCount;
}

XResourceBlock* XResourceBuffer::Allocate(uint32_t size, uint32_t alignment, uint32_t skew)
{
    XScopedLock lock(m_lock);
    // Sizes are stored as int32_t, and the mask arithmetic below needs a power of two. A null
    // result does not tell an impossible request from a lack of room.
    if (!m_memory || size > m_capacity || size > static_cast<uint32_t>(INT32_MAX) || alignment == 0 ||
        (alignment & (alignment - 1)) != 0)
        return nullptr;
    XResourceBlock* block = TakeSlot();
    if (!block)
        return nullptr;
    const uintptr_t mask = alignment - 1;
    // The first offset at or after 'at' whose address plus the skew is on the boundary.
    auto place = [&](uint64_t at) {
        // With memory at 0x10000, alignment 64 and skew 10, offset 0 moves to 54, since 54 + 10 is
        // 64. The outer mask turns a full step of 64 into 0 for a place that already fits.
        const uintptr_t address = reinterpret_cast<uintptr_t>(m_memory) + static_cast<uintptr_t>(at) + skew;
        return at + ((alignment - (address & mask)) & mask);
    };
    uint64_t cursor = 0;
    XResourceBlock* before = nullptr;
    for (XResourceBlock* linked = m_head; linked; linked = linked->next) {
        const uint64_t start = place(cursor);
        // First fit: with blocks at 0-100 and 300-400, a request for 150 unaligned bytes goes to
        // offset 100. The first comparison keeps the subtraction from wrapping and lets no empty
        // block slip in front of one at the same offset.
        if (start < linked->offset && linked->offset - start >= size) {
            cursor = start;
            before = linked;
            break;
        }
        cursor = linked->offset + static_cast<uint32_t>(linked->size);
    }
    if (!before) {
        cursor = place(cursor);
        // An empty block also needs an offset below the capacity, so it too has to wait when the
        // arena is full to its last byte.
        if (!(cursor < m_capacity && m_capacity - cursor >= size)) {
            ReleaseSlot(block);
            return nullptr;
        }
    }
    block->offset = static_cast<uint32_t>(cursor);
    block->size = static_cast<int32_t>(size);
    block->address = m_memory + cursor;
    block->state = XResourceBlock::kBusy;
    if (before)
        LinkBefore(block, before);
    else
        LinkAfter(block, m_tail);
    return block;
}

XResourceBlock* XResourceBuffer::AllocateWaiting(uint32_t size, os::Event& space, const std::atomic<bool>& stop,
                                                 uint32_t alignment, uint32_t skew)
{
    // 'space' must be registered as a space waiter, or no Free will wake this loop. Whoever sets
    // 'stop' must signal the event afterwards. A size that can never fit waits until that stop, so
    // callers check it first.
    for (;;) {
        if (stop)
            return nullptr;
        if (XResourceBlock* block = Allocate(size, alignment, skew))
            return block;
        space.Wait();
    }
}

XResourceBlock* XResourceBuffer::SplitBlock(XResourceBlock* block, int n, const uint32_t* sizes, XResourceBlock** pieces)
{
    XScopedLock lock(m_lock);
    if (!block || !block->inUse || n < 1)
        return nullptr;
    if (pieces)
        pieces[0] = block;
    // The sizes are not looked at here: a single piece keeps the whole block.
    if (n == 1)
        return block;
    uint64_t total = 0;
    for (int k = 0; k < n; ++k)
        total += sizes[k];
    // Tested before the block is changed, so a refusal leaves it whole.
    if (total > static_cast<uint64_t>(block->size) || n > m_poolSize - m_linkedCount)
        return nullptr;
    XResourceBlock* previous = block;
    // A block at offset 1000 of 600 bytes, split into 100, 200 and 250, gives pieces at 1000, 1100
    // and 1300. The last 50 bytes belong to no piece and become free space.
    uint32_t offset = block->offset + sizes[0];
    block->size = static_cast<int32_t>(sizes[0]);
    for (int k = 1; k < n; ++k) {
        XResourceBlock* piece = TakeSlot();
        if (!piece)
            ThrowEngineException(QDV_EXCEPTION_STREAMING_SLOT_EXHAUSTED);
        piece->offset = offset;
        piece->size = static_cast<int32_t>(sizes[k]);
        piece->address = m_memory + offset;
        // Pieces start out busy, so each is invisible to FetchReady until its own Commit.
        piece->state = XResourceBlock::kBusy;
        LinkAfter(piece, previous);
        if (pieces)
            pieces[k] = piece;
        previous = piece;
        offset += sizes[k];
    }
    return block;
}

bool XResourceBuffer::WaitForSlots(int count, os::Event& wake, const std::atomic<bool>& stop)
{
    if (count > m_poolSize)
        return false;
    {
        XScopedLock lock(m_lock);
        if (m_poolSize - m_linkedCount >= count)
            return true;
        // Registered under the same lock as the test above, so a Free cannot fall between the two
        // unnoticed.
        m_slotWaiters.Add(SlotWaiter{&wake, count});
    }
    bool enough = false;
    while (!enough && !stop) {
        wake.Wait();
        XScopedLock lock(m_lock);
        // Another thread may have taken slots since the signal, so the count is tested again. A
        // true result reserves nothing.
        enough = m_poolSize - m_linkedCount >= count;
    }
    // The entry holds a bare pointer to the caller's event and must go before the caller can
    // destroy it.
    XScopedLock lock(m_lock);
    for (int i = 0; i < m_slotWaiters.GetCount(); ++i) {
        if (m_slotWaiters[i].wake == &wake) {
            m_slotWaiters.RemoveAt(i);
            break;
        }
    }
    return enough;
}

void XResourceBuffer::SignalSlotWaiters()
{
    for (const SlotWaiter& waiter : m_slotWaiters) {
        // A waiter for 10 slots is left asleep while only 9 are free.
        if (m_poolSize - m_linkedCount >= waiter.count)
            waiter.wake->Set();
    }
}

void XResourceBuffer::DropFront(XResourceBlock* block, uint32_t count)
{
    XScopedLock lock(m_lock);
    if (!block || count > static_cast<uint32_t>(block->size))
        return;
    // Dropping 96 bytes from a 1000-byte block at offset 4096 leaves 904 bytes at 4192. The start
    // only moves up within the block's own range, so the list stays in order.
    block->offset += count;
    block->address += count;
    block->size -= static_cast<int32_t>(count);
}

bool XResourceBuffer::Commit(XResourceBlock* block)
{
    XScopedLock lock(m_lock);
    // All the block's fields must be filled in by now: once the lock is released, a consumer may
    // fetch the block and free it.
    block->state = XResourceBlock::kReady;
    SignalAll(m_readyWaiters);
    return true;
}

XResourceBlock* XResourceBuffer::FetchReady()
{
    XScopedLock lock(m_lock);
    // The lowest offset wins, not the oldest block: one placed later in a lower gap is fetched
    // first. Marking it busy keeps a second consumer from taking it.
    for (XResourceBlock* block = m_head; block; block = block->next) {
        if (block->state == XResourceBlock::kReady) {
            block->state = XResourceBlock::kBusy;
            return block;
        }
    }
    return nullptr;
}

bool XResourceBuffer::Free(XResourceBlock* block)
{
    XScopedLock lock(m_lock);
    if (!block || !block->inUse)
        return false;
    // A block that is both head and tail must be the only one; any other count means the list is
    // damaged, so its state is printed.
    if (block == m_head && block == m_tail && m_linkedCount != 1)
        Dump();
    (block->prev ? block->prev->next : m_head) = block->next;
    (block->next ? block->next->prev : m_tail) = block->prev;
    // The neighbours are joined first, because this clears the block's own links.
    ReleaseSlot(block);
    --m_linkedCount;
    SignalAll(m_spaceWaiters);
    SignalSlotWaiters();
    return true;
}

void XResourceBuffer::AddWaiter(TList<os::Event*>& waiters, os::Event* event)
{
    for (os::Event* registered : waiters) {
        if (registered == event)
            return;
    }
    waiters.AddTail(event);
    // Set at once, so that the new waiter looks for blocks or space that were there before it
    // registered.
    event->Set();
}

void XResourceBuffer::RemoveWaiter(TList<os::Event*>& waiters, os::Event* event)
{
    for (auto* node = waiters.GetHead(); node; node = node->next) {
        if (node->value == event) {
            // The walk must end here, as the node is gone. AddWaiter lets an event in only once,
            // so no second one remains.
            waiters.RemoveNode(node);
            return;
        }
    }
}

void XResourceBuffer::SignalAll(TList<os::Event*>& waiters)
{
    for (os::Event* event : waiters)
        event->Set();
}

void XResourceBuffer::AddReadyWaiter(os::Event* event)
{
    XScopedLock lock(m_lock);
    AddWaiter(m_readyWaiters, event);
}

void XResourceBuffer::RemoveReadyWaiter(os::Event* event)
{
    XScopedLock lock(m_lock);
    RemoveWaiter(m_readyWaiters, event);
}

void XResourceBuffer::AddSpaceWaiter(os::Event* event)
{
    XScopedLock lock(m_lock);
    AddWaiter(m_spaceWaiters, event);
}

void XResourceBuffer::RemoveSpaceWaiter(os::Event* event)
{
    XScopedLock lock(m_lock);
    RemoveWaiter(m_spaceWaiters, event);
}

void XResourceBuffer::Dump(std::FILE* out) const
{
    // Takes no lock itself, because Free calls it with the lock held; other callers use
    // LockedDump.
    for (int i = 0; i < m_poolSize && m_pool; ++i) {
        const XResourceBlock& slot = m_pool[i];
        std::fprintf(out, "[%03d] [%p] %s %p<-P N->%p\n", i, static_cast<const void*>(&slot),
                     slot.inUse ? "IN_USE" : "0", static_cast<const void*>(slot.prev), static_cast<const void*>(slot.next));
    }
    // Pointers print at their full width: 16 digits on a 64-bit machine.
    std::fprintf(out, "Head: 0x%08" PRIxPTR " Tail: 0x%08" PRIxPTR " Count: %d\n", reinterpret_cast<uintptr_t>(m_head),
                 reinterpret_cast<uintptr_t>(m_tail), m_linkedCount);
}

void XResourceBuffer::LockedDump(std::FILE* out)
{
    XScopedLock lock(m_lock);
    Dump(out);
}

bool XResourceBuffer::CheckInvariants()
{
    XScopedLock lock(m_lock);
    int count = 0;
    uint64_t end = 0;
    const XResourceBlock* previous = nullptr;
    for (const XResourceBlock* block = m_head; block; block = block->next) {
        // Gaps between blocks are allowed, overlaps are not: each offset must be at or past the
        // end of the block before.
        if (!block->inUse || block->prev != previous || block->size < 0 || block->offset < end ||
            block->address != m_memory + block->offset)
            return false;
        end = static_cast<uint64_t>(block->offset) + static_cast<uint32_t>(block->size);
        // The count limit also ends the walk if the links form a loop.
        if (end > m_capacity || ++count > m_poolSize)
            return false;
        previous = block;
    }
    return previous == m_tail && count == m_linkedCount;
}

int XResourceBuffer::GetLinkedCount()
{
    XScopedLock lock(m_lock);
    // Only a snapshot: the count may change as soon as the lock is released.
    return m_linkedCount;
}
