#pragma once
// XCollidable: the physics body of one placed object, the engine-side interface to it. The base
// answers the zero values of a collidable without a body (zero vector, identity pose, false, 0);
// XCollidablePhysX implements it over one actor of the scene graph's scene, and
// XAnimatedCollidablePhysX over one whose mesh shapes follow bones.
//
// Collision groups are 16-bit numbers chosen by the creators: 2 static or kinematic world
// geometry, 3 dynamic bodies, 4 animated meshes, 8 actors with a controller, 5, 6, 10, 11, 12
// collision objects by behaviour. Matrices are the engine's row-vector Mat4s. Game thread only.

#include "anim/XRayHit.h"
#include "core/TArray.h"
#include "core/XMatrix.h"
#include "core/XVector.h"
#include "objects/XObjectHandle.h"

#include <cstdint>

class XCollidableOwner;
class XPhysicsMesh;
class XPlacedObject;
class XSceneGraph;

struct XSphereRecord {
    Vec3 centre;
    float radius = 1.0f;
};

// 'height' is the distance between the two hemisphere centres; the capsule stands along Z.
struct XCapsuleRecord {
    Vec3 centre;
    float height = 1.0f;
    float radius = 1.0f;
};

class XCollidable {
public:
    enum EShapeType : int32_t {
        SHAPE_NONE = 0,
        SHAPE_BOX = 1,
        SHAPE_SPHERE = 2,
        SHAPE_CAPSULE = 3,
        SHAPE_TRIANGLE_MESH = 4,
        SHAPE_HEIGHT_FIELD = 5,
        SHAPE_COMPOUND = 6,
        SHAPE_CONVEX_MESH = 7,
    };
    enum EBodyKind : int32_t { BODY_STATIC = 0, BODY_KINEMATIC = 1, BODY_DYNAMIC = 2 };

    explicit XCollidable(XCollidableOwner* owner) : m_owner(owner) {}
    virtual ~XCollidable() = default;
    XCollidable(const XCollidable&) = delete;
    XCollidable& operator=(const XCollidable&) = delete;

    XCollidableOwner* GetOwner() const { return m_owner; }
    // The placed object of the owner, or null.
    XPlacedObject* GetOwnerObject() const;

    // kind and shapes
    virtual int GetBodyKind() const { return BODY_STATIC; }
    virtual int GetShapeType() const { return SHAPE_NONE; }
    virtual void ReleaseShapes() {}
    virtual void AddMeshShape(XPhysicsMesh* /*mesh*/) {}
    virtual void AddCapsuleShape(const XCapsuleRecord& /*capsule*/) {}
    virtual void AddSphereShape(const XSphereRecord& /*sphere*/) {}
    // Rows 0 to 2 carry the half extents as their lengths, row 3 the centre.
    virtual void AddBoxShape(const Mat4& /*box*/) {}
    virtual void RemoveShape(const char* /*name*/) {}
    // A mesh collidable adds a shape for each cooked mesh of its set with this name (a
    // sub-mesh shown again); any other collidable does nothing.
    virtual void AddNamedMeshShapes(const char* /*name*/) {}
    // The first shape whose render sub-mesh has this name; -1.
    virtual int FindShapeIndex(const char* /*name*/) const { return -1; }
    virtual bool IsAnimated() const { return false; }

    // groups
    virtual void SetGroup(uint32_t /*group*/) {}
    virtual uint32_t GetGroup() const { return 0; }

    // bounds: a box matrix of the union of the shapes' world bounds (half extents on the
    // diagonal, centre in row 3)
    virtual Mat4 GetWorldBounds() const;
    virtual float GetRadius() const;
    // The footprint: the larger of the world bounds' half extents along X and Y.
    virtual float GetBoundingRadius() const;
    // The height of the lowest point; 0 without shapes.
    virtual float GetBottom() const;
    virtual void GetBoxMatrix(Mat4& /*out*/) const {}
    virtual Vec3 GetPosition() const { return Vec3(); }
    virtual Mat4 GetGlobalPose() const { return Mat4(); }
    virtual float GetHeight() const;

    // moves
    virtual void SetPosition(const Vec3& /*point*/) {}
    virtual void SetPoseAndSize(const Mat4& /*matrix*/, const Vec3& /*size*/) {}
    // 'move': a kinematic body sweeps to the pose instead of being set there.
    virtual void SetGlobalPose(const Mat4& /*matrix*/, bool /*move*/) {}
    void Translate(const Vec3& offset) { SetPosition(GetPosition() + offset); }

    // forces: velocity changes for the forces, a force for the torque; each wakes the body
    virtual void AddForceAtPosition(const Vec3& /*force*/, const Vec3& /*point*/) {}
    virtual void AddForce(const Vec3& /*force*/) {}
    virtual void AddTorque(const Vec3& /*torque*/) {}

    // Tests shape 0 along the ray (delta's direction) up to 'distance' (unbounded when not
    // positive); on a hit 'distance' becomes the hit distance and 'point' the impact.
    virtual bool IntersectSegment(const Vec3& /*origin*/, const Vec3& /*delta*/, float& /*distance*/,
                                  Vec3& /*point*/) const
    {
        return false;
    }
    // Points around the body that walkers steer by (boxes: four footprint corners pushed out;
    // spheres and capsules: a ring).
    virtual void GetAvoidancePoints(TArray<Vec3>& /*points*/) const {}

    // collision and mass
    virtual void SetCollisionEnabled(bool enabled) { m_collisionEnabled = enabled; }
    virtual void SetMass(float /*mass*/) {}
    // Dynamic bodies only: their contacts are reported once the pair's normal force rises above
    // 'force' (at most 0: any push at all).
    virtual void SetContactForceThreshold(float /*force*/) {}
    // Forgets the body without releasing it (its scene went first).
    virtual void DetachActor() {}

    // The body's last contact, recorded by the contact reports and by the owner's character
    // controller moves: where it touched, the surface's normal and sub-mesh. The object touched
    // may be gone since, so the record keeps it by handle (GetLastContactObject) and its object
    // field stays null; the sub-mesh is only good while that object lives (or when the surface
    // had no owner: static world geometry). A body that touched nothing answers a fresh record.
    XRayHit& GetLastHit() { return m_lastHit; }
    const XRayHit& GetLastHit() const { return m_lastHit; }
    bool HasContact() const { return m_hasContact; }
    const XObjectHandle& GetLastContactObject() const { return m_lastContactObject; }
    void RecordContact(const XRayHit& hit, const XCollidableOwner* touched);
    // Back to a body that touched nothing (what it stood on went).
    void ClearContact();
    // The distance from a point of triangle 'face' of the collidable's triangle mesh, given by
    // its barycentric coordinates, to the nearest edge of that triangle; -1 for a collidable
    // without such a triangle.
    virtual float DistanceToFaceEdge(uint32_t /*face*/, const float (&/*barycentric*/)[3]) const { return -1.0f; }

protected:
    // The world bounds as a minimum and maximum; false without shapes.
    virtual bool GetWorldBoundsMinMax(Vec3& /*min*/, Vec3& /*max*/) const { return false; }

    XCollidableOwner* m_owner;
    float m_height = 0.0f;  // what a collidable without shapes answers for its height
    bool m_collisionEnabled = false;
    XRayHit m_lastHit{1.0f};
    XObjectHandle m_lastContactObject;
    bool m_hasContact = false;
};
