#include "script/XScriptHeap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

void* XScriptHeap::Take(size_t size)
{
    if (size > kLargestPooled)
        return std::malloc(size);
    try {
        return m_pools[ClassOf(size)].Alloc();
    } catch (const std::bad_alloc&) {   // nothing may unwind through Lua's frames
        return nullptr;
    }
}

void* XScriptHeap::Reallocate(void* block, size_t held, size_t size)
{
    const bool pooled = block && held <= kLargestPooled;
    if (!pooled && size > kLargestPooled)
        return std::realloc(block, size);   // large to large, or a first large block
    if (pooled && size <= kLargestPooled && ClassOf(held) == ClassOf(size))
        return block;
    void* moved = Take(size);
    if (!moved) {
        // A shrink within the pools may keep its larger block: a smaller class can hold it.
        return pooled && size < held ? block : nullptr;
    }
    if (block) {
        std::memcpy(moved, block, std::min(held, size));
        Free(block, held);
    }
    return moved;
}

void XScriptHeap::Free(void* block, size_t held)
{
    if (!block)
        return;
    if (held > kLargestPooled)
        std::free(block);
    else
        m_pools[ClassOf(held)].Free(block);
}

void XScriptHeap::Release()
{
    for (XBlockPool& pool : m_pools)
        pool.FreeAll();
}
