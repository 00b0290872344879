#include "ControlMgrFixture.h"

#include "input/XInputDevice.h"
#include "core/XFrameHash.h"
#include "input/XKeyNames.h"

#include <string>

namespace {

constexpr int kKeyW = 17;
constexpr int kKeyQ = 16;
constexpr int kKeyEsc = 1;
constexpr int kKeyReturn = 28;
constexpr int kKeyDown = 208;
constexpr int kKeyZ = 44;
constexpr int kKeyTab = 15;

} // namespace

TEST_F(ControlMgrTest, StartsWithKeyboardAndMouseAndTheDefaultBindings)
{
    ASSERT_EQ(manager->GetDeviceCount(), 2);
    EXPECT_EQ(manager->GetDevice(0)->GetDeviceType(), XINPUT_DEVICE_KEYBOARD);
    EXPECT_EQ(manager->GetDevice(1)->GetDeviceType(), XINPUT_DEVICE_MOUSE);
    EXPECT_FALSE(manager->HasGamepad());
    const int expected[kBindingSlotCount] = {0, 0, 256, 257, 16, 0, 0, 19, 44, 45, 46, 57, 15, 17, 31,
                                             30, 32, 200, 208, 203, 205, 2, 3, 4, 5, 6, 7, 8, 9, 1};
    for (int slot = 0; slot < kBindingSlotCount; ++slot) {
        EXPECT_EQ(manager->GetBinding(slot), expected[slot]) << slot;
        EXPECT_EQ(manager->GetDefaultBinding(slot), expected[slot]) << slot;
    }
    EXPECT_STREQ(GetBindingLabelKey(29), "ch_pause");
    EXPECT_STREQ(GetBindingLabelKey(0), "");
}

TEST_F(ControlMgrTest, KeyEdgesPressedOnceReleasedOnce)
{
    struct Step {
        bool press;
        bool release;
        bool pressed;
        bool down;
        bool released;
    };
    const Step steps[] = {
        {true, false, true, true, false},    // first frame down: pressed
        {false, false, false, true, false},  // held
        {false, true, false, false, true},   // let go: released
        {false, false, false, false, false},
    };
    int frame = 0;
    for (const Step& step : steps) {
        if (step.press)
            input->PressKey(kKeyW);
        if (step.release)
            input->ReleaseKey(kKeyW);
        Frame();
        EXPECT_EQ(manager->IsActionPressed(kSlotMoveForward, Global()), step.pressed) << frame;
        EXPECT_EQ(manager->IsActionDown(kSlotMoveForward, Global()), step.down) << frame;
        EXPECT_EQ(manager->GetDevice(0)->IsActionReleased(kSlotMoveForward), step.released) << frame;
        EXPECT_EQ(Global().moveY, step.down ? 1.0f : 0.0f) << frame;
        ++frame;
    }
}

TEST_F(ControlMgrTest, MenuKeysAndEscapeAsB)
{
    input->PressKey(kKeyEsc);
    Frame();
    EXPECT_EQ(manager->GetPressedControl(Global()), XGAMEPAD_CONTROL_B);
    EXPECT_TRUE(manager->IsStartPressed());   // ESC is the pause binding too
    Frame();
    EXPECT_EQ(manager->GetPressedControl(Global()), 0);

    input->PressKey(kKeyReturn);
    input->PressKey(kKeyDown);
    Frame();
    EXPECT_EQ(manager->GetPressedControl(Global()), XGAMEPAD_CONTROL_A);
    EXPECT_TRUE(manager->IsControlDown(XGAMEPAD_CONTROL_DPAD_DOWN, Global()));
    EXPECT_FALSE(manager->IsControlDown(XGAMEPAD_CONTROL_X, Global()));
}

TEST_F(ControlMgrTest, ReleasedActionNeverReportsKeyboardOnlySlots)
{
    input->PressKey(kKeyW);
    Frame();
    input->ReleaseKey(kKeyW);
    Frame();
    EXPECT_EQ(manager->GetReleasedAction(Global()), -1);
    input->PressKey(kKeyQ);
    Frame();
    input->ReleaseKey(kKeyQ);
    Frame();
    EXPECT_EQ(manager->GetReleasedAction(Global()), 4);
}

TEST_F(ControlMgrTest, RestoreDefaultsPutsEscapeBackOnPause)
{
    manager->SetBinding(kSlotPause, kKeyQ);
    EXPECT_EQ(manager->GetBinding(kSlotPause), kKeyQ);
    manager->RestoreDefaults();
    EXPECT_EQ(manager->GetBinding(kSlotPause), kKeyEsc);
}

TEST_F(ControlMgrTest, IndicesOutsideTheirRangesAnswerNothing)
{
    for (int slot : {-1, 30, 1000}) {
        EXPECT_EQ(manager->GetBinding(slot), 0) << slot;
        EXPECT_EQ(manager->GetDefaultBinding(slot), 0) << slot;
        manager->SetBinding(slot, kKeyQ);
        EXPECT_FALSE(manager->IsActionDown(slot, Global())) << slot;
        char16_t name[16] = {u'x'};
        manager->GetControlName(slot, name, 16);
        EXPECT_EQ(name[0], 0) << slot;
    }
    manager->SetBinding(4, 259);   // no such code
    manager->SetBinding(4, -1);
    EXPECT_EQ(manager->GetBinding(4), 16);
    EXPECT_EQ(manager->GetControllerState(-1), nullptr);
    EXPECT_EQ(manager->GetControllerState(4), nullptr);
    ASSERT_NE(manager->GetControllerState(3), nullptr);
    EXPECT_EQ(manager->GetControllerState(3)->userIndex, 3);
}

TEST_F(ControlMgrTest, ControlNamesAreKeyNames)
{
    char16_t name[16];
    manager->GetControlName(2, name, 16);
    EXPECT_EQ(std::u16string(name), u"LEFT CLICK");
    manager->GetControlName(12, name, 16);
    EXPECT_EQ(std::u16string(name), u"TAB");
    manager->SetBinding(12, 84);   // a code without a name
    manager->GetControlName(12, name, 16);
    EXPECT_EQ(std::u16string(name), u"");
    EXPECT_STREQ(GetKeyName(43), "\\");
    EXPECT_STREQ(GetKeyName(259), "");
}

TEST_F(ControlMgrTest, FirstKeyDownIsTheLowestCodeThenTheMouse)
{
    input->PressKey(kKeyDown);
    input->PressKey(kKeyQ);
    Frame();
    EXPECT_EQ(manager->GetFirstKeyDown(), kKeyQ);
    input->ReleaseKey(kKeyDown);
    input->ReleaseKey(kKeyQ);
    input->PressMouseButton(1);
    Frame();
    EXPECT_EQ(manager->GetFirstKeyDown(), 257);
}

TEST_F(ControlMgrTest, LockoutSilencesInputForATenthOfASecond)
{
    input->PressKey(kKeyQ);
    manager->StartInputLockout();
    Frame(0.05f);
    EXPECT_FALSE(manager->IsActionPressed(4, Global()));
    EXPECT_TRUE(manager->IsLockoutRunning());
    Frame(0.06f);   // the first check after 0.1 s stops it
    EXPECT_FALSE(manager->IsLockoutRunning());
    input->ReleaseKey(kKeyQ);
    Frame();
    input->PressKey(kKeyQ);
    Frame();
    EXPECT_TRUE(manager->IsActionPressed(4, Global()));
}

TEST_F(ControlMgrTest, KeyboardReadsNothingWhileTheApplicationIsInactiveOrInputIsOff)
{
    input->PressKey(kKeyQ);
    host.active = false;
    Frame();
    EXPECT_FALSE(manager->IsActionDown(4, Global()));
    host.active = true;
    // With input off the keyboard is not read: a new key goes unseen until it is back on.
    host.inputDisabled = true;
    input->PressKey(kKeyW);
    Frame();
    EXPECT_FALSE(manager->IsActionDown(kSlotMoveForward, Global()));
    host.inputDisabled = false;
    Frame();
    EXPECT_TRUE(manager->IsActionDown(kSlotMoveForward, Global()));
}

TEST_F(ControlMgrTest, OverlayStopsThePoll)
{
    host.overlay = true;
    input->PressKey(kKeyW);
    Frame();
    EXPECT_FALSE(manager->IsActionDown(kSlotMoveForward, Global()));
    host.overlay = false;
    Frame();
    EXPECT_TRUE(manager->IsActionDown(kSlotMoveForward, Global()));
}

TEST_F(ControlMgrTest, LostKeyboardTriesOneAcquisitionAPoll)
{
    Frame();
    const int before = input->GetAcquireAttempts(input::kKeyboardDevice);
    input->LoseFocus();
    input->RefuseAcquire(input::kKeyboardDevice, 1000);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(input->GetAcquireAttempts(input::kKeyboardDevice) - before, 5);

    input->GainFocus();
    input->RefuseAcquire(input::kKeyboardDevice, 0);
    Frame();   // acquires
    input->PressKey(kKeyQ);
    Frame();
    EXPECT_TRUE(manager->IsActionPressed(4, Global()));
}

TEST_F(ControlMgrTest, MouseLooksClicksAndScrolls)
{
    input->MoveMouse(5, -3, 2);
    input->PressMouseButton(0);
    Frame();
    EXPECT_EQ(Global().lookX, 5.0f);
    EXPECT_EQ(Global().lookY, 3.0f);
    EXPECT_EQ(manager->GetWheelDirection(), 1);
    EXPECT_TRUE(manager->IsActionPressed(2, Global()));   // Fire Primary is the left button
    EXPECT_EQ(host.activations, 1);
    Frame();
    EXPECT_EQ(Global().lookX, 0.0f);
    EXPECT_EQ(manager->GetWheelDirection(), 0);
    EXPECT_FALSE(manager->IsActionPressed(2, Global()));
    EXPECT_TRUE(manager->IsActionDown(2, Global()));

    // Mouse buttons can move too.
    manager->SetBinding(kSlotMoveLeft, 258);
    input->PressMouseButton(2);
    Frame();
    EXPECT_EQ(Global().moveX, -1.0f);
}

// A LAN match keeps the mouse (no game mode reaches the input layer): its players aim and fire
// with it as they do alone.
TEST_F(ControlMgrTest, MouseOffOnFrontEndScreensButTheControlsEditor)
{
    // A disabled mouse still reads its buttons but turns no wheel and looks nowhere.
    host.frontEnd = true;
    input->MoveMouse(4, 0, 1);
    Frame();
    EXPECT_EQ(manager->GetWheelDirection(), 0);
    host.controlEditor = true;
    input->MoveMouse(4, 0, 1);
    Frame();
    EXPECT_EQ(manager->GetWheelDirection(), 1);
    host.frontEnd = false;
    host.controlEditor = false;
    input->MoveMouse(4, 0, 1);
    Frame();
    EXPECT_EQ(Global().lookX, 4.0f);
}

TEST_F(ControlMgrTest, TypedCharacters)
{
    struct Case {
        int character;
        int typed;
    };
    const Case cases[] = {{8, 2}, {13, 1}, {'A', 'a'}, {'q', 'q'}, {'!', '!'}, {200, '!'}, {31, '!'}};
    for (const Case& c : cases) {
        manager->OnCharacter(c.character);
        EXPECT_EQ(manager->GetTypedKey(), c.typed) << c.character;
    }
    manager->ClearTypedKey();
    input->Type('z');
    Frame();
    EXPECT_EQ(manager->GetTypedKey(), 'z');
    manager->SetTypedKey('Q');   // a window key message, headless
    EXPECT_EQ(manager->GetTypedKey(), 'q');
}

TEST_F(ControlMgrTest, PairedActionsFollowTheBindings)
{
    EXPECT_FALSE(manager->HasPairedActions());
    manager->SetBinding(4, 0);
    manager->SetBinding(5, 16);
    manager->SetBinding(6, 18);
    EXPECT_TRUE(manager->HasPairedActions());
}

TEST_F(ControlMgrTest, SingleInstanceFromTheFactory)
{
    EXPECT_EQ(XControlMgrWin32::Create(), manager);
    EXPECT_EQ(manager->GetScriptedInput(), input);
}

TEST(ControlMgrFactory, HeadlessDisplayGivesTheScriptedLayer)
{
    // No display is installed in the tests: the default one is headless.
    XControlMgrWin32* manager = XControlMgrWin32::Create();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->GetScriptedInput(), nullptr);
    EXPECT_EQ(manager->GetDeviceCount(), 2);
    manager->GetScriptedInput()->AttachController(30);
    manager->SetGamepadActive(true);
    manager->Update();
    EXPECT_TRUE(manager->HasGamepad());
    delete manager;
}

TEST(ControlMgrFrameHash, TheManagerAddsItsStateWhileItLives)
{
    XFrameStateHash hash;
    XFrameStateHash* saved = g_pFrameStateHash;
    g_pFrameStateHash = &hash;
    auto* layer = new input::InputSystemHeadless();
    XControlMgrWin32* manager = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(layer));
    ASSERT_EQ(hash.GetCount(), 1);
    const uint64_t before = hash.Compute();
    EXPECT_EQ(hash.Compute(), before);
    layer->PressKey(17);
    manager->Update();
    EXPECT_NE(hash.Compute(), before);   // W moves forward
    delete manager;
    EXPECT_EQ(hash.GetCount(), 0);
    g_pFrameStateHash = saved;
}

// X and Y have no fixed menu key: a screen that names them is answered with the keys bound to
// the actions the scene's first control set puts on them, and its prompt names those keys.
TEST_F(ControlMgrTest, XAndYAreTheKeysOfTheActionsTheControlSetPutsOnThem)
{
    XControlSet set;
    set.SetControl(8, XGAMEPAD_CONTROL_X);    // Switch Left: Z by default
    set.SetControl(12, XGAMEPAD_CONTROL_Y);   // Hologram: TAB by default
    host.controlSet = &set;
    struct Case {
        int key;
        int control;
    };
    const Case cases[] = {{kKeyZ, XGAMEPAD_CONTROL_X}, {kKeyTab, XGAMEPAD_CONTROL_Y}, {kKeyQ, 0}};
    for (const Case& c : cases) {
        input->PressKey(c.key);
        Frame();
        EXPECT_EQ(manager->GetPressedControl(Global()), c.control) << c.key;
        Frame();   // held: pressed once only
        EXPECT_EQ(manager->GetPressedControl(Global()), 0) << c.key;
        input->ReleaseKey(c.key);
        Frame();
    }

    char16_t name[32];
    auto nameOf = [&](int control) {
        manager->GetMenuControlName(control, name, 32);
        return std::u16string(name);
    };
    EXPECT_EQ(nameOf(XGAMEPAD_CONTROL_X), u"Z");
    EXPECT_EQ(nameOf(XGAMEPAD_CONTROL_Y), u"TAB");
    EXPECT_EQ(nameOf(XGAMEPAD_CONTROL_A), u"RETURN");
    EXPECT_EQ(nameOf(XGAMEPAD_CONTROL_B), u"BKSP");
    // A prompt's controls are named by their keys; a text without one is left alone.
    struct Prompt {
        const char16_t* text;
        const char16_t* named;   // null: nothing to name
    };
    const Prompt prompts[] = {
        {u"{X}: the run's clip", u"Z: the run's clip"},
        {u"{X}: change    {A}: keep    {B}: back", u"Z: change    RETURN: keep    BKSP: back"},
        {u"{Y}", u"TAB"},
        {u"Continue", nullptr},
        {u"{Q} and {X", nullptr},
    };
    for (const Prompt& p : prompts) {
        XWString out(u"untouched");
        EXPECT_EQ(manager->NameControlsInPrompt(p.text, out), p.named != nullptr);
        EXPECT_EQ(std::u16string(out.GetText()), p.named ? p.named : u"untouched");
    }
    // Rebound, the key and its name follow the binding.
    manager->SetBinding(8, kKeyQ);
    EXPECT_EQ(nameOf(XGAMEPAD_CONTROL_X), u"Q");
    input->PressKey(kKeyQ);
    Frame();
    EXPECT_EQ(manager->GetPressedControl(Global()), XGAMEPAD_CONTROL_X);
    // An action without a key gives X nothing to be pressed or named by.
    manager->SetBinding(8, 0);
    EXPECT_EQ(nameOf(XGAMEPAD_CONTROL_X), u"");
    manager->SetGamepadActive(true);
    EXPECT_EQ(nameOf(XGAMEPAD_CONTROL_X), u"[X]");
    XWString pad;
    ASSERT_TRUE(manager->NameControlsInPrompt(u"{X}: the run's clip", pad));
    EXPECT_EQ(std::u16string(pad.GetText()), u"[X]: the run's clip");
    // Without a control set X and Y have no key.
    manager->SetGamepadActive(false);
    host.controlSet = nullptr;
    EXPECT_EQ(nameOf(XGAMEPAD_CONTROL_Y), u"");
}

// A press the program simulates for a screen (a click on one of its entries) belongs to the
// frame it was made in, as a key's press does: the next screen, in the front end or the HUD,
// never takes it too.
TEST_F(ControlMgrTest, ASimulatedPressIsItsFramesOnly)
{
    for (bool frontEnd : {true, false}) {
        host.frontEnd = frontEnd;
        Frame();
        manager->SimulateControlPress(XGAMEPAD_CONTROL_A);
        EXPECT_EQ(manager->GetPressedControl(Global()), XGAMEPAD_CONTROL_A) << frontEnd;
        Frame();
        EXPECT_EQ(manager->GetPressedControl(Global()), 0) << frontEnd;
    }
}
