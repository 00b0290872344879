#pragma once
// XCameraHost, what the cameras ask of the systems above them: the application thread's switch
// notice, the HUD and the local player while cinema mode runs, and the scene's zoom ramps. The
// engine implements it; the base class does nothing and answers the scene's defaults, so the
// cameras work headless with it alone. Game thread only.

#include "objects/XObjectHandle.h"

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
};
