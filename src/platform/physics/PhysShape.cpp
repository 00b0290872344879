/*
 * Changes and queries one shape of an actor. The setters store the new value in the shape's
 * description and then tell the actor; those that alter the geometry pass true to ShapeChanged,
 * those for group and material pass false. World-space answers are worked out from
 * PhysShapeWorldTransform on each call, so nothing here has to be refreshed when the actor moves.
 */
#include "platform/physics/PhysShape.h"

#include "platform/physics/PhysActor.h"
#include "platform/physics/PhysBullet.h"
#include "platform/physics/PhysQueries.h"

#include <cmath>

btTransform ToBt(const PhysPose& pose)
{
    const auto& m = pose.rotation.m;
    return btTransform(btMatrix3x3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]),
                       ToBt(pose.position));
}

PhysPose FromBt(const btTransform& transform)
{
    PhysPose pose;
    const btMatrix3x3& basis = transform.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pose.rotation.m[r][c] = float(basis[r][c]);
    pose.position = FromBt(transform.getOrigin());
    return pose;
}

PhysShape::~PhysShape()
{
    PhysAccess::AddMeshReference(m_desc, -1);
    delete m_bullet;
}

void PhysShape::SetGroup(uint16_t group)
{
    m_desc.group = group;
    m_actor.ShapeChanged(*this, false);
}

void PhysShape::SetMaterial(uint16_t index)
{
    m_desc.materialIndex = index;
    m_actor.ShapeChanged(*this, false);
}

void PhysShape::SetLocalPose(const PhysPose& pose)
{
    m_desc.localPose = pose;
    m_actor.ShapePoseChanged(*this);
}

PhysPose PhysShape::GetGlobalPose() const { return FromBt(PhysShapeWorldTransform(*this)); }

void PhysShape::SetGlobalPose(const PhysPose& pose)
{
    // Solves actor * local = world for the local pose: with an unrotated actor at (5, 0, 0), a
    // requested (7, 0, 0) is stored as (2, 0, 0).
    const btTransform actor = ToBt(m_actor.GetGlobalPose());
    SetLocalPose(FromBt(actor.inverse() * ToBt(pose)));
}

PhysBounds3 PhysShape::GetWorldBounds() const
{
    btVector3 min, max;
    m_bullet->shape->getAabb(PhysShapeWorldTransform(*this), min, max);
    return PhysBounds3{FromBt(min), FromBt(max)};
}

bool PhysShape::Raycast(const PhysVec3& origin, const PhysVec3& direction, float maxDistance, uint32_t hintFlags,
                        PhysRaycastHit& hit) const
{
    return PhysRaycastShape(*this, ToBt(origin), ToBt(direction), maxDistance, hintFlags, hit);
}

void PhysShape::SetDimensions(const PhysVec3& halfExtents)
{
    // The test is negated so that a NaN extent, which fails the comparison, is refused along with
    // zero and negative ones.
    if (m_desc.type != PhysShapeType::Box || !(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0))
        return;
    m_desc.dimensions = halfExtents;
    m_actor.ShapeChanged(*this, true);
}

void PhysShape::SetRadius(float radius)
{
    if ((m_desc.type != PhysShapeType::Sphere && m_desc.type != PhysShapeType::Capsule) || !(radius > 0))
        return;
    m_desc.radius = radius;
    m_actor.ShapeChanged(*this, true);
}

void PhysShape::SetHeight(float height)
{
    // Zero is allowed here, unlike for a radius: the hemisphere centres then coincide and the
    // capsule is a ball.
    if (m_desc.type != PhysShapeType::Capsule || !(height >= 0))
        return;
    m_desc.height = height;
    m_actor.ShapeChanged(*this, true);
}
