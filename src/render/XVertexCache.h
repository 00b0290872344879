#pragma once
// XVertexCache models the post-transform vertex cache that the index-order tools optimise for:
// 18 entries filled first in, first out. Looking up a cached vertex is a hit; a hit is counted
// once per stamp, so a caller that feeds a run of indices under one stamp learns how many
// distinct cached vertices the run reuses. A miss writes the vertex into the next slot (the
// slot index wraps) with the stamp. The cache is a plain value: copy it to try a run without
// disturbing the original.

#include <cstdint>

class XVertexCache {
public:
    static constexpr int kEntryCount = 18;

    // Returns true when the vertex was cached (a hit, whether or not it counted).
    bool Lookup(uint16_t vertex, uint32_t stamp);

    int GetCachedCount() const { return m_filled; }
    uint16_t GetCachedVertex(int slot) const { return uint16_t(m_vertices[slot]); }
    int GetHitCount() const { return m_hits; }
    int GetMissCount() const { return m_misses; }

private:
    // Kept side by side rather than as records so the search runs over one small array; an
    // empty slot holds -1, which no vertex matches.
    int32_t m_vertices[kEntryCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t m_stamps[kEntryCount] = {};
    bool m_reused[kEntryCount] = {};  // a hit has been counted for the slot's stamp
    int m_filled = 0;  // slots at and beyond this are empty
    int m_nextSlot = 0;
    int m_hits = 0;
    int m_misses = 0;
};

// Misses of the whole sequence fed in order through an empty cache.
int CountCacheMisses(const uint16_t* indices, int count);
