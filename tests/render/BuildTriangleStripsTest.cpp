/*
 * Tests the strip builder by drawing its output back into triangles and comparing them with the
 * input. Build runs the builder and copies its result, DrawnTriangles turns strips back into a
 * list, and SortedTriangles makes two lists comparable whatever their triangle order or starting
 * corner. Random meshes cover the general case under every flag combination in kAllFlags; small
 * fixed meshes pin down exact index sequences, and a larger grid compares cache misses.
 */
#include "render/BuildTriangleStrips.h"

#include "render/StripToTriangleList.h"
#include "render/XVertexCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

using Triangle = std::array<uint16_t, 3>;

// The same triangle in the same winding, whichever corner it starts at.
Triangle Canonical(uint16_t a, uint16_t b, uint16_t c)
{
    // Rotates the smallest index to the front, which keeps the winding: (2, 0, 1) becomes (0, 1,
    // 2), while the flipped (1, 0, 2) becomes (0, 2, 1) and stays different.
    if (b < a && b <= c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

// Repeated triangles are kept, so comparing two results also catches a triangle that was drawn
// twice or lost.
std::vector<Triangle> SortedTriangles(const std::vector<uint16_t>& list)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

struct Output {
    std::vector<uint16_t> indices;
    int primitives = -1;
};

Output Build(const std::vector<uint16_t>& list, int flags)
{
    std::unique_ptr<uint16_t[]> block;
    Output out;
    const int count = BuildTriangleStrips(int(list.size() / 3), list.data(), &out.primitives, block, flags);
    // Copied out because the block is freed when this function returns.
    out.indices.assign(block.get(), block.get() + count);
    return out;
}

// The triangles the output draws, as a list.
std::vector<uint16_t> DrawnTriangles(const Output& out, int flags)
{
    if (flags & kStripConvertToList)
        return out.indices;
    // Room for the worst case: a strip of n indices holds at most n - 2 triangles, so 3 * n
    // entries are enough. The returned count then trims the list.
    std::vector<uint16_t> list(3 * out.indices.size());
    list.resize(StripToTriangleList(int(out.indices.size()), out.indices.data(), list.data()));
    return list;
}

// A (width x height)-quad grid, each quad split along a random diagonal.
std::vector<uint16_t> Grid(int width, int height, std::mt19937* random = nullptr)
{
    std::vector<uint16_t> list;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Vertices are numbered row by row, width + 1 to a row. For width 2, the quad x = 1, y
            // = 1 has a = 4, b = 5, c = 7, d = 8. The vertex count must fit 16-bit indices.
            // Without a generator each quad is split along b-c.
            const uint16_t a = uint16_t(y * (width + 1) + x), b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + width + 1), d = uint16_t(c + 1);
            if (random && ((*random)() & 1))
                list.insert(list.end(), {a, b, d, a, d, c});
            else
                list.insert(list.end(), {a, b, c, c, b, d});
        }
    return list;
}

// Grids with holes, flipped windings and shuffled order, and soups of triangles over a few
// vertices, where edges are shared by many triangles in both directions.
std::vector<uint16_t> RandomMesh(std::mt19937& random)
{
    std::vector<Triangle> triangles;
    if (random() % 3 != 0) {
        const std::vector<uint16_t> grid = Grid(1 + int(random() % 18), 1 + int(random() % 18), &random);
        for (size_t i = 0; i < grid.size(); i += 3) {
            if (random() % 8 == 0)
                continue;
            Triangle t = {grid[i], grid[i + 1], grid[i + 2]};
            // Swapping two corners reverses the winding, so this triangle runs along its shared
            // edges in the same direction as an unflipped neighbour.
            if (random() % 10 == 0)
                std::swap(t[0], t[1]);
            triangles.push_back(t);
        }
        std::shuffle(triangles.begin(), triangles.end(), random);
    } else {
        const int vertices = 3 + int(random() % 12);
        const int count = 1 + int(random() % 150);
        // Triangles with a repeated corner are thrown away and drawn again; at least three
        // vertices exist, so a valid one can always turn up.
        while (int(triangles.size()) < count) {
            const Triangle t = {uint16_t(random() % vertices), uint16_t(random() % vertices), uint16_t(random() % vertices)};
            if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
                triangles.push_back(t);
        }
    }
    std::vector<uint16_t> list;
    for (const Triangle& t : triangles)
        list.insert(list.end(), t.begin(), t.end());
    return list;
}

const int kAllFlags[] = {0, kStripJoinWholeStrips, kStripConvertToList, kStripJoinWholeStrips | kStripConvertToList};

TEST(BuildTriangleStrips, EveryTriangleComesBackOnceInItsWinding)
{
    // The fixed seed makes the generator produce the same number sequence on every run.
    std::mt19937 random(1234);
    for (int round = 0; round < 150; ++round) {
        const std::vector<uint16_t> mesh = RandomMesh(random);
        const std::vector<Triangle> expected = SortedTriangles(mesh);
        for (int flags : kAllFlags) {
            const Output out = Build(mesh, flags);
            const std::vector<uint16_t> drawn = DrawnTriangles(out, flags);
            ASSERT_EQ(SortedTriangles(drawn), expected) << "round " << round << " flags " << flags;
            if (flags & kStripConvertToList)
                EXPECT_EQ(out.primitives, int(out.indices.size()) / 3);
            else
                EXPECT_EQ(out.primitives, int(out.indices.size()) - 2);
        }
    }
}

TEST(BuildTriangleStrips, LongStripsAreCutAtTheIndexLimit)
{
    const std::vector<uint16_t> ribbon = Grid(700, 1);
    for (int flags : kAllFlags) {
        const Output out = Build(ribbon, flags);
        EXPECT_EQ(SortedTriangles(DrawnTriangles(out, flags)), SortedTriangles(ribbon)) << flags;
    }
    // One unbroken strip would be 1402 indices; the limit forces at least one join.
    EXPECT_GT(Build(ribbon, kStripJoinWholeStrips).indices.size(), 1402u);
}

TEST(BuildTriangleStrips, TwoTrianglesSharingAnEdgeMakeOneStrip)
{
    const std::vector<uint16_t> mesh = {0, 1, 2, 2, 1, 3};
    for (int flags : {0, kStripJoinWholeStrips}) {
        const Output out = Build(mesh, flags);
        // The second triangle sits at an odd position, where a strip swaps the winding: 1, 2, 3 is
        // read as 2, 1, 3, just as in the input.
        EXPECT_EQ(out.indices, (std::vector<uint16_t>{0, 1, 2, 3})) << flags;
        EXPECT_EQ(out.primitives, 2);
    }
    const Output list = Build(mesh, kStripConvertToList);
    EXPECT_EQ(list.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(list.primitives, 2);
}

TEST(BuildTriangleStrips, SeparateTrianglesJoinWithDegenerates)
{
    // Strips of odd length alternate their winding so that a join of two indices fits them:
    // the second triangle starts at an odd position, written the other way round.
    const std::vector<uint16_t> mesh = {0, 1, 2, 3, 4, 5};
    const Output out = Build(mesh, kStripJoinWholeStrips);
    // Position 0 draws 2,0,1, which is 0,1,2 rotated. Positions 1 to 4 (0,1,1, then 1,1,5, then
    // 1,5,5, then 5,5,4) each repeat an index and draw nothing. Position 5 is odd, so 5,4,3 is
    // read as 4,5,3, which is 3,4,5 rotated.
    EXPECT_EQ(out.indices, (std::vector<uint16_t>{2, 0, 1, 1, 5, 5, 4, 3}));
}

TEST(BuildTriangleStrips, NothingInNothingWritten)
{
    std::unique_ptr<uint16_t[]> block;
    // An arbitrary marker: neither early return below may touch the count or allocate a block.
    int primitives = -7;
    const std::vector<uint16_t> mesh = {0, 1, 2};
    EXPECT_EQ(BuildTriangleStrips(0, mesh.data(), &primitives, block, 0), 0);
    EXPECT_EQ(BuildTriangleStrips(1, nullptr, &primitives, block, 0), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(primitives, -7);
    EXPECT_EQ(BuildTriangleStrips(1, mesh.data(), nullptr, block, 0), 3);  // the count is optional
}

TEST(BuildTriangleStrips, CacheOrderMissesLessThanRowOrder)
{
    const std::vector<uint16_t> grid = Grid(30, 30);
    // The baseline is the unoptimised grid, quad by quad along each row; the same counter is then
    // run over the raw output indices, strip joins included.
    const int rowOrderMisses = CountCacheMisses(grid.data(), int(grid.size()));
    for (int flags : {0, int(kStripConvertToList)}) {
        const Output out = Build(grid, flags);
        EXPECT_LT(CountCacheMisses(out.indices.data(), int(out.indices.size())), rowOrderMisses) << flags;
    }
}

} // namespace
