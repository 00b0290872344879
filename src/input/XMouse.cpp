/*
 * Turns raw mouse reads into look motion, a wheel direction and button edges. Poll copies the
 * current state to the previous one before it reads again, and the action queries compare the two,
 * so a press or release lasts for one poll. Slots reach buttons through the manager's bindings.
 */
#include "input/XMouse.h"

#include "input/XControlMgrWin32.h"

#include <cstring>

void XMouse::Reset()
{
    std::memset(m_current.buttons, 0, sizeof(m_current.buttons));
    std::memset(m_previous.buttons, 0, sizeof(m_previous.buttons));
}

void XMouse::Poll()
{
    // This copy must come before the read. If the read then fails, the emptied current state makes
    // a held button count as released once instead of staying down.
    m_previous = m_current;
    m_wheelDirection = 0;
    input::MouseState read;
    if (m_system.ReadMouse(read) != input::ReadResult::Ok) {
        m_current = State();
        Reacquire();
        return;
    }
    m_current.dx = read.dx;
    m_current.dy = read.dy;
    m_current.wheel = read.wheel;
    std::memcpy(m_current.buttons, read.buttons, sizeof(m_current.buttons));

    XControllerState& state = m_manager.GetGlobalState();
    if (!IsEnabled()) {
        // A disabled mouse clears the look axes so that earlier motion doesn't go on turning the
        // view.
        state.lookX = 0.0f;
        state.lookY = 0.0f;
        return;
    }
    const float scale = m_manager.GetHost().GetMouseMultiplier();
    state.lookX = static_cast<float>(m_current.dx) * scale;
    // Positive dy gives negative look: dy 10 at scale 0.5 gives lookY -5.
    state.lookY = -static_cast<float>(m_current.dy) * scale;
    m_wheelDirection = m_current.wheel > 0 ? 1 : m_current.wheel < 0 ? -1 : 0;

    AddSlotMovement([this](int slot) {
        const int button = ButtonOfSlot(slot);
        return button >= 0 && Down(button);
    });

    if (Down(0) && !WasDown(0))
        m_manager.GetHost().ActivateMainWindow();
}

int XMouse::ButtonOfSlot(int slot) const
{
    if (slot < 0 || slot >= kBindingSlotCount)
        return -1;
    const int code = m_manager.GetBinding(slot);
    // A key's code lies outside the mouse range and gives -1, so callers test the button before
    // indexing.
    return code >= kBindingMouseLeft && code <= kBindingMouseMiddle ? code - kBindingMouseLeft : -1;
}

bool XMouse::IsActionPressed(int slot) const
{
    const int button = ButtonOfSlot(slot);
    return !m_manager.IsLockoutRunning() && button >= 0 && Down(button) && !WasDown(button);
}

bool XMouse::IsActionDown(int slot) const
{
    const int button = ButtonOfSlot(slot);
    return !m_manager.IsLockoutRunning() && button >= 0 && Down(button);
}

bool XMouse::IsActionReleased(int slot) const
{
    const int button = ButtonOfSlot(slot);
    return !m_manager.IsLockoutRunning() && button >= 0 && !Down(button) && WasDown(button);
}

int XMouse::GetFirstKeyDown() const
{
    if (m_manager.IsLockoutRunning())
        return 0;
    for (int button = 0; button < 3; ++button) {
        if (Down(button))
            return kBindingMouseLeft + button;
    }
    return 0;
}

int XMouse::GetWheelDirection() const
{
    return m_manager.IsLockoutRunning() ? 0 : m_wheelDirection;
}
