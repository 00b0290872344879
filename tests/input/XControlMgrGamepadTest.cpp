/*
 * Scripts a headless controller and checks what the manager makes of it: global state, menu steps,
 * per-pad states and motor speeds. Every test starts with one pad attached, gamepad mode on and
 * one frame polled, so that pad is already a device. Scripted input shows up only after the next
 * Frame(), while values written straight into Global() are used at once and have to be written
 * after the poll that would replace them.
 */
#include "ControlMgrFixture.h"

#include "input/XInputDevice.h"
#include "input/XWinGamepad.h"

namespace {

constexpr uint32_t kPad = 16;
constexpr uint32_t kSecondPad = 17;

class GamepadTest : public ControlMgrTest {
protected:
    void SetUp() override
    {
        // The base creates input and manager, which are null until it has run.
        ControlMgrTest::SetUp();
        input->AttachController(kPad);
        manager->SetGamepadActive(true);
        Frame();
    }
};

} // namespace

TEST_F(GamepadTest, ArrivingControllerJoinsAsAnXInputPad)
{
    ASSERT_TRUE(manager->HasGamepad());
    // Index 2, because the keyboard and the mouse take 0 and 1.
    auto* pad = static_cast<XWinGamepad*>(manager->GetDevice(2));
    ASSERT_EQ(pad->GetDeviceType(), XINPUT_DEVICE_GAMEPAD);
    EXPECT_TRUE(pad->IsXInput());
    EXPECT_EQ(pad->GetUserIndex(), 0);
}

TEST_F(GamepadTest, SticksPassTheDeadZone)
{
    input->MovePadAxis(kPad, input::PAD_AXIS_LEFT_X, 32767);
    input->MovePadAxis(kPad, input::PAD_AXIS_LEFT_Y, 4000);   // within the dead zone
    Frame();
    EXPECT_FLOAT_EQ(Global().moveX, 1.0f);
    // Inside the dead zone the axis reads exactly zero, not a small remainder, so the comparison
    // needs no tolerance.
    EXPECT_EQ(Global().moveY, 0.0f);
}

TEST_F(GamepadTest, TriggerActionsAreReadByValueOnly)
{
    // The actions table maps an action slot to a control. A trigger bound here gives the action a
    // value but no down or pressed edge, so code that must react to it has to ask
    // IsActionOnTrigger or read the value.
    Global().actions[2] = XGAMEPAD_CONTROL_RIGHT_TRIGGER;
    input->MovePadAxis(kPad, input::PAD_AXIS_RIGHT_TRIGGER, 255);
    Frame();
    EXPECT_TRUE(manager->IsActionOnTrigger(2, Global()));
    EXPECT_FALSE(manager->IsActionDown(2, Global()));
    EXPECT_FALSE(manager->IsActionPressed(2, Global()));
    input->MovePadAxis(kPad, input::PAD_AXIS_RIGHT_TRIGGER, 0);
    Frame();
    // Letting a trigger go reports no released action either.
    EXPECT_EQ(manager->GetReleasedAction(Global()), -1);
    input->MovePadAxis(kPad, input::PAD_AXIS_RIGHT_TRIGGER, 102);
    Frame();
    // Triggers run from 0 to 255: 102 / 255 = 0.4.
    EXPECT_FLOAT_EQ(Global().GetActionValue(2), 0.4f);
}

TEST_F(GamepadTest, ButtonActionsPressHoldAndRelease)
{
    Global().actions[11] = XGAMEPAD_CONTROL_A;
    input->PressPad(kPad, input::kPadA);
    Frame();
    EXPECT_TRUE(manager->IsActionPressed(11, Global()));
    EXPECT_TRUE(manager->IsActionDown(11, Global()));
    Frame();
    EXPECT_FALSE(manager->IsActionPressed(11, Global()));
    EXPECT_TRUE(manager->IsActionDown(11, Global()));
    input->ReleasePad(kPad, input::kPadA);
    Frame();
    // The release is reported as the action slot, 11, not as the control bound to it.
    EXPECT_EQ(manager->GetReleasedAction(Global()), 11);
    EXPECT_EQ(manager->GetPressedControl(Global()), 0);
}

TEST_F(GamepadTest, StartButtonAndModeQueries)
{
    input->PressPad(kPad, input::kPadStart);
    Frame();
    EXPECT_TRUE(manager->IsStartPressed());
    // The wheel and key queries belong to mouse and keyboard and answer 0 in gamepad mode.
    EXPECT_EQ(manager->GetWheelDirection(), 0);
    EXPECT_EQ(manager->GetFirstKeyDown(), 0);
    // Slot 4 left empty with the two shoulders on slots 5 and 6 is what counts as paired.
    Global().actions[4] = XGAMEPAD_CONTROL_NONE;
    Global().actions[5] = XGAMEPAD_CONTROL_LEFT_SHOULDER;
    Global().actions[6] = XGAMEPAD_CONTROL_RIGHT_SHOULDER;
    EXPECT_TRUE(manager->HasPairedActions());
}

TEST_F(GamepadTest, HeldDirectionRepeatsAfterSixTenthsThenEveryFifth)
{
    input->PressPad(kPad, input::kPadDPadDown);
    Frame();
    // Steps at 0, 0.6, 0.8, 1.0 s; frames of 0.05 s.
    int index = 0;
    int steps = 0;
    float stepTimes[8] = {};
    // The steps fall on frames 0, 12, 16 and 20. The loop ends at 1.05 s, before a fifth step
    // would be due at 1.2 s.
    for (int frame = 0; frame <= 21; ++frame) {
        // The return value is the amount to add to the index, not the new index. With 100 entries
        // no end is reached, so only the repeat timing matters.
        const int step = manager->StepMenuSelection(index, 100, false, false, true, false, false, Global());
        if (step != 0) {
            EXPECT_EQ(step, 1);
            index += step;
            if (steps < 8)
                stepTimes[steps] = static_cast<float>(frame) * 0.05f;
            ++steps;
        }
        Frame(0.05f);
    }
    ASSERT_EQ(steps, 4);
    EXPECT_NEAR(stepTimes[0], 0.0f, 1e-4);
    EXPECT_NEAR(stepTimes[1], 0.6f, 1e-4);
    EXPECT_NEAR(stepTimes[2], 0.8f, 1e-4);
    EXPECT_NEAR(stepTimes[3], 1.0f, 1e-4);

    // Letting go restarts the sequence: the next hold steps at once.
    input->ReleasePad(kPad, input::kPadDPadDown);
    Frame(0.05f);
    // Asking while nothing is held is what resets the repeat, so the frame between two presses
    // needs this call.
    EXPECT_EQ(manager->GetMenuDirection(false, true, false, Global()), 0);
    input->PressPad(kPad, input::kPadDPadDown);
    Frame(0.05f);
    // Down is -1 here, whereas StepMenuSelection answers +1 for it, since list indices grow
    // downwards.
    EXPECT_EQ(manager->GetMenuDirection(false, true, false, Global()), -1);
    Frame(0.05f);
    EXPECT_EQ(manager->GetMenuDirection(false, true, false, Global()), 0);
}

TEST_F(GamepadTest, MenuSelectionWrapsOrStopsAtTheEnds)
{
    input->PressPad(kPad, input::kPadDPadUp);
    Frame();
    // Up from entry 0 of 5 wraps to the last one, and the amount to add is 4. The fourth argument
    // turns wrapping on; the same call without it stays at the end and answers 0.
    EXPECT_EQ(manager->StepMenuSelection(0, 5, false, true, false, true, false, Global()), 4);
    EXPECT_EQ(host.moveSounds, 1);
    EXPECT_EQ(manager->StepMenuSelection(0, 5, false, false, false, true, false, Global()), 0);
    EXPECT_EQ(Global().controlEvent, 0);   // the press is used up at the end
    // A list of one entry wraps onto itself, so there is nothing to add.
    EXPECT_EQ(manager->StepMenuSelection(0, 1, false, true, false, true, false, Global()), 0);
}

TEST_F(GamepadTest, ScrollSelectionMovesTheWindow)
{
    int index = 2;
    int first = 0;
    input->PressPad(kPad, input::kPadDPadDown);
    Frame();
    // Index and first row are both updated in place. Three of ten rows are visible: moving from 2
    // to 3 leaves rows 0..2, so the window slides to 1..3. Below, moving up from row 1 at the top
    // edge pulls it back to 0.
    ASSERT_TRUE(manager->StepScrollSelection(index, first, 10, 3, false, false, false, Global()));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(first, 1);
    input->ReleasePad(kPad, input::kPadDPadDown);
    Frame();
    manager->GetMenuDirection(false, true, false, Global());   // resets the repeat
    input->PressPad(kPad, input::kPadDPadUp);
    Frame();
    index = 1;
    first = 1;
    ASSERT_TRUE(manager->StepScrollSelection(index, first, 10, 3, false, false, false, Global()));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(first, 0);
}

TEST_F(GamepadTest, StickFlickAndSectorTables)
{
    struct Flick {
        float x;
        float y;
        int answer;
    };
    // The axis with the larger deflection decides: (0.7, -0.5) follows x and gives 1, (0.5, -0.7)
    // follows y and gives -1. At (0.2, 0.3) neither is far enough.
    const Flick flicks[] = {{1, 0, 1}, {0, 1, 1}, {-1, 0, -1}, {0, -1, -1}, {0.2f, 0.3f, 0}, {0.7f, -0.5f, 1}, {0.5f, -0.7f, -1}};
    for (const Flick& f : flicks) {
        // Waits out the 0.6 s pause after the previous flick. The stick is set after the frame,
        // since polling fills moveX and moveY from the pad.
        Frame(0.7f);
        Global().moveX = f.x;
        Global().moveY = f.y;
        EXPECT_EQ(manager->GetStickFlick(true, Global()), f.answer) << f.x << "," << f.y;
    }
    // A second flick within 0.6 s gives nothing.
    Frame(0.7f);
    Global().moveX = 1.0f;
    Global().moveY = 0.0f;
    EXPECT_EQ(manager->GetStickFlick(true, Global()), 1);
    EXPECT_EQ(manager->GetStickFlick(true, Global()), 0);

    struct Sector {
        float x;
        float y;
        int sector;
    };
    // Sectors are numbered clockwise from up. The diagonal (-0.7, 0.7) sits on the border between
    // left and up and goes to up. The 0.04 acts on the squared length: a deflection of 0.1 gives
    // 0.01 and is ignored.
    const Sector sectors[] = {{0, 1, 0}, {1, 0, 1}, {0, -1, 2}, {-1, 0, 3}, {-0.7f, 0.7f, 0}, {0, 0, -1}, {0.1f, 0, -1}};
    for (const Sector& s : sectors) {
        Global().moveX = s.x;
        Global().moveY = s.y;
        EXPECT_EQ(manager->GetStickSector(4, 0.04f, 0.0f, Global()), s.sector) << s.x << "," << s.y;
    }
    // The stick is still at 0.1 from the loop and the threshold is zero, so it is the sector count
    // of zero that gives -1.
    EXPECT_EQ(manager->GetStickSector(0, 0.0f, 0.0f, Global()), -1);
}

TEST_F(GamepadTest, TwoPadsReadTheirOwnUserIndices)
{
    input->AttachController(kSecondPad);
    Frame();
    ASSERT_EQ(manager->GetDeviceCount(), 4);
    EXPECT_EQ(static_cast<XWinGamepad*>(manager->GetDevice(3))->GetUserIndex(), 1);
    input->PressPad(kSecondPad, input::kPadB);
    Frame();
    EXPECT_TRUE(manager->GetControllerState(1)->IsControlBitDown(XGAMEPAD_CONTROL_B));
    EXPECT_FALSE(manager->GetControllerState(0)->IsControlBitDown(XGAMEPAD_CONTROL_B));
    // Each pad fills the controller state of its own user index, and an event on one does not show
    // in the other.
    EXPECT_EQ(manager->GetControllerState(1)->controlEvent, XGAMEPAD_CONTROL_B);
    // The first pad drives the menus.
    EXPECT_FALSE(Global().IsControlBitDown(XGAMEPAD_CONTROL_B));
}

TEST_F(GamepadTest, UnpluggedPadComesBackUnderItsId)
{
    input->Detach(kPad);
    Frame();
    input->AttachController(kPad);
    input->PressPad(kPad, input::kPadX);
    // The frame that acquires the pad reads no buttons yet, so the held X is seen one frame later.
    Frame();   // acquires again
    Frame();
    // Still three devices: the same id goes back to its existing entry and adds no second one.
    EXPECT_EQ(manager->GetDeviceCount(), 3);
    EXPECT_TRUE(Global().IsControlBitDown(XGAMEPAD_CONTROL_X));
}

TEST_F(GamepadTest, PlainJoystickReadsThroughItsTables)
{
    input->Detach(kPad);
    input->AttachJoystick(kSecondPad);
    Frame();
    // The unplugged pad keeps entry 2, so the joystick lands at 3.
    auto* stick = static_cast<XWinGamepad*>(manager->GetDevice(3));
    ASSERT_NE(stick, nullptr);
    EXPECT_FALSE(stick->IsXInput());
    // A hat reports its direction in hundredths of a degree clockwise from up, so 9000 is right.
    // The 10 below is a raw button number that the joystick's table turns into Start.
    input->SetHat(kSecondPad, 9000);
    input->PressPad(kSecondPad, 10);
    Frame();
    EXPECT_TRUE(Global().IsControlBitDown(XGAMEPAD_CONTROL_DPAD_RIGHT));
    EXPECT_TRUE(Global().IsControlBitDown(XGAMEPAD_CONTROL_START));
}

TEST_F(GamepadTest, RumbleGatedByVibrationAndSentToTheUserIndex)
{
    XControllerState playerState;
    playerState.userIndex = 0;
    host.players = 1;
    host.playerState = &playerState;
    XControllerRumble& rumble = host.rumble;

    manager->m_bVibrationEnabled = false;
    // With vibration off the start is dropped whole: no motor speed and no time left to run.
    rumble.Start(1.0f, 0.5f, 0.25f);
    EXPECT_EQ(playerState.leftMotor, 0);
    EXPECT_EQ(rumble.remaining, 0.0f);
    // A made-up running speed, so that the stop has something to clear.
    playerState.leftMotor = 7;
    rumble.Start(0.0f, 0.0f, 0.0f);   // a stop always goes through
    EXPECT_EQ(playerState.leftMotor, 0);

    manager->m_bVibrationEnabled = true;
    rumble.Start(0.1f, 0.5f, 1.0f);
    // Strengths scale to 65535 and are cut down: 0.5 gives 32767.
    EXPECT_EQ(playerState.leftMotor, 32767);
    EXPECT_EQ(playerState.rightMotor, 65535);
    // Start only writes the player's state; the poll is what sends the speeds to the pad.
    Frame(0.05f);
    ASSERT_FALSE(input->GetRumbles().empty());
    EXPECT_EQ(input->GetRumbles().back().device, kPad);
    EXPECT_EQ(input->GetRumbles().back().left, 32767);
    Frame(0.06f);   // the rumble runs out and stops the motors
    EXPECT_EQ(playerState.leftMotor, 0);
    // The player's motors are already zero; this further frame gives the zeros time to reach the
    // pad.
    Frame(0.05f);
    EXPECT_EQ(input->GetRumbles().back().left, 0);

    // One motor at a time (every party member for -1); the other keeps its speed.
    manager->SetMotorSpeed(true, 1000, -1);
    manager->SetMotorSpeed(false, 2000, 0);
    manager->SetMotorSpeed(true, 3000, 0);
    EXPECT_EQ(playerState.leftMotor, 3000);
    EXPECT_EQ(playerState.rightMotor, 2000);
    // Clears the 3000 left by the calls above, so the zero checked below shows that nothing new
    // was written.
    manager->SetRumble(0.0f, 0.0f, 0);

    // A player whose vibration option is off gets nothing.
    host.vibrationOption = false;
    // The manager's own switch is still on, so it is the player's option alone that blocks both
    // calls.
    manager->SetRumble(1.0f, 1.0f, 0);
    manager->SetMotorSpeed(true, 500, 0);
    EXPECT_EQ(playerState.leftMotor, 0);
}

TEST_F(GamepadTest, RestoreDefaultsTakesTheFirstControlSet)
{
    XControlSet set;
    set.SetControl(0, XGAMEPAD_CONTROL_A);
    set.SetControl(3, XGAMEPAD_CONTROL_LEFT_TRIGGER);
    host.controlSet = &set;
    // A binding that differs from the set's, so that the restore has something to change.
    Global().actions[0] = XGAMEPAD_CONTROL_Y;
    manager->RestoreDefaults();
    EXPECT_EQ(Global().actions[0], XGAMEPAD_CONTROL_A);
    EXPECT_EQ(Global().actions[3], XGAMEPAD_CONTROL_LEFT_TRIGGER);
    EXPECT_EQ(manager->GetDefaultBinding(3), XGAMEPAD_CONTROL_LEFT_TRIGGER);
    // Without a control set there are no pad defaults and the answer is 0. It also leaves the host
    // with no pointer to the local set when the test ends.
    host.controlSet = nullptr;
    EXPECT_EQ(manager->GetDefaultBinding(3), 0);
}

TEST_F(GamepadTest, SimulatedPressesAndLookInversion)
{
    // No frame is polled in between: a simulated press can be read at once, both as pressed and as
    // down.
    manager->SimulateControlPress(XGAMEPAD_CONTROL_B);
    EXPECT_EQ(manager->GetPressedControl(Global()), XGAMEPAD_CONTROL_B);
    EXPECT_TRUE(manager->IsControlDown(XGAMEPAD_CONTROL_B, Global()));
    EXPECT_FALSE(manager->IsAnyDirectionDown(Global()));
    // The big button counts as a direction, although B does not.
    manager->SimulateControlPress(XGAMEPAD_CONTROL_BIG_BUTTON);
    EXPECT_TRUE(manager->IsAnyDirectionDown(Global()));

    host.players = 1;
    host.invertY = true;
    Global().lookX = 0.5f;
    Global().lookY = 0.25f;
    float x = 0.0f;
    float y = 0.0f;
    manager->GetLookAxes(0, x, y);
    EXPECT_EQ(x, 0.5f);
    // Inversion flips only the vertical axis, and only in the values handed out.
    EXPECT_EQ(y, -0.25f);
}

TEST_F(GamepadTest, PadsAreNotPolledInKeyboardMode)
{
    // The pad stays attached; only the mode changes, and that alone keeps its buttons from being
    // read.
    manager->SetGamepadActive(false);
    input->PressPad(kPad, input::kPadA);
    Frame();
    EXPECT_FALSE(Global().IsControlBitDown(XGAMEPAD_CONTROL_A));
}
