#pragma once
// XWinGamepad, a game controller or joystick, polled only in gamepad mode. A pad that SDL's
// controller database knows reads as an XInput pad: its buttons, triggers and sticks as they
// stand, the sticks scaled to -1..1, at its own user index, whose state it also fills and
// which alone carries rumble. Any other joystick reads its first hat as the DPad, its buttons
// by the fixed table and its X, Y, Z and Z-rotation axes as the sticks. The first gamepad that
// reads in a poll fills the manager's global state.

#include "input/XInputDevice.h"

struct XControllerState;

class XWinGamepad final : public XInputDevice {
public:
    XWinGamepad(XControlMgrWin32& manager, input::InputSystem& system, uint32_t deviceId, bool isXInput);

    void Poll() override;
    int GetDeviceType() const override { return XINPUT_DEVICE_GAMEPAD; }

    bool IsXInput() const { return m_bIsXInput; }
    // The user index of an XInput pad while attached, else -1.
    int GetUserIndex() const;

    // The readings into 'state', as a poll applies them (exposed for the tables' tests).
    static void ApplyXInput(const input::GamepadState& pad, XControllerState& state);
    static void ApplyJoystick(const input::JoystickState& joystick, XControllerState& state);

private:
    bool m_bIsXInput = false;
};

// Whether the pad of that product reads as an XInput pad: the layer's answer from SDL's
// controller database, found by the product GUID's first 32 bits.
bool DetectXInput(const input::InputSystem& system, uint32_t productId);
