#pragma once
// XEngineSceneCamera, the current camera of the camera manager (g_pCameraMgr) as the scene's
// objects read it (scene/XSceneCamera.h): positions, heading and view axes from its view
// block, the frustum planes and view-projection of the last view it built. The reference
// point is the view's look-at point. The engine's scene host answers it as the current
// camera while the manager has one. Game thread only.

#include "scene/XSceneCamera.h"

class XCamera;

class XEngineSceneCamera : public XSceneCamera {
public:
    // The manager's current camera, or null without a manager or a camera.
    static XCamera* CurrentCamera();

    void SetCamera(const XCamera* camera) { m_camera = camera; }
    const XCamera* GetCamera() const { return m_camera; }

    Vec3 GetPosition() const override;
    Vec3 GetEyePosition() const override;
    float GetHeading() const override;
    Vec3 GetViewAxis(int index) const override;
    Vec3 GetViewReferencePoint() const override;
    bool GetFrustumPlanes(Plane (&sides)[kSidePlaneCount], Plane& nearPlane) const override;
    // The camera's own tests; everything counts as seen without a camera.
    bool IsSphereInFrustum(const Vec3& centre, float radius) const override;
    bool IsBoxInFrustum(const XAABB& box) const override;
    const Mat4& GetViewProjection() const override;

private:
    const XCamera* m_camera = nullptr;
};
