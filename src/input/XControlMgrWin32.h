#pragma once
// XControlMgrWin32, the control manager (g_pControlMgr): one instance, made by its factory
// and published by the engine, deleted at the engine's teardown. So far it keeps the mouse state the
// render window's input hook writes (buttons held, click events and their timers) and the last
// typed key; the devices it polls come with the input subsystem. Game thread only.

#include "core/XTimer.h"

enum MOUSE_BUTTON : int {
    MOUSE_BUTTON_LEFT = 0,
    MOUSE_BUTTON_RIGHT = 1,
    MOUSE_BUTTON_MIDDLE = 2,
    MOUSE_BUTTON_COUNT = 3,
};

// The typed-key codes of Backspace and Enter.
constexpr int kTypedKeyEnter = 1;
constexpr int kTypedKeyBackspace = 2;

class XControlMgrWin32 {
public:
    // The published control manager, or a new one when none is published.
    static XControlMgrWin32* Create();
    virtual ~XControlMgrWin32();
    XControlMgrWin32(const XControlMgrWin32&) = delete;
    XControlMgrWin32& operator=(const XControlMgrWin32&) = delete;

    // Polls the devices once a frame.
    virtual void Update();
    virtual bool IsGamepadActive() const { return false; }

    // Backspace gives 2, Enter 1, the printable codes 32 to 126 their character, upper- or
    // lower-cased by Shift exclusive-or Caps Lock; other codes are ignored.
    virtual void SetTypedKey(int virtualKey);
    int GetTypedKey() const { return m_nTypedKey; }

    bool m_bMouseDown[MOUSE_BUTTON_COUNT] = {};
    bool m_bMouseClick[MOUSE_BUTTON_COUNT] = {};
    XRealTimer m_MouseClickTimer[MOUSE_BUTTON_COUNT];

private:
    XControlMgrWin32();

    int m_nTypedKey = 0;
};
