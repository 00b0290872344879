/*
 * Answers binding and menu queries from two snapshots of the keyboard, the current and the
 * previous one. Poll moves the current snapshot into the previous, reads a new one and adds the
 * held movement keys to the global state. Comparing the two tells a new press or a release from a
 * key that is merely held. The queries answer nothing while the manager's lockout runs or the
 * application is inactive, though Poll itself doesn't test for that.
 */
#include "input/XKeyboard.h"

#include "input/XControlMgrWin32.h"

#include <cstring>

namespace {

constexpr int kKeyEscape = 1;
constexpr int kKeyBackspace = 14;
constexpr int kKeyReturn = 28;
constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyDown = 208;

} // namespace

int MenuKeyOfControl(int control)
{
    switch (control) {
    case XGAMEPAD_CONTROL_A: return kKeyReturn;
    case XGAMEPAD_CONTROL_B: return kKeyBackspace;
    case XGAMEPAD_CONTROL_DPAD_UP: return kKeyUp;
    case XGAMEPAD_CONTROL_DPAD_DOWN: return kKeyDown;
    case XGAMEPAD_CONTROL_DPAD_LEFT: return kKeyLeft;
    case XGAMEPAD_CONTROL_DPAD_RIGHT: return kKeyRight;
    default: return -1;
    }
}

void XKeyboard::Poll()
{
    if (!IsEnabled())
        return;
    // Must come before the clearing and the read, or the last state would be lost and presses and
    // releases could not be told apart.
    std::memcpy(m_previous, m_current, sizeof(m_current));
    std::memset(m_current, 0, sizeof(m_current));
    if (m_system.ReadKeyboard(m_current) != input::ReadResult::Ok) {
        // Drops whatever the failed read may have written. Keys held before it now count as
        // released, and no movement is added.
        std::memset(m_current, 0, sizeof(m_current));
        Reacquire();
        return;
    }
    AddSlotMovement([this](int slot) {
        const int key = KeyOfSlot(slot);
        return key >= 0 && Down(key);
    });
}

bool XKeyboard::Blocked() const
{
    return m_manager.IsLockoutRunning() || !m_manager.GetHost().IsApplicationActive();
}

// Gives -1 for a slot out of range and for the mouse codes 256..258, which would index past the
// 256 keys.
int XKeyboard::KeyOfSlot(int slot) const
{
    const int code = m_manager.GetBinding(slot);
    return slot >= 0 && slot < kBindingSlotCount && code >= 0 && code < 256 ? code : -1;
}

bool XKeyboard::IsActionPressed(int slot) const
{
    const int key = KeyOfSlot(slot);
    return !Blocked() && key >= 0 && Newly(key);
}

bool XKeyboard::IsActionDown(int slot) const
{
    const int key = KeyOfSlot(slot);
    return !Blocked() && key >= 0 && Down(key);
}

bool XKeyboard::IsActionReleased(int slot) const
{
    const int key = KeyOfSlot(slot);
    return !Blocked() && key >= 0 && !Down(key) && WasDown(key);
}

int XKeyboard::GetPressedControl() const
{
    if (Blocked())
        return 0;
    // The order decides when several keys go down in one poll: Return wins over Backspace and
    // Escape, then left, right, up, down.
    if (Newly(kKeyReturn))
        return XGAMEPAD_CONTROL_A;
    // Escape counts as B only here; MenuKeyOfControl maps B to Backspace alone, so IsMenuKeyDown
    // ignores Escape.
    if (Newly(kKeyBackspace) || Newly(kKeyEscape))
        return XGAMEPAD_CONTROL_B;
    if (Newly(kKeyLeft))
        return XGAMEPAD_CONTROL_DPAD_LEFT;
    if (Newly(kKeyRight))
        return XGAMEPAD_CONTROL_DPAD_RIGHT;
    if (Newly(kKeyUp))
        return XGAMEPAD_CONTROL_DPAD_UP;
    if (Newly(kKeyDown))
        return XGAMEPAD_CONTROL_DPAD_DOWN;
    return 0;
}

int XKeyboard::GetFirstKeyDown() const
{
    if (Blocked())
        return 0;
    // The lowest code wins, and 0 also means that no key is down.
    for (int code = 0; code < 256; ++code) {
        if (Down(code))
            return code;
    }
    return 0;
}

bool XKeyboard::IsMenuKeyDown(int control) const
{
    const int key = MenuKeyOfControl(control);
    return !Blocked() && key >= 0 && Down(key);
}

void XKeyboard::SimulateMenuKey(int control)
{
    const int key = MenuKeyOfControl(control);
    // Lasts until the next enabled Poll, which moves it to the previous snapshot and clears the
    // current one.
    if (key >= 0)
        m_current[key] |= 0x80;
}
