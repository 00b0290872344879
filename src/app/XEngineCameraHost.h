#pragma once
// XEngineCameraHost, the engine's side of what cameras and triggers ask of the systems above
// them (camera/XCameraHost.h). A camera switch reaches the application thread as thread message
// kMessageCameraChanged with both cameras as packed handles (PackHandle), never as pointers: a
// camera may be destroyed before the application thread reads the message. Trigger messages
// are broadcast in the scene; an area trigger moves the party's first member through the scene.
// Cinema mode takes the local player's control and gives it back, and hides the active HUD
// managers until it ends. The main HUD's hold and aim target come from the main HUD installed
// (XMainHudCalls), the timed zoom's ramps from the scene's traits. Game thread only.

#include "camera/XCameraHost.h"

#include <cstdint>

class XEngineCameraHost : public XCameraHost {
public:
    void NotifyCameraSwitch(XObjectHandle newCamera, XObjectHandle oldCamera) override;
    // The scene.
    XSceneObject* GetWorld() const override;
    // The party's first member.
    bool IsLocalPlayer(const XSceneObject& object) const override;
    bool SwitchArea(const char* areaName, XSceneObject& player) override;
    // The party's local player: control taken (idling) and given back, its cinema callback;
    // the active HUD managers hidden on the way in and shown again when cinema mode ends.
    void EnterCinema() override;
    void LeaveCinema() override;
    void ClearCinemaHud() override;
    void SetCinemaCallback(const char* name) override;
    // The scene's "Cam.First Person.Timed Zoom.Lerp In Pct" and "... Lerp Out Pct".
    float GetZoomLerpIn() const override;
    float GetZoomLerpOut() const override;
    // The control manager's look axes, input mode and input lockout.
    void GetLookAxes(int player, float& x, float& y) const override;
    bool IsGamepadActive() const override;
    void RestartControlCameraTimer() override;
    // The main HUD's hold flag and the velocity of its aimed object.
    bool IsViewHeld() const override;
    bool GetAimTargetVelocity(Vec3& velocity) const override;

    // A handle as one message parameter: id in the high 32 bits, generation in the low.
    static uint64_t PackHandle(XObjectHandle handle);
    static XObjectHandle UnpackHandle(uint64_t packed);
};
