#pragma once
// What a scene tells its caller: contact pairs after a simulation call and hits of ray queries.
// Reports are called on the caller's thread, from inside the call that produced them.

#include "platform/physics/PhysTypes.h"

#include <cstdint>

class PhysActor;
class PhysShape;

struct PhysContactPoint {
    PhysVec3 point;       // on the second shape
    PhysVec3 normal;      // from the second shape towards the first
    float separation = 0.0f;  // negative when the shapes overlap
};

// One pair of shapes touching within an actor pair, with its points.
struct PhysContactShapePair {
    PhysShape* shapes[2] = {nullptr, nullptr};
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
};

// The shapes and points are those of the last step of the simulation call in which the pair
// touched. The normal force is how hard the two met: the largest, over the call's steps, of the
// normal impulses of the pair's points summed over one step and divided by that step.
struct PhysContactPair {
    PhysActor* actors[2] = {nullptr, nullptr};
    uint32_t shapePairCount = 0;
    const PhysContactShapePair* shapePairs = nullptr;
    const PhysContactPoint* points = nullptr;
    float normalForce = 0.0f;
};

class PhysUserContactReport {
public:
    virtual ~PhysUserContactReport() = default;
    // 'events' holds the PHYS_NOTIFY_* flags that apply to this pair now.
    virtual void OnContactNotify(const PhysContactPair& pair, uint32_t events) = 0;
};

struct PhysRaycastHit {
    PhysShape* shape = nullptr;
    PhysVec3 worldImpact;
    PhysVec3 worldNormal;   // faces the ray's origin
    uint32_t faceID = 0;    // the triangle of a mesh shape, 0 otherwise
    float distance = 0.0f;
    // Barycentric coordinates on a mesh triangle: impact = (1 - u - v) V0 + u V1 + v V2.
    float u = 0.0f, v = 0.0f;
    uint32_t flags = 0;     // the PHYS_RAYCAST_* fields filled in
};

class PhysUserRaycastReport {
public:
    virtual ~PhysUserRaycastReport() = default;
    // Answer false to stop the query.
    virtual bool OnHit(const PhysRaycastHit& hit) = 0;
};

struct PhysSweepHit {
    PhysShape* hitShape = nullptr;
    float t = 1.0f;          // fraction of the motion travelled before touching
    PhysVec3 point;
    PhysVec3 normal;
    uint32_t faceID = 0;
    void* userData = nullptr;  // the sweep's user data
};
