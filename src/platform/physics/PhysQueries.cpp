/*
 * Answers ray, overlap and sweep queries in two stages. The broadphase first hands over the actors
 * whose bounds the ray or box meets; then each actor is filtered as static or dynamic, its shapes
 * by group and mask, and the shapes left are tested one by one. Each shape is placed by its body's
 * transform and its own local pose, so a hit names a single shape and not just an actor. Results
 * go to a report or to the caller's array, and nothing is kept between calls.
 */
#include "platform/physics/PhysQueries.h"

#include "platform/physics/PhysScene.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// Rays longer than this are cut: the world fits well inside it and the trees' arithmetic
// stays finite.
constexpr float kMaxRayLength = 1.0e7f;

}  // namespace

// Finds the part of the triangle nearest to p by trying corners, edges and finally the face. The d
// values are dot products of the edges ab and ac with the vectors from each corner to p. From them
// come va, vb and vc, the unscaled weights of the three corners; a weight of zero or less puts p
// on or beyond the edge facing that corner.
btVector3 PhysClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c)
{
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    // With a at the origin, b = (1,0,0), c = (0,1,0) and p = (0.5,-1,0), d1 is 0.5, d3 is -0.5 and
    // vc is -1, so the answer lies 0.5 / (0.5 + 0.5) along ab, at (0.5,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Only the face is left. In the same triangle p = (0.25,0.25,1) gives va 0.5, vb 0.25 and vc
    // 0.25, so the answer is (0.25,0.25,0), straight below p.
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

namespace {

// The nearest crossing of a segment with the triangles the tree hands over, with its
// barycentric coordinates.
struct RayTriangleCallback : btTriangleCallback {
    // Both are in the mesh's local space, and delta is the whole segment rather than a unit
    // vector, so the fractions found run from 0 at the start to 1 at the end.
    btVector3 from, delta;
    // Starts beyond any fraction that can be accepted, so the first crossing always replaces it.
    btScalar best = 2;
    btScalar u = 0, v = 0;
    btVector3 normal;
    int face = -1;

    // Solves for the crossing with the Möller-Trumbore method, leaving as soon as one barycentric
    // weight falls outside the triangle. u and v weigh the second and third corners; the first has
    // what is left of 1.
    void processTriangle(btVector3* t, int, int triangleIndex) override
    {
        const btVector3 e1 = t[1] - t[0], e2 = t[2] - t[0];
        const btVector3 p = delta.cross(e2);
        const btScalar det = e1.dot(p);
        // The segment runs along the triangle's plane, or the triangle has no area. The absolute
        // value keeps triangles seen from behind, so both sides are hit.
        if (btFabs(det) < btScalar(1e-12))
            return;
        const btScalar inv = 1 / det;
        const btVector3 s = from - t[0];
        const btScalar bu = s.dot(p) * inv;
        if (bu < 0 || bu > 1)
            return;
        const btVector3 q = s.cross(e1);
        const btScalar bv = delta.dot(q) * inv;
        if (bv < 0 || bu + bv > 1)
            return;
        const btScalar f = e2.dot(q) * inv;
        if (f < 0 || f > 1 || f >= best)
            return;
        best = f;
        u = bu;
        v = bv;
        face = triangleIndex;
        // Left unnormalised, since a nearer triangle may still replace it; the caller scales the
        // final one.
        normal = e1.cross(e2);
    }
};

struct SphereTriangleCallback : btTriangleCallback {
    btVector3 center;
    btScalar radius2 = 0;
    bool touched = false;
    void processTriangle(btVector3* t, int, int) override
    {
        // The tree goes on handing over triangles after a touch, so the flag saves the distance
        // work for the rest.
        if (!touched && (PhysClosestOnTriangle(center, t[0], t[1], t[2]) - center).length2() <= radius2)
            touched = true;
    }
};

// Keeps the nearest touch that opposes the motion. The base class starts its fraction at 1, so a
// touch exactly at the end of the motion is not a hit, and a zero motion finds nothing because no
// normal can oppose it.
struct ClosestConvexCallback : btCollisionWorld::ConvexResultCallback {
    btVector3 motion;
    btVector3 normal, point;
    int face = 0;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        if (r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        // The test against the motion below needs a world normal, so one given in the object's own
        // space is turned first.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A touch the motion slides along or leaves is no obstacle: a cast that starts in
        // contact would otherwise stop at once.
        if (n.dot(motion) >= -btScalar(1e-4) * motion.length())
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        point = r.m_hitPointLocal;
        // Shapes without triangles bring no shape info and report face 0.
        face = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        return r.m_hitFraction;
    }
};

// Over the caller's own callable: a ray's visit then needs no function object on the heap.
template <class Visit>
struct RayVisitor : btBroadphaseRayCallback {
    Visit* visit = nullptr;
    bool process(const btBroadphaseProxy* proxy) override
    {
        PhysActor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // An object without an actor is passed over and does not end the visit.
        if (actor && !(*visit)(*actor))
            m_lambda_max = 0;  // nothing further along the ray is visited
        return true;
    }
};

struct BoxVisitor : btBroadphaseAabbCallback {
    const std::function<bool(PhysActor&)>* visit = nullptr;
    bool stopped = false;
    bool process(const btBroadphaseProxy* proxy) override
    {
        // The flag outlives the visitor's answer, so even if the broadphase calls again after a
        // stop, no further actor is visited.
        if (stopped)
            return false;
        PhysActor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (actor && !(*visit)(*actor))
            stopped = true;
        return !stopped;
    }
};

// Fills in what Bullet's broadphase ray needs and visits the actors whose bounds it crosses. The
// ends must differ, since the direction is normalised here.
template <class Visit>
void ForEachActorOnRay(const PhysScene& scene, const btVector3& from, const btVector3& to, Visit&& visit)
{
    RayVisitor<std::remove_reference_t<Visit>> visitor;
    visitor.visit = &visit;
    const btVector3 delta = to - from;
    const btVector3 dir = delta.normalized();
    for (int i = 0; i < 3; ++i) {
        // A zero component gets a huge inverse in place of a division by zero. A ray from the
        // origin to (0,0,-8) has an inverse of -1 and a set sign on Z only, and a reach of 8.
        visitor.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        visitor.m_signs[i] = visitor.m_rayDirectionInverse[i] < 0;
    }
    visitor.m_lambda_max = dir.dot(delta);
    PhysAccess::Bullet(scene)->broadphase.rayTest(from, to, visitor);
}

bool ShapePasses(const PhysShape& shape, uint32_t groups, const uint32_t* groupsMask)
{
    // The mask keeps the shift within 32 bits, so group 33 would be tested as group 1. A shape in
    // group 3 passes when bit 3 of groups, value 8, is set.
    if (!((groups >> (shape.GetGroup() & 31)) & 1u))
        return false;
    // Without a mask the group alone decides; with one, a single shared bit is enough.
    return !groupsMask || (shape.GetGroupsMask() & *groupsMask) != 0;
}

}  // namespace

btTransform PhysShapeWorldTransform(const PhysShape& shape)
{
    const btTransform& actor = PhysAccess::Bullet(shape.GetActor())->body->getWorldTransform();
    const PhysPose local = shape.GetLocalPose();
    // Applied right to left: the local pose places the shape in the actor, then the body places it
    // in the world.
    return actor * ToBt(local);
}

bool PhysShapesTypeMatches(const PhysActor& actor, PhysShapesType type)
{
    const bool isStatic = !actor.IsDynamic();
    return isStatic ? (uint32_t(type) & uint32_t(PhysShapesType::Static)) != 0
                    : (uint32_t(type) & uint32_t(PhysShapesType::Dynamic)) != 0;
}

// Tests one shape alone and fills the hit only when the ray meets it. The direction may have any
// length; distances are in world units. The hint flags are copied to the hit and do not change
// what is computed.
bool PhysRaycastShape(const PhysShape& shape, const btVector3& origin, const btVector3& direction, float maxDistance,
                      uint32_t hintFlags, PhysRaycastHit& hit)
{
    const btScalar length = direction.length();
    // Written as negated comparisons so that not-a-number is refused too.
    if (!(length > 0) || !(maxDistance > 0))
        return false;
    const btVector3 dir = direction / length;
    const btScalar reach = std::min(maxDistance, kMaxRayLength);
    const btVector3 to = origin + dir * reach;
    const btTransform world = PhysShapeWorldTransform(shape);
    const btCollisionShape* query = QueryShapeOf(shape);
    if (query->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        const btTransform inverse = world.inverse();
        RayTriangleCallback callback;
        callback.from = inverse * origin;
        // Taking the ray into the mesh's space changes no lengths, so the fraction found there
        // also holds in the world: 0.25 of a reach of 20 is a distance of 5.
        callback.delta = inverse * to - callback.from;
        const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(query))
            ->performRaycast(&callback, callback.from, inverse * to);
        if (callback.face < 0)
            return false;
        btVector3 normal = world.getBasis() * callback.normal.normalized();
        // The triangle may have been hit from behind; its normal is turned to face the ray's
        // origin either way.
        if (normal.dot(dir) > 0)
            normal = -normal;
        hit.faceID = uint32_t(callback.face);
        hit.u = float(callback.u);
        hit.v = float(callback.v);
        hit.distance = float(callback.best * reach);
        hit.worldNormal = FromBt(normal);
    } else {
        btCollisionWorld::ClosestRayResultCallback callback(origin, to);
        callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        const btTransform fromT(btMatrix3x3::getIdentity(), origin), toT(btMatrix3x3::getIdentity(), to);
        btCollisionObject* body = PhysAccess::Bullet(shape.GetActor())->body.get();
        // The shape and its own transform are passed in place of the body's, so the actor's other
        // shapes cannot answer for this one.
        btCollisionWorld::rayTestSingle(fromT, toT, body, query, world, callback);
        if (!callback.hasHit())
            return false;
        hit.faceID = 0;
        hit.u = hit.v = 0;
        hit.distance = float(callback.m_closestHitFraction * reach);
        hit.worldNormal = FromBt(callback.m_hitNormalWorld.normalized());
    }
    hit.shape = const_cast<PhysShape*>(&shape);
    hit.worldImpact = FromBt(origin + dir * hit.distance);
    hit.flags = hintFlags;
    return true;
}

// Compares squared distances from the sphere's centre to the nearest point of the shape, with mere
// contact counting as a touch. All cases but the convex one work in the shape's local space.
bool PhysSphereTouchesShape(const PhysShape& shape, const btVector3& center, float radius)
{
    const btTransform world = PhysShapeWorldTransform(shape);
    const btVector3 local = world.invXform(center);
    switch (shape.GetType()) {
    case PhysShapeType::Sphere: {
        const btScalar reach = radius + shape.GetRadius();
        return local.length2() <= reach * reach;
    }
    case PhysShapeType::Capsule: {
        const btScalar half = shape.GetHeight() * btScalar(0.5);
        // The nearest point of the capsule's core segment on local Z. With height 2 and radius
        // 0.5, a centre at (0,0,2) clamps to (0,0,1); a sphere of radius 0.5 then just touches, as
        // the distance and the reach are both 1.
        const btVector3 nearest(0, 0, btClamped(local.z(), -half, half));
        const btScalar reach = radius + shape.GetRadius();
        return (local - nearest).length2() <= reach * reach;
    }
    case PhysShapeType::Box: {
        const PhysVec3 e = shape.GetDimensions();
        // The dimensions are half extents. A centre inside the box clamps to itself, so the
        // distance is 0 and the sphere touches whatever its radius.
        const btVector3 nearest(btClamped(local.x(), -btScalar(e.x), btScalar(e.x)),
                                btClamped(local.y(), -btScalar(e.y), btScalar(e.y)),
                                btClamped(local.z(), -btScalar(e.z), btScalar(e.z)));
        return (local - nearest).length2() <= btScalar(radius) * radius;
    }
    case PhysShapeType::Mesh: {
        SphereTriangleCallback callback;
        callback.center = local;
        callback.radius2 = btScalar(radius) * radius;
        const btVector3 r(radius, radius, radius);
        // Only the surface counts: a sphere inside a closed mesh that reaches no triangle does not
        // touch it.
        static_cast<const btConcaveShape*>(QueryShapeOf(shape))->processAllTriangles(&callback, local - r, local + r);
        return callback.touched;
    }
    case PhysShapeType::Convex: {
        btSphereShape sphere(radius);
        const btConvexShape* convex = static_cast<const btConvexShape*>(QueryShapeOf(shape));
        btVoronoiSimplexSolver simplex;
        // GJK alone measures the gap between separate shapes; this solver supplies the depth once
        // they overlap, which gives the zero or negative distance tested below.
        btGjkEpaPenetrationDepthSolver epa;
        btGjkPairDetector detector(&sphere, convex, &simplex, &epa);
        btGjkPairDetector::ClosestPointInput input;
        input.m_transformA = btTransform(btMatrix3x3::getIdentity(), center);
        input.m_transformB = world;
        btPointCollector result;
        detector.getClosestPoints(input, result, nullptr);
        return result.m_hasResult && result.m_distance <= 0;
    }
    default:
        return false;
    }
}

// Casts a convex shape along the motion without turning it and reports the nearest blocking touch.
// t is a fraction of the motion, so 0.5 over a motion of 4 means a hit after 2 units. The user
// data is left to the caller.
bool PhysSweepShape(const PhysShape& shape, const btConvexShape& cast, const btTransform& from,
                    const btVector3& motion, PhysSweepHit& hit)
{
    const btTransform world = PhysShapeWorldTransform(shape);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + motion);
    const btCollisionObject* body = PhysAccess::Bullet(shape.GetActor())->body.get();
    btCollisionObjectWrapper wrapper(nullptr, QueryShapeOf(shape), body, world, -1, -1);
    ClosestConvexCallback callback;
    callback.motion = motion;
    btCollisionWorld::objectQuerySingleInternal(&cast, from, to, &wrapper, callback, 0);
    if (!callback.hasHit())
        return false;
    hit.hitShape = const_cast<PhysShape*>(&shape);
    hit.t = float(callback.m_closestHitFraction);
    hit.point = FromBt(callback.point);
    hit.normal = FromBt(callback.normal.normalized());
    hit.faceID = uint32_t(std::max(callback.face, 0));
    return true;
}

// The box is compared with the actors' broadphase bounds only, so the visitor must still test the
// shapes. Its answer of false ends the visit.
void PhysForEachActorInBox(const PhysScene& scene, const btVector3& min, const btVector3& max,
                           const std::function<bool(PhysActor&)>& visit)
{
    BoxVisitor visitor;
    visitor.visit = &visit;
    PhysAccess::Bullet(scene)->broadphase.aabbTest(min, max, visitor);
}

// the scene's queries

uint32_t PhysScene::RaycastAllShapes(const PhysVec3& origin, const PhysVec3& direction, PhysUserRaycastReport& report,
                                     PhysShapesType shapesType, uint32_t groups, float maxDistance, uint32_t hintFlags,
                                     const uint32_t* groupsMask) const
{
    const btVector3 from = ToBt(origin), dir = ToBt(direction);
    if (!(dir.length2() > 0) || !(maxDistance > 0))
        return 0;
    const btVector3 to = from + dir.normalized() * std::min(maxDistance, kMaxRayLength);
    uint32_t count = 0;
    bool going = true;
    ForEachActorOnRay(*this, from, to, [&](PhysActor& actor) {
        if (!PhysShapesTypeMatches(actor, shapesType))
            return true;
        // Once the report has said stop, this test also keeps any actor visited later from
        // reporting.
        for (uint32_t i = 0; i < actor.GetNbShapes() && going; ++i) {
            const PhysShape& shape = *actor.GetShapes()[i];
            PhysRaycastHit hit;
            if (ShapePasses(shape, groups, groupsMask) &&
                PhysRaycastShape(shape, from, dir, maxDistance, hintFlags, hit)) {
                ++count;
                going = report.OnHit(hit);
            }
        }
        return going;
    });
    return count;
}

bool PhysScene::RaycastAnyShape(const PhysVec3& origin, const PhysVec3& direction, PhysShapesType shapesType,
                                uint32_t groups, float maxDistance, const uint32_t* groupsMask) const
{
    struct Any : PhysUserRaycastReport {
        // One hit settles the question, so the report ends the search at once.
        bool OnHit(const PhysRaycastHit&) override { return false; }
    } any;
    return RaycastAllShapes(origin, direction, any, shapesType, groups, maxDistance, PHYS_RAYCAST_SHAPE, groupsMask) > 0;
}

bool PhysScene::CheckOverlapSphere(const PhysSphere& sphere, PhysShapesType shapesType, uint32_t groups,
                                   const uint32_t* groupsMask) const
{
    PhysShape* first = nullptr;
    // A capacity of 1 makes the overlap query stop at the first actor that touches.
    return OverlapSphereShapes(sphere, shapesType, 1, &first, groups, groupsMask) > 0;
}

uint32_t PhysScene::OverlapSphereShapes(const PhysSphere& sphere, PhysShapesType shapesType, uint32_t capacity,
                                        PhysShape** shapes, uint32_t groups, const uint32_t* groupsMask) const
{
    const btVector3 center = ToBt(sphere.center);
    // A radius of 0 is allowed and tests a point. The squared length is finite only if all
    // coordinates are, so one test covers them.
    if (!(sphere.radius >= 0) || !std::isfinite(sphere.radius) || !std::isfinite(center.length2()))
        return 0;
    const btVector3 r(sphere.radius, sphere.radius, sphere.radius);
    uint32_t count = 0;
    PhysForEachActorInBox(*this, center - r, center + r, [&](PhysActor& actor) {
        if (!PhysShapesTypeMatches(actor, shapesType))
            return true;
        for (uint32_t i = 0; i < actor.GetNbShapes(); ++i) {
            PhysShape* shape = actor.GetShapes()[i];
            if (ShapePasses(*shape, groups, groupsMask) && PhysSphereTouchesShape(*shape, center, sphere.radius)) {
                // Counting goes on past the capacity: 6 touching shapes with room for 4 fill the
                // array and return 6, which tells the caller that some are left out.
                if (count < capacity && shapes)
                    shapes[count] = shape;
                ++count;
            }
        }
        // Answering only whether anything touches: the first one settles it.
        return !(capacity == 1 && count > 0);
    });
    return count;
}

uint32_t PhysScene::LinearCapsuleSweep(const PhysCapsule& capsule, const PhysVec3& motion, uint32_t sweepFlags,
                                       void* sweepUserData, uint32_t capacity, PhysSweepHit* hits, uint32_t groups,
                                       const uint32_t* groupsMask) const
{
    const btVector3 p0 = ToBt(capsule.p0), p1 = ToBt(capsule.p1), move = ToBt(motion);
    // Adding the vectors carries any infinity or not-a-number into the squared length, so one test
    // covers all three.
    if (!(capsule.radius > 0) || !std::isfinite((p0 + p1 + move).length2()) || capacity == 0 || !hits)
        return 0;
    const btVector3 axis = p1 - p0;
    const btScalar height = axis.length();
    btTransform from = btTransform::getIdentity();
    from.setOrigin((p0 + p1) * btScalar(0.5));
    // Equal end points leave a sphere, which needs no rotation, and the division by the height is
    // skipped.
    if (height > 0) {
        // The cast capsule stands on its local Z; turn Z onto the segment.
        const btVector3 z(0, 0, 1), a = axis / height;
        // The cross product is the axis to turn about. For a segment along Y it is (-1,0,0) with
        // an angle of 90 degrees. It vanishes when the segment lies along Z: upward needs no turn,
        // and downward takes half a turn about X.
        const btVector3 c = z.cross(a);
        if (c.length2() > btScalar(1e-12))
            from.setRotation(btQuaternion(c.normalized(), btAcos(btClamped(z.dot(a), btScalar(-1), btScalar(1)))));
        else if (a.z() < 0)
            from.setRotation(btQuaternion(btVector3(1, 0, 0), SIMD_PI));
    }
    btCapsuleShapeZ cast(capsule.radius, height);
    btVector3 min, max, min2, max2;
    cast.getAabb(from, min, max);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + move);
    cast.getAabb(to, min2, max2);
    // The capsule does not turn on its way, so the box around its start and end bounds also holds
    // every position between them.
    min.setMin(min2);
    max.setMax(max2);
    PhysShapesType type = PhysShapesType(sweepFlags & uint32_t(PhysShapesType::All));
    // All hits are gathered before any is handed out, because the broadphase does not visit by
    // distance and the caller's array may be too small for them all.
    std::vector<PhysSweepHit> found;
    PhysForEachActorInBox(*this, min, max, [&](PhysActor& actor) {
        if (!PhysShapesTypeMatches(actor, type))
            return true;
        for (uint32_t i = 0; i < actor.GetNbShapes(); ++i) {
            const PhysShape& shape = *actor.GetShapes()[i];
            PhysSweepHit hit;
            if (ShapePasses(shape, groups, groupsMask) && PhysSweepShape(shape, cast, from, move, hit)) {
                hit.userData = sweepUserData;
                found.push_back(hit);
            }
        }
        return true;
    });
    // Nearest first, so the cut to the capacity drops the farthest hits. Hits with equal t come in
    // no fixed order.
    std::sort(found.begin(), found.end(), [](const PhysSweepHit& a, const PhysSweepHit& b) { return a.t < b.t; });
    const uint32_t count = std::min(capacity, uint32_t(found.size()));
    std::copy(found.begin(), found.begin() + count, hits);
    return count;
}
