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
// The kinds are set by the game thread; every operation may run on any thread.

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
    bool TryTake(uint64_t bytes)
    {
        uint64_t taken = m_taken.load(std::memory_order_relaxed);
        do {
            if (bytes > m_limit || taken > m_limit - bytes)
                return false;
        } while (!m_taken.compare_exchange_weak(taken, taken + bytes, std::memory_order_relaxed));
        return true;
    }
    void Give(uint64_t bytes) { m_taken.fetch_sub(bytes, std::memory_order_relaxed); }
    uint64_t GetTaken() const { return m_taken.load(std::memory_order_relaxed); }

private:
    const uint64_t m_limit;
    std::atomic<uint64_t> m_taken{0};
    std::atomic<uint32_t> m_kinds{0};
};
