/*
 * Carries out the camera script calls by turning loosely typed arguments into calls on the
 * manager, its host or a single camera. Mistyped numbers become 0 and mistyped booleans false, so
 * a bad argument seldom stops a call. Functions that both switch and start an effect switch first,
 * because the switch itself changes the new camera's state.
 */
#include "camera/XCameraScriptFunctions.h"

#include "camera/XCameraFixed.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"

namespace CameraScript {

void SetCamera(XCameraMgr& mgr, XCamera& camera, const XScriptArg& lerpTime)
{
    const bool placed = XCast<XCameraFixed>(&camera) != nullptr;
    // A time of 2 blends a placed camera over 2, but any other camera gets 0 and cuts.
    const float blend = placed && lerpTime.kind == XScriptArg::NUMBER ? lerpTime.number : 0.0f;
    mgr.SetCamera(&camera, blend, true, false);
}

void SetMainCamera(XCameraMgr& mgr) { mgr.UseGlobalCamera(); }

void ResetControllerCamera(XCameraMgr& mgr) { mgr.SetControllerCamera(mgr.GetCurrentCamera()); }

XCamera* GetActiveCamera(const XCameraMgr& mgr) { return mgr.GetCurrentCamera(); }

void CycleCameraGroup(XCameraMgr& mgr, const XScriptArg& lerpTime) { mgr.CycleCameraGroup(lerpTime.NumberOr0()); }

void SetCinemaCallback(XCameraMgr& mgr, const XScriptArg& callback)
{
    const XCamera* current = mgr.GetCurrentCamera();
    if (!current || !current->IsCinemaOn())
        return;
    mgr.GetHost().SetCinemaCallback(callback.kind == XScriptArg::STRING ? callback.text : nullptr);
}

void EnableCinemaMode(XCameraMgr& mgr, const XScriptArg& enable, const XScriptArg& callback, int argCount)
{
    const bool on = enable.BooleanOrFalse();
    // Two arguments set or clear the callback even when the mode is being turned off. One argument
    // clears an old callback only when turning on; turning off leaves it recorded.
    if (argCount == 2)
        mgr.GetHost().SetCinemaCallback(callback.kind == XScriptArg::STRING ? callback.text : nullptr);
    else if (argCount == 1 && on)
        mgr.GetHost().SetCinemaCallback(nullptr);
    if (XCamera* current = mgr.GetCurrentCamera())
        current->SetCinemaMode(on);
}

void ShakeCamera(XCamera& camera, const XScriptArg& axis, const XScriptArg& rangeMax, const XScriptArg& rangeStep,
                 const XScriptArg& step, const XScriptArg& updateTime, const XScriptArg& timeAtMax, int argCount)
{
    // Without an axis name there is no shake; otherwise just the first character of the string
    // chooses the axis.
    if (axis.kind != XScriptArg::STRING || !axis.text)
        return;
    camera.ShakeAxis(axis.text[0], rangeMax.NumberOr0(), rangeStep.NumberOr0(), step.NumberOr0(),
                     updateTime.NumberOr0(), argCount == 7 ? timeAtMax.NumberOr0() : 0.0f);
}

void CameraRoll(XCameraMgr& mgr, XCamera& camera, const XScriptArg& angle, const XScriptArg& time)
{
    mgr.SetCamera(&camera, 0.0f, true, false);
    // Degrees to radians: 90 becomes about 1.5708.
    camera.StartRoll(angle.NumberOr0() * 0.017453292f, time.NumberOr0());
}

void CameraFade(XCameraMgr& mgr, XCamera& camera, const XScriptArg& fadeOut, const XScriptArg& immediate)
{
    // Forced, so the switch runs even if this camera is already current. It hands over the old
    // camera's fade state, so StartFade has to follow it or its fade would be overwritten.
    mgr.SetCamera(&camera, 0.0f, true, true);
    // StartFade takes the opposite sense, fade in, so a missing or mistyped fadeOut fades in.
    camera.StartFade(!fadeOut.BooleanOrFalse(), immediate.BooleanOrFalse());
}

void SetPlayerCamera(XCameraMgr& mgr)
{
    // Read before the switch, which replaces the current camera; the old one is still needed below
    // to finish its blend.
    XCamera* const previous = mgr.GetCurrentCamera();
    XCameraGlobal* const global = mgr.GetGlobalCamera();
    if (!global)
        return;
    mgr.SetCamera(global, 0.0f, true, false);
    mgr.GetHost().RestartControlCameraTimer();
    if (auto* placed = XCast<XCameraFixed>(previous))
        placed->FinishBlend();
}

void RotateCameraBehindPlayer(XCameraMgr& mgr)
{
    XCameraGlobal* const global = mgr.GetGlobalCamera();
    if (global && mgr.GetCurrentCamera() == global)
        global->RotateBehindPlayer();
}

void EnableFirstPerson(XCameraMgr& mgr, const XScriptArg& enable)
{
    XCameraGlobal* const global = mgr.GetGlobalCamera();
    if (global && mgr.GetCurrentCamera() == global)
        global->SetFirstPerson(enable.BooleanOrFalse());
}

} // namespace CameraScript
