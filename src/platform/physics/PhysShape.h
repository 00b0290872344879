#pragma once
// PhysShape: one piece of an actor's geometry with its local pose, collision group (0 .. 31),
// groups-mask word, material and user data. Boxes carry half extents; capsules stand along
// their local Z axis, 'height' being the distance between the two hemisphere centres.

#include "platform/physics/PhysTypes.h"

#include <cstdint>

class PhysActor;
class PhysTriangleMesh;
class PhysConvexMesh;
struct PhysRaycastHit;
struct PhysShapeBullet;

struct PhysShapeDesc {
    PhysShapeType type = PhysShapeType::Box;
    PhysPose localPose;
    uint16_t group = 0;
    uint32_t groupsMask = 0xffffffffu;  // queries with a mask skip shapes with no bit in common
    uint16_t materialIndex = 0;
    float mass = 0.0f;      // 0: from density
    float density = 1.0f;
    void* userData = nullptr;
    // by type
    PhysVec3 dimensions{1.0f, 1.0f, 1.0f};  // box half extents
    float radius = 1.0f;                    // sphere, capsule
    float height = 1.0f;                    // capsule
    PhysTriangleMesh* triangleMesh = nullptr;
    PhysConvexMesh* convexMesh = nullptr;
};

class PhysShape {
public:
    PhysActor& GetActor() const { return m_actor; }
    PhysShapeType GetType() const { return m_desc.type; }

    void SetGroup(uint16_t group);
    uint16_t GetGroup() const { return m_desc.group; }
    void SetGroupsMask(uint32_t mask) { m_desc.groupsMask = mask; }
    uint32_t GetGroupsMask() const { return m_desc.groupsMask; }
    void SetMaterial(uint16_t index);
    uint16_t GetMaterial() const { return m_desc.materialIndex; }

    void SetLocalPose(const PhysPose& pose);
    PhysPose GetLocalPose() const { return m_desc.localPose; }
    void SetGlobalPose(const PhysPose& pose);  // moves the shape within its actor
    PhysPose GetGlobalPose() const;
    PhysBounds3 GetWorldBounds() const;

    // Tests this shape alone; the hit has distance, impact, normal and, on a mesh, the face
    // and barycentric coordinates.
    bool Raycast(const PhysVec3& origin, const PhysVec3& direction, float maxDistance, uint32_t hintFlags,
                 PhysRaycastHit& hit) const;

    // by type (each does nothing on another type)
    void SetDimensions(const PhysVec3& halfExtents);
    PhysVec3 GetDimensions() const { return m_desc.dimensions; }
    void SetRadius(float radius);
    float GetRadius() const { return m_desc.radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_desc.height; }
    PhysTriangleMesh* GetTriangleMesh() const { return m_desc.triangleMesh; }
    PhysConvexMesh* GetConvexMesh() const { return m_desc.convexMesh; }

    void* userData = nullptr;

private:
    friend class PhysActor;
    friend struct PhysAccess;
    PhysShape(PhysActor& actor, const PhysShapeDesc& desc) : userData(desc.userData), m_actor(actor), m_desc(desc) {}
    ~PhysShape();

    PhysActor& m_actor;
    PhysShapeDesc m_desc;
    PhysShapeBullet* m_bullet = nullptr;
};
