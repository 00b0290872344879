/*
 * Collects a frame's draw records by value and orders them through lists of pointers, so that
 * sorting never moves a record. A frame clears the queues, appends through Add to whichever queue
 * is current, then calls BuildSortedLists for the opaque and blended lists. The small list is
 * sorted separately through SortSmall. Since the lists point into the record arrays, they must be
 * rebuilt after records are added or cleared.
 */
#include "scene/XSceneDrawQueues.h"

#include "objects/XFileObjectTyped.h"
#include "objects/XSceneObject.h"

#include <algorithm>

namespace {

void PointAt(TArray<XRenderItem>& records, TArray<XRenderItem*>& out)
{
    // The addresses hold only while the record array neither grows nor is emptied.
    out.Clear();
    out.Reserve(records.GetCount());
    for (XRenderItem& record : records)
        out.Add(&record);
}

bool IsTerrain(const XRenderItem* record)
{
    return DynamicCast(record->owner, TypeId::XTerrainObject) != nullptr;
}

}  // namespace

void XSceneDrawQueues::Reserve()
{
    objects.Reserve(500);
    opaque.Reserve(1000);
    small.Reserve(50);
    blended.Reserve(2000);
    deferred.Reserve(100);
    sortedBlended.Reserve(2000);
    sortedOpaque.Reserve(1000);
    sortedSmall.Reserve(50);
}

void XSceneDrawQueues::ClearForFrame()
{
    objects.Clear();
    opaque.Clear();
    blended.Clear();
    deferred.Clear();
    // Resets any redirection a producer made in the last frame.
    current = &blended;
}

void XSceneDrawQueues::ClearAll()
{
    ClearForFrame();
    small.Clear();
    sortedBlended.Clear();
    sortedOpaque.Clear();
    sortedSmall.Clear();
    secondary.Clear();
    overlay.Clear();
    sortedOverlay.Clear();
}

XRenderItem& XSceneDrawQueues::Add(const XRenderItem& item)
{
    TArray<XRenderItem>& queue = current ? *current : blended;
    // The reference is good only until the queue next grows, so it should not be kept across
    // another Add.
    return queue[queue.Add(item)];
}

void XSceneDrawQueues::BuildSortedLists()
{
    SortOpaque(opaque, sortedOpaque);
    SortBlended(blended, sortedBlended);
}

void XSceneDrawQueues::SortOpaque(TArray<XRenderItem>& records, TArray<XRenderItem*>& out)
{
    // The sort keys once per record: whether its owner is terrain is a type test, too dear for
    // every comparison.
    struct Key {
        XRenderItem* record;
        float depth;
        bool terrain;
        int rank;   // the position of the first record of its material
    };
    const int count = records.GetCount();
    TArray<Key> keys;
    keys.SetSize(count);
    for (int i = 0; i < count; ++i)
        keys[i] = {&records[i], records[i].depth, IsTerrain(&records[i]), 0};
    // From here on, an index into keys is the record's place in this depth order, and ranks are
    // such indices.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.terrain != b.terrain)
            return b.terrain;
        return a.depth < b.depth;
    });
    // Group by material: each first record of a material pulls every later record that shares
    // it up behind itself; a stable sort by rank keeps the depth order inside each group.
    TArray<int> byMaterial;
    byMaterial.SetSize(count);
    for (int i = 0; i < count; ++i)
        byMaterial[i] = i;
    // Stability keeps indices ascending within a material, so the first of each run is its
    // earliest record; the order between materials has no effect on the result.
    std::stable_sort(byMaterial.begin(), byMaterial.end(),
                     [&](int a, int b) { return keys[a].record->material < keys[b].record->material; });
    for (int i = 0; i < count; ++i) {
        const bool first = i == 0 || keys[byMaterial[i]].record->material != keys[byMaterial[i - 1]].record->material;
        // With materials A, B, A, B at depths 1, 2, 3, 4, the ranks become 0, 1, 0, 1 and the
        // final order is A1, A3, B2, B4. Terrain sharing a material with nearer-ranked objects
        // moves up with them.
        keys[byMaterial[i]].rank = first ? byMaterial[i] : keys[byMaterial[i - 1]].rank;
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.rank < b.rank; });
    out.Clear();
    out.Reserve(count);
    for (const Key& key : keys)
        out.Add(key.record);
}

void XSceneDrawQueues::SortBlended(TArray<XRenderItem>& records, TArray<XRenderItem*>& out)
{
    PointAt(records, out);
    std::sort(out.begin(), out.end(), [](const XRenderItem* a, const XRenderItem* b) {
        // Records that agree on the flag, flagged ones included, fall through to far to near.
        if (a->firstInOrder != b->firstInOrder)
            return a->firstInOrder;
        return a->depth > b->depth;
    });
}

void XSceneDrawQueues::SortSmall(TArray<XRenderItem>& records, TArray<XRenderItem*>& out)
{
    PointAt(records, out);
    std::sort(out.begin(), out.end(), [](const XRenderItem* a, const XRenderItem* b) {
        if (a->smallLast != b->smallLast)
            return b->smallLast;
        // Both flags are equal here, so testing one is enough: unflagged depths 5 and 2 with
        // flagged 3 and 9 come out as 2, 5, 9, 3.
        return a->smallLast ? a->depth > b->depth : a->depth < b->depth;
    });
}
