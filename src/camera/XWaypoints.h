#pragma once
// XWaypoints, a placed graph of waypoints over which the AI plans its movement. Each waypoint
// has a placement (row 3 its position in the graph's frame) and the indices of the waypoints it
// links to, normally stored on both ends. World positions go through the graph's own matrix,
// which the graph's update holds at the identity, so stored positions are world positions.
//
// Passability between two points is a clearance test through the scene's physics: a central
// sight line and, for a non-zero passable radius, one on each side. FindPath is an A* search
// over horizontal distances from a mover's position to a goal point (or a goal waypoint of the
// graph); the path found is written into the mover's path store, cut to the store's room.
//
// Links come from data: an index at or beyond the waypoint count is skipped wherever links are
// followed (search, connectivity, linking, removal), never read through. The search state lives
// in the graph, so one search runs at a time on a graph: a search started from inside another
// on the same graph (through a physics callback) is refused with -1 and touches nothing.
// Some waypoints carry statics: names of scene objects whose collidables the linking tests pass
// through, resolved by the combat zone that uses the graph as its navigation group.
// Game thread only.

#include "core/TArray.h"
#include "core/XColor.h"
#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitVector.h"
#include "scene/XPlacedObject.h"

#include <cfloat>
#include <cstdint>

class XCollidable;
class XPathMover;

// The objects attached to one waypoint: their names from the object file and, once resolved,
// their collidables (null where a name found nothing).
struct XWaypointStatics {
    TArray<XString> names;
    TArray<XCollidable*> collidables;
};

class XWaypoints : public XPlacedObject {
    QDV_DECLARE_TYPE(XWaypoints, TypeId::XWaypoints)

public:
    // The clearance codes.
    enum Clearance : int { CLEAR = 0, ONE_SIDE_BLOCKED = 1, BOTH_SIDES_BLOCKED = 2, CENTRE_BLOCKED = 4, BEYOND_RANGE = 5 };
    static constexpr float kLinkReachSq = 2025.0f;   // new waypoints link within 45 units
    static constexpr uint32_t kSightGroupMask = 1654;
    static constexpr float kOneSidePenalty = 30.0f;
    static constexpr float kBeyondRangePenalty = 60.0f;
    static constexpr int kMaxWaypoints = 65535;       // links are 16-bit

    XWaypoints();
    ~XWaypoints() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // The record: the traits, then one byte per waypoint, and for a non-zero byte the statics'
    // names (a uint32 count, then the strings). A count the stream cannot hold fails the load.
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    // The placed object's activation, then the connectivity check (IsActiveConnected).
    void Activate() override;
    // The placed object's deactivation; every statics' collidables are forgotten (names stay).
    void Deactivate() override;
    // The placed object's update; the graph's placement goes back to the identity.
    void Update() override;

    // the graph
    int GetCount() const { return m_waypoints.Get().GetCount(); }
    const XWaypoint& GetWaypoint(int index) const { return m_waypoints.Get()[index]; }
    TArray<XWaypoint>& GetWaypoints() { return m_waypoints.Get(); }
    // The waypoint's statics, or null.
    XWaypointStatics* GetStatics(int index) const;
    // Gives the waypoint statics (when it has none) and answers them; null outside the graph.
    XWaypointStatics* MakeStatics(int index);
    Vec3 GetWaypointPosition(int index) const { return WorldOf(GetWaypoint(index).position.GetPosition()); }
    float HorizontalDistance(int a, int b) const;
    // Whether every waypoint can be reached from waypoint 0 (an empty graph is connected).
    bool IsConnected() const;
    bool IsActiveConnected() const { return m_activeConnected; }

    // queries
    // The nearest waypoint in 3D whose squared distance is at most the limit; -1 when none. The
    // lower index wins ties.
    int FindNearestWaypoint(const Vec3& point, float limitSq = FLT_MAX) const;
    int FindNearestWaypointExcluding(const Vec3& point, const TArray<int>& excluded, float limitSq = FLT_MAX) const;
    // The farthest waypoint; -1 when the graph is empty or every waypoint lies on the point.
    int FindFarthestWaypoint(const Vec3& point) const;
    // Writes at most 'count' indices, nearest first by horizontal distance, and sets 'count' to
    // the number written minus one.
    void SortByDistance(const Vec3& point, int* indices, int& count) const;
    // The clearance code between two world points. The ignore lists may be null; 'limitSq' is a
    // squared horizontal distance (FLT_MAX for none); 'hit' receives the collidable that blocked
    // the central line, else the last that blocked a side line, else null.
    int TestClearance(const Vec3& from, const Vec3& to, const TArray<XCollidable*>* ignoreA,
                      const TArray<XCollidable*>* ignoreB, float limitSq, XCollidable** hit);

    // The path search from the mover's position to 'goal', or to the graph's waypoint
    // 'goalWaypoint' when it is not -1. The cost found, or -1 (the mover untouched) when there is
    // no path, the goal waypoint names none of the graph, or a search on this graph is running.
    float FindPath(XPathMover& mover, const Vec3& goal, int goalWaypoint = -1);

    // editing
    // Appends (index -1, or any index outside the graph) or inserts before 'index', raising the
    // stored links that point at or past it. With 'connect' the new waypoint is linked to those
    // in clear reach, and what blocked its tests is added to 'collected' (may be null) unless it
    // is a mesh or shapeless collidable. The new index; -1 when the graph is full.
    int AddWaypoint(const XPlacement& placement, int index, TArray<XCollidable*>* collected, bool connect);
    // Removes the waypoint and renumbers the links of the others; nothing for an index outside.
    void RemoveWaypoint(int index);

    // settings
    float GetPassableRadius() const { return m_passableRadius.Get(); }
    void SetPassableRadius(float radius) { m_passableRadius = radius; }
    XColorDWord GetColor() const { return m_color.Get(); }
    void SetColor(XColorDWord color) { m_color = color; }
    uint32_t GetSegmentQueryCount() const { return m_segmentQueryCount; }

private:
    // One search's state of a node (the waypoints, then the temporary start and goal). Each
    // search takes a new mark base, a multiple of four, and a node's mark is the base of the last
    // search that reached it plus its open and closed flags: below the running base the node is
    // unreached (no parent, no costs, neither open nor closed) whatever its other fields hold, so
    // a search costs the nodes it reaches, not a reset of every one.
    struct Node {
        float costSoFar;
        float costEstimate;
        int parent;
        uint32_t mark;
    };
    static constexpr uint32_t kOpen = 1, kClosed = 2, kMarkStep = 4;

    // An open-heap entry: the node's costEstimate beside the node, so that the heap's moves
    // compare without reaching into the nodes.
    struct HeapEntry {
        float key;
        int node;
    };

    Vec3 WorldOf(const Vec3& local) const;
    bool IsLink(int index) const { return index >= 0 && index < GetCount(); }
    // Sight line from 'a' to 'b': clear or not; counts the query and reports the blocker.
    bool SightLine(const Vec3& a, const Vec3& b, const TArray<XCollidable*>* ignoreA,
                   const TArray<XCollidable*>* ignoreB, XCollidable** blocker);
    // The start's links: of the first 'candidates' waypoints in m_reachable, those whose
    // clearance code from the start is at most the one accepted.
    void LinkStart(const Vec3& start, int acceptedCode, float limitSq, int candidates);
    // A node the running search has not reached yet takes the search's mark, unreached: no
    // costs, no parent, outside the heap.
    void Reach(int node, const Vec3& goal);
    // Relax turns down what does not improve on the node (most links); Improve takes the rest.
    void Relax(int from, int to, float extra, const Vec3& goal);
    void Improve(int from, int to, float cost, float estimate, float toGoal);
    // Relaxes the links of the node just taken from the heap, but for its parent.
    template <class Link>
    void RelaxLinks(int at, const Link* links, int linkCount, const Vec3& goal);
    void HeapPush(int node);
    int HeapPop();
    void HeapSiftUp(int slot);
    void WritePath(XPathMover& mover, int target) const;
    void SyncStatics();

    XTraitFloat m_passableRadius;
    XTraitbool m_groundRequired;
    XTraitFloat m_groundCheckIncrement;
    XTraitColorDWord m_color;
    XTraitUInt m_staticsCount;
    XTraitArray<XWaypoint> m_waypoints;

    TArray<XWaypointStatics*> m_statics;   // owned, one slot per waypoint
    uint32_t m_segmentQueryCount = 0;
    bool m_activeConnected = true;
    bool m_searching = false;
    // search state, one slot a node: the waypoints, then the temporary start and goal
    TArray<Node> m_nodes;
    TArray<Vec3> m_world;          // world positions, every node's, taken afresh by each search
    // for the nodes the running search has reached: the horizontal distance to the temporary
    // goal (the heuristic) and the place in the open heap (-1 outside it)
    TArray<float> m_toGoal;
    TArray<int> m_heapSlot;
    TArray<HeapEntry> m_heap;      // room for every node: none enters the heap twice
    TArray<int> m_reachable;       // the waypoints the start's linking tests
    int m_heapCount = 0;
    uint32_t m_markBase = 0;       // the running (or last) search's
    TArray<int> m_startLinks;
};
