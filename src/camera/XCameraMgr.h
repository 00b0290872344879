#pragma once
// XCameraMgr, the one place that knows which camera the player looks through. It owns the
// player camera (XCameraGlobal, "Main_Camera"), holds the current camera, the main camera (the
// current one except while a render pass has put a temporary camera in place) and the
// controller camera, switches between cameras carrying the screen fade and the letterbox
// across, and cycles through numbered groups of placed cameras (cam_1, cam_2, ...).
//
// Placed cameras belong to their managers; a camera being destroyed tells the manager
// (ForgetCamera), which then falls back to the player camera for the current and main camera
// and forgets it as the controller camera, so no pointer here outlives its camera. A switch is
// told to the application thread through the host with both cameras by handle.
//
// The engine creates it in its first creation step and deletes it at teardown; the scene's
// initialisation calls Initialize. Game thread only; reached through g_pCameraMgr.

#include "camera/XAbsentCameraHost.h"
#include "camera/XCameraMgrBase.h"
#include "core/TAutoPtr.h"
#include "core/XVector.h"

class XFrameHasher;
class XObjectMgr;

class XCameraMgr : public XCameraMgrBase {
public:
    XCameraMgr();
    ~XCameraMgr() override;

    // start-up
    // Creates the player camera as "Main_Camera" and makes it current.
    void Initialize();
    // A new player camera, its defaults restored, eye (0, 10, 10) looking at the origin; the
    // manager owns it (it replaces the one before).
    XCameraGlobal* CreateGlobalCamera(const char* name);
    // What the cameras ask of the systems above; null restores the absent host.
    void SetHost(XCameraHost* host) { m_host = host ? host : &m_noHost; }
    XCameraHost& GetHost() const { return *m_host; }
    // The host of the published camera manager (g_pCameraMgr); the absent one without it.
    static XCameraHost& PublishedHost();

    // the cameras
    XCamera* GetCurrentCamera() const override { return m_current; }
    XCameraGlobal* GetGlobalCamera() const override { return m_global.Get(); }
    XCamera* GetMainCamera() const { return m_main; }
    XCamera* GetControllerCamera() const { return m_controller; }
    void SetControllerCamera(XCamera* camera) { m_controller = camera; }

    // switching
    // Nothing when 'camera' is current and 'force' is not set. Otherwise the new camera takes
    // over the old one's fade and cinema state, applies its field of view and resets its view
    // (and updates at once with 'reset'), becomes current and main (and the controller camera
    // when none is recorded), the old camera refreshes its target view and the switch is
    // posted. With a blend time a placed camera blends in from the old view (XCameraFixed).
    void SetCamera(XCamera* camera, float blendTime, bool reset, bool force) override;
    void UseGlobalCamera() override;
    // current = main = camera, with no transfer, reset, blend or notice.
    void InitCamera(XCamera* camera);
    // main = current, current = camera, likewise quietly (a render pass's own camera).
    void SetTemporaryCamera(XCamera* camera);
    // The next camera of the current camera's numbered group, wrapping to number 1; nothing
    // for the player camera, a name without trailing digits or a group without either.
    void CycleCameraGroup(float blendTime);

    // A camera being destroyed: no pointer of the manager keeps it.
    void ForgetCamera(const XCamera* camera);

    // what the scene asks of the current camera; nothing, or false and 0, without one
    void LeaveCinemaMode();
    float GetFieldOfView() const;
    void FadeCurrentCamera(bool fadeIn, bool immediate);
    // The camera settings the world render reads by key ("Cam.Glow.Enable", ...).
    bool GetCameraFlag(const char* key) const;
    void RenderCameraEffects();
    // The main camera back in place after a render pass used its own.
    void RestoreFrameCamera();
    // The player camera's view centre, at, front, up and right vectors and its look-at point.
    void SetGlobalCameraView(const Vec3 (&view)[5], const Vec3& lookAt);

private:
    static void AddFrameState(XFrameHasher& hasher, const void* context);

    XCamera* m_controller = nullptr;
    TAutoPtr<XCameraGlobal> m_global;
    XCamera* m_main = nullptr;
    XAbsentCameraHost m_noHost;
    XCameraHost* m_host = &m_noHost;
};
