#include "camera/XWaypoints.h"

#include "camera/XCombatAI.h"
#include "camera/XPathMover.h"
#include "core/XGlobalManagers.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TBinaryForm.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "physics/XCollidable.h"
#include "physics/XSceneGraph.h"
#include "scene/XScene.h"
#include "scene/XWaypointQueries.h"

#include <cmath>
#include <cstring>

namespace {

XSceneGraph* Physics()
{
    XScene* scene = XScene::Current();
    return scene ? scene->GetSceneGraph() : nullptr;
}

float DistanceLimitSq()
{
    return g_pCombatAI ? g_pCombatAI->GetDistanceLimitSq() : XCombatAI::kDistanceLimitSq;
}

float Horizontal(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float HorizontalSq(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Not beyond the squared limit (FLT_MAX for none). A distance that is not a number is not beyond
// it: what positions from data bring is left to the clearance test.
bool InReach(const Vec3& a, const Vec3& b, float limitSq)
{
    return limitSq == FLT_MAX || !(HorizontalSq(a, b) > limitSq);
}

Vec3 Transform(const Mat4& m, const Vec3& local)
{
    return m.GetRow(0) * local.x + m.GetRow(1) * local.y + m.GetRow(2) * local.z + m.GetRow(3);
}

// Transform at the identity, where the graph's update holds its matrix: for a finite position
// the product is the position itself with any -0 made +0, given here without the
// multiplications; a position that is not finite takes the product.
Vec3 TransformAtIdentity(const Vec3& local)
{
    // 0 when every coordinate is finite, else NaN.
    const float finite = (local.x - local.x) + (local.y - local.y) + (local.z - local.z);
    if (finite == 0.0f)
        return Vec3(local.x + 0.0f, local.y + 0.0f, local.z + 0.0f);
    return Transform(Mat4(), local);
}

// Reads the waypoints' world positions into 'world' through 'toWorld' and notes in 'reachable'
// the indices of those in the start's reach; answers how many it noted.
template <class ToWorld>
int ReadWaypoints(const XWaypoint* waypoints, int count, const ToWorld& toWorld, const Vec3& start, float limitSq,
                  Vec3* world, int* reachable)
{
    int noted = 0;
    for (int i = 0; i < count; ++i) {
        world[i] = toWorld(waypoints[i].position.GetPosition());
        reachable[noted] = i;
        noted += InReach(start, world[i], limitSq) ? 1 : 0;
    }
    return noted;
}

// ReadWaypoints at the identity: the walk takes every position as finite and checks that as one
// sum at its end, walking again with the full test per position when one was not.
int ReadWaypointsAtIdentity(const XWaypoint* waypoints, int count, const Vec3& start, float limitSq, Vec3* world,
                            int* reachable)
{
    float finite = 0.0f;   // stays 0 while every coordinate is finite, else NaN
    const auto assumingFinite = [&finite](const Vec3& local) {
        finite += (local.x - local.x) + (local.y - local.y) + (local.z - local.z);
        return Vec3(local.x + 0.0f, local.y + 0.0f, local.z + 0.0f);
    };
    const int noted = ReadWaypoints(waypoints, count, assumingFinite, start, limitSq, world, reachable);
    if (finite == 0.0f)
        return noted;
    return ReadWaypoints(waypoints, count, TransformAtIdentity, start, limitSq, world, reachable);
}

bool IsIdentity(const Mat4& m)
{
    static constexpr Mat4 kIdentity{};
    return std::memcmp(&m, &kIdentity, sizeof(Mat4)) == 0;
}

// Collidables of these shapes never join the list of what blocked a new waypoint's links.
bool IsCollectedShape(const XCollidable& collidable)
{
    const int shape = collidable.GetShapeType();
    return shape != XCollidable::SHAPE_NONE && shape != XCollidable::SHAPE_TRIANGLE_MESH
        && shape != XCollidable::SHAPE_CONVEX_MESH;
}

} // namespace

XWaypoints::XWaypoints()
{
    SetTraitDefaults();
}

XWaypoints::~XWaypoints()
{
    for (XWaypointStatics* statics : m_statics)
        delete statics;
}

const XTraitAttributeLink& XWaypoints::ClassTraits()
{
    using C = XWaypoints;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Waypoint.Radius.Passable.Min", &C::m_passableRadius, 1.0f},
        XboolTraitAttribute{"Waypoint.Ground.Required", &C::m_groundRequired, false},
        TDefaultTraitAttributes{"Waypoint.Ground.Check Increment", &C::m_groundCheckIncrement, 10.0f},
        TColorTraitAttributes{"Waypoint.Color", &C::m_color, XColorDWord(0x80000000u)},
        TDefaultTraitAttributes{"Waypoint.Num Statics", &C::m_staticsCount, 0u},
        TArrayStructTraitAttributes{"WptCount", &C::m_waypoints},
    };
    return traits.Link();
}

// ---- the record -------------------------------------------------------------------------------

void XWaypoints::SyncStatics()
{
    const int count = GetCount();
    for (int i = count; i < m_statics.GetCount(); ++i)
        delete m_statics[i];
    if (m_statics.GetCount() > count)
        m_statics.RemoveAt(count, m_statics.GetCount() - count);
    while (m_statics.GetCount() < count)
        m_statics.Add(nullptr);
}

void XWaypoints::Load(XFile& stream)
{
    XPlacedObject::Load(stream);
    for (XWaypointStatics* statics : m_statics)
        delete statics;
    m_statics.RemoveAll();
    SyncStatics();
    for (int i = 0; i < GetCount(); ++i) {
        if (!stream.ReadStreamBool())
            continue;
        m_statics[i] = new XWaypointStatics;
        uint32_t names = 0;
        stream.ReadPod(names);
        CheckStreamCount(stream, names, sizeof(uint16_t));
        m_statics[i]->names.SetSize(static_cast<int>(names));
        for (XString& name : m_statics[i]->names)
            stream.ReadString(name);
    }
}

void XWaypoints::Save(XFileBuffer& buffer) const
{
    XPlacedObject::Save(buffer);
    // The block Load reads after the traits: without it a saved graph would not load again.
    for (int i = 0; i < GetCount(); ++i) {
        const XWaypointStatics* statics = GetStatics(i);
        buffer.WriteBool(statics != nullptr);
        if (!statics)
            continue;
        buffer.Write32(static_cast<uint32_t>(statics->names.GetCount()));
        for (const XString& name : statics->names)
            buffer.WriteString(name);
    }
}

XWaypointStatics* XWaypoints::GetStatics(int index) const
{
    return index >= 0 && index < m_statics.GetCount() && index < GetCount() ? m_statics[index] : nullptr;
}

XWaypointStatics* XWaypoints::MakeStatics(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    SyncStatics();
    if (!m_statics[index])
        m_statics[index] = new XWaypointStatics;
    return m_statics[index];
}

// ---- the lifecycle ----------------------------------------------------------------------------

void XWaypoints::Activate()
{
    XPlacedObject::Activate();
    m_activeConnected = IsConnected();
}

void XWaypoints::Deactivate()
{
    XPlacedObject::Deactivate();
    for (XWaypointStatics* statics : m_statics) {
        if (statics)
            statics->collidables.RemoveAll();
    }
}

void XWaypoints::Update()
{
    XPlacedObject::Update();
    m_placement = XPlacement();
    m_placement.SaveDesignValue();
}

// ---- positions and queries --------------------------------------------------------------------

Vec3 XWaypoints::WorldOf(const Vec3& local) const
{
    return Transform(GetWorldMatrix(), local);
}

float XWaypoints::HorizontalDistance(int a, int b) const
{
    return Horizontal(GetWaypointPosition(a), GetWaypointPosition(b));
}

int XWaypoints::FindNearestWaypointExcluding(const Vec3& point, const TArray<int>& excluded, float limitSq) const
{
    return NearestWaypointIndex(
        GetCount(), point, limitSq, [&](int i) { return GetWaypointPosition(i); },
        [&](int i) { return excluded.Find(i); });
}

int XWaypoints::FindNearestWaypoint(const Vec3& point, float limitSq) const
{
    return NearestWaypointIndex(
        GetCount(), point, limitSq, [&](int i) { return GetWaypointPosition(i); }, [](int) { return false; });
}

int XWaypoints::FindFarthestWaypoint(const Vec3& point) const
{
    return FarthestWaypointIndex(GetCount(), point, [&](int i) { return GetWaypointPosition(i); });
}

bool XWaypoints::IsConnected() const
{
    const int count = GetCount();
    if (count == 0)
        return true;
    TArray<uint8_t> reached;
    reached.SetSize(count);
    for (uint8_t& mark : reached)
        mark = 0;
    TArray<int> pending;
    pending.Add(0);
    reached[0] = 1;
    int left = count - 1;
    while (!pending.IsEmpty()) {
        const int at = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        for (uint16_t link : GetWaypoint(at).connections) {
            if (!IsLink(link) || reached[link])
                continue;
            reached[link] = 1;
            --left;
            pending.Add(link);
        }
    }
    return left == 0;
}

void XWaypoints::SortByDistance(const Vec3& point, int* indices, int& count) const
{
    const int total = GetCount();
    TArray<XSortEntry> entries;
    entries.SetSize(total);
    for (int i = 0; i < total; ++i)
        entries[i] = XSortEntry{i, HorizontalSq(point, GetWaypointPosition(i))};
    SortEntriesByKey(entries.GetData(), total);
    const int written = count < total ? (count < 0 ? 0 : count) : total;
    for (int i = 0; i < written; ++i)
        indices[i] = entries[i].index;
    count = written - 1;
}

// ---- clearance --------------------------------------------------------------------------------

bool XWaypoints::SightLine(const Vec3& a, const Vec3& b, const TArray<XCollidable*>* ignoreA,
                           const TArray<XCollidable*>* ignoreB, XCollidable** blocker)
{
    ++m_segmentQueryCount;
    *blocker = nullptr;
    XSceneGraph* physics = Physics();
    if (!physics)
        return true;
    XExclusionFilter filter;
    filter.listA = ignoreA;
    filter.listB = ignoreB;
    filter.groupMask = kSightGroupMask;
    return physics->LineOfSightExcluding(MakeRay(a, b - a), filter, blocker);
}

int XWaypoints::TestClearance(const Vec3& from, const Vec3& to, const TArray<XCollidable*>* ignoreA,
                              const TArray<XCollidable*>* ignoreB, float limitSq, XCollidable** hit)
{
    XCollidable* ignoredHit = nullptr;
    XCollidable*& out = hit ? *hit : ignoredHit;
    out = nullptr;
    const Vec3 a = from + Vec3(0.0f, 0.0f, 0.5f), b = to + Vec3(0.0f, 0.0f, 0.5f);
    if (limitSq != FLT_MAX && HorizontalSq(a, b) > limitSq)
        return BEYOND_RANGE;
    XCollidable* blocker = nullptr;
    if (!SightLine(a, b, ignoreA, ignoreB, &blocker)) {
        out = blocker;
        return CENTRE_BLOCKED;
    }
    const float r = GetPassableRadius();
    if (std::fabs(r) <= 1e-6f)
        return CLEAR;
    Vec3 d = b - a;
    d.Normalize();
    const float s = std::fmin(r, Horizontal(a, b));
    const Vec3 side(r * d.y, -r * d.x, 0.0f);
    int blocked = 0;
    for (const Vec3& p : {side, side * -1.0f}) {
        if (!SightLine(a + p + d * s, b + p, ignoreA, ignoreB, &blocker)) {
            ++blocked;
            out = blocker;
        }
    }
    return blocked;
}

// ---- the path search --------------------------------------------------------------------------

void XWaypoints::LinkStart(const Vec3& start, int acceptedCode, float limitSq, int candidates)
{
    for (int c = 0; c < candidates; ++c) {
        const int i = m_reachable[c];
        if (TestClearance(start, m_world[i], nullptr, nullptr, limitSq, nullptr) <= acceptedCode)
            m_startLinks.Add(i);
    }
}

void XWaypoints::HeapSiftUp(int slot)
{
    HeapEntry* heap = m_heap.GetData();
    int* heapSlot = m_heapSlot.GetData();
    const HeapEntry entry = heap[slot];
    while (slot > 0) {
        const int parent = (slot - 1) / 2;
        if (!(heap[parent].key > entry.key))
            break;
        heap[slot] = heap[parent];
        heapSlot[heap[slot].node] = slot;
        slot = parent;
    }
    heap[slot] = entry;
    heapSlot[entry.node] = slot;
}

void XWaypoints::HeapPush(int node)
{
    m_heap[m_heapCount] = HeapEntry{m_nodes[node].costEstimate, node};
    HeapSiftUp(m_heapCount++);
}

int XWaypoints::HeapPop()
{
    HeapEntry* heap = m_heap.GetData();
    int* heapSlot = m_heapSlot.GetData();
    const int top = heap[0].node;
    heapSlot[top] = -1;
    const int size = --m_heapCount;
    if (size == 0)
        return top;
    const HeapEntry last = heap[size];
    // The hole at the top sinks to a leaf, always into the cheaper child (the right one on a
    // tie); the former last element then fills it and rises as on insertion. The child is taken
    // in two arms, not by a select: the choice is well predicted, and a select would hold each
    // level's loads until the comparison above them.
    int hole = 0;
    for (int child = 1; child < size; child = 2 * hole + 1) {
        if (child + 1 < size && heap[child + 1].key <= heap[child].key) {
            heap[hole] = heap[child + 1];
            heapSlot[heap[hole].node] = hole;
            hole = child + 1;
        } else {
            heap[hole] = heap[child];
            heapSlot[heap[hole].node] = hole;
            hole = child;
        }
    }
    heap[hole] = last;
    HeapSiftUp(hole);
    return top;
}

void XWaypoints::Reach(int node, const Vec3& goal)
{
    Node& n = m_nodes[node];
    if (n.mark >= m_markBase)
        return;
    n = Node{FLT_MAX, FLT_MAX, -1, m_markBase};
    m_toGoal[node] = Horizontal(m_world[node], goal);
    m_heapSlot[node] = -1;
}

inline void XWaypoints::Relax(int from, int to, float extra, const Vec3& goal)
{
    const Node& k = m_nodes[to];
    const float toGoal = k.mark >= m_markBase ? m_toGoal[to] : Horizontal(m_world[to], goal);
    const float newCost = m_nodes[from].costSoFar + Horizontal(m_world[from], m_world[to]) + extra;
    const float newEstimate = newCost + toGoal;
    // Open or closed, and no better.
    if (k.mark > m_markBase && k.costEstimate <= newEstimate)
        return;
    // Positions from data can be NaN or huge: a cost that is not a number would win every
    // comparison and let two waypoints take each other as parent.
    if (!std::isfinite(newEstimate))
        return;
    Improve(from, to, newCost, newEstimate, toGoal);
}

void XWaypoints::Improve(int from, int to, float cost, float estimate, float toGoal)
{
    Node& k = m_nodes[to];
    if (k.mark < m_markBase) {
        k.mark = m_markBase;
        m_toGoal[to] = toGoal;
    }
    const bool open = (k.mark & kOpen) != 0;
    k.costSoFar = cost;
    k.costEstimate = estimate;
    k.parent = from;
    k.mark = m_markBase | kOpen;   // no longer closed
    if (!open) {
        HeapPush(to);
    } else if (m_heapSlot[to] >= 0) {
        // A waypoint that has left the heap is not put back.
        m_heap[m_heapSlot[to]].key = estimate;
        HeapSiftUp(m_heapSlot[to]);
    }
}

template <class Link>
void XWaypoints::RelaxLinks(int at, const Link* links, int linkCount, const Vec3& goal)
{
    const int parent = m_nodes[at].parent;
    const int waypoints = m_nodes.GetCount() - 2;
    for (int l = 0; l < linkCount; ++l) {
        const int k = links[l];
        // Links come from data: one that names no waypoint is skipped.
        if (k < 0 || k >= waypoints || k == at || k == parent)
            continue;
        Relax(at, k, 0.0f, goal);
    }
}

float XWaypoints::FindPath(XPathMover& mover, const Vec3& goal, int goalWaypoint)
{
    const int count = GetCount();
    if (m_searching || goalWaypoint < -1 || goalWaypoint >= count)
        return -1.0f;
    m_searching = true;
    const int start = count, tempGoal = count + 1;
    if (m_nodes.GetCount() != count + 2 || m_markBase > UINT32_MAX - 2 * kMarkStep) {
        // New nodes, or the marks have run out: none may look reached.
        m_nodes.SetSize(count + 2);
        for (Node& node : m_nodes)
            node.mark = 0;
        m_markBase = 0;
        m_world.SetSize(count + 2);
        m_toGoal.SetSize(count + 2);
        m_heapSlot.SetSize(count + 2);
        m_heap.SetSize(count + 2);
        m_reachable.SetSize(count + 2);
    }
    m_markBase += kMarkStep;

    // The positions are read afresh: the waypoints and the graph's matrix may have changed.
    const Mat4 matrix = GetWorldMatrix();
    const bool identity = IsIdentity(matrix);
    const auto product = [&](const Vec3& local) { return Transform(matrix, local); };
    const auto toWorld = [&](const Vec3& local) { return identity ? TransformAtIdentity(local) : product(local); };
    Vec3* world = m_world.GetData();
    const Vec3 origin = GetPosition();
    const Vec3 startPoint = mover.GetMoverPosition() + Vec3(0.0f, 0.0f, 0.1f);
    world[start] = toWorld(startPoint - origin);
    world[tempGoal] = toWorld(goal - origin);
    const Vec3 startWorld = world[start], goalWorld = world[tempGoal];

    // One walk reads the waypoints' positions and notes those in the start's reach (what the
    // clearance test would answer as beyond range is turned down without its sight lines); the
    // start is then linked to the noted ones in clear reach, in index order. The looser passes
    // follow only when that finds none.
    const float limitSq = DistanceLimitSq();
    const XWaypoint* waypoints = m_waypoints.Get().GetData();
    const int inReach = identity
        ? ReadWaypointsAtIdentity(waypoints, count, startWorld, limitSq, world, m_reachable.GetData())
        : ReadWaypoints(waypoints, count, product, startWorld, limitSq, world, m_reachable.GetData());
    m_startLinks.Clear();
    LinkStart(startWorld, CLEAR, limitSq, inReach);
    if (m_startLinks.IsEmpty())
        LinkStart(startWorld, ONE_SIDE_BLOCKED, limitSq, inReach);
    if (m_startLinks.IsEmpty()) {
        for (int i = 0; i < count; ++i)
            m_reachable[i] = i;
        LinkStart(startWorld, ONE_SIDE_BLOCKED, FLT_MAX, count);
    }

    const int target = goalWaypoint >= 0 ? goalWaypoint : tempGoal;
    Reach(tempGoal, goalWorld);
    Reach(target, goalWorld);
    m_nodes[target].costSoFar = m_nodes[target].costEstimate = 0.0f;

    Reach(start, goalWorld);
    Node& first = m_nodes[start];
    first.costSoFar = 0.0f;
    first.costEstimate = m_toGoal[start];
    first.mark = m_markBase | kOpen;
    m_heapCount = 0;
    HeapPush(start);

    float result = -1.0f;
    while (m_heapCount > 0) {
        const int at = HeapPop();
        if (at == target) {
            WritePath(mover, target);
            result = m_nodes[target].costEstimate;
            break;
        }
        if (goalWaypoint < 0 && at != tempGoal) {
            int code = TestClearance(world[at], goal, nullptr, nullptr, limitSq, nullptr);
            float extra = 0.0f;
            if (code == BEYOND_RANGE) {
                code = TestClearance(world[at], goal, nullptr, nullptr, FLT_MAX, nullptr);
                extra += kBeyondRangePenalty;
            }
            if (code <= ONE_SIDE_BLOCKED && tempGoal != m_nodes[at].parent) {
                if (code == ONE_SIDE_BLOCKED)
                    extra += kOneSidePenalty;
                Relax(at, tempGoal, extra, goalWorld);
            }
        }
        if (at == start)
            RelaxLinks(at, m_startLinks.GetData(), m_startLinks.GetCount(), goalWorld);
        else if (at < GetCount())
            RelaxLinks(at, GetWaypoint(at).connections.GetData(), GetWaypoint(at).connections.GetCount(), goalWorld);
        m_nodes[at].mark |= kClosed;
    }
    m_heapCount = 0;
    m_startLinks.Clear();
    m_searching = false;
    return result;
}

void XWaypoints::WritePath(XPathMover& mover, int target) const
{
    XPathStore& store = mover.GetPathStore();
    store.count = 0;
    store.cut = false;
    if (m_nodes[target].parent < 0) {
        store.points[store.count++] = mover.GetMoverPosition();
        return;
    }
    // The points run from the one before the target back to the first after the start, and the
    // mover walks them from the end: a path longer than the store keeps its part nearest the
    // mover.
    int length = 0;
    for (int at = m_nodes[target].parent; m_nodes[at].parent >= 0; at = m_nodes[at].parent)
        ++length;
    int skip = length - XPathStore::kCapacity;
    store.cut = skip > 0;
    for (int at = m_nodes[target].parent; m_nodes[at].parent >= 0; at = m_nodes[at].parent) {
        if (skip-- > 0)
            continue;
        store.points[store.count++] = m_world[at];
    }
}

// ---- editing ----------------------------------------------------------------------------------

int XWaypoints::AddWaypoint(const XPlacement& placement, int index, TArray<XCollidable*>* collected, bool connect)
{
    TArray<XWaypoint>& waypoints = GetWaypoints();
    const int count = waypoints.GetCount();
    if (count >= kMaxWaypoints)
        return -1;
    SyncStatics();
    const int n = index >= 0 && index < count ? index : count;
    if (n < count) {
        // Everything from n on moves up by one, and so do the links that name it.
        for (XWaypoint& waypoint : waypoints) {
            for (uint16_t& link : waypoint.connections) {
                if (link >= n && link < count)
                    ++link;
            }
        }
    }
    XWaypoint added{};
    added.position = placement;
    waypoints.Add(added);
    m_statics.Add(nullptr);
    for (int i = count; i > n; --i) {
        std::swap(waypoints[i], waypoints[i - 1]);
        std::swap(m_statics[i], m_statics[i - 1]);
    }
    if (!connect)
        return n;
    const uint16_t self = static_cast<uint16_t>(n);
    for (int i = 0; i <= count; ++i) {
        XCollidable* hit = nullptr;
        if (i == n) {
            waypoints[n].connections.AddUnique(self);
        } else if (waypoints[i].connections.Find(self)) {
            waypoints[n].connections.AddUnique(static_cast<uint16_t>(i));
            waypoints[i].connections.AddUnique(self);
        } else {
            const XWaypointStatics* ns = m_statics[n];
            const XWaypointStatics* is = m_statics[i];
            const TArray<XCollidable*>* nList = ns ? &ns->collidables : nullptr;
            const TArray<XCollidable*>* iList = is ? &is->collidables : nullptr;
            const Vec3 pn = GetWaypointPosition(n), pi = GetWaypointPosition(i);
            if (TestClearance(pn, pi, nList, iList, kLinkReachSq, &hit) == CLEAR
                && TestClearance(pi, pn, nList, iList, kLinkReachSq, &hit) == CLEAR) {
                waypoints[n].connections.AddUnique(static_cast<uint16_t>(i));
                waypoints[i].connections.AddUnique(self);
            }
        }
        if (hit && collected && IsCollectedShape(*hit))
            collected->AddUnique(hit);
    }
    return n;
}

void XWaypoints::RemoveWaypoint(int index)
{
    TArray<XWaypoint>& waypoints = GetWaypoints();
    if (index < 0 || index >= waypoints.GetCount())
        return;
    SyncStatics();
    waypoints.RemoveAt(index);
    delete m_statics[index];
    m_statics.RemoveAt(index);
    for (XWaypoint& waypoint : waypoints) {
        int found = -1;
        if (waypoint.connections.Find(static_cast<uint16_t>(index), &found))
            waypoint.connections.RemoveAt(found);
        for (uint16_t& link : waypoint.connections) {
            if (link > index)
                --link;
        }
    }
}
