#pragma once
// XCameraHost, what the cameras and triggers ask of the systems around them: the application
// thread's switch notice, the HUD and the local player while cinema mode runs, the scene's zoom
// ramps, the world that trigger messages are broadcast in and the area switch. The engine
// implements it; the base class does nothing and answers the scene's defaults, so cameras and
// triggers work headless with it alone. Game thread only.

#include "core/XVector.h"
#include "objects/XObjectHandle.h"

class XSceneObject;

class XCameraHost {
public:
    virtual ~XCameraHost() = default;

    // A camera switch, for the application thread. The cameras travel by handle: either may be
    // destroyed before the notice is read.
    virtual void NotifyCameraSwitch(XObjectHandle /*newCamera*/, XObjectHandle /*oldCamera*/) {}

    // Entering cinema mode hides the shown HUD managers and takes the local player's control
    // (the player idles); leaving removes the scene's in-game-cinematic script timers, clears
    // the player's cinema callback and gives the control back.
    virtual void EnterCinema() {}
    virtual void LeaveCinema() {}
    // Cinema mode has ended: the HUD managers show again.
    virtual void ClearCinemaHud() {}
    // The local player's cinema callback name; null clears it.
    virtual void SetCinemaCallback(const char* /*name*/) {}

    // The scene's zoom ramps, fractions of a timed zoom ("Cam.First Person.Timed Zoom.Lerp In
    // Pct" and "... Lerp Out Pct").
    virtual float GetZoomLerpIn() const { return 0.25f; }
    virtual float GetZoomLerpOut() const { return 0.5f; }

    // look input and the main HUD
    // The control manager's look axes for a player (-1: without one, so no look inversion).
    virtual void GetLookAxes(int /*player*/, float& x, float& y) const { x = y = 0.0f; }
    // Whether the look input comes from a gamepad (else from the mouse).
    virtual bool IsGamepadActive() const { return false; }
    // Restarts the control manager's camera timer (the player camera was made current).
    virtual void RestartControlCameraTimer() {}
    // The main HUD holds the view: the player camera stands still.
    virtual bool IsViewHeld() const { return false; }
    // The velocity of the main HUD's aim target; false when there is none.
    virtual bool GetAimTargetVelocity(Vec3& /*velocity*/) const { return false; }

    // triggers
    // The world scene whose broadcast walk trigger messages take; null broadcasts nothing.
    virtual XSceneObject* GetWorld() const { return nullptr; }
    virtual bool IsLocalPlayer(const XSceneObject& /*object*/) const { return false; }
    // An area trigger crossed by the local player: the named area (without regard to case)
    // becomes current, the main HUD shows, the player camera is used, the player is reset and
    // placed at the area's start position 0. False, with nothing changed, when there is no such
    // area or it cannot be made current.
    virtual bool SwitchArea(const char* /*areaName*/, XSceneObject& /*player*/) { return false; }
};
