#pragma once
// Inside the physics layer only: the per-shape geometric tests every query is made of.

#include "platform/physics/PhysBullet.h"
#include "platform/physics/PhysReports.h"

#include <functional>

btTransform PhysShapeWorldTransform(const PhysShape& shape);

// The nearest hit of a ray on one shape; 'direction' need not be unit length.
bool PhysRaycastShape(const PhysShape& shape, const btVector3& origin, const btVector3& direction, float maxDistance,
                      uint32_t hintFlags, PhysRaycastHit& hit);

// The closest point of a mesh triangle to 'p'.
btVector3 PhysClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c);

bool PhysSphereTouchesShape(const PhysShape& shape, const btVector3& center, float radius);

// The first touch of 'cast' moving from 'from' by 'motion' against one shape that the motion
// goes into (touches it slides along or leaves are passed by). The hit normal points from the
// shape towards the cast shape.
bool PhysSweepShape(const PhysShape& shape, const btConvexShape& cast, const btTransform& from,
                    const btVector3& motion, PhysSweepHit& hit);

// Calls 'visit' for every actor whose bounds meet the box, until it answers false.
void PhysForEachActorInBox(const PhysScene& scene, const btVector3& min, const btVector3& max,
                           const std::function<bool(PhysActor&)>& visit);

// Whether a shape's actor kind is among those a query asks for.
bool PhysShapesTypeMatches(const PhysActor& actor, PhysShapesType type);
