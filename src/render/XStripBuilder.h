#pragma once
// XStripBuilder grows the triangle strips of one pass over an adjacency: it starts each strip
// at the unused triangle with the fewest unused neighbours, on the start edge whose trial strip
// needs the fewest swaps for its length, and walks from triangle to triangle until the index
// limit, a missing neighbour or a used one stops it. Every triangle ends in exactly one strip.
// A strip's indices draw each of its triangles in its own winding when its first index stands
// at an even position of the output (winding flag 1) or at an odd one (flag 0).

#include "render/XTriangleAdjacency.h"

#include <cstdint>
#include <vector>

struct XStripPassParams {
    int indexLimit;
    bool lookAhead;
    bool swapsAllowed;
};

struct XStrip {
    bool winding = true;
    int swaps = 0;
    std::vector<int32_t> triangles;
    std::vector<int32_t> triangleStarts;  // position in 'indices' of each triangle's first index
    std::vector<uint16_t> indices;
};

class XStripBuilder {
public:
    explicit XStripBuilder(const XTriangleAdjacency& adjacency);

    // Builds strips over every triangle from scratch. With 'flipWindingAfterOddStrips' the
    // winding flag flips after each strip of odd index count, so that strips written one after
    // another with a degenerate pair between them keep their parity.
    std::vector<XStrip> BuildStrips(const XStripPassParams& params, bool flipWindingAfterOddStrips);

private:
    static constexpr int kNoFreeNeighbourClass = 3;

    bool IsFree(int triangle) const { return triangle >= 0 && !m_used[triangle]; }
    void MarkUsed(int triangle, bool used);
    static int FreeClass(int freeNeighbours) { return freeNeighbours == 0 ? kNoFreeNeighbourClass : freeNeighbours - 1; }
    void FileTriangle(int triangle);

    // Walks a strip from 'start' leaving across 'startEdge', marking its triangles used. Fills
    // the strip's triangles and swaps, and its indices and starts when 'emit' is set.
    void Grow(int start, int startEdge, bool winding, const XStripPassParams& params, bool emit, XStrip& strip);
    void ChooseStart(const XStripPassParams& params, bool winding, int& start, int& startEdge);
    void Commit(const XStrip& strip);

    // The triangles of one start class, visited in increasing order.
    class TriangleSet {
    public:
        void Reset(int triangleCount);
        void Insert(int triangle);
        void Erase(int triangle);
        bool IsEmpty() const { return m_count == 0; }
        // The first member at or after 'from', or -1.
        int NextFrom(int from) const;

    private:
        std::vector<uint64_t> m_words;
        int m_count = 0;
    };

    const XTriangleAdjacency& m_adjacency;
    std::vector<uint8_t> m_used;
    std::vector<int8_t> m_freeNeighbours;  // neighbours not yet used, kept up to date by MarkUsed
    std::vector<int8_t> m_filedClass;      // the start class a triangle is filed under
    TriangleSet m_startClasses[kNoFreeNeighbourClass + 1];
    XStrip m_trial;
};
