#pragma once
// XKeyboard, the keyboard device: the 256 key states of this poll and the last, read by the
// engine's key codes. Its menu keys are fixed: RETURN is A, BKSP (and a new ESC) is B, the
// arrows are the DPad. Every query answers nothing while the input lockout runs or the
// application is neither full screen nor active.

#include "input/XInputDevice.h"

class XKeyboard final : public XInputDevice {
public:
    using XInputDevice::XInputDevice;

    void Poll() override;
    int GetDeviceType() const override { return XINPUT_DEVICE_KEYBOARD; }
    bool IsActionPressed(int slot) const override;
    int GetPressedControl() const override;
    bool IsActionDown(int slot) const override;
    bool IsActionReleased(int slot) const override;
    int GetFirstKeyDown() const override;
    bool IsMenuKeyDown(int control) const override;
    void SimulateMenuKey(int control) override;

    // Test and tool access to the raw states.
    bool IsKeyDown(int code) const { return code >= 0 && code < 256 && (m_current[code] & 0x80); }

private:
    bool Blocked() const;
    // The key of a slot, or -1 when the slot is out of range or bound to a mouse button.
    int KeyOfSlot(int slot) const;
    bool Down(int code) const { return m_current[code] & 0x80; }
    bool WasDown(int code) const { return m_previous[code] & 0x80; }
    bool Newly(int code) const { return Down(code) && !WasDown(code); }

    uint8_t m_current[256] = {};
    uint8_t m_previous[256] = {};
};

// The key code of a control's menu key; -1 for controls without one.
int MenuKeyOfControl(int control);
