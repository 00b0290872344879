#pragma once
// XResourceBuffer, a fixed-size memory arena that hands blocks from producer threads to one
// consumer. A producer allocates a block (first fit: the lowest gap large enough), fills it
// and commits it; the consumer fetches the ready block with the lowest offset and frees it.
// Blocks come from a pool of 512 slots, linked in offset order; they never overlap.
//
// Threads: every operation but Init, Dump and destruction takes the arena's lock, and every
// change to a block's place (offset, size, links) happens under it; the bytes of a block are
// written by its producer between Allocate and Commit and read by its consumer between
// FetchReady and Free, outside the lock. Waiters register an auto-reset event: Commit signals
// every ready waiter, Free every space waiter, always under the lock. A waiter's event is
// signalled once when it registers, so its first wait returns at once and it looks again.
// Allocate answers null when no gap or no slot is free; the producer then waits for space. A
// producer that needs many slots at once (to split a block) waits for them with WaitForSlots,
// whose event Free signals only once that many are free: on a busy core every wake of a
// waiter that cannot go on yet costs two thread switches.
// A producer may ask for a block placed on a boundary (the lowest gap that holds the block
// once its start is moved up to the boundary): a reader then gets its bytes straight from the
// file rather than through the file's own small buffer.
// Destroying the arena frees the 'adopted' buffers of the blocks still linked, so it must
// outlive every thread that uses it.

#include "core/TArray.h"
#include "core/TList.h"
#include "platform/os/CriticalSection.h"
#include "platform/os/Event.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

struct XArchiveEntry;

struct XResourceBlock {
    static constexpr int32_t kReady = 0;
    static constexpr int32_t kBusy = 1;  // being filled, or taken by the consumer

    uint32_t offset;
    int32_t size;
    uint8_t* address;
    // set by the producer
    uint32_t groupHash;
    int32_t count;  // entries in an input block; the unpacked length in an output block
    const XArchiveEntry* entry;
    // Entries of the group that will not arrive; a block with missing > 0 is a failure notice
    // and carries no data to use.
    int32_t missing;
    // An output block of no size whose entry was inflated into a buffer of its own
    // (EngineAlloc, 'count' bytes) for a handler that takes the bytes as they are. Whoever
    // holds the block owns the buffer; the arena frees those of the blocks still linked when
    // it is destroyed.
    uint8_t* adopted;
    // the arena's
    int32_t state;
    XResourceBlock* next;
    XResourceBlock* prev;
    uint8_t inUse;
};

class XResourceBuffer {
public:
    static constexpr int kPoolSize = 512;

    XResourceBuffer() = default;
    XResourceBuffer(const XResourceBuffer&) = delete;
    XResourceBuffer& operator=(const XResourceBuffer&) = delete;
    virtual ~XResourceBuffer();

    // Allocates the memory (out of memory throws kind 0) and the pool; once per arena.
    bool Init(uint32_t size);
    bool IsInitialized() const { return m_memory != nullptr; }
    uint32_t GetCapacity() const { return m_capacity; }

    // producers
    // With 'alignment' (a power of two) above 1, the block's address plus 'skew' is a multiple
    // of it.
    XResourceBlock* Allocate(uint32_t size, uint32_t alignment = 1, uint32_t skew = 0);
    // Allocate, waiting on 'space' (registered as a space waiter) while nothing fits; null
    // once 'stop' is set (whoever sets it signals 'space').
    XResourceBlock* AllocateWaiting(uint32_t size, os::Event& space, const std::atomic<bool>& stop,
                                    uint32_t alignment = 1, uint32_t skew = 0);
    // Cuts the block into n pieces laid end to end, piece k 'sizes[k]' bytes (the sizes must
    // add up to at most the block's size), and lists them in 'pieces' when given (the block
    // itself first). The pieces after the first take n - 1 free slots; null, with nothing
    // changed, when there are not that many. n = 1 changes nothing.
    XResourceBlock* SplitBlock(XResourceBlock* block, int n, const uint32_t* sizes, XResourceBlock** pieces = nullptr);
    // Waits on 'wake' until 'count' slots (at most the pool's) are free; false once 'stop' is
    // set (whoever sets it signals 'wake').
    bool WaitForSlots(int count, os::Event& wake, const std::atomic<bool>& stop);
    // Moves the block's start forward by 'count' bytes (at most its size).
    void DropFront(XResourceBlock* block, uint32_t count);
    bool Commit(XResourceBlock* block);

    // the consumer
    XResourceBlock* FetchReady();
    bool Free(XResourceBlock* block);

    // waiters
    void AddReadyWaiter(os::Event* event);
    void RemoveReadyWaiter(os::Event* event);
    void AddSpaceWaiter(os::Event* event);
    void RemoveSpaceWaiter(os::Event* event);

    // diagnostics
    // One line a pool slot, then the head, tail and linked count.
    void Dump(std::FILE* out = stdout) const;
    void LockedDump(std::FILE* out = stdout);
    // True when the linked blocks are in offset order, inside the memory, without overlap,
    // all in use, and as many as the count says.
    bool CheckInvariants();
    int GetLinkedCount();

private:
    XResourceBlock* TakeSlot();
    void ReleaseSlot(XResourceBlock* block);
    void LinkBefore(XResourceBlock* block, XResourceBlock* before);
    void LinkAfter(XResourceBlock* block, XResourceBlock* after);
    static void AddWaiter(TList<os::Event*>& waiters, os::Event* event);
    static void RemoveWaiter(TList<os::Event*>& waiters, os::Event* event);
    static void SignalAll(TList<os::Event*>& waiters);
    void SignalSlotWaiters();

    struct SlotWaiter {
        os::Event* wake;
        int count;
    };

    uint8_t* m_memory = nullptr;
    uint32_t m_capacity = 0;
    XResourceBlock* m_pool = nullptr;
    XResourceBlock* m_head = nullptr;
    XResourceBlock* m_tail = nullptr;
    int32_t m_linkedCount = 0;
    int32_t m_poolSize = kPoolSize;
    os::CriticalSection m_lock;
    TList<os::Event*> m_readyWaiters;
    TList<os::Event*> m_spaceWaiters;
    TArray<SlotWaiter> m_slotWaiters;
};
