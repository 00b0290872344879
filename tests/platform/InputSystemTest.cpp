/*
 * Runs the input layer on a scripted system that needs no window or hardware. Calls such as
 * PressKey and MoveMouse queue what a user would do, Pump moves it into the state, and the Read
 * methods return that state with a result that tells whether the device is usable. Devices that
 * were lost need Acquire again before they can be read. The last test stands apart and checks the
 * table from USB key usages to engine key codes.
 */
#include "platform/input/InputSystemHeadless.h"
#include "platform/input/ScanCodes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <thread>

using namespace input;

TEST(InputSystem, KeysAndMouseFromTheScript)
{
    InputSystemHeadless system;
    system.PressKey(30);
    // Motion between two pumps is summed: 3 - 1 = 2 across, 4 + 1 = 5 down, and one wheel step.
    system.MoveMouse(3, 4, 1);
    system.MoveMouse(-1, 1, 0);
    system.PressMouseButton(1);
    uint8_t keys[256] = {};
    ASSERT_EQ(system.ReadKeyboard(keys), ReadResult::Ok);
    EXPECT_EQ(keys[30], 0);   // nothing before the pump
    system.Pump();
    ASSERT_EQ(system.ReadKeyboard(keys), ReadResult::Ok);
    EXPECT_EQ(keys[30], 0x80);
    MouseState mouse;
    ASSERT_EQ(system.ReadMouse(mouse), ReadResult::Ok);
    EXPECT_EQ(mouse.dx, 2);
    EXPECT_EQ(mouse.dy, 5);
    EXPECT_EQ(mouse.wheel, 1);
    EXPECT_EQ(mouse.buttons[1], 0x80);
    ASSERT_EQ(system.ReadMouse(mouse), ReadResult::Ok);   // motion is used up, buttons stay
    EXPECT_EQ(mouse.dx, 0);
    EXPECT_EQ(mouse.buttons[1], 0x80);
}

// A frame can take longer than a tap: a key, button or pad control pressed and let go between
// two polls still reads down for one poll, then up; taps of the same key stay apart and in order.
TEST(InputSystem, APressLetGoBeforeThePollIsReadDownForOnePoll)
{
    constexpr uint32_t kPad = 0x77;
    InputSystemHeadless system;
    system.AttachController(kPad);
    system.Pump();
    ASSERT_TRUE(system.Acquire(kPad));
    // Two taps of Return, one click and one tap of A, all before one poll; W only goes down.
    system.PressKey(28);
    system.ReleaseKey(28);
    system.PressKey(28);
    system.ReleaseKey(28);
    system.PressMouseButton(0);
    system.ReleaseMouseButton(0);
    system.PressPad(kPad, kPadA);
    system.ReleasePad(kPad, kPadA);
    system.PressKey(17);
    // What one poll has to show for the three tapped controls; the held key is the same in each
    // row and is checked apart.
    struct Poll {
        uint8_t returnKey;
        uint8_t left;
        bool padA;
    };
    // The two taps of Return are four changes and take four polls, one change each. The click and
    // the pad tap are two changes each and are over after the second poll, so no control waits for
    // another. The fifth row shows that nothing is left over.
    const Poll polls[] = {{0x80, 0x80, true}, {0, 0, false}, {0x80, 0, false}, {0, 0, false}, {0, 0, false}};
    for (size_t i = 0; i < std::size(polls); ++i) {
        system.Pump();
        uint8_t keys[256] = {};
        ASSERT_EQ(system.ReadKeyboard(keys), ReadResult::Ok);
        MouseState mouse;
        ASSERT_EQ(system.ReadMouse(mouse), ReadResult::Ok);
        GamepadState pad;
        ASSERT_EQ(system.ReadGamepad(kPad, pad), ReadResult::Ok);
        EXPECT_EQ(keys[28], polls[i].returnKey) << "poll " << i;
        EXPECT_EQ(mouse.buttons[0], polls[i].left) << "poll " << i;
        EXPECT_EQ((pad.buttons & kPadA) != 0, polls[i].padA) << "poll " << i;
        EXPECT_EQ(keys[17], 0x80) << "poll " << i;   // a key held is not disturbed
    }
}

TEST(InputSystem, FocusLossLosesKeyboardAndMouseUntilRegained)
{
    InputSystemHeadless system;
    system.PressKey(30);
    // The key is never released by the script, so the release seen at the end of the test has to
    // come from the loss of focus.
    system.LoseFocus();
    system.Pump();
    uint8_t keys[256] = {};
    EXPECT_EQ(system.ReadKeyboard(keys), ReadResult::InputLost);
    EXPECT_FALSE(system.Acquire(kKeyboardDevice));
    system.GainFocus();
    system.Pump();
    // Focus alone doesn't bring the device back: the result changes from InputLost to NotAcquired,
    // and reading works again after Acquire.
    EXPECT_EQ(system.ReadKeyboard(keys), ReadResult::NotAcquired);
    EXPECT_TRUE(system.Acquire(kKeyboardDevice));
    ASSERT_EQ(system.ReadKeyboard(keys), ReadResult::Ok);
    EXPECT_EQ(keys[30], 0);   // what was held when the focus went is let go
}

TEST(InputSystem, ControllersTakeTheLowestFreeUserIndexAndKeepTheirIds)
{
    InputSystemHeadless system;
    system.AttachController(20);
    system.AttachController(21);
    system.AttachJoystick(22);
    system.Pump();
    ASSERT_EQ(system.TakeArrivals().size(), 3u);
    DeviceInfo info;
    ASSERT_TRUE(system.GetDeviceInfo(21, info));
    // Device 20 came first and has index 0. The plain joystick gets -1, as it takes no user index.
    EXPECT_EQ(info.userIndex, 1);
    ASSERT_TRUE(system.GetDeviceInfo(22, info));
    EXPECT_EQ(info.userIndex, -1);
    EXPECT_FALSE(info.isGameController);
    EXPECT_EQ(info.productId, (0xC216u << 16) | 0x046Du);

    system.Detach(20);
    system.Pump();
    GamepadState pad;
    // A detached device is remembered as lost, which differs from NoDevice for an id that was
    // never there.
    EXPECT_EQ(system.ReadGamepad(20, pad), ReadResult::InputLost);
    // User index 0 is free now, so there is no controller to rumble, although 21 is still attached
    // at index 1.
    EXPECT_FALSE(system.SetRumble(0, 1, 1));
    system.AttachController(20);
    system.Pump();
    EXPECT_TRUE(system.TakeArrivals().empty());   // the same device, back
    ASSERT_TRUE(system.GetDeviceInfo(20, info));
    // 21 kept index 1 all along, so the lowest free one for the returning device is 0.
    EXPECT_EQ(info.userIndex, 0);
    EXPECT_EQ(system.ReadGamepad(20, pad), ReadResult::NotAcquired);
    EXPECT_TRUE(system.Acquire(20));
    EXPECT_EQ(system.ReadGamepad(20, pad), ReadResult::Ok);
    EXPECT_TRUE(system.SetRumble(1, 100, 200));
    // Rumble goes by user index and is recorded by device id, so index 1 shows up as device 21.
    // The refused call for index 0 must not have left an entry.
    ASSERT_EQ(system.GetRumbles().size(), 1u);
    EXPECT_EQ(system.GetRumbles()[0].device, 21u);
    // Indices 0 and 1 are taken at this point, so 4 and -1 both fail to name a controller.
    EXPECT_FALSE(system.SetRumble(4, 1, 1));
    EXPECT_FALSE(system.SetRumble(-1, 1, 1));
}

TEST(InputSystem, PadReadingsClampAndIgnoreStrangers)
{
    InputSystemHeadless system;
    system.AttachController(20);
    system.AttachJoystick(21);
    // Sticks stop at 32767 and triggers at 255. An axis number the pad doesn't have, such as 77
    // below, is ignored.
    system.MovePadAxis(20, PAD_AXIS_LEFT_X, 99999);
    system.MovePadAxis(20, PAD_AXIS_LEFT_TRIGGER, 300);
    system.MovePadAxis(20, 77, 5);
    system.PressPad(20, kPadA);
    system.PressPad(21, 40);        // no such button
    system.PressPad(21, 3);
    system.MovePadAxis(21, 1, -5);
    system.SetHat(21, 18000);
    system.PressPad(99, kPadA);     // no such device
    // Key codes index an array of 256, so 300 has to be dropped.
    system.PressKey(300);
    system.Pump();
    GamepadState pad;
    ASSERT_EQ(system.ReadGamepad(20, pad), ReadResult::Ok);
    EXPECT_EQ(pad.thumbLX, 32767);
    EXPECT_EQ(pad.leftTrigger, 255);
    // Compares the whole button mask, so a press meant for device 21 or 99 that landed on this pad
    // would show.
    EXPECT_EQ(pad.buttons, kPadA);
    JoystickState joystick;
    ASSERT_EQ(system.ReadJoystick(21, joystick), ReadResult::Ok);
    EXPECT_EQ(joystick.buttons[3], 0x80);
    // The joystick axis was moved to -5 and has to read 0.
    EXPECT_EQ(joystick.axes[1], 0);
    EXPECT_EQ(joystick.hat, 18000u);
    // The keyboard exists but is no gamepad, and the answer is the same as for an unknown id.
    EXPECT_EQ(system.ReadGamepad(kKeyboardDevice, pad), ReadResult::NoDevice);
    EXPECT_EQ(system.ReadGamepad(99, pad), ReadResult::NoDevice);
}

TEST(InputSystem, EventsFromAnotherThreadArriveWhole)
{
    InputSystemHeadless system;
    // The thread holds the system by reference, so it must be joined before the system goes out of
    // scope.
    std::thread producer([&system] {
        for (int i = 0; i < 1000; ++i)
            system.MoveMouse(1, 0);
    });
    int total = 0;
    for (int i = 0; i < 100; ++i) {
        system.Pump();
        MouseState mouse;
        system.ReadMouse(mouse);
        total += mouse.dx;
    }
    producer.join();
    // Collects what was queued after the loop's last pump; with the producer joined, nothing more
    // can arrive.
    system.Pump();
    MouseState mouse;
    system.ReadMouse(mouse);
    // The readings and the remainder must add up to the 1000 single steps, however the two threads
    // interleaved: fewer means a lost event, more means one counted twice.
    EXPECT_EQ(total + mouse.dx, 1000);
}

TEST(InputSystem, TextKeepsItsOrder)
{
    InputSystemHeadless system;
    system.Type('h');
    system.Type('i');
    system.Pump();
    EXPECT_EQ(system.TakeText(), (std::vector<int>{'h', 'i'}));
    // Taking the text empties it, so the same characters aren't delivered twice.
    EXPECT_TRUE(system.TakeText().empty());
}

TEST(ScanCodes, UsbUsagesMapToEngineCodes)
{
    struct Case {
        int usage;
        int code;
    };
    // Each pair is a USB keyboard usage and the engine code for it: usage 4 is A and gives 30,
    // usage 26 is W and gives 17. Left and right Control, 224 and 228, have separate codes, the
    // right one being 128 higher: 29 + 128 = 157. The last three pairs have no key, and a usage
    // below the table's range gives 0 just as an unassigned one does.
    const Case cases[] = {
        {4, 30}, {26, 17}, {29, 44}, {30, 2}, {39, 11}, {40, 28}, {41, 1}, {42, 14}, {44, 57},
        {58, 59}, {69, 88}, {79, 205}, {80, 203}, {81, 208}, {82, 200}, {88, 154}, {98, 82},
        {224, 29}, {228, 157}, {230, 185}, {0, 0}, {255, 0}, {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeOfUsage(c.usage), c.code) << c.usage;
}
