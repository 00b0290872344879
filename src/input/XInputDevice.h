#pragma once
// XInputDevice, one keyboard, mouse or gamepad of the control manager, which owns it. Each
// poll reads the device once through the input layer and adds its share to the manager's
// global controller state; the queries answer about binding slots from what the last poll
// read. A read that fails tries to acquire the device again once, and the device answers
// nothing until a later poll reads it; a device that is gone stays in the list and tries again
// on every poll. Game thread.

#include "input/XGamepadControl.h"
#include "platform/input/InputSystem.h"

#include <cstdint>

class XControlMgrWin32;

enum XINPUT_DEVICE_TYPE : int {
    XINPUT_DEVICE_KEYBOARD = 0,
    XINPUT_DEVICE_MOUSE = 1,
    XINPUT_DEVICE_GAMEPAD = 2,
};

class XInputDevice {
public:
    XInputDevice(XControlMgrWin32& manager, input::InputSystem& system, uint32_t deviceId);
    // Unacquires the device.
    virtual ~XInputDevice();
    XInputDevice(const XInputDevice&) = delete;
    XInputDevice& operator=(const XInputDevice&) = delete;

    virtual void Reset() {}
    virtual void Poll() = 0;
    // Finds the layer's device and acquires it; false when either fails (the device then
    // answers nothing until a poll acquires it).
    virtual bool Create();
    virtual int GetDeviceType() const = 0;
    virtual bool IsActionPressed(int) const { return false; }
    virtual int GetPressedControl() const { return 0; }
    virtual bool IsActionDown(int) const { return false; }
    virtual bool IsActionReleased(int) const { return false; }
    virtual int GetFirstKeyDown() const { return 0; }
    virtual int GetWheelDirection() const { return 0; }

    // The keyboard's fixed menu keys; other devices have none.
    virtual bool IsMenuKeyDown(int) const { return false; }
    virtual void SimulateMenuKey(int) {}

    bool IsEnabled() const;
    uint32_t GetDeviceId() const { return m_deviceId; }
    bool HasDevice() const { return m_bHasDevice; }

protected:
    // After a failed read: one acquisition attempt, never a loop.
    void Reacquire();
    // The movement slots held (by the device's own test of a slot) move the global state.
    template <class Held>
    void AddSlotMovement(Held held) const
    {
        AddMovement(held(kSlotMoveLeft), held(kSlotMoveRight), held(kSlotMoveForward), held(kSlotMoveBack));
    }

    void AddMovement(bool left, bool right, bool forward, bool back) const;

    XControlMgrWin32& m_manager;
    input::InputSystem& m_system;
    const uint32_t m_deviceId;
    bool m_bHasDevice = false;
};
