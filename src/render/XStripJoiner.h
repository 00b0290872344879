#pragma once
// XStripJoiner writes the strips of a pass one after another into a single strip, choosing
// each next part by how many vertices of an 18-entry vertex cache it reuses. Parts are joined by
// a degenerate pair (the last index written, then the part's first) and, where the part's
// winding needs the other parity, its first index once more, so every joining triangle is
// degenerate and every part's triangles keep their winding.
//
// Whole strips: the next strip comes from those with the same winding flag and index-count
// parity as the first remaining one; a strip of even index count may be taken backwards; ties
// go to the earlier strip. Pieces: every strip is cut into pieces of at most 18 triangles;
// any piece may come next, forwards or backwards; ties go to the piece whose triangles have
// fewer neighbours, then to the earlier one; a piece whose first two indices repeat the last
// two written in the right parity continues the output without a join.

#include "render/XStripBuilder.h"
#include "render/XVertexCache.h"

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

class XStripJoiner {
public:
    static constexpr int kPieceTriangles = 18;

    static std::vector<uint16_t> JoinWholeStrips(const std::vector<XStrip>& strips);
    static std::vector<uint16_t> JoinPieces(const std::vector<XStrip>& strips, const XTriangleAdjacency& adjacency);

private:
    struct Part {
        std::vector<uint16_t> indices;
        bool winding = true;
        bool reversible = false;
        int neighbours = 0;
        int gainForwards = 0;   // reuse with no vertex of the part cached beforehand
        int gainBackwards = 0;
    };
    struct Choice {
        int part = -1;
        bool backwards = false;
        int gain = 0;
    };
    // Best first: most reuse, then fewest neighbours, then earliest.
    using RankKey = std::tuple<int, int, int>;

    XStripJoiner(std::vector<Part> parts, bool wholeStrips);
    std::vector<uint16_t> Join();

    int ClassOf(int part) const;
    int TrialGain(const Part& part, bool backwards);
    Choice ChooseNext();
    bool IsBetter(const Choice& a, const Choice& b) const;
    void Write(const Part& part, bool backwards);

    std::vector<Part> m_parts;
    bool m_wholeStrips;
    std::vector<uint8_t> m_remaining;
    int m_firstRemaining = 0;
    std::vector<std::set<RankKey>> m_ranked;     // per class, parts not yet written
    std::vector<int32_t> m_vertexPartStart;      // offsets into m_vertexParts, one per vertex + 1
    std::vector<int32_t> m_vertexParts;
    std::vector<uint32_t> m_seenInStep;
    uint32_t m_step = 0;
    uint32_t m_trialStamp = 0;
    XVertexCache m_cache;
    std::vector<uint16_t> m_output;
};
