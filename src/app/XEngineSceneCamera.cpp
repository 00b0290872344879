/*
 * Passes the scene's camera questions on to the camera last given to SetCamera. While there is
 * none, each query falls back to a default value, so callers need no null test of their own.
 */
#include "app/XEngineSceneCamera.h"

#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"

XCamera* XEngineSceneCamera::CurrentCamera() { return g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr; }

Vec3 XEngineSceneCamera::GetPosition() const { return m_camera ? m_camera->GetPosition() : Vec3(); }

Vec3 XEngineSceneCamera::GetEyePosition() const { return m_camera ? m_camera->GetEyePosition() : Vec3(); }

float XEngineSceneCamera::GetHeading() const { return m_camera ? m_camera->GetHeading() : 0.0f; }

Vec3 XEngineSceneCamera::GetViewAxis(int index) const
{
    if (!m_camera)
        return Vec3();
    // Index 0 gives the right axis; every other index, not just 1, gives up.
    return index == 0 ? m_camera->GetView().right : m_camera->GetView().up;
}

Vec3 XEngineSceneCamera::GetViewReferencePoint() const { return m_camera ? m_camera->GetView().at : Vec3(); }

bool XEngineSceneCamera::GetFrustumPlanes(Plane (&sides)[kSidePlaneCount], Plane& nearPlane) const
{
    // On false the caller's planes are left unwritten, so the result must be tested before they
    // are read.
    if (!m_camera)
        return false;
    // The camera's planes already have the inside on their negative sides, its near plane
    // facing back toward the eye.
    const Plane* planes = m_camera->GetFrustumPlanes();
    sides[0] = planes[FRUSTUM_LEFT];
    sides[1] = planes[FRUSTUM_RIGHT];
    sides[2] = planes[FRUSTUM_TOP];
    sides[3] = planes[FRUSTUM_BOTTOM];
    nearPlane = planes[FRUSTUM_NEAR];
    return true;
}

const Mat4& XEngineSceneCamera::GetViewProjection() const
{
    // The result is a reference, so the fallback has to be a static that outlives the call.
    static const Mat4 identity;
    return m_camera ? m_camera->GetViewProjection() : identity;
}

bool XEngineSceneCamera::IsSphereInFrustum(const Vec3& centre, float radius) const
{
    // The camera's test takes the radius first, the reverse of this method's order.
    return !m_camera || m_camera->IsSphereInFrustum(radius, centre);
}

bool XEngineSceneCamera::IsBoxInFrustum(const XAABB& box) const
{
    return !m_camera || m_camera->IsBoxInFrustum(box.min, box.max);
}
