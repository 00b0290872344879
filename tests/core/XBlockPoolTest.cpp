#include "core/XBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

namespace {

constexpr int kWord = static_cast<int>(sizeof(void*));

struct GeometryCase {
    int elementSize;
    int wanted;
    size_t pageSize;
    int expectedElementSize;
    int expectedPerBlock;
};

// Element sizes round up to whole link words; a block fills whole pages minus its chain link.
const GeometryCase kGeometry[] = {
    {3, 10, 4096, kWord, (4096 - kWord) / kWord},
    {0, 0, 4096, kWord, (4096 - kWord) / kWord},
    {32, 256, 4096, 32, (3 * 4096 - kWord) / 32},        // 256 x 32 + link spans 3 pages
    {32, 127, 4096, 32, (4096 - kWord) / 32},            // fits one page exactly
    {32, 128, 4096, 32, (2 * 4096 - kWord) / 32},        // one link word too many for one page
    {kWord * 3 - 1, 10, 65536, kWord * 3, (65536 - kWord) / (kWord * 3)},
};

TEST(XBlockPool, BlockGeometry)
{
    for (const GeometryCase& c : kGeometry) {
        XBlockPool pool(c.elementSize, c.wanted, c.pageSize);
        EXPECT_EQ(pool.GetElementSize(), c.expectedElementSize) << c.elementSize << "/" << c.wanted;
        EXPECT_EQ(pool.GetElementsPerBlock(), c.expectedPerBlock) << c.elementSize << "/" << c.wanted;
        EXPECT_EQ(pool.GetBlockBytes(), c.expectedPerBlock * c.expectedElementSize + kWord);
    }
    // With 4-byte links (the 32-bit figure) the same request gives 383 elements in 12260 bytes;
    // with 8-byte links it is 383 elements in 12264 bytes.
    XBlockPool pool(32, 256, 4096);
    EXPECT_EQ(pool.GetElementsPerBlock(), 383);
    EXPECT_EQ(pool.GetBlockBytes(), 383 * 32 + kWord);
}

TEST(XBlockPool, FreedElementsComeBackLastFreedFirst)
{
    XBlockPool pool(16, 8, 4096);
    ASSERT_EQ(pool.Init(), 0);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    EXPECT_EQ(pool.GetUsedCount(), 2);
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(pool.GetUsedCount(), 0);
    EXPECT_EQ(pool.Alloc(), b);
    EXPECT_EQ(pool.Alloc(), a);
    pool.FreeAll();
}

TEST(XBlockPool, FreshElementCarriesTheMarker)
{
    XBlockPool pool(24, 4, 4096);
    pool.Init();
    void* e = pool.Alloc();
    uint32_t first;
    std::memcpy(&first, e, sizeof(first));
    EXPECT_EQ(first, XBlockPool::kFreshElementMarker);
    pool.FreeAll();
}

TEST(XBlockPool, GrowsByWholeBlocksWithDistinctElements)
{
    XBlockPool pool(16, 4, 4096);
    pool.Init();
    const int count = pool.GetElementsPerBlock() * 3 + 1;
    std::set<void*> seen;
    for (int i = 0; i < count; ++i) {
        void* e = pool.Alloc();
        std::memset(e, i & 0xFF, 16);  // writing the whole element must stay inside the block
        EXPECT_TRUE(seen.insert(e).second);
    }
    EXPECT_EQ(pool.GetUsedCount(), count);
    pool.FreeAll();
}

TEST(XBlockPool, FreeWithHeaderMarksAndFreesTheHeader)
{
    XBlockPool pool(32, 4, 4096);
    pool.Init();
    char* block = static_cast<char*>(pool.Alloc());
    char* element = block + XBlockPool::kHeaderBytes;
    pool.FreeWithHeader(element);
    int32_t header[2];
    std::memcpy(header, block, sizeof(header));
    EXPECT_EQ(header[0], -3);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(pool.Alloc(), block);
    pool.FreeAll();
}

TEST(XBlockPool, ServesAgainAfterFreeAll)
{
    XBlockPool pool(16, 4, 4096);
    for (int round = 0; round < 2; ++round) {   // a stale free list would hand out freed pages
        void* kept = pool.Alloc();
        void* freed = pool.Alloc();
        pool.Free(freed);
        std::memset(kept, 0x5A, 16);
        EXPECT_EQ(pool.GetUsedCount(), 1);
        pool.FreeAll();
        EXPECT_EQ(pool.GetUsedCount(), 0);
    }
}

TEST(SharedNodePool, IsCreatedOnFirstAcquireAndFreedOnLastRelease)
{
    EXPECT_EQ(GetSharedNodePool(), nullptr);
    XBlockPool* first = AcquireSharedNodePool(64);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetElementSize(), kSharedNodeSize);
    EXPECT_EQ(AcquireSharedNodePool(64), first);
    ReleaseSharedNodePool();
    EXPECT_EQ(GetSharedNodePool(), first);
    ReleaseSharedNodePool();
    EXPECT_EQ(GetSharedNodePool(), nullptr);
    ReleaseSharedNodePool();  // one release too many leaves it released
    EXPECT_EQ(GetSharedNodePool(), nullptr);
}

} // namespace
