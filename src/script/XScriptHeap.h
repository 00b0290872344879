#pragma once
// The memory of one script state. Lua makes and drops small blocks (closures, tables, strings,
// upvalues) on every handler call; pools by 16-byte size class serve every block up to 128 bytes
// without the system allocator's bookkeeping, and larger blocks come from the system. A block's
// class follows from the size Lua gives with it, so blocks carry no header.
//
// The pools' pages are kept while the state lives and returned by Release, after the state is
// closed. Game thread only.

#include "core/XBlockPool.h"

#include <cstddef>

class XScriptHeap {
public:
    static constexpr size_t kLargestPooled = 128;

    XScriptHeap() = default;
    ~XScriptHeap() { Release(); }
    XScriptHeap(const XScriptHeap&) = delete;
    XScriptHeap& operator=(const XScriptHeap&) = delete;

    // Lua's reallocation: 'held' is the block's present size (0 without a block). Null when no
    // memory is left; the block is then unchanged.
    void* Reallocate(void* block, size_t held, size_t size);
    void Free(void* block, size_t held);
    // Returns every pool page to the system; no block may be held any more.
    void Release();

private:
    static constexpr size_t kGranule = 16;
    static constexpr int kClasses = int(kLargestPooled / kGranule);

    static int ClassOf(size_t size) { return int((size + kGranule - 1) / kGranule) - 1; }
    // Null when the system refuses a new page.
    void* Take(size_t size);

    // Each pool starts with one page of its class, taken at its first block.
    XBlockPool m_pools[kClasses] = {{16, 0}, {32, 0}, {48, 0}, {64, 0}, {80, 0}, {96, 0}, {112, 0}, {128, 0}};
};
