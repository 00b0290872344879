#pragma once
// XTriangleAdjacency links the triangles of a 16-bit triangle list across their shared edges.
// Edge k of a triangle runs from corner k to corner k + 1 (the third edge back to corner 0).
// Working through the triangles in order, each edge not yet linked is linked both ways with the
// first later triangle that has the same edge in the opposite direction and has not linked that
// edge yet, so the links are always symmetric; an edge running the same way in two triangles
// (opposite windings) is not shared. The list is borrowed and must outlive the adjacency.

#include <cstdint>
#include <vector>

class XTriangleAdjacency {
public:
    XTriangleAdjacency(const uint16_t* indices, int triangleCount);

    int GetTriangleCount() const { return m_triangleCount; }
    uint16_t GetCorner(int triangle, int corner) const { return m_indices[triangle * 3 + corner]; }
    // -1 when the edge has no neighbour.
    int GetNeighbour(int triangle, int edge) const { return m_neighbour[triangle * 3 + edge]; }
    // The neighbour's number for the same edge.
    int GetNeighbourEdge(int triangle, int edge) const { return m_neighbourEdge[triangle * 3 + edge]; }
    int CountNeighbours(int triangle) const;

private:
    const uint16_t* m_indices;
    int m_triangleCount;
    std::vector<int32_t> m_neighbour;
    std::vector<int8_t> m_neighbourEdge;
};
