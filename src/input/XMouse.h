#pragma once
// XMouse, the mouse device: the motion, wheel and three buttons of this poll and the last. Its
// motion drives the look axes (scaled by the application's mouse factor) while the mouse is
// enabled; mouse buttons bound to the movement slots move as keys do. Queries answer nothing
// while the input lockout runs.

#include "input/XInputDevice.h"

class XMouse final : public XInputDevice {
public:
    using XInputDevice::XInputDevice;

    void Reset() override;
    void Poll() override;
    int GetDeviceType() const override { return XINPUT_DEVICE_MOUSE; }
    bool IsActionPressed(int slot) const override;
    bool IsActionDown(int slot) const override;
    bool IsActionReleased(int slot) const override;
    int GetFirstKeyDown() const override;
    int GetWheelDirection() const override;

private:
    struct State {
        int32_t dx = 0;
        int32_t dy = 0;
        int32_t wheel = 0;
        uint8_t buttons[4] = {};
    };

    // The button of a slot (0..2), or -1 when the slot is out of range or bound to a key.
    int ButtonOfSlot(int slot) const;
    bool Down(int button) const { return m_current.buttons[button] & 0x80; }
    bool WasDown(int button) const { return m_previous.buttons[button] & 0x80; }

    int m_wheelDirection = 0;
    State m_current;
    State m_previous;
};
