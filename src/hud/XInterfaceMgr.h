#pragma once
// XInterfaceMgr, the interface (screen) manager (g_pInterfaceMgr): created in the engine's
// first creation step, deleted at teardown. So far it holds what the engine and the shell read
// and write: whether menus are up, whether the game is paused, the message-box screen and the
// cursor point on the 1280 x 720 virtual screen. The screens come with the HUD subsystem.
// Game thread only.

class XSceneObject;

class XInterfaceMgr {
public:
    XInterfaceMgr();
    virtual ~XInterfaceMgr();
    XInterfaceMgr(const XInterfaceMgr&) = delete;
    XInterfaceMgr& operator=(const XInterfaceMgr&) = delete;

    bool m_bInterfaceMode = false;  // menus and front-end screens are up
    bool m_bPaused = false;
    XSceneObject* m_pMessageScreen = nullptr;  // owned by the scene
    int m_nCursorX = 0;
    int m_nCursorY = 0;
};
