/*
 * Checks the controller state that sits between device readings and game actions. XWinGamepad
 * turns a joystick or XInput reading into buttons, triggers and stick values, Update compares the
 * buttons with those of the previous call to derive one event, and the actions table says which
 * control drives which action. A control set fills that table, either directly or by its index in
 * a host. The states and readings are built by hand, so no device is needed.
 */
#include "input/XControlSet.h"
#include "input/XControllerState.h"
#include "input/XAbsentInputHost.h"
#include "input/XWinGamepad.h"

#include <gtest/gtest.h>

TEST(ControllerState, DeadZoneTable)
{
    struct Case {
        float in;
        float out;
    };
    // Values up to 0.15 on either side of zero give 0, and the rest is stretched to reach 1 again:
    // (0.575 - 0.15) / 0.85 = 0.5. The sign is kept.
    const Case cases[] = {
        {0.0f, 0.0f}, {0.1f, 0.0f}, {0.15f, 0.0f}, {-0.15f, 0.0f}, {0.575f, 0.5f}, {-0.575f, -0.5f},
        {1.0f, 1.0f}, {-1.0f, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ApplyDeadZone(c.in), c.out) << c.in;
}

TEST(ControllerState, UpdateDerivesPressAndReleaseEvents)
{
    XControllerState state;
    // A and DPad Up together: DPad Up wins, and A is never reported.
    state.buttons = ControlButtonBit(XGAMEPAD_CONTROL_A) | ControlButtonBit(XGAMEPAD_CONTROL_DPAD_UP);
    state.Update();
    EXPECT_EQ(state.controlEvent, XGAMEPAD_CONTROL_DPAD_UP);
    // The buttons have not changed since the last call, so there is no new event. A press is
    // therefore seen for one Update only.
    state.Update();
    EXPECT_EQ(state.controlEvent, 0);

    // This drops A and DPad Up and presses Y in a single step. The new press is reported rather
    // than either release.
    state.buttons = ControlButtonBit(XGAMEPAD_CONTROL_Y);
    state.Update();
    EXPECT_EQ(state.controlEvent, XGAMEPAD_CONTROL_Y);
    state.buttons = 0;
    state.Update();
    // A release is the control's number with 0x8000 added, and Y is number 4.
    EXPECT_EQ(state.controlEvent, 0x8004);
    state.Update();
    EXPECT_EQ(state.controlEvent, 0);
}

TEST(ControllerState, ControlsTriggersAndActions)
{
    XControllerState state;
    for (int action = 0; action < kActionCount; ++action)
        EXPECT_EQ(state.actions[action], XGAMEPAD_CONTROL_NONE);
    state.actions[3] = XGAMEPAD_CONTROL_RIGHT_TRIGGER;
    state.actions[4] = XGAMEPAD_CONTROL_X;
    state.actions[5] = XGAMEPAD_CONTROL_X;

    // A trigger is held as a byte from 0 to 255 and has no button bit, which is why the buttons
    // stay 0. Its action value is the byte divided by 255, so 51 gives 0.2 below.
    state.SetControl(XGAMEPAD_CONTROL_RIGHT_TRIGGER, true);
    EXPECT_EQ(state.rightTrigger, 255);
    EXPECT_EQ(state.buttons, 0);
    EXPECT_FLOAT_EQ(state.GetActionValue(3), 1.0f);
    state.rightTrigger = 51;
    EXPECT_FLOAT_EQ(state.GetActionValue(3), 0.2f);

    state.SetControl(XGAMEPAD_CONTROL_X, true);
    EXPECT_FLOAT_EQ(state.GetActionValue(4), 1.0f);
    // Actions 4 and 5 are both bound to X, and the search answers with the lower index. No action
    // is bound to B, hence -1.
    EXPECT_EQ(state.FindAction(XGAMEPAD_CONTROL_X), 4);
    EXPECT_EQ(state.FindAction(XGAMEPAD_CONTROL_B), -1);
    // Big Button shares Y's bit.
    state.SetControl(XGAMEPAD_CONTROL_BIG_BUTTON, true);
    EXPECT_TRUE(state.IsControlBitDown(XGAMEPAD_CONTROL_Y));
    // Out of range: nothing happens, nothing is read.
    state.SetControl(99, true);
    state.SetControl(-3, true);
    EXPECT_EQ(state.GetActionControl(13), XGAMEPAD_CONTROL_NONE);
    EXPECT_EQ(state.GetActionControl(-1), XGAMEPAD_CONTROL_NONE);
    // An action out of range counts as unbound, so its value is 0 even with buttons down.
    EXPECT_FLOAT_EQ(state.GetActionValue(40), 0.0f);
}

TEST(ControllerState, InitAndClearKeepWhatTheyShould)
{
    XControllerState state;
    state.userIndex = 2;
    state.leftMotor = 9;
    state.actions[0] = XGAMEPAD_CONTROL_A;
    state.buttons = 1;
    state.previousButtons = 1;
    state.controlEvent = 7;
    state.moveX = 0.5f;
    state.leftTrigger = 3;
    state.Clear();
    // The OR is zero only if both masks are. With both cleared, the next Update sees no change and
    // reports no release for the buttons that were wiped.
    EXPECT_EQ(state.buttons | state.previousButtons, 0);
    EXPECT_EQ(state.controlEvent, 0);
    EXPECT_EQ(state.moveX, 0.0f);
    EXPECT_EQ(state.leftTrigger, 3);   // Clear keeps the triggers
    // Init goes further than Clear by zeroing the triggers too, yet it leaves the user index, the
    // motor and the bindings alone, so it can run without losing a pad's setup.
    state.Init();
    EXPECT_EQ(state.leftTrigger, 0);
    EXPECT_EQ(state.userIndex, 2);
    EXPECT_EQ(state.leftMotor, 9);
    EXPECT_EQ(state.actions[0], XGAMEPAD_CONTROL_A);
}

TEST(GamepadReadings, HatTable)
{
    struct Case {
        uint32_t hat;
        int control;
    };
    // The hat is an angle in hundredths of a degree, clockwise from up. It gives one direction at
    // a time, so the rows sit on the diagonals where the answer flips: 4500 still counts as up and
    // 4501 as right, while 31500 goes to left.
    const Case cases[] = {
        {0, XGAMEPAD_CONTROL_DPAD_UP}, {4500, XGAMEPAD_CONTROL_DPAD_UP}, {33750, XGAMEPAD_CONTROL_DPAD_UP},
        {4501, XGAMEPAD_CONTROL_DPAD_RIGHT}, {13499, XGAMEPAD_CONTROL_DPAD_RIGHT},
        {13500, XGAMEPAD_CONTROL_DPAD_DOWN}, {22500, XGAMEPAD_CONTROL_DPAD_DOWN},
        {22501, XGAMEPAD_CONTROL_DPAD_LEFT}, {31500, XGAMEPAD_CONTROL_DPAD_LEFT},
        {input::kHatCentred, XGAMEPAD_CONTROL_NONE},
    };
    for (const Case& c : cases) {
        input::JoystickState joystick;
        joystick.hat = c.hat;
        XControllerState state;
        XWinGamepad::ApplyJoystick(joystick, state);
        // Comparing the whole mask also catches a second direction set by mistake.
        EXPECT_EQ(state.buttons, ControlButtonBit(c.control)) << c.hat;
    }
}

TEST(GamepadReadings, JoystickButtonsAndAxes)
{
    struct Case {
        int button;
        int control;
    };
    // Button 8 is left out because it works the left trigger instead of a button bit; it is
    // checked after the loop.
    const Case cases[] = {
        {0, XGAMEPAD_CONTROL_A}, {1, XGAMEPAD_CONTROL_B}, {2, XGAMEPAD_CONTROL_X}, {3, XGAMEPAD_CONTROL_Y},
        {4, XGAMEPAD_CONTROL_LEFT_THUMB}, {5, XGAMEPAD_CONTROL_RIGHT_THUMB},
        {6, XGAMEPAD_CONTROL_LEFT_SHOULDER}, {7, XGAMEPAD_CONTROL_RIGHT_SHOULDER},
        {10, XGAMEPAD_CONTROL_START}, {11, XGAMEPAD_CONTROL_BACK},
    };
    for (const Case& c : cases) {
        input::JoystickState joystick;
        joystick.buttons[c.button] = 0x80;
        XControllerState state;
        XWinGamepad::ApplyJoystick(joystick, state);
        EXPECT_EQ(state.buttons, ControlButtonBit(c.control)) << c.button;
    }
    input::JoystickState joystick;
    joystick.buttons[8] = 0x80;
    // Axes run from 0 to 65535 with the centre at 32768. 49152 is 16384 above it, half of the way,
    // which gives 0.5. The Y axis is flipped, so 0 reads as +1.
    joystick.axes[0] = 65535;   // X full right
    joystick.axes[1] = 0;       // Y full up
    joystick.axes[2] = 49152;   // Z: look right by half
    joystick.axes[5] = 32768;
    XControllerState state;
    // The stick is added to what is already there: 0.75 + 1 would be 1.75, which is cut to 1.
    state.moveX = 0.75f;        // keyboard movement already in the state
    XWinGamepad::ApplyJoystick(joystick, state);
    EXPECT_EQ(state.leftTrigger, 255);
    EXPECT_FLOAT_EQ(state.moveX, 1.0f);   // clamped
    EXPECT_FLOAT_EQ(state.moveY, 1.0f);
    // An exact half shows that no dead zone is applied at this step; with it the result would be
    // 0.35 / 0.85, about 0.41.
    EXPECT_FLOAT_EQ(state.lookX, 0.5f);
    EXPECT_FLOAT_EQ(state.lookY, 0.0f);
}

TEST(GamepadReadings, XInputStickScale)
{
    input::GamepadState pad;
    // The scale is (value + 0.5) / 32767.5, which maps the uneven range -32768 to 32767 onto
    // exactly -1 to 1. The price is that a centred stick reads 0.5 / 32767.5, slightly above zero.
    pad.thumbLX = -32768;
    pad.thumbLY = 32767;
    pad.thumbRX = 0;
    pad.leftTrigger = 17;
    // The state keeps its buttons in XInput's own bit layout, so the mask goes through unchanged.
    pad.buttons = 0x1001;
    XControllerState state;
    XWinGamepad::ApplyXInput(pad, state);
    EXPECT_EQ(state.moveX, -1.0f);
    EXPECT_EQ(state.moveY, 1.0f);
    EXPECT_EQ(state.lookX, 0.5f / 32767.5f);
    EXPECT_EQ(state.leftTrigger, 17);
    EXPECT_EQ(state.buttons, 0x1001);
    EXPECT_EQ(state.thumbLX, -32768);
}

TEST(ControllerState, LoadControlSet)
{
    XControlSet set;
    set.SetControl(0, XGAMEPAD_CONTROL_A);
    set.SetControl(12, XGAMEPAD_CONTROL_RIGHT_SHOULDER);
    set.SetControl(13, XGAMEPAD_CONTROL_B);   // no such action: ignored
    XControllerState state;
    // Loading replaces the table instead of merging into it: the set leaves action 5 unbound, so
    // this Y has to become None.
    state.actions[5] = XGAMEPAD_CONTROL_Y;
    state.LoadControlSet(set);
    EXPECT_EQ(state.actions[0], XGAMEPAD_CONTROL_A);
    EXPECT_EQ(state.actions[5], XGAMEPAD_CONTROL_NONE);
    EXPECT_EQ(state.actions[12], XGAMEPAD_CONTROL_RIGHT_SHOULDER);

    // By the scene's index: out of range changes nothing.
    struct OneSet : XAbsentInputHost {
        // Borrowed from the test, which keeps the set alive for as long as the host is used.
        const XControlSet* set = nullptr;
        int GetControlSetCount() const override { return 1; }
        const XControlSet* GetControlSet(int index) const override { return index == 0 ? set : nullptr; }
    } scene;
    scene.set = &set;
    XControllerState other;
    // With one set in the host, 1 is just past the end and -1 just before it. The state is new, so
    // action 0 still being None shows that neither call bound anything.
    other.LoadControlSet(1, scene);
    other.LoadControlSet(-1, scene);
    EXPECT_EQ(other.actions[0], XGAMEPAD_CONTROL_NONE);
    other.LoadControlSet(0, scene);
    EXPECT_EQ(other.actions[0], XGAMEPAD_CONTROL_A);
}
