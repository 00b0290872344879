/*
 * Reads one pad or joystick per poll and writes it into controller states. Poll takes one of two
 * paths by m_bIsXInput, and each path reads the device first, so a failed read only asks for the
 * device again and leaves the states as they were. The pad that wins the manager's claim clears
 * and fills the global state; an XInput pad also fills the state at its own user index.
 */
#include "input/XWinGamepad.h"

#include "input/XControlMgrWin32.h"

#include <algorithm>
#include <iterator>

namespace {

// Adding 0.5 before dividing makes the uneven 16-bit range symmetric: -32768 gives exactly -1 and
// 32767 exactly 1, while 0 gives a tiny positive value, not 0.
constexpr float kStickHalfRange = 32767.5f;

int HatControl(uint32_t hat)
{
    if ((hat & 0xFFFF) == 0xFFFF)
        return XGAMEPAD_CONTROL_NONE;   // centred
    // Up wraps around zero, so it needs two tests. 4500 is still up, 9000 is right, 13500 and
    // 22500 are both down, and 27000 is left.
    if (hat <= 4500 || hat > 31500)
        return XGAMEPAD_CONTROL_DPAD_UP;
    if (hat < 13500)
        return XGAMEPAD_CONTROL_DPAD_RIGHT;
    if (hat <= 22500)
        return XGAMEPAD_CONTROL_DPAD_DOWN;
    return XGAMEPAD_CONTROL_DPAD_LEFT;
}

// Joystick buttons 0..11 and the controls they set.
constexpr int kButtonControls[] = {
    XGAMEPAD_CONTROL_A, XGAMEPAD_CONTROL_B, XGAMEPAD_CONTROL_X, XGAMEPAD_CONTROL_Y,
    XGAMEPAD_CONTROL_LEFT_THUMB, XGAMEPAD_CONTROL_RIGHT_THUMB, XGAMEPAD_CONTROL_LEFT_SHOULDER,
    XGAMEPAD_CONTROL_RIGHT_SHOULDER, XGAMEPAD_CONTROL_LEFT_TRIGGER, XGAMEPAD_CONTROL_RIGHT_TRIGGER,
    XGAMEPAD_CONTROL_START, XGAMEPAD_CONTROL_BACK,
};

} // namespace

bool DetectXInput(const input::InputSystem& system, uint32_t productId)
{
    for (const input::DeviceInfo& info : system.EnumerateDevices()) {
        if (info.type == input::DEVICE_TYPE_GAMEPAD && info.productId == productId && info.isGameController)
            return true;
    }
    return false;
}

XWinGamepad::XWinGamepad(XControlMgrWin32& manager, input::InputSystem& system, uint32_t deviceId, bool isXInput)
    : XInputDevice(manager, system, deviceId), m_bIsXInput(isXInput)
{
}

int XWinGamepad::GetUserIndex() const
{
    input::DeviceInfo info;
    if (!m_bIsXInput || !m_system.GetDeviceInfo(m_deviceId, info))
        return -1;
    return info.userIndex;
}

void XWinGamepad::ApplyXInput(const input::GamepadState& pad, XControllerState& state)
{
    state.buttons = pad.buttons;
    state.leftTrigger = pad.leftTrigger;
    state.rightTrigger = pad.rightTrigger;
    state.thumbLX = pad.thumbLX;
    state.thumbLY = pad.thumbLY;
    state.thumbRX = pad.thumbRX;
    state.thumbRY = pad.thumbRY;
    state.moveX = (static_cast<float>(pad.thumbLX) + 0.5f) / kStickHalfRange;
    state.moveY = (static_cast<float>(pad.thumbLY) + 0.5f) / kStickHalfRange;
    state.lookX = (static_cast<float>(pad.thumbRX) + 0.5f) / kStickHalfRange;
    state.lookY = (static_cast<float>(pad.thumbRY) + 0.5f) / kStickHalfRange;
}

void XWinGamepad::ApplyJoystick(const input::JoystickState& joystick, XControllerState& state)
{
    // The controls are set on top of what the state holds, so the caller clears the readings
    // first.
    state.SetControl(HatControl(joystick.hat), true);
    for (int button = 0; button < static_cast<int>(std::size(kButtonControls)); ++button) {
        if (joystick.buttons[button] & 0x80)
            state.SetControl(kButtonControls[button], true);
    }
    constexpr float c = 32768.0f;
    constexpr float s = 1.0f / 32768.0f;
    // An axis runs from 0 to 65535 with its centre at 32768: 0 gives -1 and 49152 gives 0.5. The Y
    // axes are subtracted, so a raw 0 there gives +1.
    state.moveX += (static_cast<float>(joystick.axes[0]) - c) * s;
    state.moveY -= (static_cast<float>(joystick.axes[1]) - c) * s;
    state.lookX += (static_cast<float>(joystick.axes[2]) - c) * s;
    state.lookY -= (static_cast<float>(joystick.axes[5]) - c) * s;
    state.moveX = std::clamp(state.moveX, -1.0f, 1.0f);
    state.moveY = std::clamp(state.moveY, -1.0f, 1.0f);
}

void XWinGamepad::Poll()
{
    if (!IsEnabled())
        return;
    XControllerState& state = m_manager.GetGlobalState();
    if (m_bIsXInput) {
        input::GamepadState pad;
        if (m_system.ReadGamepad(m_deviceId, pad) != input::ReadResult::Ok) {
            Reacquire();
            return;
        }
        // The claim comes after a good read, so a pad that can't be read doesn't take the global
        // state from the next one. Clearing belongs inside the claim, or a later pad would wipe
        // the first one's readings.
        if (m_manager.ClaimGlobalPadReading()) {
            state.ClearReadings();
            ApplyXInput(pad, state);
        }
        if (XControllerState* own = m_manager.GetControllerState(GetUserIndex())) {
            own->ClearReadings();
            ApplyXInput(pad, *own);
        }
        return;
    }
    input::JoystickState joystick;
    if (m_system.ReadJoystick(m_deviceId, joystick) != input::ReadResult::Ok) {
        Reacquire();
        return;
    }
    if (m_manager.ClaimGlobalPadReading()) {
        state.ClearReadings();
        ApplyJoystick(joystick, state);
    }
}
