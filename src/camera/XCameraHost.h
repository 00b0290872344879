#pragma once
// XCameraHost, what the cameras and triggers ask of the systems around them: the application
// thread's switch notice, the HUD and the local player while cinema mode runs, the scene's zoom
// ramps, the world that trigger messages are broadcast in and the area switch. The engine
// implements it; without an engine cameras and triggers answer with XAbsentCameraHost, which
// does nothing and answers the scene's defaults. Game thread only.

#include "core/XVector.h"
#include "objects/XObjectHandle.h"

class XSceneObject;

class XCameraHost {
public:
    virtual ~XCameraHost() = default;

    // A camera switch, for the application thread. The cameras travel by handle: either may be
    // destroyed before the notice is read.
    virtual void NotifyCameraSwitch(XObjectHandle newCamera, XObjectHandle oldCamera) = 0;

    // Entering cinema mode hides the shown HUD managers and takes the local player's control
    // (the player idles); leaving removes the scene's in-game-cinematic script timers, clears
    // the player's cinema callback and gives the control back.
    virtual void EnterCinema() = 0;
    virtual void LeaveCinema() = 0;
    // Cinema mode has ended: the HUD managers show again.
    virtual void ClearCinemaHud() = 0;
    // The local player's cinema callback name; null clears it.
    virtual void SetCinemaCallback(const char* name) = 0;

    // The scene's zoom ramps, fractions of a timed zoom ("Cam.First Person.Timed Zoom.Lerp In
    // Pct" and "... Lerp Out Pct").
    virtual float GetZoomLerpIn() const = 0;
    virtual float GetZoomLerpOut() const = 0;

    // look input and the main HUD
    // The control manager's look axes for a player (-1: without one, so no look inversion).
    virtual void GetLookAxes(int player, float& x, float& y) const = 0;
    // Whether the look input comes from a gamepad (else from the mouse).
    virtual bool IsGamepadActive() const = 0;
    // Restarts the control manager's camera timer, its input lockout (the player camera was
    // made current).
    virtual void RestartControlCameraTimer() = 0;
    // The main HUD holds the view: the player camera stands still.
    virtual bool IsViewHeld() const = 0;
    // The velocity of the main HUD's aim target; false when there is none.
    virtual bool GetAimTargetVelocity(Vec3& velocity) const = 0;

    // triggers
    // The world scene whose broadcast walk trigger messages take; null broadcasts nothing.
    virtual XSceneObject* GetWorld() const = 0;
    virtual bool IsLocalPlayer(const XSceneObject& object) const = 0;
    // An area trigger crossed by the local player: the named area (without regard to case)
    // becomes current, the main HUD shows, the player camera is used, the player is reset and
    // placed at the area's start position 0. False, with nothing changed, when there is no such
    // area or it cannot be made current.
    virtual bool SwitchArea(const char* areaName, XSceneObject& player) = 0;
};
