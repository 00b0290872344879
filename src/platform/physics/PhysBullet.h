#pragma once
// Inside the physics layer only: the Bullet objects behind the layer's classes and the
// conversions between their value types. No header outside this folder includes it.

#include "platform/physics/PhysActor.h"
#include "platform/physics/PhysController.h"
#include "platform/physics/PhysMesh.h"
#include "platform/physics/PhysScene.h"
#include "platform/physics/PhysShape.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>

inline btVector3 ToBt(const PhysVec3& v) { return btVector3(v.x, v.y, v.z); }
inline PhysVec3 FromBt(const btVector3& v) { return PhysVec3{float(v.x()), float(v.y()), float(v.z())}; }
btTransform ToBt(const PhysPose& pose);
PhysPose FromBt(const btTransform& transform);

struct PhysMeshBullet {
    btTriangleIndexVertexArray vertexArray;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct PhysShapeBullet {
    std::unique_ptr<btCollisionShape> shape;  // its user pointer is the PhysShape
};

// The world: fixed steps are run by the scene, one call of StepFixed each.
class PhysWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void StepFixed(btScalar step)
    {
        // Kinematic velocities are measured over each step, so a moved kinematic actor pushes
        // only in the step that takes it to its target.
        saveKinematicState(step);
        applyGravity();
        internalSingleStepSimulation(step);
        clearForces();
    }
};

struct PhysSceneBullet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<PhysWorld> world;
};

struct PhysActorBullet {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;  // when the actor is more than one plain shape
    btEmptyShape empty;                          // an actor without shapes
};

struct PhysMeshAccess {
    static PhysMeshBullet* Bullet(const PhysTriangleMesh& mesh) { return mesh.m_bullet; }
    template <class Mesh>
    static void Reference(Mesh* mesh, int delta)
    {
        if (!mesh)
            return;
        mesh->m_shapeReferences += delta;
        if (mesh->m_shapeReferences == 0 && mesh->m_released)
            delete mesh;
    }
};

// Reaches the private parts of the layer's classes from its sources.
struct PhysAccess {
    static PhysShapeBullet* Bullet(const PhysShape& s) { return s.m_bullet; }
    static PhysActorBullet* Bullet(const PhysActor& a) { return a.m_bullet; }
    static PhysSceneBullet* Bullet(const PhysScene& s) { return s.m_bullet; }
    static uint32_t GroupBits(const PhysActor& a) { return a.m_groupBits; }
    static PhysController* ControllerOf(const PhysActor& a) { return a.m_controller; }
    static void SetController(PhysActor& a, PhysController* c) { a.m_controller = c; }
    static void DetachController(PhysController& c);
    static const uint32_t* CollisionTable(const PhysScene& s) { return s.m_collisionTable; }
    static void AddMeshReference(PhysShapeDesc& desc, int delta);
};

inline PhysActor* ActorOf(const btCollisionObject* object)
{
    return static_cast<PhysActor*>(object->getUserPointer());
}
inline PhysShape* ShapeOf(const btCollisionShape* shape)
{
    return static_cast<PhysShape*>(shape->getUserPointer());
}

// Whether two shapes' groups collide in the scene's table.
inline bool GroupsCollide(const uint32_t* table, uint32_t a, uint32_t b)
{
    return (table[a & 31] >> (b & 31)) & 1u;
}

inline const btCollisionShape* QueryShapeOf(const PhysShape& shape) { return PhysAccess::Bullet(shape)->shape.get(); }
