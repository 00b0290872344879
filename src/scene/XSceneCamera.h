#pragma once
// XSceneCamera, what the scene's objects read of the current camera: its positions, heading,
// the view settings that billboards and the sky box follow, the frustum planes that occluders
// clip against and the view-projection matrix. The camera subsystem implements it; the scene
// reaches the current one through XSceneHost::GetCurrentCamera. Game thread only.

#include "core/XMatrix.h"
#include "core/XShapes.h"
#include "core/XVector.h"

class XSceneCamera {
public:
    static constexpr int kSidePlaneCount = 4;

    virtual ~XSceneCamera() = default;

    virtual Vec3 GetPosition() const = 0;
    virtual Vec3 GetEyePosition() const = 0;
    // atan2 of the view direction's x and y, in [0, 2 pi).
    virtual float GetHeading() const = 0;
    // The two axis vectors of the view settings (0: right, 1: up) and their reference point.
    virtual Vec3 GetViewAxis(int index) const = 0;
    virtual Vec3 GetViewReferencePoint() const = 0;
    // Four side planes and the near plane, each with the inside on its negative side (the near
    // plane's normal points back against the view direction); false when the camera has none.
    virtual bool GetFrustumPlanes(Plane (&sides)[kSidePlaneCount], Plane& nearPlane) const = 0;
    // The camera's culling tests: false only for a sphere or box wholly outside one of its
    // frustum's planes.
    virtual bool IsSphereInFrustum(const Vec3& centre, float radius) const = 0;
    virtual bool IsBoxInFrustum(const XAABB& box) const = 0;
    virtual const Mat4& GetViewProjection() const = 0;
};
