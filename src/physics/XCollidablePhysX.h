#pragma once
// XCollidablePhysX: a collidable over one actor of a scene graph's scene. The actor's user data
// is the collidable and its actor group follows the collision group (1 -> 2; 2, 4, 5, 9, 10 ->
// 3; 3 -> 1; 8 -> 4; any other -> 5). Mesh collidables are built from the cooked set of their
// mesh data nearest to their scale and keep their mesh data, collision group and material when
// a static one is moved (it is rebuilt at the new pose). Shapes carry their render sub-mesh as
// user data. Non-finite poses are ignored; without an actor every operation does nothing and
// answers the zero values. Game thread only.

#include "physics/XCollidable.h"

class PhysActor;
class PhysMaterial;
class PhysScene;
class PhysShape;
struct PhysShapeDesc;
class XCollidableMeshData;
class XSceneGraphPhysX;

// Static friction, dynamic friction, restitution.
struct XMaterialTriple {
    float staticFriction = 0.5f;
    float dynamicFriction = 0.5f;
    float restitution = 0.0f;
};

class XCollidablePhysX : public XCollidable {
public:
    static constexpr uint32_t kDefaultGroupsMask = 0xffffffffu;

    struct CreateParams {
        XCollidableOwner* owner = nullptr;
        int shapeType = SHAPE_NONE;
        Mat4 pose;
        Mat4 localPose;
        Vec3 size{1.0f, 1.0f, 1.0f};
        int bodyKind = BODY_STATIC;
        bool enableCollision = true;
        XCollidableMeshData* meshData = nullptr;
        uint32_t group = 2;
        const XMaterialTriple* material = nullptr;
        const Vec3* velocity = nullptr;
        uint32_t groupsMask = kDefaultGroupsMask;
        float mass = 0.0f;
    };

    // Null for a mesh type without mesh data (or, for a convex mesh, without a cooked convex
    // mesh in it); a type other than box, sphere, capsule and the meshes gives a collidable
    // without an actor.
    static XCollidablePhysX* Create(XSceneGraphPhysX& graph, const CreateParams& params);

    XCollidablePhysX(XSceneGraphPhysX& graph, XCollidableOwner* owner, uint32_t group);
    ~XCollidablePhysX() override;

    int GetBodyKind() const override { return m_bodyKind; }
    int GetShapeType() const override { return GetShapeKind(0); }
    void ReleaseShapes() override;
    void AddMeshShape(XPhysicsMesh* mesh) override;
    void AddNamedMeshShapes(const char* name) override;
    void AddCapsuleShape(const XCapsuleRecord& capsule) override;
    void AddSphereShape(const XSphereRecord& sphere) override;
    void AddBoxShape(const Mat4& box) override;
    void RemoveShape(const char* name) override;
    int FindShapeIndex(const char* name) const override;

    void SetGroup(uint32_t group) override;
    uint32_t GetGroup() const override { return m_group; }

    float GetRadius() const override;
    void GetBoxMatrix(Mat4& out) const override;
    Vec3 GetPosition() const override;
    Mat4 GetGlobalPose() const override;

    void SetPosition(const Vec3& point) override;
    void SetPoseAndSize(const Mat4& matrix, const Vec3& size) override;
    void SetGlobalPose(const Mat4& matrix, bool move) override;

    void AddForceAtPosition(const Vec3& force, const Vec3& point) override;
    void AddForce(const Vec3& force) override;
    void AddTorque(const Vec3& torque) override;

    bool IntersectSegment(const Vec3& origin, const Vec3& delta, float& distance, Vec3& point) const override;
    void GetAvoidancePoints(TArray<Vec3>& points) const override;

    void SetCollisionEnabled(bool enabled) override;
    void SetMass(float mass) override;
    void SetContactForceThreshold(float force) override;
    void DetachActor() override;

    // PhysX-side operations
    int GetShapeKind(int index) const;
    void UpdateMass();
    void SetGroupsMask(uint32_t word);
    uint32_t GetGroupsMask() const { return m_groupsMask; }
    void UpdateActorGroup();
    // 'local': the shape's pose within the actor; otherwise its world pose.
    void SetShapePose(const Mat4& matrix, int index, bool local);
    // Box: half extents; sphere: radius size.x; capsule: radius size.x, height size.z.
    void SetShapeSize(const Vec3& size, int index);
    bool IsCollisionEnabled() const;
    // A contact with 'other' reported at 'force' (the pair's normal force) reaches the owner.
    void OnContact(XCollidable* other, float force);
    int GetShapeCount() const;
    float DistanceToFaceEdge(uint32_t face, const float (&barycentric)[3]) const override;

    // The index of the point list entry nearest to 'position'; the first of equal distances
    // wins; -1 when the list is empty.
    int FindNearestPoint(const Vec3& position) const;
    TArray<Vec3>& GetPoints() { return m_points; }

    PhysActor* GetActor() const { return m_actor; }
    PhysShape* GetShape(int index) const;
    XCollidableMeshData* GetMeshData() const { return m_meshData; }
    const Vec3& GetScale() const { return m_scale; }
    // The cooked meshes the mesh shapes are made from: the set nearest the scale they were made
    // at; null without mesh data or such a set.
    const TArray<XPhysicsMesh*>* GetShapeMeshes() const;
    XSceneGraphPhysX& GetSceneGraph() const { return m_graph; }

    static uint16_t ActorGroupOf(uint32_t collisionGroup);

    // Builds the actor from cooked meshes of the mesh data at the pose (scale taken from the
    // pose and local pose); no cooked mesh: no actor.
    void BuildMesh(XCollidableMeshData* meshData, const Mat4& pose, const Mat4& localPose, int bodyKind);

protected:
    bool GetWorldBoundsMinMax(Vec3& min, Vec3& max) const override;

private:
    void MakeMaterial(const XMaterialTriple* material);
    void ReleaseActor();
    void ReleaseMaterial();
    // The actor creation every built kind shares.
    bool CreateActor(PhysShapeDesc& shape, const Mat4& pose, const Mat4& localPose, int bodyKind,
                     const Vec3* velocity);
    bool PrepareMeshShape(XPhysicsMesh* mesh, PhysShapeDesc& shape) const;
    void AddShape(PhysShapeDesc& shape);

    XSceneGraphPhysX& m_graph;
    PhysActor* m_actor = nullptr;
    PhysMaterial* m_material = nullptr;
    XCollidableMeshData* m_meshData = nullptr;
    uint32_t m_group;
    int m_bodyKind = BODY_STATIC;
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    uint32_t m_groupsMask = kDefaultGroupsMask;
    float m_contactForceThreshold = 1e-8f;   // dynamic bodies report contacts pressing harder
    TArray<Vec3> m_points;
};
