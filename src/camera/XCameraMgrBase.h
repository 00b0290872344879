#pragma once
// XCameraMgrBase, the camera manager's interface: which camera is current and how to switch.
// The current camera is not owned; it is null until the first switch. Game thread only.

class XCamera;
class XCameraGlobal;

class XCameraMgrBase {
public:
    XCameraMgrBase() = default;
    XCameraMgrBase(const XCameraMgrBase&) = delete;
    XCameraMgrBase& operator=(const XCameraMgrBase&) = delete;
    virtual ~XCameraMgrBase() = default;

    virtual XCamera* GetCurrentCamera() const { return m_current; }
    // Makes 'camera' current; see XCameraMgr for the switch.
    virtual void SetCamera(XCamera* camera, float blendTime, bool reset, bool force) = 0;
    virtual XCameraGlobal* GetGlobalCamera() const = 0;
    virtual void UseGlobalCamera() = 0;

protected:
    XCamera* m_current = nullptr;
};
