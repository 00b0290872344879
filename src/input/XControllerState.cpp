/*
 * Turns one controller's raw reading into usable axes, a press or release event and per-action
 * values. A poll fills the buttons, triggers and axes, then Update rescales the axes in place and
 * compares the buttons with those of the update before. The action queries go through the actions
 * table to a button bit or a trigger byte, so they follow whichever control set was loaded last.
 */
#include "input/XControllerState.h"

#include "input/XControlSet.h"
#include "input/XInputHost.h"

#include <cmath>

float ApplyDeadZone(float value)
{
    // Dividing by 0.85 makes the output start at 0 on the edge of the zone and still reach 1 at
    // full tilt: 0.15 gives 0, 0.575 gives 0.5 and -1 gives -1.
    const float r = (std::fabs(value) - 0.15f) / 0.85f;
    if (r <= 0.0f)
        return 0.0f;
    return value < 0.0f ? -r : r;
}

XControllerState::XControllerState()
{
    timers[0].Reset();
    timers[1].Reset();
    Init();
    // Init leaves the actions alone, so a new state unbinds them here.
    for (int32_t& action : actions)
        action = XGAMEPAD_CONTROL_NONE;
}

void XControllerState::Init()
{
    ClearReadings();
    previousButtons = 0;
    controlEvent = 0;
    reserved[0] = reserved[1] = 0;
    reservedFloats[0] = reservedFloats[1] = 0.0f;
}

void XControllerState::Clear()
{
    controlEvent = 0;
    moveX = moveY = lookX = lookY = 0.0f;
    buttons = 0;
    previousButtons = 0;
}

void XControllerState::ClearReadings()
{
    buttons = 0;
    leftTrigger = rightTrigger = 0;
    thumbLX = thumbLY = thumbRX = thumbRY = 0;
    moveX = moveY = lookX = lookY = 0.0f;
}

void XControllerState::Update()
{
    // The result overwrites the input, so this must run once per fresh reading: a second pass
    // would shrink 0.575 from 0.5 to about 0.41.
    moveX = ApplyDeadZone(moveX);
    moveY = ApplyDeadZone(moveY);
    lookX = ApplyDeadZone(lookX);
    lookY = ApplyDeadZone(lookY);

    // Bits that changed and are now set: previous 0x1 and current 0x3 give 0x2. One event is kept
    // per update, and a press wins over a release in the same update.
    const uint16_t newly = (buttons ^ previousButtons) & buttons;
    if (newly != 0) {
        controlEvent = FirstControlOfBits(newly);
    } else if (previousButtons != 0) {
        const uint16_t released = (buttons ^ previousButtons) & previousButtons;
        const int control = FirstControlOfBits(released);
        // Buttons held without change leave no released bits; the test for 0 keeps that from being
        // reported as a release.
        controlEvent = control != 0 ? kControlReleased + control : 0;
    } else {
        controlEvent = 0;
    }
    // Must come after both comparisons, which need the old value.
    previousButtons = buttons;
}

void XControllerState::SetControl(int control, bool down)
{
    if (control == XGAMEPAD_CONTROL_LEFT_TRIGGER) {
        // The triggers have no button bit here, so they move only their byte and raise no event in
        // Update.
        leftTrigger = down ? 255 : 0;
        return;
    }
    if (control == XGAMEPAD_CONTROL_RIGHT_TRIGGER) {
        rightTrigger = down ? 255 : 0;
        return;
    }
    const uint16_t bit = ControlButtonBit(control);
    buttons = down ? static_cast<uint16_t>(buttons | bit) : static_cast<uint16_t>(buttons & ~bit);
}

bool XControllerState::IsControlBitDown(int control) const
{
    const uint16_t bit = ControlButtonBit(control);
    return bit != 0 && (buttons & bit) != 0;
}

float XControllerState::GetTriggerValue(int control) const
{
    if (control == XGAMEPAD_CONTROL_LEFT_TRIGGER)
        return static_cast<float>(leftTrigger) / 255.0f;
    if (control == XGAMEPAD_CONTROL_RIGHT_TRIGGER)
        return static_cast<float>(rightTrigger) / 255.0f;
    return 0.0f;
}

int XControllerState::GetActionControl(int action) const
{
    return action >= 0 && action < kActionCount ? actions[action] : XGAMEPAD_CONTROL_NONE;
}

float XControllerState::GetActionValue(int action) const
{
    const int control = GetActionControl(action);
    // Triggers give their analog value, for example 51 / 255 = 0.2, while buttons give only 0 or
    // 1.
    if (control == XGAMEPAD_CONTROL_LEFT_TRIGGER || control == XGAMEPAD_CONTROL_RIGHT_TRIGGER)
        return GetTriggerValue(control);
    return IsControlBitDown(control) ? 1.0f : 0.0f;
}

int XControllerState::FindAction(int control) const
{
    // When several actions share a control, the lowest index is returned.
    for (int action = 0; action < kActionCount; ++action) {
        if (actions[action] == control)
            return action;
    }
    return -1;
}

void XControllerState::SetActionControl(int action, int control)
{
    if (action >= 0 && action < kActionCount && control >= 0 && control < XGAMEPAD_CONTROL_COUNT)
        actions[action] = control;
}

void XControllerState::LoadControlSet(const XControlSet& set)
{
    for (int action = 0; action < kActionCount; ++action)
        actions[action] = set.GetControl(action);
}

void XControllerState::LoadControlSet(int setIndex, const XInputHost& scene)
{
    // A bad index keeps the current bindings instead of clearing them.
    if (setIndex < 0 || setIndex >= scene.GetControlSetCount())
        return;
    if (const XControlSet* set = scene.GetControlSet(setIndex))
        LoadControlSet(*set);
}
