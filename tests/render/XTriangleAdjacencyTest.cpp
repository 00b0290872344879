#include "render/XTriangleAdjacency.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(XTriangleAdjacency, SharedEdgeLinksBothWays)
{
    // Triangle 0 has edge 1 -> 2 (its edge 1); triangle 1 has 2 -> 1 (its edge 0).
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    const XTriangleAdjacency adjacency(indices.data(), 2);
    EXPECT_EQ(adjacency.GetNeighbour(0, 1), 1);
    EXPECT_EQ(adjacency.GetNeighbourEdge(0, 1), 0);
    EXPECT_EQ(adjacency.GetNeighbour(1, 0), 0);
    EXPECT_EQ(adjacency.GetNeighbourEdge(1, 0), 1);
    EXPECT_EQ(adjacency.GetNeighbour(0, 0), -1);
    EXPECT_EQ(adjacency.CountNeighbours(0), 1);
}

TEST(XTriangleAdjacency, EdgeRunningTheSameWayIsNotShared)
{
    const std::vector<uint16_t> indices = {0, 1, 2, 1, 2, 3};  // both run 1 -> 2
    const XTriangleAdjacency adjacency(indices.data(), 2);
    EXPECT_EQ(adjacency.CountNeighbours(0), 0);
    EXPECT_EQ(adjacency.CountNeighbours(1), 0);
}

TEST(XTriangleAdjacency, EdgeSharedByThreeTrianglesLinksTheFirstPair)
{
    // Triangles 1 and 2 both have 2 -> 1; only the first later one pairs with triangle 0, and
    // triangle 2 does not take an edge that triangle 1 already holds.
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3, 2, 1, 4};
    const XTriangleAdjacency adjacency(indices.data(), 3);
    EXPECT_EQ(adjacency.GetNeighbour(0, 1), 1);
    EXPECT_EQ(adjacency.GetNeighbour(1, 0), 0);
    EXPECT_EQ(adjacency.GetNeighbour(2, 0), -1);
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int n = adjacency.GetNeighbour(t, k);
            if (n >= 0) {
                EXPECT_EQ(adjacency.GetNeighbour(n, adjacency.GetNeighbourEdge(t, k)), t);
            }
        }
    }
}

} // namespace
