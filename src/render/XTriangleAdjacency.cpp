#include "render/XTriangleAdjacency.h"

#include <algorithm>

XTriangleAdjacency::XTriangleAdjacency(const uint16_t* indices, int triangleCount)
    : m_indices(indices), m_triangleCount(triangleCount > 0 ? triangleCount : 0),
      m_neighbour(size_t(m_triangleCount) * 3, -1), m_neighbourEdge(size_t(m_triangleCount) * 3, -1)
{
    // The edges leaving each vertex, in triangle order: the candidates for an edge are the few
    // leaving its end vertex, and the first that matches is the first later triangle.
    const int edgeCount = m_triangleCount * 3;
    int vertexCount = 0;
    for (int i = 0; i < edgeCount; ++i)
        vertexCount = std::max(vertexCount, m_indices[i] + 1);
    std::vector<int32_t> firstEdge(size_t(vertexCount) + 1, 0);
    for (int i = 0; i < edgeCount; ++i)
        ++firstEdge[m_indices[i] + 1];
    for (int v = 0; v < vertexCount; ++v)
        firstEdge[v + 1] += firstEdge[v];
    std::vector<int32_t> edgesFrom(edgeCount);
    std::vector<int32_t> fill(firstEdge.begin(), firstEdge.end() - 1);
    for (int i = 0; i < edgeCount; ++i)
        edgesFrom[fill[m_indices[i]]++] = i;  // edge i runs from corner i to the next corner

    for (int t = 0; t < m_triangleCount; ++t) {
        for (int k = 0; k < 3; ++k) {
            if (m_neighbour[t * 3 + k] >= 0)
                continue;
            const uint16_t from = GetCorner(t, k), to = GetCorner(t, (k + 1) % 3);
            for (int i = firstEdge[to]; i < firstEdge[to + 1]; ++i) {
                const int slot = edgesFrom[i];
                const int other = slot / 3, otherEdge = slot % 3;
                if (other <= t || m_neighbour[slot] >= 0 || GetCorner(other, (otherEdge + 1) % 3) != from)
                    continue;
                m_neighbour[t * 3 + k] = other;
                m_neighbourEdge[t * 3 + k] = int8_t(otherEdge);
                m_neighbour[slot] = t;
                m_neighbourEdge[slot] = int8_t(k);
                break;
            }
        }
    }
}

int XTriangleAdjacency::CountNeighbours(int triangle) const
{
    int count = 0;
    for (int k = 0; k < 3; ++k)
        if (GetNeighbour(triangle, k) >= 0)
            ++count;
    return count;
}
