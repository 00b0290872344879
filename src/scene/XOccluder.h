#pragma once
// XOccluder and XOccluderPlane: a placed rectangle behind which objects need not be drawn.
// The rectangle is spanned by the world matrix: its centre is the position (for an attached
// occluder the position of the attachment's topmost parent), its half-axes rows 0 and 1.
// Every frame the scene lets each active occluder build up to five clipping planes from the
// current camera, edge planes first and its own plane last, oriented so that the eye lies on
// the positive side: a sphere or box wholly on the negative side of all of them is hidden.
// An occluder behind the eye, seen edge-on or with no camera builds no planes and hides
// nothing. Game thread only.

#include "core/XShapes.h"
#include "scene/XPlacedObject.h"

class XSceneCamera;

class XOccluder : public XPlacedObject {
    QDV_DECLARE_TYPE(XOccluder, TypeId::XOccluder)

public:
    // TestBox results.
    enum BoxResult : int { BOX_VISIBLE = 0, BOX_PARTLY_OCCLUDED = 1, BOX_OCCLUDED = 2 };

    virtual void BuildOcclusionPlanes(const XSceneCamera* camera) = 0;
    virtual bool IsSphereOccluded(const Vec3& centre, float radius) const = 0;
    virtual int TestBox(const Vec3& min, const Vec3& max) const = 0;

    // Corners P0 = c - X - Y, P1 = c - X + Y, P2 = c + X + Y, P3 = c + X - Y.
    void GetCorners(Vec3 (&corners)[4]) const;
    // The position, or for an attached occluder its topmost parent's.
    Vec3 GetCentre() const;
};

class XOccluderPlane : public XOccluder {
    QDV_DECLARE_TYPE(XOccluderPlane, TypeId::XOccluderPlane)

public:
    static constexpr int kMaxPlanes = 5;

    XOccluderPlane();

    void BuildOcclusionPlanes(const XSceneCamera* camera) override;
    bool IsSphereOccluded(const Vec3& centre, float radius) const override;
    int TestBox(const Vec3& min, const Vec3& max) const override;
    // Turns a 30 x 30 square toward the current camera's heading.
    virtual void FaceCamera();
    void ResetToPlacement(const XPlacement& placement) override;

    int GetPlaneCount() const { return m_planeCount; }
    const Plane& GetPlane(int index) const { return m_planes[index]; }

private:
    // The planes of the camera's frustum; false when no plane was built.
    bool BuildFromFrustum(const XSceneCamera& camera, const Plane (&sides)[4], const Plane& nearPlane,
                          const Vec3 (&corners)[4]);

    int m_planeCount = 0;
    Plane m_planes[kMaxPlanes];
};

// t of the ray origin + t dir on the plane; 3.4028235e38 when the ray is parallel to it.
float RayPlaneDistance(const Plane& plane, const Vec3& origin, const Vec3& direction);
