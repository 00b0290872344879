#pragma once
// A private, growable heap: a separate pool of blocks that one engine service allocates from,
// so its traffic can be counted apart from the general allocator. Thread-safe: blocks may be
// allocated and freed on any thread.

#include <atomic>
#include <cstddef>

namespace os {

class PrivateHeap {
public:
    // Returns null when the memory cannot be had; a size of 0 gives a unique block.
    void* Alloc(size_t bytes);
    // Null is allowed.
    void Free(void* block);

    // Blocks handed out and not yet freed.
    long LiveBlocks() const { return m_liveBlocks.load(std::memory_order_relaxed); }

private:
    std::atomic<long> m_liveBlocks{0};
};

} // namespace os
