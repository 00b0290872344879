#include "render/XVertexCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(XVertexCache, HitsCountOncePerStamp)
{
    XVertexCache cache;
    EXPECT_FALSE(cache.Lookup(7, 1));
    EXPECT_TRUE(cache.Lookup(7, 1));   // reused under the stamp it came in with: counts
    EXPECT_TRUE(cache.Lookup(7, 1));   // the same stamp again: does not
    EXPECT_EQ(cache.GetHitCount(), 1);
    EXPECT_TRUE(cache.Lookup(7, 2));   // a new stamp counts again
    EXPECT_EQ(cache.GetHitCount(), 2);
    EXPECT_EQ(cache.GetMissCount(), 1);
}

TEST(XVertexCache, EvictsFirstInFirstOut)
{
    XVertexCache cache;
    for (uint16_t v = 0; v < XVertexCache::kEntryCount; ++v)
        EXPECT_FALSE(cache.Lookup(v, 0));
    EXPECT_TRUE(cache.Lookup(0, 0));       // a hit does not refresh the entry
    EXPECT_FALSE(cache.Lookup(100, 0));    // takes vertex 0's slot
    EXPECT_FALSE(cache.Lookup(0, 0));      // and so 0 is gone; it takes vertex 1's slot
    EXPECT_FALSE(cache.Lookup(1, 0));
    EXPECT_TRUE(cache.Lookup(17, 0));
    EXPECT_EQ(cache.GetCachedCount(), XVertexCache::kEntryCount);
}

TEST(XVertexCache, EmptySlotsHoldNoVertex)
{
    // Vertex 0 must not be found in a fresh cache whose slots are zero-filled.
    XVertexCache cache;
    EXPECT_FALSE(cache.Lookup(0, 0));
    const std::vector<uint16_t> run = {0, 1, 2, 1, 0, 3};
    EXPECT_EQ(CountCacheMisses(run.data(), int(run.size())), 4);
}

} // namespace
