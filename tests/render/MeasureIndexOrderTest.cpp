/*
 * Checks the vertex cache and page statistics of an index sequence against values counted by hand.
 * The table-driven test feeds its sequences through MeasureIndexOrder, which hands back three
 * counts through reference parameters, and names a failing row by its text. The second test pins
 * the cache size by walking one vertex more than the cache holds.
 */
#include "render/MeasureIndexOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    const char* what;
    int primitiveType;
    int vertexSize;
    std::vector<uint16_t> indices;
    int degenerates;
    int hits;
    int pageChanges;
};

// Pages are 4096 bytes: with 32-byte vertices, vertex 128 starts page 1, 256 page 2.
const Case kCases[] = {
    {"nothing", kPrimitiveTriangleStrip, 32, {}, 0, 0, 1},
    {"one page, repeats hit", kPrimitiveTriangleList, 32, {0, 1, 2, 2, 1, 3}, 0, 2, 1},
    {"up one page counts, back one does not", kPrimitiveTriangleList, 32, {0, 128, 5, 127}, 0, 0, 2},
    {"back two pages counts", kPrimitiveTriangleList, 32, {256, 0, 256}, 0, 1, 4},
    {"strip degenerates from the third index on", kPrimitiveTriangleStrip, 32, {0, 1, 2, 2, 3, 3, 4}, 4, 2, 1},
    {"a list does not count degenerates", kPrimitiveTriangleList, 32, {0, 0, 1}, 0, 1, 1},
    {"large strides stay exact", kPrimitiveTriangleList, 65536, {65535, 0}, 0, 0, 3},
};

TEST(MeasureIndexOrder, HandCountedSequences)
{
    for (const Case& c : kCases) {
        int degenerates = -1, hits = -1, pages = -1;
        MeasureIndexOrder(c.primitiveType, c.vertexSize, c.indices.data(), int(c.indices.size()), degenerates, hits,
                          pages);
        EXPECT_EQ(degenerates, c.degenerates) << c.what;
        EXPECT_EQ(hits, c.hits) << c.what;
        EXPECT_EQ(pages, c.pageChanges) << c.what;
    }
}

TEST(MeasureIndexOrder, CacheHoldsEighteenVertices)
{
    // 0..18 are 19 distinct vertices: looking 0 up again after them misses, 2 still hits.
    std::vector<uint16_t> indices;
    for (uint16_t v = 0; v <= 18; ++v)
        indices.push_back(v);
    indices.push_back(0);
    indices.push_back(2);
    int degenerates, hits, pages;
    MeasureIndexOrder(kPrimitiveTriangleList, 12, indices.data(), int(indices.size()), degenerates, hits, pages);
    // After 0..18 the cache holds 1..18, so 0 misses and pushes out 1, and 2 still hits. Nineteen
    // entries would give two hits and seventeen none, so 1 fixes the size exactly.
    EXPECT_EQ(hits, 1);
}

} // namespace
