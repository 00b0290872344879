#pragma once
// The headless input layer: no device is heard; tests and integration runs script the events
// into the queue, and the layer remembers every rumble it was asked for. It starts with the
// keyboard and the mouse and no controller, as a desktop without one.

#include "platform/input/InputSystem.h"

#include <map>
#include <vector>

namespace input {

class InputSystemHeadless final : public InputSystem {
public:
    struct Rumble {
        uint32_t device = 0;
        uint16_t left = 0;
        uint16_t right = 0;
    };

    InputSystemHeadless() = default;

    bool IsHeadless() const override { return true; }

    // the script: each call queues one event, applied at the next Pump
    void PressKey(int code);
    void ReleaseKey(int code);
    void MoveMouse(int dx, int dy, int wheel = 0);
    void PressMouseButton(int button);
    void ReleaseMouseButton(int button);
    void Type(int character);
    void AttachController(uint32_t device, uint16_t vendor = 0x045E, uint16_t product = 0x028E);
    void AttachJoystick(uint32_t device, uint16_t vendor = 0x046D, uint16_t product = 0xC216);
    void Detach(uint32_t device);
    void PressPad(uint32_t device, int buttonOrBit);
    void ReleasePad(uint32_t device, int buttonOrBit);
    void MovePadAxis(uint32_t device, int axis, int value);
    void SetHat(uint32_t device, uint32_t hundredthsOfDegree);
    void LoseFocus();
    void GainFocus();
    void Feed(const InputEvent& event) { GetQueue().Push(event); }

    // The next 'count' acquisitions of the device fail.
    void RefuseAcquire(uint32_t device, int count) { m_refusals[device] = count; }
    int GetAcquireAttempts(uint32_t device) const;

    const std::vector<Rumble>& GetRumbles() const { return m_rumbles; }

protected:
    bool SendRumble(uint32_t device, uint16_t left, uint16_t right) override;
    bool AllowAcquire(uint32_t device) override;

private:
    std::vector<Rumble> m_rumbles;
    std::map<uint32_t, int> m_refusals;
    std::map<uint32_t, int> m_attempts;
};

} // namespace input
