#pragma once
// XSceneDrawQueues, the scene's draw queues: the objects queued for drawing, the draw records
// of opaque, small, blended and deferred geometry (by value, capacities reserved once), the
// three sorted lists of pointers into them, and the objects the secondary pass sets up again.
// Producers append to the current record queue (the blended one unless a producer says
// otherwise). Emptying keeps the capacity. Game thread only.
//
// Orders (equal keys have no defined order):
// - opaque: records of non-terrain owners first, terrain last, each near to far; then each
//   record is followed at once by every later record with the same material;
// - blended: records with their first-in-order flag first, then the others far to near;
// - small: records without their flag near to far, then those with it far to near.

#include "core/TArray.h"
#include "render/XRenderItem.h"

class XSceneObject;

struct XSceneDrawQueues {
    TArray<XSceneObject*> objects;
    TArray<XRenderItem> opaque;
    TArray<XRenderItem> small;
    TArray<XRenderItem> blended;
    TArray<XRenderItem> deferred;
    // what an object drawn in the late overlay phase queues for itself (a HUD object's
    // draw empties it, fills it, sorts it and draws it at once)
    TArray<XRenderItem> overlay;
    TArray<XRenderItem*> sortedOverlay;
    TArray<XRenderItem*> sortedBlended;
    TArray<XRenderItem*> sortedOpaque;
    TArray<XRenderItem*> sortedSmall;
    TArray<XSceneObject*> secondary;
    TArray<XRenderItem>* current = &blended;

    void Reserve();
    // The object queue and the opaque, blended and deferred records; the blended queue becomes
    // current. The small records are left to their users.
    void ClearForFrame();
    // Every queue and list.
    void ClearAll();
    // Appends a record to the current queue and answers it.
    XRenderItem& Add(const XRenderItem& item);

    void BuildSortedLists();
    // Whether the sorted opaque or blended list holds a record: the lists a pass draws.
    bool HasSortedItems() const { return sortedOpaque.GetCount() > 0 || sortedBlended.GetCount() > 0; }
    static void SortOpaque(TArray<XRenderItem>& records, TArray<XRenderItem*>& out);
    static void SortBlended(TArray<XRenderItem>& records, TArray<XRenderItem*>& out);
    static void SortSmall(TArray<XRenderItem>& records, TArray<XRenderItem*>& out);
};
