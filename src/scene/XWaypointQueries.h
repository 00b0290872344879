#pragma once
// What the waypoint lists (XWaypointsSimple) and graphs (XWaypoints) share: the manager their
// names are looked up in, the nearest and farthest scans and the sort of indices by distance.
//
// The scans go once over the waypoints in index order with squared 3D distances and strict
// comparisons, so the lower index wins ties; 'positionOf' gives a waypoint's world position.
//
// The sort is the quicksort the lists and graphs order their indices with, nearest first. Entries
// are (index, key) pairs sorted by key alone, so the order of equal keys is the one this exact
// procedure gives: the pivot is the key of the middle entry ((length - 1) / 2); the left scan
// passes keys strictly below it, the right scan keys strictly above it, the two stopped entries
// are swapped and the scans go on until they cross; the part from the left scan's stop to the
// end is sorted by recursion, the part up to the right scan's stop by iteration. Ranges of four
// or fewer entries are sorted by exchanges: each position is swapped with every later entry
// whose key is strictly smaller.

#include "core/XVector.h"
#include "objects/XObjectMgr.h"

#include <cfloat>
#include <utility>

// Where an object of an area finds the objects it names: its nearest area ancestor, else the
// outermost manager above it (a manager standing on its own, outside any area).
inline XSceneObject* EnclosingObjects(const XSceneObject& object)
{
    if (XSceneObject* area = object.FindParentOfType(TypeId::XAreaBase))
        return area;
    XObjectMgr* top = object.GetParentMgr();
    while (top && top->GetParentMgr())
        top = top->GetParentMgr();
    return top;
}

// The nearest waypoint whose squared distance is at most 'limitSq' and that 'skip' does not
// refuse; -1 when none.
template <class PositionOf, class Skip>
int NearestWaypointIndex(int count, const Vec3& point, float limitSq, PositionOf positionOf, Skip skip)
{
    int best = -1;
    float bestSq = FLT_MAX;
    for (int i = 0; i < count; ++i) {
        if (skip(i))
            continue;
        const float d2 = DistanceSquared(point, positionOf(i));
        if (d2 < bestSq && d2 <= limitSq) {
            best = i;
            bestSq = d2;
        }
    }
    return best;
}

// The farthest waypoint; -1 when there is none or every one lies on the point.
template <class PositionOf>
int FarthestWaypointIndex(int count, const Vec3& point, PositionOf positionOf)
{
    int best = -1;
    float bestSq = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float d2 = DistanceSquared(point, positionOf(i));
        if (d2 > bestSq) {
            best = i;
            bestSq = d2;
        }
    }
    return best;
}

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
