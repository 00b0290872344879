/*
 * Covers a triangle adjacency with strips by greedy walks. Every unplaced triangle is filed in a
 * start class by its number of free neighbours; ChooseStart grows trial strips from the first
 * class that has members, Grow then repeats the best one with indices, and Commit refiles the
 * triangles around it. Trial and final walks share the used flags and free-neighbour counts, so
 * each trial must be unmarked before the next begins. The start classes change only during setup
 * and in Commit.
 */
#include "render/XStripBuilder.h"

#include <cstddef>

namespace {

// The walk's state on entering a triangle: the last two indices written are the edge it entered
// by, either in the order that edge runs in the triangle left behind or reversed. Leaving by the
// natural edge reverses that order for the next triangle; a swap keeps it.
int NaturalEdge(int entryEdge, bool lastTwoFollowPrevious) { return (entryEdge + (lastTwoFollowPrevious ? 2 : 1)) % 3; }
// Edge k runs from corner k to corner k + 1. Entered by edge 0 with the flag set, a triangle is
// left naturally by edge 2 and with a swap by edge 1; with the flag clear the two change places.
int SwapEdge(int entryEdge, bool lastTwoFollowPrevious) { return (entryEdge + (lastTwoFollowPrevious ? 1 : 2)) % 3; }

// swaps / (triangles + swaps + 2), or 1 for a single triangle, as an exact fraction.
struct SwapRatio {
    int64_t numerator;
    int64_t denominator;

    static SwapRatio Of(const XStrip& strip)
    {
        const int64_t triangles = int64_t(strip.triangles.size());
        if (triangles <= 1)
            return {1, 1};
        // The denominator is the strip's index count: three for the first triangle, one for each
        // further triangle and one for each swap. Five triangles with one swap give 1 / 8.
        return {strip.swaps, triangles + strip.swaps + 2};
    }
    // Cross-multiplication compares without rounding and is valid because both denominators are
    // positive.
    bool operator<(const SwapRatio& other) const { return numerator * other.denominator < other.numerator * denominator; }
};

} // namespace

void XStripBuilder::TriangleSet::Reset(int triangleCount)
{
    m_words.assign((size_t(triangleCount) + 63) / 64, 0);
    m_count = 0;
}

// The count changes whatever the bit was, so a member must not be inserted twice, nor a non-member
// erased.
void XStripBuilder::TriangleSet::Insert(int triangle)
{
    m_words[triangle >> 6] |= uint64_t(1) << (triangle & 63);
    ++m_count;
}

void XStripBuilder::TriangleSet::Erase(int triangle)
{
    m_words[triangle >> 6] &= ~(uint64_t(1) << (triangle & 63));
    --m_count;
}

int XStripBuilder::TriangleSet::NextFrom(int from) const
{
    size_t word = size_t(from) >> 6;
    if (word >= m_words.size())
        return -1;
    // Masks off members below 'from' in its own word: 70 starts at bit 6 of word 1.
    uint64_t bits = m_words[word] & (~uint64_t(0) << (from & 63));
    while (!bits) {
        if (++word == m_words.size())
            return -1;
        bits = m_words[word];
    }
    // The loop ends only with a bit set, which __builtin_ctzll needs because its result for zero
    // is undefined.
    return int(word * 64 + __builtin_ctzll(bits));
}

XStripBuilder::XStripBuilder(const XTriangleAdjacency& adjacency) : m_adjacency(adjacency)
{
}

// Calls for a triangle must alternate between true and false, or its neighbours' counts drift. The
// start classes are left alone, so unmarking a trial restores the earlier state completely.
void XStripBuilder::MarkUsed(int triangle, bool used)
{
    m_used[triangle] = used;
    for (int k = 0; k < 3; ++k) {
        const int neighbour = m_adjacency.GetNeighbour(triangle, k);
        if (neighbour >= 0)
            m_freeNeighbours[neighbour] += used ? -1 : 1;
    }
}

// One free neighbour gives class 0, two class 1, three class 2 and none class 3, so isolated
// triangles are started last.
void XStripBuilder::FileTriangle(int triangle)
{
    const int wanted = FreeClass(m_freeNeighbours[triangle]);
    if (wanted == m_filedClass[triangle])
        return;
    if (m_filedClass[triangle] >= 0)
        m_startClasses[m_filedClass[triangle]].Erase(triangle);
    m_startClasses[wanted].Insert(triangle);
    m_filedClass[triangle] = int8_t(wanted);
}

std::vector<XStrip> XStripBuilder::BuildStrips(const XStripPassParams& params, bool flipWindingAfterOddStrips)
{
    const int count = m_adjacency.GetTriangleCount();
    m_used.assign(count, 0);
    m_freeNeighbours.resize(count);
    m_filedClass.assign(count, -1);
    for (TriangleSet& startClass : m_startClasses)
        startClass.Reset(count);
    for (int t = 0; t < count; ++t) {
        m_freeNeighbours[t] = int8_t(m_adjacency.CountNeighbours(t));
        FileTriangle(t);
    }

    std::vector<XStrip> strips;
    bool winding = true;
    // Each round places at least its start triangle, so the loop ends; an empty adjacency gives no
    // strips.
    for (int placed = 0; placed < count;) {
        int start = 0, startEdge = 0;
        ChooseStart(params, winding, start, startEdge);
        XStrip& strip = strips.emplace_back();
        strip.winding = winding;
        Grow(start, startEdge, winding, params, true, strip);
        Commit(strip);
        placed += int(strip.triangles.size());
        // A strip of 5 indices from position 0 plus a joining pair puts the next one at position
        // 7, which is odd and needs the other flag; 4 indices lead to position 6 and keep it.
        if (flipWindingAfterOddStrips && (strip.indices.size() & 1))
            winding = !winding;
    }
    return strips;
}

void XStripBuilder::ChooseStart(const XStripPassParams& params, bool winding, int& start, int& startEdge)
{
    int startClass = 0;
    // Needs at least one unplaced triangle, since the search has no other bound.
    while (m_startClasses[startClass].IsEmpty())
        ++startClass;
    const TriangleSet& candidates = m_startClasses[startClass];
    start = candidates.NextFrom(0);
    startEdge = 0;
    // Without free neighbours every start edge gives a single triangle: the first one wins.
    if (startClass == kNoFreeNeighbourClass)
        return;

    // Larger than every ratio a candidate can have, so the first one tried is always taken.
    SwapRatio best{2, 1};
    for (int triangle = start; triangle >= 0; triangle = candidates.NextFrom(triangle + 1)) {
        for (int edge = 0; edge < 3; ++edge) {
            SwapRatio ratio{1, 1};
            if (IsFree(m_adjacency.GetNeighbour(triangle, edge))) {
                Grow(triangle, edge, winding, params, false, m_trial);
                // Undoes the trial's marks so that the next candidate sees the same free triangles
                // and counts.
                for (int used : m_trial.triangles)
                    MarkUsed(used, false);
                ratio = SwapRatio::Of(m_trial);
            }
            if (ratio < best) {
                best = ratio;
                start = triangle;
                startEdge = edge;
                if (ratio.numerator == 0)
                    return;  // nothing can do better, and the first candidate wins ties
            }
        }
    }
}

void XStripBuilder::Grow(int start, int startEdge, bool winding, const XStripPassParams& params, bool emit,
                         XStrip& strip)
{
    strip.triangles.clear();
    strip.triangleStarts.clear();
    strip.indices.clear();
    strip.swaps = 0;

    const XTriangleAdjacency& adj = m_adjacency;
    MarkUsed(start, true);
    strip.triangles.push_back(start);
    if (emit) {
        const uint16_t a = adj.GetCorner(start, startEdge);
        const uint16_t b = adj.GetCorner(start, (startEdge + 1) % 3);
        const uint16_t c = adj.GetCorner(start, (startEdge + 2) % 3);
        strip.triangleStarts.push_back(0);
        // The start edge's two vertices go last, because the next triangle shares them and then
        // adds only its third vertex.
        strip.indices.insert(strip.indices.end(), {c, winding ? a : b, winding ? b : a});
    }
    // Counted separately from the index list so that a trial, which writes none, stops and turns
    // exactly where the final walk does.
    int indexCount = 3;

    // The first triangle leaves by its start edge, written so the last two indices follow it
    // (flag 1) or run against it (flag 0).
    int current = adj.GetNeighbour(start, startEdge);
    if (!IsFree(current) || indexCount >= params.indexLimit)
        return;
    int entryEdge = adj.GetNeighbourEdge(start, startEdge);
    bool lastTwoFollowPrevious = winding;
    MarkUsed(current, true);
    strip.triangles.push_back(current);
    ++indexCount;

    for (;;) {
        const int natural = NaturalEdge(entryEdge, lastTwoFollowPrevious);
        const int swap = SwapEdge(entryEdge, lastTwoFollowPrevious);
        const int g = adj.GetNeighbour(current, natural);
        const int h = adj.GetNeighbour(current, swap);

        // The exit is settled before this triangle's indices are written, since a swap puts a
        // repeated vertex ahead of the third one.
        int exitEdge = -1;
        // A swap adds two indices after this test, so a strip can end one past the limit: at 9 of
        // 10 it goes to 11.
        if (indexCount < params.indexLimit) {
            if (IsFree(g)) {
                exitEdge = natural;
                if (params.lookAhead && params.swapsAllowed && IsFree(h)) {
                    // The triangles each choice would reach next, leaving naturally again.
                    const int gEntry = adj.GetNeighbourEdge(current, natural);
                    const int hEntry = adj.GetNeighbourEdge(current, swap);
                    const int nextG = adj.GetNeighbour(g, NaturalEdge(gEntry, !lastTwoFollowPrevious));
                    const int nextH = adj.GetNeighbour(h, NaturalEdge(hEntry, lastTwoFollowPrevious));
                    const int freeG = m_freeNeighbours[g], freeH = m_freeNeighbours[h];
                    // Prefers the neighbour with fewer free neighbours, which would otherwise be
                    // stranded sooner. On a tie it swaps if the natural route ends after g, or if
                    // the swapped route continues to a triangle with fewer free neighbours.
                    // Testing nextG first also keeps -1 from being used as an index.
                    if (freeH < freeG ||
                        (freeH == freeG &&
                         (!IsFree(nextG) ||
                          (IsFree(nextH) && m_freeNeighbours[nextH] < m_freeNeighbours[nextG]))))
                        exitEdge = swap;
                }
            } else if (params.swapsAllowed && IsFree(h)) {
                exitEdge = swap;
            }
        }

        if (emit) {
            const uint16_t third = adj.GetCorner(current, (entryEdge + 2) % 3);
            if (exitEdge == swap) {
                // Repeat the vertex the walk turns about so the strip keeps going the other way.
                const uint16_t pivot = adj.GetCorner(current, lastTwoFollowPrevious ? (entryEdge + 1) % 3 : entryEdge);
                // Entered by edge 0 with the flag set, the output ends in corners 1, 0; adding 1,
                // 2 makes edge 1 the last two indices, in its own direction.
                strip.indices.push_back(pivot);
            }
            strip.indices.push_back(third);
            strip.triangleStarts.push_back(int32_t(strip.indices.size()) - 3);
        }
        if (exitEdge < 0)
            return;

        if (exitEdge == swap) {
            ++strip.swaps;
            indexCount += 2;
        } else {
            lastTwoFollowPrevious = !lastTwoFollowPrevious;
            indexCount += 1;
        }
        const int next = exitEdge == swap ? h : g;
        // Looked up from the triangle being left, so it has to come before 'current' moves on.
        entryEdge = adj.GetNeighbourEdge(current, exitEdge);
        current = next;
        MarkUsed(current, true);
        strip.triangles.push_back(current);
    }
}

void XStripBuilder::Commit(const XStrip& strip)
{
    for (int triangle : strip.triangles) {
        // The filed class says which set holds the triangle; its free count may have changed
        // during the walk.
        m_startClasses[m_filedClass[triangle]].Erase(triangle);
        m_filedClass[triangle] = -1;
    }
    for (int triangle : strip.triangles) {
        for (int k = 0; k < 3; ++k) {
            const int neighbour = m_adjacency.GetNeighbour(triangle, k);
            // Marking the strip lowered these neighbours' counts without moving them between
            // classes. One met several times is moved at most once, as later calls find it already
            // in place.
            if (IsFree(neighbour))
                FileTriangle(neighbour);
        }
    }
}
