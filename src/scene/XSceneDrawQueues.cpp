#include "scene/XSceneDrawQueues.h"

#include "objects/XFileObjectTyped.h"
#include "objects/XSceneObject.h"

#include <algorithm>

namespace {

void PointAt(TArray<XRenderItem>& records, TArray<XRenderItem*>& out)
{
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
}

XRenderItem& XSceneDrawQueues::Add(const XRenderItem& item)
{
    TArray<XRenderItem>& queue = current ? *current : blended;
    return queue[queue.Add(item)];
}

void XSceneDrawQueues::BuildSortedLists()
{
    SortOpaque(opaque, sortedOpaque);
    SortBlended(blended, sortedBlended);
}

void XSceneDrawQueues::SortOpaque(TArray<XRenderItem>& records, TArray<XRenderItem*>& out)
{
    TArray<XRenderItem*> ordered;
    PointAt(records, ordered);
    std::sort(ordered.begin(), ordered.end(), [](const XRenderItem* a, const XRenderItem* b) {
        const bool terrainA = IsTerrain(a);
        const bool terrainB = IsTerrain(b);
        if (terrainA != terrainB)
            return terrainB;
        return a->depth < b->depth;
    });
    // Group by material: each first record of a material pulls every later record that shares
    // it up behind itself. Each record's rank is the position of its material's first record;
    // a stable sort by rank keeps the depth order inside each group.
    const int count = ordered.GetCount();
    TArray<int> byMaterial;
    byMaterial.SetSize(count);
    for (int i = 0; i < count; ++i)
        byMaterial[i] = i;
    std::stable_sort(byMaterial.begin(), byMaterial.end(),
                     [&](int a, int b) { return ordered[a]->material < ordered[b]->material; });
    TArray<int> rank;
    rank.SetSize(count);
    for (int i = 0; i < count; ++i) {
        const bool firstOfMaterial = i == 0 || ordered[byMaterial[i]]->material != ordered[byMaterial[i - 1]]->material;
        rank[byMaterial[i]] = firstOfMaterial ? byMaterial[i] : rank[byMaterial[i - 1]];
    }
    TArray<int> positions;
    positions.SetSize(count);
    for (int i = 0; i < count; ++i)
        positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return rank[a] < rank[b]; });
    out.Clear();
    out.Reserve(count);
    for (int i = 0; i < count; ++i)
        out.Add(ordered[positions[i]]);
}

void XSceneDrawQueues::SortBlended(TArray<XRenderItem>& records, TArray<XRenderItem*>& out)
{
    PointAt(records, out);
    std::sort(out.begin(), out.end(), [](const XRenderItem* a, const XRenderItem* b) {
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
        return a->smallLast ? a->depth > b->depth : a->depth < b->depth;
    });
}
