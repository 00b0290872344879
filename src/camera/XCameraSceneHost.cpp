/*
 * Passes the scene's camera requests to the camera manager and its trigger tests to the trigger
 * itself. A request goes either to the current camera, found through Current, or to the player
 * camera, which may be a different one. The manager pointer is read anew at each call and not
 * kept, so the manager can come and go between calls. Area settings and view changes have no
 * effect until CreateGlobalCamera has made the player camera.
 */
#include "camera/XCameraSceneHost.h"

#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "camera/XTrigger.h"
#include "core/XGlobalManagers.h"
#include "scene/XAreaBase.h"

#include <cstring>

namespace {

// Null without a manager and also before the first switch, so callers test one pointer for both
// cases.
XCamera* Current() { return g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr; }

} // namespace

XSceneObject* XCameraSceneHost::GetGlobalCamera() const
{
    return g_pCameraMgr ? g_pCameraMgr->GetGlobalCamera() : nullptr;
}

void XCameraSceneHost::UseGlobalCamera()
{
    if (g_pCameraMgr)
        g_pCameraMgr->UseGlobalCamera();
}

void XCameraSceneHost::LeaveCinemaMode()
{
    if (XCamera* camera = Current())
        camera->EndCinemaMode();
}

void XCameraSceneHost::CreateGlobalCamera()
{
    if (g_pCameraMgr)
        g_pCameraMgr->Initialize();
}

bool XCameraSceneHost::HasCurrentCamera() const { return Current() != nullptr; }

void XCameraSceneHost::CopyAreaCameraSettings(XSceneObject& area)
{
    XCameraGlobal* global = g_pCameraMgr ? g_pCameraMgr->GetGlobalCamera() : nullptr;
    // An object that is not an area leaves the player camera's settings as they are.
    if (const auto* settings = XCast<XAreaBase>(&area); global && settings)
        global->CopyAreaCameraSettings(*settings);
}

float XCameraSceneHost::GetCameraFieldOfView() const
{
    const XCamera* camera = Current();
    return camera ? camera->GetFieldOfView() : 0.0f;
}

void XCameraSceneHost::FadeCamera(bool fadeIn, bool immediate)
{
    if (XCamera* camera = Current())
        camera->StartFade(fadeIn, immediate);
}

void XCameraSceneHost::SetGlobalCameraView(const Vec3 (&view)[5], const Vec3& lookAt)
{
    XCameraGlobal* camera = g_pCameraMgr ? g_pCameraMgr->GetGlobalCamera() : nullptr;
    if (!camera)
        return;
    CAMERA_VIEW block;
    // The array's order is fixed: centre, at, front, up, right.
    block.center = view[0];
    block.at = view[1];
    block.front = view[2];
    block.up = view[3];
    block.right = view[4];
    camera->SetView(block);
    camera->SetLookAtPoint(lookAt);
}

bool XCameraSceneHost::GetCameraFlag(const char* key) const
{
    const XCamera* camera = Current();
    if (!camera || !key)
        return false;
    // Keys match exactly, case included; an unknown one reads as false.
    if (std::strcmp(key, "Cam.Glow.Enable") == 0)
        return camera->IsGlowEnabled();
    if (std::strcmp(key, "Cam.Screen Space Ambient Occlusion.Enable") == 0)
        return camera->IsAmbientOcclusionEnabled();
    if (std::strcmp(key, "Cam.Depth of Field.Enable") == 0)
        return camera->IsDepthOfFieldEnabled();
    if (std::strcmp(key, "Cam.HDR.Enable") == 0)
        return camera->IsHdrEnabled();
    return false;
}

void XCameraSceneHost::RenderCameraEffects()
{
    if (XCamera* camera = Current())
        camera->RenderEffects();
}

void XCameraSceneHost::RestoreFrameCamera()
{
    // InitCamera, not SetCamera, so that the return causes no fade transfer, blend or notice. With
    // A current, SetTemporaryCamera(B) leaves main A and current B; this makes both A again.
    if (g_pCameraMgr && g_pCameraMgr->GetMainCamera())
        g_pCameraMgr->InitCamera(g_pCameraMgr->GetMainCamera());
}

void XCameraSceneHost::ApplyImpactEffect(const char*, const Vec3&)
{
}

void XCameraSceneHost::TestTrigger(XSceneObject& trigger, XSceneObject& object)
{
    if (XTrigger* kind = XCast<XTrigger>(&trigger))
        kind->RunTest(object);
}
