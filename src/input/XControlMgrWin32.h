#pragma once
// XControlMgrWin32, the control manager (g_pControlMgr): one instance, made by its factory when
// the engine creates its core managers, published by the engine and deleted at its teardown. It owns the input
// devices (a keyboard, a mouse and every controller the input layer reports, appended as they
// arrive), the 30 keyboard-and-mouse bindings with their defaults, the four per-user controller
// states and the input lockout, and answers the control queries in keyboard-and-mouse mode.
//
// Threads: game thread only. The render window's hook, which runs on the game thread too,
// writes the mouse held and click flags and the typed character; the input layer hands its
// events over through its own locked queue, so nothing here is written from another thread.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XString.h"
#include "core/XTimer.h"
#include "input/XControlMgr.h"
#include "platform/input/InputSystem.h"

class XFrameHasher;
class XFrameStateHash;
class XInputDevice;
namespace input {
class InputSystemHeadless;
}

enum MOUSE_BUTTON : int {
    MOUSE_BUTTON_LEFT = 0,
    MOUSE_BUTTON_RIGHT = 1,
    MOUSE_BUTTON_MIDDLE = 2,
    MOUSE_BUTTON_COUNT = 3,
};

// The typed-key codes of Backspace and Enter.
constexpr int kTypedKeyEnter = 1;
constexpr int kTypedKeyBackspace = 2;

class XControlMgrWin32 : public XControlMgrGame {
public:
    // The published control manager, or a new one over the input layer that suits the display
    // (SDL2 with a window, else headless) when none is published.
    static XControlMgrWin32* Create();
    // The same over a given layer (tests, tools); a published manager is returned as it is.
    static XControlMgrWin32* Create(TAutoPtr<input::InputSystem> system);
    ~XControlMgrWin32() override;

    // XControlMgr
    void Update() override;
    bool IsActionOnTrigger(int action, const XControllerState& state) const override;
    bool IsControlDown(int control, const XControllerState& state) const override;
    void SetControlEvent(int control, XControllerState& state) override;
    bool IsActionDown(int action, const XControllerState& state) const override;
    int GetPressedControl(const XControllerState& state) const override;
    bool IsActionPressed(int action, const XControllerState& state) const override;
    int GetReleasedAction(const XControllerState& state) const override;
    int GetWheelDirection() const override;
    bool HasGamepad() const override;
    bool IsGamepadActive() const override { return m_bGamepadActive; }
    void SetGamepadActive(bool active) override { m_bGamepadActive = active; }

    // XControlMgrGame
    void ResetInput() override;
    bool HasPairedActions() const override;
    bool IsStartPressed() const override;
    // 0 for a slot out of range.
    int GetBinding(int slot) const override;
    int GetFirstKeyDown() const override;
    int GetDefaultBinding(int slot) const override;
    void RestoreDefaults() override;

    // Ignored for a slot out of range or a code that names no key or button.
    void SetBinding(int slot, int code);
    // The keyboard-and-mouse slot whose key stands for gamepad control X or Y: the action the
    // scene's first control set puts on it, when that slot has a key; -1 otherwise.
    int GetKeyboardSlotOfControl(int control) const;
    // The name a prompt gives a menu control in the mode in use: "[X]" with a gamepad, the key
    // ("RETURN", "Z") with the keyboard; empty for a control without one.
    void GetMenuControlName(int control, char16_t* buffer, int length) const;
    // 'text' with each "{A}", "{B}", "{X}" and "{Y}" replaced by that control's name in the mode
    // in use; false, and 'out' untouched, when the text holds none.
    bool NameControlsInPrompt(const char16_t* text, XWString& out) const;
    // User index 0..3; null otherwise.
    XControllerState* GetControllerState(int userIndex);
    void StartInputLockout() { m_inputLockoutTimer.Start(); }
    // The end of the interface frame: this frame's clicks are spent.
    void ResetMouseFrameState() { ClearClicks(); }
    bool IsLockoutRunning() const { return m_inputLockoutTimer.IsRunning(); }

    // Backspace gives 2, Return 1, the printable characters 32 to 126 their upper-case form
    // when exactly one of Shift held and Caps Lock on, else their lower-case form; other
    // characters leave the typed character as it is. Consumers reset it to 0.
    void OnCharacter(int character);
    // The window's key messages. Over SDL the layer's text input types the characters (those
    // of the keyboard's own layout) and these add nothing; headless they type as characters.
    void SetTypedKey(int virtualKey);
    int GetTypedKey() const { return m_nTypedKey; }
    void ClearTypedKey() { m_nTypedKey = 0; }

    // devices
    int GetDeviceCount() const { return m_devices.GetCount(); }
    XInputDevice* GetDevice(int index) const;
    input::InputSystem& GetInputSystem() const { return *m_system; }
    // The scripted queue of the headless layer, for tests and integration runs; null over SDL.
    input::InputSystemHeadless* GetScriptedInput() const;
    // The enable check of every poll (see the devices).
    bool IsDeviceEnabled(const XInputDevice& device) const;
    // True for the first gamepad of a poll: it fills the global state.
    bool ClaimGlobalPadReading();

    void ClearClicks() override;

    bool m_bMouseDown[MOUSE_BUTTON_COUNT] = {};
    bool m_bMouseClick[MOUSE_BUTTON_COUNT] = {};
    XRealTimer m_MouseClickTimer[MOUSE_BUTTON_COUNT];

private:
    explicit XControlMgrWin32(TAutoPtr<input::InputSystem> system);

    // The poll's results, the bindings and the typed character go into the frame hash.
    static void AddFrameState(XFrameHasher& hasher, const void* context);
    void AddDevice(const input::DeviceInfo& info);
    void UpdateRumble();

    TAutoPtr<input::InputSystem> m_system;
    TArray<XInputDevice*> m_devices;
    bool m_bGamepadActive = false;
    bool m_bGlobalPadTaken = false;
    int m_bindings[kBindingSlotCount] = {};
    int m_defaultBindings[kBindingSlotCount] = {};
    int m_nTypedKey = 0;
    XControllerState m_userStates[input::kUserIndexCount];
    mutable XRealTimer m_inputLockoutTimer;
    XFrameStateHash* m_pFrameStateHash;   // the one it added its state to
};

// The default binding code of each slot.
int DefaultBindingOfSlot(int slot);
// The localized-string key the controls screen labels the slot with; empty for slots 0 and 1.
const char* GetBindingLabelKey(int slot);
