#pragma once
// XNetworkManagerWin32, the network manager (g_pNetworkMgr): created by the engine's load and
// updated with the frame step every running frame. Sessions and traffic come with the
// networking subsystem. Game thread only.

class INetworkListener_Game;

class XNetworkManagerWin32 {
public:
    XNetworkManagerWin32();
    virtual ~XNetworkManagerWin32();
    XNetworkManagerWin32(const XNetworkManagerWin32&) = delete;
    XNetworkManagerWin32& operator=(const XNetworkManagerWin32&) = delete;

    virtual void Update(float frameStep);

    // Who hears the game messages and session events (the game manager); not owned.
    void SetGameListener(INetworkListener_Game* listener) { m_pGameListener = listener; }
    INetworkListener_Game* GetGameListener() const { return m_pGameListener; }

private:
    INetworkListener_Game* m_pGameListener = nullptr;
};
