#pragma once
// XCameraSceneHost, the camera and trigger share of the scene's host (scene/XSceneHost.h):
// what the scene asks of cameras and triggers is forwarded to the camera manager
// (g_pCameraMgr) and to the trigger kinds. The engine's scene host derives from it, and so can
// a test's; without a camera manager every operation keeps the host's default.
// Game thread only.

#include "scene/XSceneHost.h"

class XCameraSceneHost : public XSceneHost {
public:
    // cameras
    XSceneObject* GetGlobalCamera() const override;
    void UseGlobalCamera() override;
    void LeaveCinemaMode() override;
    void CreateGlobalCamera() override;
    bool HasCurrentCamera() const override;
    float GetCameraFieldOfView() const override;
    void CopyAreaCameraSettings(XSceneObject& area) override;
    void FadeCamera(bool fadeIn, bool immediate) override;
    void SetGlobalCameraView(const Vec3 (&view)[5], const Vec3& lookAt) override;
    bool GetCameraFlag(const char* key) const override;
    void RenderCameraEffects() override;
    void RestoreFrameCamera() override;

    // No impact effects without the inventory: nothing.
    void ApplyImpactEffect(const char* name, const Vec3& position) override;
    // No engine clock and no party here: nothing.
    void StartTimeEffect(float, float, float, float, const char*, const char*) override {}
    void NotifySceneChanged() override {}

    // triggers
    void TestTrigger(XSceneObject& trigger, XSceneObject& object) override;
};
