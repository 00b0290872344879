#pragma once
// XSceneGraph: the physics world of the scene. It steps the simulation once per world update and
// answers the ray, sweep, overlap, line-of-sight and ground queries through which weapons,
// cameras, the AI and placed objects look into the world. The scene owns one and the other
// subsystems reach it through the scene; XSceneGraphPhysX is the implementation.
//
// Rays (XRay) are an origin and a delta, end minus origin, whose length is the query's length.
// Ray and sweep queries never look at collision group 0 (bit 0 of every mask is cleared); the
// sphere overlaps take the mask as given. Results are copies: a caller keeps what it was given
// for as long as it likes, whatever queries follow. Without a physics scene every query answers
// that nothing was hit. Game thread only; no query runs during a step.

#include "anim/XRayHit.h"
#include "core/TArray.h"
#include "core/XShapes.h"
#include "core/XVector.h"

#include <cstdint>

class XCollidable;
class XCollidableOwner;
class XPlacedObject;

// A ray from its origin and delta (XRay's own constructor takes the two end points).
inline XRay MakeRay(const Vec3& origin, const Vec3& delta)
{
    XRay ray;
    ray.origin = origin;
    ray.delta = delta;
    return ray;
}

struct XRayFilter {
    XPlacedObject* ignored = nullptr;
    uint32_t groupMask = 0xffffffffu;
};

struct XLineOfSightFilter {
    XPlacedObject* target = nullptr;
    XPlacedObject* ignored = nullptr;
    uint32_t groupMask = 0xffffffffu;
};

// Collidables in either list do not block the line.
struct XExclusionFilter {
    XPlacedObject* target = nullptr;
    const TArray<XCollidable*>* listA = nullptr;
    const TArray<XCollidable*>* listB = nullptr;
    uint32_t groupMask = 0xffffffffu;
};

struct XOverlapFilter {
    float radius = 0.0f;
    XCollidable* excluded = nullptr;
    uint32_t groupMask = 0xffffffffu;
};

class XSceneGraph {
public:
    // Collision groups 1, 2, 4 and 5: what the ground search stands on.
    static constexpr uint32_t kGroundMask = 54;

    virtual ~XSceneGraph() = default;

    virtual int GetKind() const = 0;

    // Puts an object onto the ground below it (a placed mesh by its collidable's lowest point);
    // answers whether ground was found.
    virtual bool ProbeObject(XCollidableOwner* object) { return ProbeObject(object, nullptr); }
    virtual bool ProbeObject(XCollidableOwner* /*object*/, XRayHit* /*hit*/) { return false; }
    virtual bool FindGround(const Vec3& /*position*/, XRayHit* /*hit*/) { return false; }

    // One simulation step of the frame's world time step.
    virtual void Simulate() {}

    // Collidables add and release their own actors; these keep the slots' meaning.
    virtual void AddCollidable(XCollidable* /*collidable*/) {}
    virtual void RemoveCollidable(XCollidable* /*collidable*/) {}

    // rays: every hit, nearest first, or the nearest one
    virtual bool RaycastSegment(const Vec3& from, const Vec3& to, const XRayFilter& filter, TArray<XRayHit>& hits)
    {
        return RaycastAll(MakeRay(from, to - from), filter, hits);
    }
    virtual bool RaycastAll(const XRay& /*ray*/, const XRayFilter& /*filter*/, TArray<XRayHit>& hits)
    {
        hits.RemoveAll();
        return false;
    }
    virtual bool RaycastSegmentClosest(const Vec3& from, const Vec3& to, const XRayFilter& filter, XRayHit* hit)
    {
        return RaycastClosest(MakeRay(from, to - from), filter, hit);
    }
    virtual bool RaycastClosest(const XRay& /*ray*/, const XRayFilter& /*filter*/, XRayHit* /*hit*/) { return false; }

    // line of sight: true when the line is clear (or the nearest hit is the target); 'out'
    // receives the blocking object's collidable or null
    virtual bool LineOfSightExcluding(const XRay& /*ray*/, const XExclusionFilter& /*filter*/, XCollidable** /*out*/)
    {
        return true;
    }
    virtual bool LineOfSight(const XRay& /*ray*/, const XLineOfSightFilter& /*filter*/, XCollidable** /*out*/)
    {
        return true;
    }
    bool RayCastBetween(const Vec3& from, const Vec3& to, const XLineOfSightFilter& filter, XCollidable** out)
    {
        return LineOfSight(MakeRay(from, to - from), filter, out);
    }

    // spheres
    virtual bool SweepSphere(float /*radius*/, const Vec3& /*origin*/, const Vec3& /*motion*/,
                             const XRayFilter& /*filter*/, XRayHit* /*hit*/)
    {
        return false;
    }
    virtual bool CheckOverlapSphere(const Vec3& /*centre*/, uint32_t /*groups*/, float /*radius*/) { return false; }
    virtual bool OverlapSphereExcluding(const Vec3& /*centre*/, const XOverlapFilter& /*filter*/) { return false; }

    // ground
    virtual bool GetGroundPoint(Vec3& /*position*/) { return false; }
    virtual bool IsAboveGround(const Vec3& /*position*/) { return false; }
    virtual float GetHeightAboveGround(const Vec3& /*position*/) { return 0.0f; }

    // Calls 'function' with each actor's collidable, in the scene's order, until it answers true.
    using ActorFunction = bool (*)(XCollidable* collidable, void* userData);
    virtual void ForEachActor(ActorFunction function, void* userData) = 0;
};
