#pragma once
// XWaypointsSimple, a named set of waypoints placed in an area: each waypoint has a name, a
// script event, a local placement (row 3 its position in the set's frame) and the indices of
// the waypoints it links to. World positions go through the set's own placement. Objects find
// a set by name in their area and follow it (XPlacedObject), or plan their way to a point over
// it (FindPath).
//
// Reachability is a clearance test through the scene's physics: five parallel sight lines and,
// when the set asks for it, ground probes along the way that must stay within the climb or fall
// limit. A route between two waypoints is found over the links by relaxing distances from the
// goal; the set keeps the last route it computed and answers repeated requests, and requests
// for two waypoints on that route, from it. Links come from data: one that names no waypoint
// is skipped, never read through.
//
// The candidate list of the reachability search is shared by all sets for the life of the
// program. A search started while another holds it (from inside a physics query) works on a
// list of its own, so nested searches are safe; the route cache is only touched by route
// computations, which call nothing outside the set. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitVector.h"
#include "scene/XPlacedObject.h"

#include <cfloat>
#include <cstdint>

class XCollidable;

class XWaypointsSimple : public XPlacedObject {
    QDV_DECLARE_TYPE(XWaypointsSimple, TypeId::XWaypointsSimple)

public:
    // The clearance codes.
    enum Clearance : int { CLEAR = 0, SIDE_BLOCKED = 2, NO_GROUND = 3, CENTRE_BLOCKED = 4 };
    // What FindPath heads for.
    enum Heading : int { NO_ROUTE = 0, STRAIGHT_TO_GOAL = 1, TO_NEAREST_WAYPOINT = 2, TO_NEXT_WAYPOINT = 3 };
    static constexpr uint32_t kSightGroupMask = 2870;
    // Ground probes along one segment at most; a finer increment is widened to this.
    static constexpr int kMaxGroundProbes = 1024;

    XWaypointsSimple();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // Every placed object of the set's area that follows this set loses it; then the placed
    // object's deactivation.
    void Deactivate() override;

    int GetCount() const { return m_waypoints.Get().GetCount(); }
    const XWaypointSimple& GetWaypoint(int index) const { return m_waypoints.Get()[index]; }
    TArray<XWaypointSimple>& GetWaypoints() { return m_waypoints.Get(); }
    // A text of decimal digits only (the empty text counts as one, 0) is that index when below
    // the count; otherwise the first waypoint of that name (no case). -1 when none.
    int FindWaypoint(const char* nameOrNumber) const;
    // The waypoint's matrix in the world (its local matrix x the set's); identity outside.
    Mat4 GetWorldMatrix(int index) const;
    Vec3 GetWorldPosition(int index) const { return GetWorldMatrix(index).GetTranslation(); }
    // The index of link 'link' of the waypoint; -1 when either is outside its list or the
    // link names no waypoint of the set (links come from data).
    int GetLink(int index, int link) const;
    int GetLinkCount(int index) const;

    // queries
    // The nearest waypoint in 3D within the squared limit (the lower index on ties); -1.
    int FindNearestWaypoint(const Vec3& point, float limitSq = FLT_MAX) const;
    // The farthest waypoint; -1 when the set is empty or every waypoint lies on the point.
    int FindFarthestWaypoint(const Vec3& point) const;
    // The clearance code between two world points. When the ignore collidable (may be null)
    // belongs to a placed mesh object, the sight lines pass through that object.
    int TestClearance(const Vec3& from, const Vec3& to, const XCollidable* ignore, bool skipGroundCheck);
    int TestClearanceBetween(int a, int b);
    // The nearest waypoint when it is in clear reach; else the nearest in clear reach of those
    // strictly within the squared limit; -1 when none is.
    int FindClosestReachableWaypoint(const Vec3& point, const XCollidable* ignore, bool skipGroundCheck,
                                     float limitSq = FLT_MAX);

    // routes
    // Fills the route with waypoints from start to goal over the links; false when the goal
    // cannot be reached (the route and its keys are then empty).
    bool ComputePath(int start, int goal);
    // The route's second waypoint after a successful ComputePath; -1.
    int NextWaypointOnPath(int start, int goal);
    // The point a mover at 'from' heads for on its way to 'to' (Heading); 'goalIndex' (may be
    // null) receives the waypoint nearest the goal, or -1. A disabled set writes nothing.
    int FindPath(Vec3& out, const Vec3& from, const Vec3& to, float nearDistance, const XCollidable* ignore,
                 int* goalIndex, float limitSq = FLT_MAX);
    const TArray<uint16_t>& GetCachedPath() const { return m_cachedPath; }
    int GetCachedStart() const { return m_cachedStart; }
    int GetCachedGoal() const { return m_cachedGoal; }

    // The script function FindClosestReachableWaypoint: for a placed mesh object that follows a
    // set, that set's closest reachable waypoint to it, through its own collidable, with the
    // ground check and no limit; -1 otherwise.
    static int FindClosestReachableWaypointFor(const XPlacedObject* object);

    uint32_t GetSegmentQueryCount() const { return m_segmentQueryCount; }
    uint32_t GetGroundProbeCount() const { return m_groundProbeCount; }

private:
    bool SightLine(const Vec3& from, const Vec3& delta, XPlacedObject* ignored);
    bool GroundHolds(const Vec3& a, const Vec3& b);
    bool BuildRoute(int start, int goal);
    // Empties the route and its keys; false.
    bool ForgetRoute();

    XTraitbool m_connectivityNone;
    XTraitbool m_connectivityShow;
    XTraitbool m_requireGround;
    XTraitFloat m_passableRadius;
    XTraitFloat m_climbFallMax;
    XTraitFloat m_floorCheckIncrement;
    XTraitFloat m_findableRadius;
    XTraitArray<XWaypointSimple> m_waypoints;
    XTraitColorDWord m_color;
    XTraitbool m_cachedPathShow;

    int32_t m_cachedStart = -1;   // wide enough for every index of the 16-bit links
    int32_t m_cachedGoal = -1;
    TArray<uint16_t> m_cachedPath;
    TArray<float> m_pathDistance;   // per waypoint, while a route is computed
    uint32_t m_segmentQueryCount = 0;
    uint32_t m_groundProbeCount = 0;
};
