#pragma once
// XCollidableOwner: what the physics side needs of the placed object that owns a collidable or
// a character controller. Placed objects implement it; physics lies below the scene, so it
// reaches its owners only through this. Game thread only.

#include "core/XVector.h"
#include "objects/XObjectHandle.h"

class XCollidable;
class XPlacedObject;

class XCollidableOwner {
public:
    virtual ~XCollidableOwner() = default;

    // The placed object that ray hits, filters and move reports name.
    virtual XPlacedObject* GetPlacedObject() = 0;
    // That object's handle, which contact records keep (they may outlive it).
    virtual XObjectHandle GetOwnerHandle() const { return {}; }
    // The owner's own collidable, or null.
    virtual XCollidable* GetCollidable() const = 0;
    // True for placed mesh objects, whose collidable's lowest point is what stands on the ground.
    virtual bool IsPlacedMesh() const { return false; }

    virtual Vec3 GetOwnerPosition() const = 0;
    // Moves the owner through its transform, so that its collidable follows.
    virtual void SetOwnerPosition(const Vec3& position) = 0;

    // A contact reported between the owner's collidable and another object's (null when the
    // other body has no owner), pressed together with 'force' (the pair's normal force).
    virtual void PlayCollisionSound(XPlacedObject* /*other*/, float /*force*/) {}
};
