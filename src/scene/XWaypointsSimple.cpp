/*
 * Answers where to go next over a set of linked waypoints. FindPath first tries the straight way,
 * then picks a reachable waypoint near each end and asks ComputePath for the links between them.
 * Reachability runs through TestClearance, which queries the current scene's physics. ComputePath
 * spreads distances from the goal into m_pathDistance, then BuildRoute walks them down from the
 * start into m_cachedPath. That route and its two keys change together, because later requests are
 * answered from them.
 */
#include "scene/XWaypointsSimple.h"

#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "physics/XCollidable.h"
#include "physics/XSceneGraph.h"
#include "scene/XScene.h"
#include "scene/XWaypointQueries.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

// Null without a current scene, and the two users differ then: SightLine reports a free line,
// GroundHolds reports no ground. With no physics a clearance test therefore passes only when the
// ground check is off or skipped.
XSceneGraph* Physics()
{
    XScene* scene = XScene::Current();
    return scene ? scene->GetSceneGraph() : nullptr;
}

// The shared candidate list of the reachability search, or a list of the search's own when a
// search already holds the shared one.
class CandidateList {
public:
    // The body runs after the member initialisers, so both still see the flag as the enclosing
    // search left it. An outer search gets the shared list and m_holds true; one nested in it gets
    // m_own and leaves the flag alone when it ends, since the outer search is still using the
    // shared list.
    CandidateList() : m_list(s_busy ? &m_own : &Shared()), m_holds(!s_busy) { s_busy = true; }
    ~CandidateList()
    {
        if (m_holds)
            s_busy = false;
    }
    CandidateList(const CandidateList&) = delete;
    CandidateList& operator=(const CandidateList&) = delete;

    TArray<XSortEntry>& Get() { return *m_list; }

private:
    static TArray<XSortEntry>& Shared()
    {
        // Never freed: it lives for the whole program, free of any order of static destruction.
        static TArray<XSortEntry>* const s_shared = new TArray<XSortEntry>();
        return *s_shared;
    }
    static inline bool s_busy = false;

    TArray<XSortEntry> m_own;
    TArray<XSortEntry>* m_list;
    bool m_holds;
};

bool FollowsSet(XSceneObject* object, void* set)
{
    if (auto* placed = XCast<XPlacedObject>(object))
        placed->ForgetWaypointSet(static_cast<const XWaypointsSimple*>(set));
    return false;
}

} // namespace

XWaypointsSimple::XWaypointsSimple()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XWaypointsSimple::ClassTraits()
{
    using C = XWaypointsSimple;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        XboolTraitAttribute{"Waypoint.Connectivity.None", &C::m_connectivityNone, true},
        XboolTraitAttribute{"Waypoint.Connectivity.Show", &C::m_connectivityShow, false},
        XboolTraitAttribute{"Waypoint.Require Ground", &C::m_requireGround, true},
        TDefaultTraitAttributes{"Waypoint.Radius.Passable.Min", &C::m_passableRadius, 1.0f},
        TDefaultTraitAttributes{"Waypoint.Climb Fall.Max", &C::m_climbFallMax, 4.0f},
        TDefaultTraitAttributes{"Waypoint.Floor Check Increment", &C::m_floorCheckIncrement, 15.0f},
        TDefaultTraitAttributes{"Waypoint.Radius.Findable.Max", &C::m_findableRadius, 400.0f},
        TArrayStructTraitAttributes{"WptCount", &C::m_waypoints},
        TColorTraitAttributes{"Waypoint.Color", &C::m_color, XColorDWord(0x8020C040u)},
        XboolTraitAttribute{"Waypoint.Cached Path.Show", &C::m_cachedPathShow, false},
    };
    return traits.Link();
}

void XWaypointsSimple::Deactivate()
{
    if (XSceneObject* area = EnclosingObjects(*this))
        area->ForEachObject(FollowsSet, this, WALK_SUB_MANAGERS, TypeId::XPlacedObject);
    XPlacedObject::Deactivate();
}

// ---- waypoints --------------------------------------------------------------------------------

int XWaypointsSimple::FindWaypoint(const char* nameOrNumber) const
{
    const char* text = nameOrNumber ? nameOrNumber : "";
    bool digits = true;
    for (const char* c = text; *c; ++c)
        digits = digits && std::isdigit(static_cast<unsigned char>(*c));
    if (digits) {
        const long n = std::strtol(text, nullptr, 10);
        if (n >= 0 && n < GetCount())
            return static_cast<int>(n);
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (strcasecmp(GetWaypoint(i).name.GetText(), text) == 0)
            return i;
    }
    return -1;
}

Mat4 XWaypointsSimple::GetWorldMatrix(int index) const
{
    if (index < 0 || index >= GetCount())
        return Mat4::Identity();
    return GetWaypoint(index).position.matrix * GetPlacement().matrix;
}

int XWaypointsSimple::GetLinkCount(int index) const
{
    return (index >= 0 && index < GetCount()) ? GetWaypoint(index).connections.GetCount() : 0;
}

int XWaypointsSimple::GetLink(int index, int link) const
{
    if (link < 0 || link >= GetLinkCount(index))
        return -1;
    const int target = GetWaypoint(index).connections[link];
    return target < GetCount() ? target : -1;
}

int XWaypointsSimple::FindNearestWaypoint(const Vec3& point, float limitSq) const
{
    return NearestWaypointIndex(
        GetCount(), point, limitSq, [&](int i) { return GetWorldPosition(i); }, [](int) { return false; });
}

int XWaypointsSimple::FindFarthestWaypoint(const Vec3& point) const
{
    return FarthestWaypointIndex(GetCount(), point, [&](int i) { return GetWorldPosition(i); });
}

// ---- clearance --------------------------------------------------------------------------------

bool XWaypointsSimple::SightLine(const Vec3& from, const Vec3& delta, XPlacedObject* ignored)
{
    ++m_segmentQueryCount;
    XSceneGraph* physics = Physics();
    if (!physics)
        return true;
    XLineOfSightFilter filter;
    filter.ignored = ignored;
    filter.groupMask = kSightGroupMask;
    return physics->LineOfSight(MakeRay(from, delta), filter, nullptr);
}

bool XWaypointsSimple::GroundHolds(const Vec3& a, const Vec3& b)
{
    XSceneGraph* physics = Physics();
    const Vec3 d = b - a;
    const float length = d.Length();
    const Vec3 n = d * (1.0f / (length + FLT_MIN));
    float step = m_floorCheckIncrement.Get();
    // An increment of 0 or less (or one so fine that the probes would never end) would not
    // step along the segment: the probes are spread at most kMaxGroundProbes apart instead.
    const float finest = length / static_cast<float>(kMaxGroundProbes - 1);
    // The negated comparison is also true for a NaN increment, which is replaced as well. With
    // 1023 gaps between 1024 probes, a segment 2046 long gets a step of at least 2.
    if (!(step >= finest) || step <= 0.0f)
        step = finest > 0.0f ? finest : 1.0f;
    for (int k = 0; k < kMaxGroundProbes; ++k) {
        // Distance still left to b, so probing starts at a. With length 40 and an increment of 15
        // it runs 40, 25, 10 and stops at -5: probes stand 0, 15 and 30 from a, and b itself is
        // probed only when a step lands on it.
        const float t = length - step * static_cast<float>(k);
        if (t < 0.0f)
            break;
        const Vec3 probe = b - n * t;
        ++m_groundProbeCount;
        XRayHit ground;
        if (!physics || !physics->FindGround(probe, &ground))
            return false;
        // The probe lies on the raised line from TestClearance, one unit above the way itself, and
        // that unit counts towards the limit. With a limit of 4 and a level way at height 0,
        // ground from -3 to 5 passes. Each probe is measured against the line, not against the
        // previous probe's ground.
        if (std::fabs(ground.m_point.z - probe.z) > m_climbFallMax.Get())
            return false;
    }
    return true;
}

int XWaypointsSimple::TestClearance(const Vec3& from, const Vec3& to, const XCollidable* ignore, bool skipGroundCheck)
{
    const Vec3 a = from + Vec3(0.0f, 0.0f, 1.0f), b = to + Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 d = b - a;
    XPlacedObject* owner = ignore ? ignore->GetOwnerObject() : nullptr;
    XPlacedObject* ignored = DynamicCast(owner, TypeId::XPlacedObjectMesh) ? owner : nullptr;
    if (!SightLine(a, d, ignored))
        return CENTRE_BLOCKED;
    const float r = m_passableRadius.Get();
    const Vec3 n = d * (1.0f / (d.Length() + FLT_MIN));
    // p points sideways, level and at right angles to the way; u points up. With radius 1 on a
    // level way the four side lines run one unit to each side, at heights 1 and 2 above the
    // points. On a sloping way p shortens, down to zero on a vertical one.
    const Vec3 p(r * n.y, -r * n.x, 0.0f), u(0.0f, 0.0f, r);
    for (const Vec3& start : {a + p + u, a - p + u, a + p, a - p}) {
        if (!SightLine(start, d, ignored))
            return SIDE_BLOCKED;
    }
    if (m_requireGround.Get() && !skipGroundCheck && !GroundHolds(a, b))
        return NO_GROUND;
    return CLEAR;
}

int XWaypointsSimple::TestClearanceBetween(int a, int b)
{
    return TestClearance(GetWorldPosition(a), GetWorldPosition(b), nullptr, false);
}

int XWaypointsSimple::FindClosestReachableWaypoint(const Vec3& point, const XCollidable* ignore, bool skipGroundCheck,
                                                   float limitSq)
{
    const int count = GetCount();
    if (count == 0)
        return -1;
    CandidateList list;
    TArray<XSortEntry>& candidates = list.Get();
    candidates.Clear();
    int nearest = -1;
    float nearestSq = FLT_MAX;
    for (int i = 0; i < count; ++i) {
        const float d2 = DistanceSquared(point, GetWorldPosition(i));
        // The first waypoint is taken whatever its distance, so nearest is a valid index after the
        // loop. It is chosen without regard to limitSq: with a limit of 160000 (400 units), a
        // closest waypoint 500 units away is still tested.
        if (nearest < 0 || d2 < nearestSq) {
            nearest = i;
            nearestSq = d2;
        }
        if (d2 < limitSq)
            candidates.Add(XSortEntry{i, d2});
    }
    if (TestClearance(point, GetWorldPosition(nearest), ignore, skipGroundCheck) == CLEAR)
        return nearest;
    // Sorting waits until the nearest has failed its test. Ascending order lets the loop stop at
    // the first clear candidate, which spares the remaining ones their sight lines and ground
    // probes.
    SortEntriesByKey(candidates.GetData(), candidates.GetCount());
    for (int c = 0; c < candidates.GetCount(); ++c) {
        const int index = candidates[c].index;
        if (TestClearance(point, GetWorldPosition(index), ignore, skipGroundCheck) == CLEAR)
            return index;
    }
    return -1;
}

// ---- routes -----------------------------------------------------------------------------------

bool XWaypointsSimple::ComputePath(int start, int goal)
{
    const int count = GetCount();
    // This must come before the cache comparison: an empty cache has both keys at -1, and a
    // request for -1 and -1 would otherwise count as a hit.
    if (start < 0 || start >= count || goal < 0 || goal >= count)
        return false;
    if (start == m_cachedStart && goal == m_cachedGoal)
        return true;
    if (start == goal) {
        m_cachedPath.Clear();
        m_cachedPath.Add(static_cast<uint16_t>(start));
        // The keys follow the route: kept as they were, a later request for them would be
        // answered with this one-waypoint route.
        m_cachedStart = m_cachedGoal = start;
        return true;
    }
    int at = -1, to = -1;
    if (m_cachedPath.Find(static_cast<uint16_t>(start), &at) && m_cachedPath.Find(static_cast<uint16_t>(goal), &to)) {
        const int first = at < to ? at : to, last = at < to ? to : at;
        // The tail goes first, since cutting the head would shift last. With 4, 7, 2, 9 cached and
        // 9 to 7 requested, first is 1 and last is 3, which leaves 7, 2, 9; it begins with the
        // goal, so it is turned round to 9, 2, 7.
        m_cachedPath.RemoveAt(last + 1, m_cachedPath.GetCount() - last - 1);
        m_cachedPath.RemoveAt(0, first);
        if (m_cachedPath[0] != start) {
            for (int i = 0, j = m_cachedPath.GetCount() - 1; i < j; ++i, --j)
                std::swap(m_cachedPath[i], m_cachedPath[j]);
        }
        m_cachedStart = start;
        m_cachedGoal = goal;
        return true;
    }
    // From here the old route is gone while its keys still stand, so a failure has to leave
    // through ForgetRoute, and success has to set both keys.
    m_cachedPath.Clear();
    m_pathDistance.SetSize(count);
    for (float& distance : m_pathDistance)
        distance = FLT_MAX;
    m_pathDistance[goal] = 0.0f;
    bool reached = false;
    // A pass works in index order and uses distances set earlier in the same pass. On a chain
    // 0-1-2-3, goal 0 reaches start 3 in one pass, while goal 3 needs three passes to reach start
    // 0. The search ends after the first pass that reaches start, without waiting for distances to
    // settle.
    for (int pass = 1;; ++pass) {
        bool changed = false;
        for (int j = 0; j < count; ++j) {
            if (m_pathDistance[j] == FLT_MAX)
                continue;   // nothing to pass on yet
            const int links = GetLinkCount(j);
            for (int l = 0; l < links; ++l) {
                const int t = GetLink(j, l);
                if (t < 0)
                    continue;
                const float c = m_pathDistance[j] + std::sqrt(DistanceSquared(GetWorldPosition(j), GetWorldPosition(t)));
                if (c < m_pathDistance[t]) {
                    m_pathDistance[t] = c;
                    changed = true;
                    reached = reached || t == start;
                }
            }
        }
        if (reached)
            break;
        if (pass >= count + 10 || !changed)
            return ForgetRoute();
    }
    if (!BuildRoute(start, goal))
        return ForgetRoute();
    m_cachedStart = start;
    m_cachedGoal = goal;
    return true;
}

bool XWaypointsSimple::BuildRoute(int start, int goal)
{
    // Each step moves to the linked waypoint nearest the goal. A waypoint none of whose links
    // has a distance, or a walk longer than the set (a loop), ends the route as a failure.
    const int count = GetCount();
    for (int current = start; m_cachedPath.GetCount() < count;) {
        m_cachedPath.Add(static_cast<uint16_t>(current));
        if (current == goal)
            return true;
        int next = -1;
        float best = FLT_MAX;
        for (int l = 0; l < GetLinkCount(current); ++l) {
            const int t = GetLink(current, l);
            // best starts at FLT_MAX, the mark of a waypoint without a distance, so the strict
            // comparison never picks one of those. On equal distances the earlier link wins.
            if (t >= 0 && m_pathDistance[t] < best) {
                best = m_pathDistance[t];
                next = t;
            }
        }
        if (next < 0)
            break;
        current = next;
    }
    return false;
}

bool XWaypointsSimple::ForgetRoute()
{
    // An empty route under the old keys would answer a later request for them with no route.
    m_cachedPath.Clear();
    m_cachedStart = m_cachedGoal = -1;
    return false;
}

int XWaypointsSimple::NextWaypointOnPath(int start, int goal)
{
    if (!ComputePath(start, goal) || m_cachedPath.GetCount() <= 1)
        return -1;
    return m_cachedPath[1];
}

int XWaypointsSimple::FindPath(Vec3& out, const Vec3& from, const Vec3& to, float nearDistance,
                               const XCollidable* ignore, int* goalIndex, float limitSq)
{
    if (m_connectivityNone.Get())
        return NO_ROUTE;
    // FLT_MAX, the default argument, stands for the set's own radius here: 400 becomes 160000.
    // FindClosestReachableWaypoint makes no such replacement.
    if (limitSq == FLT_MAX)
        limitSq = m_findableRadius.Get() * m_findableRadius.Get();
    int ownGoal = -1;
    int& goalOut = goalIndex ? *goalIndex : ownGoal;
    goalOut = -1;
    if (TestClearance(from, to, ignore, false) == CLEAR) {
        out = to;
        return STRAIGHT_TO_GOAL;
    }
    const int s = FindClosestReachableWaypoint(from, ignore, false, limitSq);
    if (s < 0) {
        out = from;
        return NO_ROUTE;
    }
    const int g = FindClosestReachableWaypoint(to, ignore, false, limitSq);
    if (g < 0) {
        out = GetWorldPosition(s);
        return NO_ROUTE;
    }
    goalOut = g;
    const int next = NextWaypointOnPath(s, g);
    // This also happens when both ends share a waypoint, as a route of one entry has no next. The
    // result is NO_ROUTE, yet out holds that waypoint's position and goalOut its index.
    if (next < 0) {
        out = GetWorldPosition(s);
        return NO_ROUTE;
    }
    const Vec3 nearest = GetWorldPosition(s);
    // Moves on when the mover is within nearDistance of its waypoint, or when it can already reach
    // the next one directly. The distance is compared first, so a mover that is near costs no
    // further sight lines.
    if (DistanceSquared(from, nearest) <= nearDistance * nearDistance
        || TestClearance(from, GetWorldPosition(next), ignore, false) == CLEAR) {
        out = GetWorldPosition(next);
        return TO_NEXT_WAYPOINT;
    }
    out = nearest;
    return TO_NEAREST_WAYPOINT;
}

int XWaypointsSimple::FindClosestReachableWaypointFor(const XPlacedObject* object)
{
    if (!object || !DynamicCast(object, TypeId::XPlacedObjectMesh))
        return -1;
    XWaypointsSimple* set = object->GetWaypointSet();
    if (!set)
        return -1;
    return set->FindClosestReachableWaypoint(object->GetPosition(), object->GetCollidable(), false, FLT_MAX);
}
