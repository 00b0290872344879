#pragma once
// PhysActor: a body in a scene with one or more shapes. Without a body description it is static;
// with one it is dynamic, or kinematic when the body flags say so (kinematic actors follow their
// moves and push dynamic ones, gravity never acts on them). Dynamic actors cannot hold triangle
// meshes. The actor's centre of mass is its origin. Forces of the Force and Acceleration modes
// act over the whole next simulation call; impulses and velocity changes act at once.

#include "platform/physics/PhysShape.h"
#include "platform/physics/PhysTypes.h"

#include <cstdint>
#include <vector>

class PhysScene;
class PhysController;
struct PhysActorBullet;

struct PhysBodyDesc {
    float mass = 0.0f;                 // 0: from the shapes' density
    PhysVec3 linearVelocity;
    PhysVec3 angularVelocity;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    uint32_t flags = 0;                // PHYS_BF_*
};

struct PhysActorDesc {
    std::vector<PhysShapeDesc> shapes;
    const PhysBodyDesc* body = nullptr;  // null: static
    PhysPose globalPose;
    float density = 1.0f;
    uint16_t group = 0;                 // the actor group of the contact-pair table
    uint32_t flags = 0;                 // PHYS_AF_*
    void* userData = nullptr;
};

class PhysActor {
public:
    PhysScene& GetScene() const { return m_scene; }

    // shapes
    PhysShape* CreateShape(const PhysShapeDesc& desc);
    void ReleaseShape(PhysShape& shape);
    uint32_t GetNbShapes() const { return uint32_t(m_shapes.size()); }
    PhysShape* const* GetShapes() const { return m_shapes.data(); }

    // poses: Set places the actor at once; Move (kinematic actors) reaches the pose in the next
    // simulation step, with the velocity that takes it there
    void SetGlobalPose(const PhysPose& pose);
    void SetGlobalPosition(const PhysVec3& position);
    void MoveGlobalPose(const PhysPose& pose);
    void MoveGlobalPosition(const PhysVec3& position);
    PhysPose GetGlobalPose() const;
    PhysVec3 GetGlobalPosition() const;

    // motion
    void AddForce(const PhysVec3& force, PhysForceMode mode = PhysForceMode::Force, bool wakeup = true);
    void AddForceAtPos(const PhysVec3& force, const PhysVec3& position, PhysForceMode mode = PhysForceMode::Force,
                       bool wakeup = true);
    void AddTorque(const PhysVec3& torque, PhysForceMode mode = PhysForceMode::Force, bool wakeup = true);
    PhysVec3 GetLinearVelocity() const;
    PhysVec3 GetAngularVelocity() const;
    void SetLinearVelocity(const PhysVec3& velocity);
    void WakeUp();
    bool IsSleeping() const;

    // kind and flags
    bool IsDynamic() const { return m_kind != Kind::Static; }  // dynamic or kinematic
    bool IsKinematic() const { return m_kind == Kind::Kinematic; }
    void RaiseActorFlag(uint32_t flag);
    void ClearActorFlag(uint32_t flag);
    bool ReadActorFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    void SetGroup(uint16_t group) { m_group = group; }
    uint16_t GetGroup() const { return m_group; }

    // Contact reports: the force at which a pair with this actor reaches the force-threshold
    // events of its actor groups. Only dynamic bodies have one; the others never reach it.
    void SetContactReportThreshold(float force);
    float GetContactReportThreshold() const;

    // mass
    void SetMass(float mass);
    float GetMass() const { return m_mass; }
    // Mass from the shapes at 'density', or 'totalMass' spread over them when it is positive.
    bool UpdateMassFromShapes(float density, float totalMass);

    void* userData = nullptr;

private:
    friend class PhysScene;
    friend class PhysShape;
    friend struct PhysAccess;
    enum class Kind { Static, Kinematic, Dynamic };
    PhysActor(PhysScene& scene) : m_scene(scene) {}
    ~PhysActor();

    bool Init(const PhysActorDesc& desc);
    PhysShape* AddShape(const PhysShapeDesc& desc);
    void ShapeChanged(PhysShape& shape, bool geometry);
    void ShapePoseChanged(PhysShape& shape);
    void RebuildCollisionShape();
    void ApplyMaterial();
    void UpdateGroupBits();
    void ResetPairs();
    void ApplyPendingForces();
    float ShapesMass(float density) const;
    void SetMassProperties(float mass);

    PhysScene& m_scene;
    std::vector<PhysShape*> m_shapes;
    Kind m_kind = Kind::Static;
    uint32_t m_flags = 0;
    uint16_t m_group = 0;
    uint32_t m_groupBits = 0;       // one bit per collision group among the shapes
    float m_mass = 0.0f;
    float m_density = 1.0f;
    float m_contactReportThreshold = 3.402823466e+38f;
    PhysVec3 m_pendingForce, m_pendingTorque;
    bool m_hasPendingForce = false;
    PhysController* m_controller = nullptr;  // set on the capsule a controller moves
    PhysActorBullet* m_bullet = nullptr;
};
