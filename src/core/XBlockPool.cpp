/*
 * Hands out equal-sized elements from a free list threaded through its blocks, adding a block when
 * the list runs dry. Alloc tries the single cached element before the list; Free caches the
 * element it is given and pushes the one it displaces onto the list. The functions at the end keep
 * one shared pool behind a reference count: the first acquire builds it and the last release
 * destroys it.
 */
#include "core/XBlockPool.h"

#include "platform/os/SystemInfo.h"

#include <cstring>

namespace {

constexpr int kLinkBytes = static_cast<int>(sizeof(void*));

void* ReadLink(void* at)
{
    void* link;
    std::memcpy(&link, at, sizeof(link));
    return link;
}

void WriteLink(void* at, void* link)
{
    std::memcpy(at, &link, sizeof(link));
}

} // namespace

XBlockPool::XBlockPool(int elementSize, int elementsPerBlock, size_t pageSize)
{
    if (pageSize == 0)
        pageSize = os::PageSize();
    // Rounds up to a multiple of the pointer width: with 8-byte pointers, 20 becomes 24.
    m_elementSize = elementSize < kLinkBytes ? kLinkBytes
                                             : (elementSize + kLinkBytes - 1) / kLinkBytes * kLinkBytes;
    const size_t wanted = elementsPerBlock > 0 ? static_cast<size_t>(elementsPerBlock) : 1;
    const size_t needed = wanted * m_elementSize + kLinkBytes;
    // With 4096-byte pages, 8-byte pointers, 24-byte elements and 100 wanted, 2408 bytes need one
    // page, which then holds (4096 - 8) / 24 = 170 elements.
    const size_t pages = (needed + pageSize - 1) / pageSize;
    m_elementsPerBlock = static_cast<int>((pages * pageSize - kLinkBytes) / m_elementSize);
    m_blockBytes = m_elementsPerBlock * m_elementSize + kLinkBytes;
}

int XBlockPool::Init()
{
    if (!m_initialised) {
        AllocateBlock();
        m_initialised = true;
    }
    return 0;
}

void XBlockPool::AllocateBlock()
{
    char* block = new char[m_blockBytes];
    WriteLink(block, m_blockChain);
    m_blockChain = block;
    char* element = block + kLinkBytes;
    for (int i = 0; i < m_elementsPerBlock; ++i, element += m_elementSize) {
        // Pushing in address order leaves the block's last element at the head, so that one is
        // handed out first.
        WriteLink(element, m_freeList);
        m_freeList = element;
    }
}

void* XBlockPool::Alloc()
{
    void* element;
    if (m_cachedElement) {
        // A cached element goes out with the contents it was freed with; the marker is written
        // only to elements taken from the free list.
        element = m_cachedElement;
        m_cachedElement = nullptr;
    } else {
        if (!m_freeList)
            AllocateBlock();
        element = m_freeList;
        m_freeList = ReadLink(element);
        // Fill the whole link word so its first 32 bits read the marker on any pointer size.
        std::memset(element, 0xEE, sizeof(void*));
    }
    ++m_usedCount;
    return element;
}

void XBlockPool::Free(void* element)
{
    if (!element)
        return;
    if (m_cachedElement) {
        // Only the displaced element gets a link, so the one just freed keeps its first word until
        // the next Free.
        WriteLink(m_cachedElement, m_freeList);
        m_freeList = m_cachedElement;
    }
    m_cachedElement = element;
    --m_usedCount;
}

void XBlockPool::FreeWithHeader(void* element)
{
    if (!element)
        return;
    char* header = static_cast<char*>(element) - kHeaderBytes;
    const int32_t words[2] = {-3, 0};
    std::memcpy(header, words, sizeof(words));
    Free(header);
}

void XBlockPool::FreeAll()
{
    void* block = m_blockChain;
    while (block) {
        // The link lies inside the block, so it has to be read before the block is deleted.
        void* previous = ReadLink(block);
        delete[] static_cast<char*>(block);
        block = previous;
    }
    m_blockChain = nullptr;
    m_freeList = nullptr;
    m_cachedElement = nullptr;
    m_usedCount = 0;
    m_initialised = false;
}

namespace {

XBlockPool* g_sharedNodePool = nullptr;
int g_sharedNodePoolRefs = 0;

} // namespace

XBlockPool* AcquireSharedNodePool(int elementsPerBlock)
{
    // 'elementsPerBlock' counts only for the acquire that creates the pool; later callers share
    // the existing block size.
    if (g_sharedNodePoolRefs == 0) {
        g_sharedNodePool = new XBlockPool(kSharedNodeSize, elementsPerBlock);
        if (g_sharedNodePool->Init() != 0) {
            delete g_sharedNodePool;
            g_sharedNodePool = nullptr;
            return nullptr;
        }
    }
    ++g_sharedNodePoolRefs;
    return g_sharedNodePool;
}

void ReleaseSharedNodePool()
{
    if (--g_sharedNodePoolRefs <= 0) {
        g_sharedNodePoolRefs = 0;
        if (g_sharedNodePool) {
            // Must precede the delete, because the destructor leaves the blocks allocated.
            g_sharedNodePool->FreeAll();
            delete g_sharedNodePool;
            g_sharedNodePool = nullptr;
        }
    }
}

XBlockPool* GetSharedNodePool()
{
    return g_sharedNodePool;
}
