#pragma once
// XControllerState, the record of one controller's reading: the XInput-shaped buttons,
// triggers and sticks, the movement and look axes, the press and release event of the last
// update, the rumble speeds sent to its user index and the gamepad control bound to each of
// the 13 actions. The control manager keeps one global state and one per user index; local
// players hold theirs. Plain record, game thread.

#include "core/XTimer.h"
#include "input/XGamepadControl.h"

#include <cstdint>

class XControlSet;
class XInputHost;

struct XControllerState {
    XControllerState();

    // Zeroes the reading, the event and the reserved values; keeps the user index, the motor
    // speeds, the timers and the actions.
    void Init();
    // Zeroes the event, the four axes, the buttons and the previous buttons.
    void Clear();
    // Zeroes what a device poll reads afresh: buttons, triggers, sticks and the four axes.
    void ClearReadings();
    // Applies the dead zone to the four axes and derives the event from the buttons.
    void Update();

    // Sets or clears a control as a device would: the triggers by their bytes, the others by
    // their bits; None and unknown controls change nothing.
    void SetControl(int control, bool down);
    bool IsControlBitDown(int control) const;
    // Trigger byte / 255 for the triggers, else 0.
    float GetTriggerValue(int control) const;
    // 1 or 0 for a button control, the trigger value for a trigger, 0 for None.
    float GetActionValue(int action) const;
    // The control bound to an action; None out of range.
    int GetActionControl(int action) const;
    // Binds an action 0..12 to a gamepad control; ignored for an action out of range or a value
    // that is no gamepad control.
    void SetActionControl(int action, int control);
    // The first action 0..12 bound to the control, or -1.
    int FindAction(int control) const;
    // Takes the control set's 13 entries.
    void LoadControlSet(const XControlSet& set);
    // The same for the scene's set at that index; nothing when there is none.
    void LoadControlSet(int setIndex, const XInputHost& scene);

    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
    float moveX = 0.0f;
    float moveY = 0.0f;
    float lookX = 0.0f;
    float lookY = 0.0f;
    uint16_t previousButtons = 0;
    int32_t controlEvent = 0;
    int32_t userIndex = 0;
    uint16_t leftMotor = 0;
    uint16_t rightMotor = 0;
    uint32_t reserved[2] = {};
    XRealTimer timers[2];
    float reservedFloats[2] = {};
    int32_t actions[kActionCount] = {};
};

// The stick dead zone: values within 0.15 of rest read 0, the rest is stretched to 0..1.
float ApplyDeadZone(float value);
