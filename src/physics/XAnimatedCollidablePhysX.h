#pragma once
// XAnimatedCollidablePhysX: a kinematic mesh collidable whose shapes follow bones. Shape i
// follows bone list[i], the bone index of the cooked mesh it was made from (-1: it stays where
// it is); the list is kept shape for shape as shapes are added and removed.
// Everything else forwards to the inner collidable, apart from what the declarations say.

#include "core/TAutoPtr.h"
#include "physics/XAnimatedCollidable.h"
#include "physics/XCollidablePhysX.h"

class XAnimatedCollidablePhysX : public XAnimatedCollidable {
public:
    // 'skeleton' must outlive the collidable (the owner's mesh object holds both).
    XAnimatedCollidablePhysX(XSceneGraphPhysX& graph, XCollidableOwner* owner, XCollidableMeshData* meshData,
                             const Mat4& pose, const Mat4& localPose, const XBonePoseSource* skeleton, uint32_t group);

    int GetBodyKind() const override { return BODY_KINEMATIC; }
    int GetShapeType() const override { return m_inner->GetShapeType(); }
    void ReleaseShapes() override;
    void AddMeshShape(XPhysicsMesh* mesh) override;
    void AddNamedMeshShapes(const char* name) override;
    void RemoveShape(const char* name) override;
    int FindShapeIndex(const char* name) const override { return m_inner->FindShapeIndex(name); }

    void SetGroup(uint32_t group) override { m_inner->SetGroup(group); }
    uint32_t GetGroup() const override { return m_inner->GetGroup(); }

    Mat4 GetWorldBounds() const override { return m_inner->GetWorldBounds(); }
    float GetRadius() const override { return m_inner->GetRadius(); }
    float GetBoundingRadius() const override { return GetRadius(); }
    float GetBottom() const override { return m_inner->GetBottom(); }
    void GetBoxMatrix(Mat4& /*out*/) const override {}
    Vec3 GetPosition() const override { return m_inner->GetPosition(); }
    Mat4 GetGlobalPose() const override { return m_inner->GetGlobalPose(); }
    float GetHeight() const override { return m_inner->GetHeight(); }

    void SetPosition(const Vec3& point) override { m_inner->SetPosition(point); }
    void SetPoseAndSize(const Mat4& matrix, const Vec3& size) override { m_inner->SetPoseAndSize(matrix, size); }
    void SetGlobalPose(const Mat4& matrix, bool move) override { m_inner->SetGlobalPose(matrix, move); }

    void AddForceAtPosition(const Vec3& force, const Vec3& point) override { m_inner->AddForceAtPosition(force, point); }
    void AddForce(const Vec3& force) override { m_inner->AddForce(force); }
    void AddTorque(const Vec3& torque) override { m_inner->AddTorque(torque); }

    bool IntersectSegment(const Vec3& origin, const Vec3& delta, float& distance, Vec3& point) const override
    {
        return m_inner->IntersectSegment(origin, delta, distance, point);
    }
    void GetAvoidancePoints(TArray<Vec3>& points) const override { m_inner->GetAvoidancePoints(points); }

    void SetCollisionEnabled(bool enabled) override;
    void SetMass(float /*mass*/) override {}
    void DetachActor() override { m_inner->DetachActor(); }

    void UpdateBonePoses() override;
    bool IsCollisionEnabled() const { return m_inner->IsCollisionEnabled(); }

    XCollidablePhysX& GetInner() const { return *m_inner; }
    const TArray<int>& GetBoneList() const { return m_bones; }

private:
    // The bone index of the cooked mesh of the shapes' set that mesh shape 'index' was made
    // from; -1 for any other shape.
    int BoneOfSetShape(int index) const;

    TAutoPtr<XCollidablePhysX> m_inner;
    const XBonePoseSource* m_skeleton;
    TArray<int> m_bones;
};
