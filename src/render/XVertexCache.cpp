/*
 * Replays an index sequence through a modelled first-in, first-out cache, where a hit leaves the
 * eviction order alone.
 */
#include "render/XVertexCache.h"

bool XVertexCache::Lookup(uint16_t vertex, uint32_t stamp)
{
    // Cached vertices are distinct, so at most one slot matches; the search has no early exit.
    int slot = -1;
    for (int i = 0; i < kEntryCount; ++i)
        if (m_vertices[i] == vertex)
            slot = i;
    if (slot >= 0) {
        // After a miss under stamp 5, the first lookup under 5 counts as a hit, the second does
        // not, and one under 6 counts again.
        if (!m_reused[slot] || m_stamps[slot] != stamp) {
            ++m_hits;
            m_reused[slot] = true;
            m_stamps[slot] = stamp;
        }
        return true;
    }
    ++m_misses;
    m_vertices[m_nextSlot] = vertex;
    m_stamps[m_nextSlot] = stamp;
    m_reused[m_nextSlot] = false;
    m_nextSlot = (m_nextSlot + 1) % kEntryCount;
    if (m_filled < kEntryCount)
        ++m_filled;
    return false;
}
int CountCacheMisses(const uint16_t* indices, int count)
{
    XVertexCache cache;
    for (int i = 0; i < count; ++i)
        cache.Lookup(indices[i], 0);
    return cache.GetMissCount();
}
