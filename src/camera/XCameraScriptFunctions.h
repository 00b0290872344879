#pragma once
// The camera script functions as plain operations, one per function, on the manager they are
// given. The script binding resolves "(obj|name)" to a camera (raising its error when there is
// none) and turns each argument into what these take: XScriptArg says whether an argument was
// passed and of which kind, so each operation applies its own rule for missing or mistyped
// values. The engine registers them with the script function registry
// (app/XCameraScriptRegistration.h), whose table holds their names and help texts.
// Game thread only.

#include <cstdint>

class XCamera;
class XCameraMgr;

// One script argument as these functions read it.
struct XScriptArg {
    enum Kind : uint8_t { MISSING, NUMBER, BOOLEAN, STRING, OTHER };
    Kind kind = MISSING;
    float number = 0.0f;
    bool boolean = false;
    const char* text = nullptr;   // for STRING; not owned

    static XScriptArg Number(float value) { return {NUMBER, value, false, nullptr}; }
    static XScriptArg Boolean(bool value) { return {BOOLEAN, 0.0f, value, nullptr}; }
    static XScriptArg String(const char* value) { return {STRING, 0.0f, false, value}; }
    static XScriptArg Other() { return {OTHER, 0.0f, false, nullptr}; }

    // The number, or 0 when the argument is not one.
    float NumberOr0() const { return kind == NUMBER ? number : 0.0f; }
    // The boolean, or false when the argument is not one.
    bool BooleanOrFalse() const { return kind == BOOLEAN && boolean; }
};

namespace CameraScript {

// "SetCamera" (obj|name) [, fLerptime]: a switch with reset; the blend time only for placed
// cameras and a number.
void SetCamera(XCameraMgr& mgr, XCamera& camera, const XScriptArg& lerpTime);
// "SetMainCamera": the player camera.
void SetMainCamera(XCameraMgr& mgr);
// "ResetControllerCamera": the controller camera becomes the current one.
void ResetControllerCamera(XCameraMgr& mgr);
// "GetActiveCamera": the current camera.
XCamera* GetActiveCamera(const XCameraMgr& mgr);
// "CycleCameraGroup" [fLerptime].
void CycleCameraGroup(XCameraMgr& mgr, const XScriptArg& lerpTime);
// "SetCinemaCallback" callback: only while the current camera's cinema mode is on; a string
// names the callback, anything else clears it.
void SetCinemaCallback(XCameraMgr& mgr, const XScriptArg& callback);
// "EnableCinemaMode" bEnable [, callback]: 'argCount' is the number of arguments the call had.
void EnableCinemaMode(XCameraMgr& mgr, const XScriptArg& enable, const XScriptArg& callback, int argCount);
// "ShakeCamera" (obj|name), axis, fRangeMax, fRangeStep, fStep, fUpdateTime [, fTimeAtMax]:
// fTimeAtMax counts only in a call of exactly seven arguments; 'argCount' includes the camera.
void ShakeCamera(XCamera& camera, const XScriptArg& axis, const XScriptArg& rangeMax, const XScriptArg& rangeStep,
                 const XScriptArg& step, const XScriptArg& updateTime, const XScriptArg& timeAtMax, int argCount);
// "CameraRoll" (obj|name), fRollAngle (degrees), fRollTime.
void CameraRoll(XCameraMgr& mgr, XCamera& camera, const XScriptArg& angle, const XScriptArg& time);
// "CameraFade" (obj|name), bFadeOut [, bImmediate].
void CameraFade(XCameraMgr& mgr, XCamera& camera, const XScriptArg& fadeOut, const XScriptArg& immediate);

// "SetPlayerCamera": the player camera becomes current, the control manager's camera timer
// restarts and a blend that the camera current before was running is finished.
void SetPlayerCamera(XCameraMgr& mgr);
// "RotateCameraBehindPlayer": only while the player camera is current.
void RotateCameraBehindPlayer(XCameraMgr& mgr);
// "EnableFirstPerson" bEnable: only while the player camera is current; anything but a boolean
// true counts as false.
void EnableFirstPerson(XCameraMgr& mgr, const XScriptArg& enable);

} // namespace CameraScript
