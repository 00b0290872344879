#pragma once
// A fixed-size element pool for node-based structures. Elements come from blocks that span
// whole pages; each block's first word links to the previous block and a free element's first
// word links to the next free one, so elements are at least one pointer wide. One freed
// element is kept aside and handed out first. Elements are never returned to the system one
// by one; FreeAll releases every block at once. Game thread only: not synchronised.

#include <cstddef>
#include <cstdint>

class XBlockPool {
public:
    // 'pageSize' 0 means the system page size.
    XBlockPool(int elementSize, int elementsPerBlock, size_t pageSize = 0);
    ~XBlockPool() = default;  // FreeAll releases the blocks; the owner decides when
    XBlockPool(const XBlockPool&) = delete;
    XBlockPool& operator=(const XBlockPool&) = delete;

    // Allocates the first block once; returns 0.
    int Init();
    void* Alloc();
    void Free(void* element);
    // For an element handed out behind an 8-byte header: marks the header and frees it.
    void FreeWithHeader(void* element);
    // Frees every block; the pool starts again empty.
    void FreeAll();

    int GetElementSize() const { return m_elementSize; }
    int GetElementsPerBlock() const { return m_elementsPerBlock; }
    int GetBlockBytes() const { return m_blockBytes; }
    int GetUsedCount() const { return m_usedCount; }

    static constexpr uint32_t kFreshElementMarker = 0xEEEEEEEEu;
    static constexpr int kHeaderBytes = 8;

private:
    void AllocateBlock();

    bool m_initialised = false;
    int m_blockBytes = 0;
    int m_elementsPerBlock = 0;
    int m_elementSize = 0;
    int m_usedCount = 0;
    void* m_blockChain = nullptr;
    void* m_freeList = nullptr;
    void* m_cachedElement = nullptr;
};

// The process-wide pool of small index nodes, shared by reference count.
// Its elements are three pointers wide.
constexpr int kSharedNodeSize = 3 * static_cast<int>(sizeof(void*));
XBlockPool* AcquireSharedNodePool(int elementsPerBlock);
void ReleaseSharedNodePool();
XBlockPool* GetSharedNodePool();
