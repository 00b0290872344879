#pragma once
// XNetworkManagerWin32, the network manager (g_pNetworkMgr): created by the engine's load and
// updated with the frame step every running frame. Sessions and traffic come with the
// networking subsystem. Game thread only.

class XNetworkManagerWin32 {
public:
    XNetworkManagerWin32();
    virtual ~XNetworkManagerWin32();
    XNetworkManagerWin32(const XNetworkManagerWin32&) = delete;
    XNetworkManagerWin32& operator=(const XNetworkManagerWin32&) = delete;

    virtual void Update(float frameStep);
};
