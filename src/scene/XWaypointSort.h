#pragma once
// The quicksort the waypoint lists and graphs order their indices with, nearest first. Entries
// are (index, key) pairs sorted by key alone, so the order of equal keys is the one this exact
// procedure gives: the pivot is the key of the middle entry ((length - 1) / 2); the left scan
// passes keys strictly below it, the right scan keys strictly above it, the two stopped entries
// are swapped and the scans go on until they cross; the part from the left scan's stop to the
// end is sorted by recursion, the part up to the right scan's stop by iteration. Ranges of four
// or fewer entries are sorted by exchanges: each position is swapped with every later entry
// whose key is strictly smaller.

#include <utility>

struct XSortEntry {
    int index;
    float key;
};

inline void SortEntriesByKey(XSortEntry* entries, int count)
{
    int low = 0, high = count - 1;
    while (high - low + 1 > 4) {
        const float pivot = entries[low + (high - low) / 2].key;
        int i = low, j = high;
        while (i <= j) {
            while (entries[i].key < pivot)
                ++i;
            while (entries[j].key > pivot)
                --j;
            if (i <= j) {
                std::swap(entries[i], entries[j]);
                ++i;
                --j;
            }
        }
        if (i < high)
            SortEntriesByKey(entries + i, high - i + 1);
        high = j;
    }
    for (int a = low; a < high; ++a) {
        for (int b = a + 1; b <= high; ++b) {
            if (entries[b].key < entries[a].key)
                std::swap(entries[a], entries[b]);
        }
    }
}
