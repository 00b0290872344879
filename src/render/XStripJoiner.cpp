/*
 * Orders strips, or pieces of them, into a single index list by greedy vertex reuse. The two
 * static functions turn strips into parts, the constructor measures each part's reuse on its own
 * and records which parts use each vertex, and Join then alternates between ChooseNext and Write.
 * Write feeds what it appends to m_cache, so each choice depends on the output so far. A part's
 * gains and class stay fixed after construction, which lets Join find its rank entry again.
 */
#include "render/XStripJoiner.h"

#include <algorithm>

namespace {

// Winding flag 1: the first index must stand at an even position.
bool ParityFits(size_t position, bool winding) { return ((position & 1) == 0) == winding; }

// Counts cache hits from an empty cache, so the result is the part's reuse of its own vertices
// alone.
int InternalGain(const std::vector<uint16_t>& indices, bool backwards)
{
    XVertexCache cache;
    const int n = int(indices.size());
    for (int i = 0; i < n; ++i)
        cache.Lookup(indices[backwards ? n - 1 - i : i], 1);
    return cache.GetHitCount();
}

} // namespace

std::vector<uint16_t> XStripJoiner::JoinWholeStrips(const std::vector<XStrip>& strips)
{
    std::vector<Part> parts;
    parts.reserve(strips.size());
    for (const XStrip& strip : strips) {
        Part& part = parts.emplace_back();
        part.indices = strip.indices;
        part.winding = strip.winding;
        // Reading a strip backwards turns every triangle over, and with an even index count it
        // also moves each to the other parity, so the two cancel. In a strip of 4 the triangle at
        // 0 moves to 1.
        part.reversible = (strip.indices.size() & 1) == 0;
    }
    return XStripJoiner(std::move(parts), true).Join();
}

std::vector<uint16_t> XStripJoiner::JoinPieces(const std::vector<XStrip>& strips, const XTriangleAdjacency& adjacency)
{
    std::vector<Part> parts;
    for (const XStrip& strip : strips) {
        const int triangles = int(strip.triangles.size());
        for (int first = 0; first < triangles; first += kPieceTriangles) {
            // A strip of 40 triangles gives pieces of 18, 18 and 4.
            const int last = std::min(first + kPieceTriangles, triangles) - 1;
            const int begin = strip.triangleStarts[first];
            // Consecutive pieces overlap by two indices, or by one if the later piece's first
            // triangle is left by a swap. The two-index overlap is what lets Write continue
            // without a join.
            const int end = strip.triangleStarts[last] + 3;
            Part& part = parts.emplace_back();
            part.indices.assign(strip.indices.begin() + begin, strip.indices.begin() + end);
            // A piece cut at an odd position of its strip starts at the other parity.
            part.winding = strip.winding != ((begin & 1) != 0);
            part.reversible = true;
            for (int t = first; t <= last; ++t)
                part.neighbours += adjacency.CountNeighbours(strip.triangles[t]);
        }
    }
    return XStripJoiner(std::move(parts), false).Join();
}

// m_parts is declared ahead of the vectors sized from it, so they see the moved-in parts and not
// the emptied argument.
XStripJoiner::XStripJoiner(std::vector<Part> parts, bool wholeStrips)
    : m_parts(std::move(parts)), m_wholeStrips(wholeStrips), m_remaining(m_parts.size(), 1),
      m_ranked(wholeStrips ? 4 : 1), m_seenInStep(m_parts.size(), 0)
{
    const int count = int(m_parts.size());
    std::vector<std::vector<uint16_t>> vertexSets(count);
    int vertexCount = 0;
    for (int p = 0; p < count; ++p) {
        Part& part = m_parts[p];
        part.gainForwards = InternalGain(part.indices, false);
        part.gainBackwards = part.reversible ? InternalGain(part.indices, true) : 0;
        // The gain is negated so that the set's ascending order puts the most reuse first; the
        // part number keeps keys unique.
        m_ranked[ClassOf(p)].insert({-std::max(part.gainForwards, part.gainBackwards), part.neighbours, p});

        std::vector<uint16_t>& vertices = vertexSets[p];
        vertices = part.indices;
        std::sort(vertices.begin(), vertices.end());
        // Without duplicates a part is listed once under each of its vertices.
        vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
        if (!vertices.empty())
            vertexCount = std::max(vertexCount, vertices.back() + 1);
    }
    m_vertexPartStart.assign(vertexCount + 1, 0);
    for (const std::vector<uint16_t>& vertices : vertexSets)
        for (uint16_t v : vertices)
            ++m_vertexPartStart[v + 1];
    // Turns counts into offsets: with two parts on vertex 0 and one on vertex 1, {0, 2, 1} becomes
    // {0, 2, 3}, and vertex 1 owns entry 2.
    for (int v = 0; v < vertexCount; ++v)
        m_vertexPartStart[v + 1] += m_vertexPartStart[v];
    m_vertexParts.resize(m_vertexPartStart.back());
    // A moving write position for each vertex, so the offsets themselves stay intact.
    std::vector<int32_t> fill(m_vertexPartStart.begin(), m_vertexPartStart.end() - 1);
    for (int p = 0; p < count; ++p)
        for (uint16_t v : vertexSets[p])
            m_vertexParts[fill[v]++] = p;
}

int XStripJoiner::ClassOf(int part) const
{
    if (!m_wholeStrips)
        return 0;
    // Flag 1 with 5 indices is class 3, flag 0 with 4 indices class 0.
    return (m_parts[part].winding ? 2 : 0) + int(m_parts[part].indices.size() & 1);
}

std::vector<uint16_t> XStripJoiner::Join()
{
    const int count = int(m_parts.size());
    for (int written = 0; written < count; ++written) {
        // With nothing written there is no cache to match, so the first part opens the output
        // forwards.
        const Choice choice = m_output.empty() ? Choice{m_firstRemaining, false, 0} : ChooseNext();
        Write(m_parts[choice.part], choice.backwards);

        const Part& part = m_parts[choice.part];
        // The key must be built exactly as in the constructor, or the written part would stay
        // ranked and could be chosen again.
        m_ranked[ClassOf(choice.part)].erase({-std::max(part.gainForwards, part.gainBackwards), part.neighbours, choice.part});
        m_remaining[choice.part] = 0;
        while (m_firstRemaining < count && !m_remaining[m_firstRemaining])
            ++m_firstRemaining;
    }
    return std::move(m_output);
}

int XStripJoiner::TrialGain(const Part& part, bool backwards)
{
    // Works on a copy, so trying a part leaves the real cache as it was. The indices of a join are
    // not counted.
    XVertexCache trial = m_cache;
    const uint32_t stamp = ++m_trialStamp;
    const int n = int(part.indices.size());
    for (int i = 0; i < n; ++i)
        trial.Lookup(part.indices[backwards ? n - 1 - i : i], stamp);
    return trial.GetHitCount() - m_cache.GetHitCount();
}

bool XStripJoiner::IsBetter(const Choice& a, const Choice& b) const
{
    if (a.gain != b.gain)
        return a.gain > b.gain;
    if (m_parts[a.part].neighbours != m_parts[b.part].neighbours)
        return m_parts[a.part].neighbours < m_parts[b.part].neighbours;
    return a.part < b.part;
}

XStripJoiner::Choice XStripJoiner::ChooseNext()
{
    // Raised before use, so the initial zeros in m_seenInStep never match a step.
    ++m_step;
    // Taking the class of a part still waiting guarantees at least one candidate, so a valid
    // choice is always returned.
    const int wantedClass = ClassOf(m_firstRemaining);
    Choice best;
    auto consider = [&](const Choice& choice) {
        if (best.part < 0 || IsBetter(choice, best))
            best = choice;
    };

    // Only parts that use a cached vertex can do better than their reuse on their own; they are
    // tried against the cache as it is.
    for (int slot = 0; slot < m_cache.GetCachedCount(); ++slot) {
        const uint16_t vertex = m_cache.GetCachedVertex(slot);
        for (int i = m_vertexPartStart[vertex]; i < m_vertexPartStart[vertex + 1]; ++i) {
            const int p = m_vertexParts[i];
            // A part sharing several cached vertices is met once for each, but tried only the
            // first time.
            if (!m_remaining[p] || m_seenInStep[p] == m_step || ClassOf(p) != wantedClass)
                continue;
            m_seenInStep[p] = m_step;
            const Part& part = m_parts[p];
            Choice choice{p, false, TrialGain(part, false)};
            if (part.reversible) {
                const int backwards = TrialGain(part, true);
                // Backwards has to be strictly better; equal reuse keeps the part forwards.
                if (backwards > choice.gain)
                    choice = {p, true, backwards};
            }
            consider(choice);
        }
    }
    // The best of the others, whose reuse against this cache is their reuse on their own.
    for (const RankKey& key : m_ranked[wantedClass]) {
        const int p = std::get<2>(key);
        if (m_seenInStep[p] == m_step)
            continue;
        const Part& part = m_parts[p];
        const bool backwards = part.reversible && part.gainBackwards > part.gainForwards;
        consider({p, backwards, backwards ? part.gainBackwards : part.gainForwards});
        // The set is ordered best first, so the first part not already tried beats all the rest.
        break;
    }
    return best;
}

void XStripJoiner::Write(const Part& part, bool backwards)
{
    std::vector<uint16_t> sequence = part.indices;
    if (backwards)
        std::reverse(sequence.begin(), sequence.end());
    // With an odd index count a reversal keeps each triangle's parity but turns it over, so the
    // flag has to flip.
    const bool winding = part.winding != (backwards && (sequence.size() & 1));

    std::vector<uint16_t>& out = m_output;
    const size_t from = out.size();
    const size_t n = out.size();
    // The part's first index would stand at n - 2, so that is the position whose parity must fit.
    if (!m_wholeStrips && n >= 2 && sequence.size() >= 2 && out[n - 2] == sequence[0] && out[n - 1] == sequence[1] &&
        ParityFits(n - 2, winding)) {
        out.insert(out.end(), sequence.begin() + 2, sequence.end());
    } else {
        // With 7 last and a part starting at 3, this writes 7, 3 ahead of the part's own 3. If the
        // output already ends in 3 no pair is needed. The part must not be empty, as its first
        // index is read.
        if (n > 0 && out.back() != sequence[0]) {
            const uint16_t last = out.back();
            out.push_back(last);
            out.push_back(sequence[0]);
        }
        // One more repeat shifts the part by a single position and adds only a degenerate
        // triangle.
        if (!ParityFits(out.size(), winding))
            out.push_back(sequence[0]);
        out.insert(out.end(), sequence.begin(), sequence.end());
    }
    // Covers the joining indices too, but not the two that a continued piece shares with earlier
    // output.
    for (size_t i = from; i < out.size(); ++i)
        m_cache.Lookup(out[i], 0);
}
