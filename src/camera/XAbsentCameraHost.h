#pragma once
// XAbsentCameraHost, the camera host of cameras and triggers that no engine owns (a tool's, a
// test's, or before the engine installs its own): no one hears of switches or cinema mode, the
// timed zoom ramps are the scene's defaults, there is no look input, no main HUD and no world,
// and no area switch succeeds. Tests derive their hosts from it and override what they look at.

#include "camera/XCameraHost.h"

class XAbsentCameraHost : public XCameraHost {
public:
    void NotifyCameraSwitch(XObjectHandle /*newCamera*/, XObjectHandle /*oldCamera*/) override {}
    void EnterCinema() override {}
    void LeaveCinema() override {}
    void ClearCinemaHud() override {}
    void SetCinemaCallback(const char* /*name*/) override {}
    // The defaults of the scene's "Cam.First Person.Timed Zoom.Lerp In Pct" and "... Out Pct".
    float GetZoomLerpIn() const override { return 0.25f; }
    float GetZoomLerpOut() const override { return 0.5f; }
    void GetLookAxes(int /*player*/, float& x, float& y) const override { x = y = 0.0f; }
    bool IsGamepadActive() const override { return false; }
    void RestartControlCameraTimer() override {}
    bool IsViewHeld() const override { return false; }
    bool GetAimTargetVelocity(Vec3& /*velocity*/) const override { return false; }
    XSceneObject* GetWorld() const override { return nullptr; }
    bool IsLocalPlayer(const XSceneObject& /*object*/) const override { return false; }
    bool SwitchArea(const char* /*areaName*/, XSceneObject& /*player*/) override { return false; }
};
