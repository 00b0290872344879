/*
 * Wraps malloc and free and keeps an atomic count of the blocks between them; a failed allocation
 * is not counted.
 */
#include "platform/os/PrivateHeap.h"

#include <cstdlib>

namespace os {

void* PrivateHeap::Alloc(size_t bytes)
{
    void* block = std::malloc(bytes ? bytes : 1);
    if (block)
        m_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void PrivateHeap::Free(void* block)
{
    if (!block)
        return;
    std::free(block);
    m_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace os
