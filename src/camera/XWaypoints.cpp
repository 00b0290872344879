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
    const Mat4& m = GetWorldMatrix();
    return m.GetRow(0) * local.x + m.GetRow(1) * local.y + m.GetRow(2) * local.z + m.GetRow(3);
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

void XWaypoints::LinkStart(const Vec3& start, int acceptedCode, float limitSq)
{
    for (int i = 0; i < GetCount(); ++i) {
        // What the clearance test would answer as beyond range, without its sight lines.
        if (limitSq != FLT_MAX && HorizontalSq(start, m_nodes[i].world) > limitSq)
            continue;
        if (TestClearance(start, m_nodes[i].world, nullptr, nullptr, limitSq, nullptr) <= acceptedCode)
            m_startLinks.Add(i);
    }
}

void XWaypoints::HeapSiftUp(int slot)
{
    const HeapEntry entry = m_heap[slot];
    while (slot > 0) {
        const int parent = (slot - 1) / 2;
        if (!(m_heap[parent].key > entry.key))
            break;
        m_heap[slot] = m_heap[parent];
        m_nodes[m_heap[slot].node].heapSlot = slot;
        slot = parent;
    }
    m_heap[slot] = entry;
    m_nodes[entry.node].heapSlot = slot;
}

void XWaypoints::HeapPush(int node)
{
    m_heap.Add(HeapEntry{m_nodes[node].costEstimate, node});
    HeapSiftUp(m_heap.GetCount() - 1);
}

int XWaypoints::HeapPop()
{
    const int top = m_heap[0].node;
    m_nodes[top].heapSlot = -1;
    const HeapEntry last = m_heap[m_heap.GetCount() - 1];
    m_heap.RemoveAt(m_heap.GetCount() - 1);
    const int size = m_heap.GetCount();
    if (size == 0)
        return top;
    // The hole at the top sinks to a leaf, always into the cheaper child (the right one on a
    // tie); the former last element then fills it and rises as on insertion.
    int hole = 0;
    for (int child = 1; child < size; child = 2 * hole + 1) {
        if (child + 1 < size && m_heap[child + 1].key <= m_heap[child].key)
            ++child;
        m_heap[hole] = m_heap[child];
        m_nodes[m_heap[hole].node].heapSlot = hole;
        hole = child;
    }
    m_heap[hole] = last;
    HeapSiftUp(hole);
    return top;
}

void XWaypoints::Relax(int from, int to, float extra, int goal)
{
    Node& a = m_nodes[from];
    Node& k = m_nodes[to];
    const float newCost = a.costSoFar + Horizontal(a.world, k.world) + extra;
    const float newEstimate = newCost + Horizontal(k.world, m_nodes[goal].world);
    // Positions from data can be NaN or huge: a cost that is not a number would win every
    // comparison and let two waypoints take each other as parent.
    if (!std::isfinite(newEstimate))
        return;
    if ((k.open && k.costEstimate <= newEstimate) || (k.closed && k.costEstimate <= newEstimate))
        return;
    k.costSoFar = newCost;
    k.closed = false;
    k.parent = from;
    k.costEstimate = newEstimate;
    if (k.open) {
        // A waypoint that has left the heap is not put back.
        if (k.heapSlot >= 0) {
            m_heap[k.heapSlot].key = newEstimate;
            HeapSiftUp(k.heapSlot);
        }
    } else {
        k.open = true;
        HeapPush(to);
    }
}

float XWaypoints::FindPath(XPathMover& mover, const Vec3& goal, int goalWaypoint)
{
    const int count = GetCount();
    if (m_searching || goalWaypoint < -1 || goalWaypoint >= count)
        return -1.0f;
    m_searching = true;
    const int start = count, tempGoal = count + 1;
    m_nodes.SetSize(count + 2);
    for (int i = 0; i < count; ++i)
        m_nodes[i] = Node{GetWaypointPosition(i), -1, -1, FLT_MAX, FLT_MAX, false, false};
    const Vec3 origin = GetPosition();
    const Vec3 startPoint = mover.GetMoverPosition() + Vec3(0.0f, 0.0f, 0.1f);
    m_nodes[start] = Node{WorldOf(startPoint - origin), -1, -1, FLT_MAX, FLT_MAX, false, false};
    m_nodes[tempGoal] = Node{WorldOf(goal - origin), -1, -1, FLT_MAX, FLT_MAX, false, false};

    const float limitSq = DistanceLimitSq();
    m_startLinks.Clear();
    LinkStart(m_nodes[start].world, CLEAR, limitSq);
    if (m_startLinks.IsEmpty())
        LinkStart(m_nodes[start].world, ONE_SIDE_BLOCKED, limitSq);
    if (m_startLinks.IsEmpty())
        LinkStart(m_nodes[start].world, ONE_SIDE_BLOCKED, FLT_MAX);

    const int target = goalWaypoint >= 0 ? goalWaypoint : tempGoal;
    m_nodes[target].costSoFar = m_nodes[target].costEstimate = 0.0f;
    m_nodes[target].open = m_nodes[target].closed = false;
    m_nodes[target].parent = -1;

    Node& first = m_nodes[start];
    first.costSoFar = 0.0f;
    first.costEstimate = Horizontal(first.world, m_nodes[tempGoal].world);
    first.open = true;
    m_heap.Clear();
    HeapPush(start);

    float result = -1.0f;
    while (!m_heap.IsEmpty()) {
        const int at = HeapPop();
        if (at == target) {
            WritePath(mover, target);
            result = m_nodes[target].costEstimate;
            break;
        }
        const int parent = m_nodes[at].parent;
        if (goalWaypoint < 0 && at != tempGoal) {
            int code = TestClearance(m_nodes[at].world, goal, nullptr, nullptr, limitSq, nullptr);
            float extra = 0.0f;
            if (code == BEYOND_RANGE) {
                code = TestClearance(m_nodes[at].world, goal, nullptr, nullptr, FLT_MAX, nullptr);
                extra += kBeyondRangePenalty;
            }
            if (code <= ONE_SIDE_BLOCKED && tempGoal != parent) {
                if (code == ONE_SIDE_BLOCKED)
                    extra += kOneSidePenalty;
                Relax(at, tempGoal, extra, tempGoal);
            }
        }
        const TArray<uint16_t>* links = at < count ? &GetWaypoint(at).connections : nullptr;
        const int linkCount = at == start ? m_startLinks.GetCount() : (links ? links->GetCount() : 0);
        for (int l = 0; l < linkCount; ++l) {
            const int k = at == start ? m_startLinks[l] : (*links)[l];
            // Links come from data: one that names no waypoint is skipped.
            if (!IsLink(k) || k == at || k == parent)
                continue;
            Relax(at, k, 0.0f, tempGoal);
        }
        m_nodes[at].closed = true;
    }
    m_heap.Clear();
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
        store.points[store.count++] = m_nodes[at].world;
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
