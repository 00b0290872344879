/*
 * Runs the simulation step and answers the world queries on one physics scene. Ray queries go
 * through CastRay, which refills the shared list m_hits, and then pick from it; a record found by
 * Nearest is thus good only until the next cast. The ground queries are built on RaycastClosest,
 * while sphere queries ask the scene directly and leave the list alone. Hits are traced back
 * through userData: an actor's holds its XCollidablePhysX, a shape's its XMesh.
 */
#include "physics/XSceneGraphPhysX.h"

#include "core/XEngineClocks.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XUnits.h"
#include "physics/XCollidableMeshData.h"
#include "physics/XCollidableOwner.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XPhysXConvert.h"
#include "physics/XPhysXSystem.h"
#include "platform/physics/PhysActor.h"
#include "platform/physics/PhysMaterial.h"
#include "platform/physics/PhysScene.h"
#include "platform/physics/PhysShape.h"
#include "platform/physics/PhysSystem.h"
#include "render/XMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// Allowed distance on each axis, not along the ray, between a hit and the ray's end.
constexpr float kReachTolerance = 0.001f;
constexpr uint32_t kRayHintFlags = PHYS_RAYCAST_SHAPE | PHYS_RAYCAST_IMPACT | PHYS_RAYCAST_NORMAL |
                                   PHYS_RAYCAST_FACE_INDEX | PHYS_RAYCAST_DISTANCE;  // 55
// Contacts reach the report when they press harder than a dynamic body's threshold.
constexpr uint32_t kContactPairFlags = PHYS_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD;  // 256
constexpr float kGroundDrop = 1000.0f;
// Slightly longer than kRetryRise, so neighbouring retry rays overlap by 0.1 and a surface at the
// seam is not missed.
constexpr float kRetryDrop = 5.1f;
constexpr float kRetryRise = 5.0f;
constexpr int kRetryCount = 20;

// Goes through the owner, so a hit is reported, and compared with the exclusion lists, as the
// collidable its owner currently answers with. Without an owner the result is null.
XCollidable* OwnerCollidable(const XCollidable* collidable)
{
    const XCollidableOwner* owner = collidable ? collidable->GetOwner() : nullptr;
    return owner ? owner->GetCollidable() : nullptr;
}

bool InList(const TArray<XCollidable*>* list, XCollidable* collidable)
{
    return list && list->Find(collidable);
}

// Feeds the actor count and then the positions in the scene's order, so a different actor order
// changes the hash too. Rotations are not fed.
void HashActors(XFrameHasher& hasher, const void* context)
{
    const PhysScene* scene = static_cast<const XSceneGraphPhysX*>(context)->GetScene();
    if (!scene)
        return;
    hasher.AddU32(scene->GetNbActors());
    for (uint32_t i = 0; i < scene->GetNbActors(); ++i) {
        const PhysPose pose = scene->GetActors()[i]->GetGlobalPose();
        hasher.AddFloat(pose.position.x);
        hasher.AddFloat(pose.position.y);
        hasher.AddFloat(pose.position.z);
    }
}

}  // namespace

// contact report

namespace {

// What 'side' (0 or 1) of a touching shape pair met: the other side's sub-mesh at the pair's
// first point, the normal turned towards 'side'. False when the pair has no point.
bool ContactOfSide(const PhysContactPair& pair, const PhysContactShapePair& shapes, int side, XRayHit& hit)
{
    if (!pair.points || shapes.pointCount == 0)
        return false;
    // The points of all shape pairs share one array; firstPoint is where this pair's own points
    // begin.
    const PhysContactPoint& point = pair.points[shapes.firstPoint];
    hit = XRayHit(0.0f);
    hit.m_point = FromPhys(point.point);
    const Vec3 normal = FromPhys(point.normal);   // from the second shape towards the first
    // With a normal of (0, 0, 1), side 0 gets (0, 0, 1) and side 1 gets (0, 0, -1).
    hit.m_normal = side == 0 ? normal : -normal;
    const PhysShape* touched = shapes.shapes[1 - side];
    hit.m_mesh = touched ? static_cast<XMesh*>(touched->userData) : nullptr;
    return true;
}

}  // namespace

void XPhysXContactReport::OnContactNotify(const PhysContactPair& pair, uint32_t /*events*/)
{
    if (!pair.actors[0] || !pair.actors[1])
        return;
    XCollidablePhysX* first = static_cast<XCollidablePhysX*>(pair.actors[0]->userData);
    XCollidablePhysX* second = static_cast<XCollidablePhysX*>(pair.actors[1]->userData);
    // Contacts are recorded on both collidables before any OnContact runs, so a handler finds the
    // records of the whole pair. An actor without a collidable is skipped, and the other side is
    // told of a null partner.
    for (uint32_t n = 0; pair.shapePairs && n < pair.shapePairCount; ++n) {
        XRayHit hit;
        if (first && ContactOfSide(pair, pair.shapePairs[n], 0, hit))
            first->RecordContact(hit, second ? second->GetOwner() : nullptr);
        if (second && ContactOfSide(pair, pair.shapePairs[n], 1, hit))
            second->RecordContact(hit, first ? first->GetOwner() : nullptr);
    }
    // OnContact comes once per shape pair, each time with the force of the whole actor pair: three
    // shape pairs give three calls with the same value. Pairs without a point count here as well.
    for (uint32_t n = 0; n < pair.shapePairCount; ++n) {
        if (first)
            first->OnContact(second, pair.normalForce);
        if (second)
            second->OnContact(first, pair.normalForce);
    }
}

// ray report

PhysXRaycastCallback::PhysXRaycastCallback(XSceneGraphPhysX& graph, float length) : m_graph(graph), m_length(length)
{
    m_graph.m_hits.RemoveAll();
}

bool PhysXRaycastCallback::OnHit(const PhysRaycastHit& hit)
{
    XSceneGraphPhysX::HitRecord record;
    // A hit 25 units along a ray of length 100 gets 0.25. The cap keeps rounding from pushing a
    // hit at the very end above 1. The division needs a non-zero length, which CastRay ensures.
    record.hit.m_fraction = std::min(hit.distance / m_length, 1.0f);
    record.hit.m_point = FromPhys(hit.worldImpact);
    record.hit.m_normal = FromPhys(hit.worldNormal);
    record.hit.m_face = hit.faceID;
    record.hit.m_barycentric[0] = hit.u;
    record.hit.m_barycentric[1] = hit.v;
    // The three weights sum to 1: u = 0.2 and v = 0.3 leave 0.5.
    record.hit.m_barycentric[2] = 1.0f - hit.u - hit.v;
    record.hit.m_mesh = hit.shape ? static_cast<XMesh*>(hit.shape->userData) : nullptr;
    XCollidablePhysX* collidable = static_cast<XCollidablePhysX*>(XSceneGraphPhysX::CollidableOf(hit.shape));
    record.collidable = collidable;
    if (collidable) {
        record.hit.m_object = collidable->GetOwnerObject();
        const XCollidableMeshData* meshData = collidable->GetMeshData();
        if (meshData && meshData->IsSkinned() && record.hit.m_mesh)
            record.hit.m_bone = record.hit.m_mesh->GetFirstBoneIndex();
    }
    m_graph.m_hits.Add(record);
    // True asks for the remaining shapes too. No order is assumed for the hits: RaycastAll sorts
    // them and Nearest scans the list.
    return true;
}

// the scene graph

XSceneGraphPhysX::XSceneGraphPhysX()
{
    PhysSystem* sdk = g_pPhysics ? g_pPhysics->GetSDK() : nullptr;
    if (!sdk)
        return;
    PhysSceneDesc desc;
    desc.gravity = ToPhys(GetGravity());
    desc.userData = this;
    m_scene = sdk->CreateScene(desc);
    if (!m_scene)
        return;
    m_scene->userData = this;
    // With fixed steps of 1/120 s and at most 6 of them, one call advances the scene by no more
    // than 0.05 s.
    m_scene->SetTiming(kStep, kMaxSteps, PhysTimeStepMethod::Fixed);
    // The scene keeps the address of a member, so the graph must stay in place while the scene
    // lives; the destructor releases the scene before the member goes.
    m_scene->SetUserContactReport(&m_contactReport);
    const uint16_t reported[] = {2, 3, 4, 1};
    for (uint16_t group : reported)
        m_scene->SetActorGroupPairFlags(1, group, kContactPairFlags);
    const uint16_t passedThrough[] = {6, 12, 7};
    for (uint16_t group : passedThrough)
        m_scene->SetGroupCollisionFlag(3, group, false);
    PhysMaterialDesc material;
    material.restitution = 0.0f;
    material.staticFriction = 0.5f;
    material.dynamicFriction = 0.5f;
    m_scene->GetMaterialFromIndex(0)->LoadFromDesc(material);
    // Reached only with a scene. The function and 'this' together identify the entry, and the
    // destructor passes the same pair to remove it.
    if (g_pFrameStateHash)
        g_pFrameStateHash->Register("physics", HashActors, this);
}

XSceneGraphPhysX::~XSceneGraphPhysX()
{
    // Taken out first, so that no hash can read the actors while the scene is being dismantled.
    if (g_pFrameStateHash)
        g_pFrameStateHash->Unregister(HashActors, this);
    if (!m_scene)
        return;
    // Collidables that outlive the scene must not reach for its actors.
    for (uint32_t i = 0; i < m_scene->GetNbActors(); ++i)
        if (XCollidable* collidable = static_cast<XCollidablePhysX*>(m_scene->GetActors()[i]->userData))
            collidable->DetachActor();
    // When the system is already gone there is nothing to hand the scene back to, and the pointer
    // is only dropped.
    if (g_pPhysics && g_pPhysics->GetSDK())
        g_pPhysics->GetSDK()->ReleaseScene(*m_scene);
    m_scene = nullptr;
}

// The void pointer is cast to XCollidablePhysX, the type read from userData throughout, and only
// then converted to its base; a direct cast to XCollidable would be wrong if the base did not sit
// at the object's start.
XCollidable* XSceneGraphPhysX::CollidableOf(const PhysShape* shape)
{
    return shape ? static_cast<XCollidablePhysX*>(shape->GetActor().userData) : nullptr;
}

// Without engine clocks the scene moves on by one fixed step per call.
void XSceneGraphPhysX::Simulate() { SimulateFor(g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : kStep); }

void XSceneGraphPhysX::SimulateFor(float elapsed)
{
    if (!m_scene)
        return;
    // A frame step of zero still reaches the scene as 0.0001 s.
    m_scene->Simulate(std::max(elapsed, kMinElapsed));
    m_scene->FlushStream();
    // True waits for the step to end, so queries made after this call see its finished result.
    m_scene->FetchResults(true);
}

// rays

bool XSceneGraphPhysX::CastRay(const XRay& ray, uint32_t groupMask)
{
    // Emptied before the early return, so a refused cast leaves no hits of an earlier query for
    // Nearest to find.
    m_hits.RemoveAll();
    const float length = ray.delta.Length();
    // One test of the sum covers all three coordinates: a NaN or an infinity in any of them makes
    // it non-finite, even when opposite infinities meet, which gives NaN.
    if (length == 0.0f || !m_scene || !std::isfinite(length) || !std::isfinite(ray.origin.x + ray.origin.y + ray.origin.z))
        return false;
    const Vec3 direction = ray.delta / (length + kNormalizeBias);
    PhysXRaycastCallback callback(*this, length);
    // Clearing bit 0 turns a mask of 0xffffffff into 0xfffffffe; kGroundMask (54) has that bit
    // clear already and passes unchanged.
    m_scene->RaycastAllShapes(ToPhys(ray.origin), ToPhys(direction), callback, PhysShapesType::All, groupMask & ~1u,
                              length, kRayHintFlags);
    // True means that the ray was cast, not that it hit something; callers look into m_hits for
    // that.
    return true;
}

template <class Accept>
const XSceneGraphPhysX::HitRecord* XSceneGraphPhysX::Nearest(Accept accept) const
{
    const HitRecord* best = nullptr;
    // Fractions are at most 1, so 2 lets any first hit in. The strict comparison keeps the earlier
    // record when two are equally near.
    float bestFraction = 2.0f;
    for (const HitRecord& record : m_hits)
        if (record.hit.m_fraction < bestFraction && accept(record)) {
            best = &record;
            bestFraction = record.hit.m_fraction;
        }
    return best;
}

// Tells a ray that was aimed at a surface point from one that was stopped on the way. With the end
// at x = 10, a hit at x = 9.9995 passes on that axis and one at 9.998 does not.
bool XSceneGraphPhysX::ReachesEnd(const XRay& ray, const XRayHit& hit) const
{
    const Vec3 end = ray.origin + ray.delta;
    return std::fabs(hit.m_point.x - end.x) <= kReachTolerance && std::fabs(hit.m_point.y - end.y) <= kReachTolerance &&
           std::fabs(hit.m_point.z - end.z) <= kReachTolerance;
}

bool XSceneGraphPhysX::RaycastAll(const XRay& ray, const XRayFilter& filter, TArray<XRayHit>& hits)
{
    hits.RemoveAll();
    if (!CastRay(ray, filter.groupMask))
        return false;
    // Without the test for a null 'ignored', hits that have no object would compare equal to it
    // and be dropped.
    for (const HitRecord& record : m_hits)
        if (!filter.ignored || record.hit.m_object != filter.ignored)
            hits.Add(record.hit);
    // A stable sort keeps hits of equal fraction in the order in which the scene reported them.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const XRayHit& a, const XRayHit& b) { return a.m_fraction < b.m_fraction; });
    return !hits.IsEmpty();
}

bool XSceneGraphPhysX::RaycastClosest(const XRay& ray, const XRayFilter& filter, XRayHit* hit)
{
    if (!CastRay(ray, filter.groupMask))
        return false;
    const HitRecord* nearest =
        Nearest([&](const HitRecord& r) { return !filter.ignored || r.hit.m_object != filter.ignored; });
    if (!nearest)
        return false;
    // Written only on success; after a miss the caller's hit is as it was.
    if (hit)
        *hit = nearest->hit;
    return true;
}

bool XSceneGraphPhysX::LineOfSight(const XRay& ray, const XLineOfSightFilter& filter, XCollidable** out)
{
    XRayHit hit;
    const bool found = RaycastClosest(ray, XRayFilter{filter.ignored, filter.groupMask}, &hit);
    const HitRecord* nearest = nullptr;
    // RaycastClosest has left its hits in m_hits, so the same filter finds the same record again.
    // This second look is needed for the collidable, which XRayHit does not carry. No other cast
    // may come between the two.
    if (found)
        nearest = Nearest([&](const HitRecord& r) { return !filter.ignored || r.hit.m_object != filter.ignored; });
    // Filled before the verdict, so it names the nearest collidable even when that belongs to the
    // target and the line counts as clear.
    if (out)
        *out = nearest ? OwnerCollidable(nearest->collidable) : nullptr;
    // A cast that was refused, for instance for a zero-length ray, also ends here and counts as
    // clear.
    if (!found)
        return true;
    // With a target, only the target itself may be the nearest hit; reaching the ray's end does
    // not help then.
    if (filter.target)
        return hit.m_object == filter.target;
    return ReachesEnd(ray, hit);
}

bool XSceneGraphPhysX::LineOfSightExcluding(const XRay& ray, const XExclusionFilter& filter, XCollidable** out)
{
    // Without a scene the line is clear; with one, a non-finite ray is blocked just like a
    // zero-length one.
    if (!CastRay(ray, filter.groupMask))
        return m_scene == nullptr;  // a zero-length ray counts as blocked
    // Hits on listed collidables are passed over and the next nearest one decides, so a listed
    // object standing in front does not end the search.
    const HitRecord* nearest = Nearest([&](const HitRecord& r) {
        XCollidable* collidable = OwnerCollidable(r.collidable);
        return !InList(filter.listA, collidable) && !InList(filter.listB, collidable);
    });
    if (out)
        *out = nearest ? OwnerCollidable(nearest->collidable) : nullptr;
    if (!nearest)
        return true;
    if (filter.target)
        return nearest->hit.m_object == filter.target;
    return ReachesEnd(ray, nearest->hit);
}

// spheres

bool XSceneGraphPhysX::SweepSphere(float radius, const Vec3& origin, const Vec3& motion, const XRayFilter& filter,
                                   XRayHit* hit)
{
    if (!m_scene)
        return false;
    PhysCapsule capsule;
    // A capsule whose two end points coincide is a sphere.
    capsule.p0 = capsule.p1 = ToPhys(origin);
    capsule.radius = radius;
    PhysSweepHit sweep;
    if (m_scene->LinearCapsuleSweep(capsule, ToPhys(motion), PHYS_SWEEP_STATICS | PHYS_SWEEP_DYNAMICS, nullptr, 1,
                                    &sweep, filter.groupMask & ~1u) == 0 ||
        !sweep.hitShape)
        return false;
    if (hit) {
        hit->m_point = FromPhys(sweep.point);
        hit->m_normal = FromPhys(sweep.normal);
        hit->m_face = sweep.faceID;
        hit->m_mesh = static_cast<XMesh*>(sweep.hitShape->userData);
        XCollidablePhysX* collidable = static_cast<XCollidablePhysX*>(CollidableOf(sweep.hitShape));
        hit->m_object = collidable ? collidable->GetOwnerObject() : nullptr;
        hit->m_bone = hit->m_mesh ? hit->m_mesh->GetFirstBoneIndex() : -1;
    }
    return true;
}

bool XSceneGraphPhysX::CheckOverlapSphere(const Vec3& centre, uint32_t groups, float radius)
{
    if (!m_scene)
        return false;
    return m_scene->CheckOverlapSphere(PhysSphere{ToPhys(centre), radius}, PhysShapesType::All, groups);
}

bool XSceneGraphPhysX::OverlapSphereExcluding(const Vec3& centre, const XOverlapFilter& filter)
{
    if (!m_scene)
        return false;
    const PhysSphere sphere{ToPhys(centre), filter.radius};
    // Every touching shape is looked at: one of the excluded object's shapes must not hide
    // another object's.
    PhysShape* first[8];
    // The answer is read as the number of shapes touched, not the number written. With 11 shapes a
    // second query fetches all 11 into a larger array; with up to 8 the local one is enough.
    const uint32_t count = m_scene->OverlapSphereShapes(sphere, PhysShapesType::All, 8, first, filter.groupMask);
    TArray<PhysShape*> more;
    PhysShape** shapes = first;
    if (count > 8) {
        more.SetSize(int(count));
        m_scene->OverlapSphereShapes(sphere, PhysShapesType::All, count, more.GetData(), filter.groupMask);
        shapes = more.GetData();
    }
    // Shapes of other collidables of the same object are excluded too. The null test below keeps
    // an excluded collidable without an object from matching every other one without an object. A
    // shape that has no collidable counts as an overlap.
    XPlacedObject* excludedObject = filter.excluded ? filter.excluded->GetOwnerObject() : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        XCollidable* collidable = CollidableOf(shapes[i]);
        const bool excluded = filter.excluded && collidable &&
                              (collidable == filter.excluded ||
                               (excludedObject && collidable->GetOwnerObject() == excludedObject));
        if (!excluded)
            return true;
    }
    return false;
}

// ground

bool XSceneGraphPhysX::FindGround(const Vec3& position, XRayHit* hit)
{
    const XRayFilter filter{nullptr, kGroundMask};
    if (RaycastClosest(MakeRay(position, Vec3(0.0f, 0.0f, -kGroundDrop)), filter, hit))
        return true;
    // Nothing lies below, so the position may be under the ground: short rays now start higher
    // each time, up to 95 above it. From z = 0 with ground at 12, the rays starting at 0, 5 and 10
    // miss, and the one from 15 down to 9.9 hits. Climbing in short pieces finds the lowest ground
    // above first.
    for (int i = 0; i < kRetryCount; ++i) {
        const Vec3 from(position.x, position.y, position.z + kRetryRise * float(i));
        if (RaycastClosest(MakeRay(from, Vec3(0.0f, 0.0f, -kRetryDrop)), filter, hit))
            return true;
    }
    return false;
}

bool XSceneGraphPhysX::GetGroundPoint(Vec3& position)
{
    XRayHit hit;
    if (!FindGround(position, &hit))
        return false;
    // Replaces the whole position, not just its height; without ground it stays untouched.
    position = hit.m_point;
    return true;
}

bool XSceneGraphPhysX::IsAboveGround(const Vec3& position)
{
    XRayHit hit;
    // The comparison is needed because the upward retries can find ground over the position:
    // ground at 12 above z = 0 answers false.
    return FindGround(position, &hit) && hit.m_point.z <= position.z;
}

float XSceneGraphPhysX::GetHeightAboveGround(const Vec3& position)
{
    XRayHit hit;
    // Negative when the ground found lies above the position. Zero means either standing exactly
    // on the ground or finding none.
    return FindGround(position, &hit) ? position.z - hit.m_point.z : 0.0f;
}

bool XSceneGraphPhysX::ProbeObject(XCollidableOwner* object, XRayHit* hit)
{
    if (!object)
        return false;
    const Vec3 position = object->GetOwnerPosition();
    const XCollidable* collidable = object->GetCollidable();
    // Anything but a placed mesh with a collidable is set down by its origin, which makes the
    // offset below zero.
    const float bottom = object->IsPlacedMesh() && collidable ? collidable->GetBottom() : position.z;
    XRayHit ground;
    if (!FindGround(Vec3(position.x, position.y, bottom), &ground))
        return false;
    // The object keeps its origin's height over its lowest point: with the origin at 10, the
    // bottom at 9 and ground at 4, it moves to 5 and its bottom rests on 4.
    object->SetOwnerPosition(Vec3(ground.m_point.x, ground.m_point.y, ground.m_point.z + (position.z - bottom)));
    if (hit)
        *hit = ground;
    return true;
}

void XSceneGraphPhysX::ForEachActor(ActorFunction function, void* userData)
{
    if (!m_scene || !function)
        return;
    // The count and the array are read anew on each round, so a function that adds or removes
    // actors changes the list being walked. Actors without a collidable are passed over.
    for (uint32_t i = 0; i < m_scene->GetNbActors(); ++i)
        if (XCollidable* collidable = static_cast<XCollidablePhysX*>(m_scene->GetActors()[i]->userData))
            if (function(collidable, userData))
                return;
}
