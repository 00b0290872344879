#pragma once
// XCameraMgr, the camera manager. The engine creates it in its first creation step and deletes it
// at teardown; the cameras come with the camera subsystem.
// Game thread only; reached through g_pCameraMgr.

class XCameraMgr {
public:
    XCameraMgr();
    virtual ~XCameraMgr();
    XCameraMgr(const XCameraMgr&) = delete;
    XCameraMgr& operator=(const XCameraMgr&) = delete;
};
