#pragma once
// XAdoptionBudget, what the streaming threads may spend on entries that are inflated into
// buffers of their own rather than the output arena (for the kinds whose handler adopts
// bytes). The archive loader prepares such a buffer when it reads an entry, touching every
// page so that the decompression thread, which fills it, does not stop for page faults. The
// sizes it prepares come from the archive's table and are only proven when the entry
// inflates, so the bytes prepared and not yet inflated are bounded: the loader takes them
// here, waiting while they do not fit (an entry larger than the whole budget goes through the
// output arena instead), and the decompression thread gives them back as it takes each such
// entry to inflate it, just before it frees the entry's input block.
//
// A loader that had to wait goes on only once the bytes taken have fallen to half the limit
// (lower when its entry needs more room): it then prepares a run of entries at once instead
// of waking for every entry inflated, which on a busy core costs a thread switch each time.
//
// The kinds are set by the game thread; every operation may run on any thread.

#include "core/TArray.h"
#include "platform/os/CriticalSection.h"
#include "platform/os/Event.h"

#include <atomic>
#include <cstdint>

class XAdoptionBudget {
public:
    explicit XAdoptionBudget(uint64_t limit) : m_limit(limit) {}
    XAdoptionBudget(const XAdoptionBudget&) = delete;
    XAdoptionBudget& operator=(const XAdoptionBudget&) = delete;

    // Bit k set: entries of kind k are adopted.
    void SetKinds(uint32_t kinds) { m_kinds.store(kinds, std::memory_order_relaxed); }
    bool Adopts(int kind) const
    {
        return kind >= 0 && kind < 32 && ((m_kinds.load(std::memory_order_relaxed) >> kind) & 1);
    }

    bool CanEverTake(uint64_t bytes) const { return bytes <= m_limit; }
    // False, with nothing taken, when 'bytes' more would pass the limit.
    bool TryTake(uint64_t bytes);
    // Takes 'bytes' (at most the limit), waiting on 'wake' while they do not fit, and once it
    // has waited, until the bytes taken are down to half the limit. False, with nothing taken,
    // once 'stop' is set; whoever sets it signals 'wake'.
    bool TakeWaiting(uint64_t bytes, os::Event& wake, const std::atomic<bool>& stop);
    // Signals the waiters when the bytes taken fall to half the limit or below.
    void Give(uint64_t bytes);
    uint64_t GetTaken() const { return m_taken.load(); }
    // The takes waiting now.
    int GetWaiterCount() const { return m_waiting.load(); }

private:
    void AddWaiter(os::Event* wake);
    void RemoveWaiter(os::Event* wake);

    const uint64_t m_limit;
    std::atomic<uint64_t> m_taken{0};
    std::atomic<uint32_t> m_kinds{0};
    // Read by Give without the lock: a waiter counts itself in before it looks at m_taken,
    // and Give lowers m_taken before it looks here, so one of the two sees the other.
    std::atomic<int> m_waiting{0};
    os::CriticalSection m_lock;
    TArray<os::Event*> m_waiters;
};
