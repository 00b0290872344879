// libFuzzer target: one waypoint graph record per input (traits, then the statics block), then
// the graph's operations over the links it read: connectivity, a path search to its last
// waypoint, nearest queries, inserting before its first waypoint and removing it again. Damaged
// records must fail with the engine's file error; links that name no waypoint are skipped.

#include "camera/XCameraTypes.h"
#include "camera/XWaypoints.h"
#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "objects/XObjectModelTypes.h"
#include "scene/XSceneTypes.h"
#include "support/TestPathMover.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        RegisterObjectModelTypes();
        RegisterSceneTypes();
        RegisterCameraTypes();
        EnableMessageBoxes(false);
        return true;
    }();
    (void)ready;

    XWaypoints graph;
    XFileBuffer stream;
    stream.OpenMemory(const_cast<uint8_t*>(data), size);
    try {
        XFileObjectTyped::LoadFromStream(graph, stream);
    } catch (QDV_EXCEPTION_TYPE) {
        return 0;   // a damaged record fails its load
    }
    // Only graphs of a searchable size: the search costs one clearance test per waypoint.
    if (graph.GetCount() > 512)
        return 0;
    graph.IsConnected();
    TestPathMover mover;
    if (graph.GetCount() > 0) {
        mover.position = graph.GetWaypointPosition(0);
        const int last = graph.GetCount() - 1;
        graph.FindPath(mover, graph.GetWaypointPosition(last), last);
        if (mover.store.count < 0 || mover.store.count > XPathStore::kCapacity)
            __builtin_trap();
        graph.FindNearestWaypoint(mover.position);
        graph.FindFarthestWaypoint(mover.position);
        int indices[8];
        int count = 8;
        graph.SortByDistance(mover.position, indices, count);
    }
    graph.AddWaypoint(XPlacement(), 0, nullptr, true);
    graph.RemoveWaypoint(0);
    graph.IsConnected();
    return 0;
}
