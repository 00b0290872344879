/*
 * Owns the input system and its devices, polls them once a frame and answers the control queries
 * in one of two modes. With m_bGamepadActive set, the queries go to the base class and its
 * controller states; otherwise they ask the devices in list order or read the binding slots.
 * Update pumps the system, adds new devices, takes typed text and polls the devices before the
 * states are updated, so that queries later in the frame see this frame's input. Timers for clicks
 * and for the mouse lockout are kept here and looked at by the poll and by IsDeviceEnabled.
 */
#include "input/XControlMgrWin32.h"

#include "core/XEngineClocks.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XTextConvert.h"
#include "input/XControlSet.h"
#include "input/XControllerRumble.h"
#include "input/XGamepadControl.h"
#include "input/XKeyNames.h"
#include "input/XKeyboard.h"
#include "input/XKeyboardState.h"
#include "input/XMouse.h"
#include "input/XWinGamepad.h"
#include "platform/app/Display.h"
#include "platform/input/InputSystemHeadless.h"

#include <string>
#include <utility>

namespace {

// Once a click timer has run for 0.04 s, the next Update resets it.
constexpr float kClickDebounce = 0.04f;
// While the lockout timer runs, the mouse is refused outside the controls editor; the keyboard and
// the gamepads are not held back.
constexpr float kLockoutLength = 0.1f;

struct SlotDefault {
    int code;
    const char* labelKey;
};

// The row number is the slot number, so moving a row changes the default of every slot it passes.
// Code 0 means unbound: slot 4 starts with 16 and slots 5 and 6 with 0, so HasPairedActions is
// false on the keyboard defaults. A row missing at the end would still compile and give that slot
// a null label key.
constexpr SlotDefault kSlotDefaults[kBindingSlotCount] = {
    {0, ""}, {0, ""}, {256, "ch_primary"}, {257, "ch_secondary"}, {16, "ch_snap"}, {0, "ch_snap_l"},
    {0, "ch_snap_r"}, {19, "ch_snapdir"}, {44, "ch_switch_l"}, {45, "ch_switch_r"}, {46, "ch_stance"},
    {57, "ch_jump"}, {15, "ch_hologram"}, {17, "ctrl_edit_movef"}, {31, "ctrl_edit_moveb"},
    {30, "ctrl_edit_movel"}, {32, "ctrl_edit_mover"}, {200, "ctrl_edit_inc_primary"},
    {208, "ctrl_edit_dec_primary"}, {203, "ctrl_edit_inc_secondary"}, {205, "ctrl_edit_dec_secondary"},
    {2, "sktitle_bullet"}, {3, "sktitle_sniperrail"}, {4, "sktitle_shotgun"}, {5, "sktitle_rocket"},
    {6, "sktitle_shocker"}, {7, "sktitle_napalm"}, {8, "sktitle_poison"}, {9, "sktitle_swarmer"},
    {1, "ch_pause"},
};

bool InSlotRange(int slot)
{
    return slot >= 0 && slot < kBindingSlotCount;
}

void AddStateToHash(XFrameHasher& hasher, const XControllerState& state)
{
    hasher.AddU32(state.buttons);
    // Both triggers go into one word: left 1 and right 2 give 258. The motors below are packed the
    // same way, 16 bits apart.
    hasher.AddU32(static_cast<uint32_t>(state.leftTrigger) << 8 | state.rightTrigger);
    for (float axis : {state.moveX, state.moveY, state.lookX, state.lookY})
        hasher.AddFloat(axis);
    hasher.AddU32(state.previousButtons);
    hasher.AddI32(state.controlEvent);
    hasher.AddU32(static_cast<uint32_t>(state.leftMotor) << 16 | state.rightMotor);
    for (int32_t action : state.actions)
        hasher.AddI32(action);
}

} // namespace

int DefaultBindingOfSlot(int slot)
{
    return InSlotRange(slot) ? kSlotDefaults[slot].code : 0;
}

const char* GetBindingLabelKey(int slot)
{
    return InSlotRange(slot) ? kSlotDefaults[slot].labelKey : "";
}

XControlMgrWin32* XControlMgrWin32::Create()
{
    // An existing manager is returned as it is, before the display is asked or an input system is
    // built.
    if (g_pControlMgr)
        return g_pControlMgr;
    const bool headless = app::GetDisplay().IsHeadless();
    return Create(TAutoPtr<input::InputSystem>(
        input::InputSystem::Create(headless ? input::InputBackend::Headless : input::InputBackend::Sdl).release()));
}

XControlMgrWin32* XControlMgrWin32::Create(TAutoPtr<input::InputSystem> system)
{
    // When a manager already exists, the system passed in is not used.
    return g_pControlMgr ? g_pControlMgr : new XControlMgrWin32(std::move(system));
}

void XControlMgrWin32::AddFrameState(XFrameHasher& hasher, const void* context)
{
    // The hash calls back with the pointer given to Register, which is the manager itself. The
    // order of the fields is the order in which they enter the hash.
    const auto* manager = static_cast<const XControlMgrWin32*>(context);
    hasher.AddBool(manager->m_bGamepadActive);
    AddStateToHash(hasher, manager->m_globalState);
    for (const XControllerState& state : manager->m_userStates)
        AddStateToHash(hasher, state);
    for (int code : manager->m_bindings)
        hasher.AddI32(code);
    hasher.AddI32(manager->m_nTypedKey);
    hasher.AddI32(manager->m_devices.GetCount());
}

XControlMgrWin32::XControlMgrWin32(TAutoPtr<input::InputSystem> system)
    : m_system(std::move(system)), m_pFrameStateHash(g_pFrameStateHash)
{
    // The hash object is remembered as a member, so the destructor unregisters from the same one
    // even if the global has changed by then.
    if (m_pFrameStateHash)
        m_pFrameStateHash->Register("input", &XControlMgrWin32::AddFrameState, this);
    for (XRealTimer& timer : m_MouseClickTimer)
        timer.Reset();
    m_inputLockoutTimer.Reset();
    // UpdateRumble addresses the motors by the userIndex in a state, so each state has to know its
    // own place.
    for (int user = 0; user < input::kUserIndexCount; ++user)
        m_userStates[user].userIndex = user;
    // m_defaultBindings keeps the starting codes for RestoreDefaults; SetBinding changes only
    // m_bindings.
    for (int slot = 0; slot < kBindingSlotCount; ++slot)
        m_defaultBindings[slot] = m_bindings[slot] = kSlotDefaults[slot].code;

    // The devices attached now; later arrivals join at the polls.
    m_system->Pump();
    for (const input::DeviceInfo& info : m_system->EnumerateDevices())
        AddDevice(info);
    // The pump may have queued the devices just enumerated as arrivals too. They are thrown away
    // here, or the first Update would add the same devices again.
    m_system->TakeArrivals();
}

XControlMgrWin32::~XControlMgrWin32()
{
    // Unregistered first, because the callback reads the bindings, states and device list of this
    // object.
    if (m_pFrameStateHash)
        m_pFrameStateHash->Unregister(&XControlMgrWin32::AddFrameState, this);
    // The devices were built with a reference to the input system, so they go before it does.
    for (int i = 0; i < m_devices.GetCount(); ++i)
        delete m_devices[i];
    m_devices.RemoveAll();
    m_system.Reset();
    if (g_pControlMgr == this)
        g_pControlMgr = nullptr;
}

void XControlMgrWin32::AddDevice(const input::DeviceInfo& info)
{
    // Stays null for a device type the switch doesn't know, and such a device is skipped.
    XInputDevice* device = nullptr;
    switch (info.type) {
    case input::DEVICE_TYPE_KEYBOARD: device = new XKeyboard(*this, *m_system, info.id); break;
    case input::DEVICE_TYPE_MOUSE: device = new XMouse(*this, *m_system, info.id); break;
    case input::DEVICE_TYPE_GAMEPAD:
        device = new XWinGamepad(*this, *m_system, info.id, DetectXInput(*m_system, info.productId));
        break;
    }
    if (!device)
        return;
    // The list owns the device from here on; the destructor deletes it.
    m_devices.Add(device);
    device->Create();
}

input::InputSystemHeadless* XControlMgrWin32::GetScriptedInput() const
{
    // The headless test is what makes the downcast valid; with another backend the caller gets
    // null.
    return m_system->IsHeadless() ? static_cast<input::InputSystemHeadless*>(m_system.Get()) : nullptr;
}

XInputDevice* XControlMgrWin32::GetDevice(int index) const
{
    return index >= 0 && index < m_devices.GetCount() ? m_devices[index] : nullptr;
}

// ---- the poll ---------------------------------------------------------------------------------

void XControlMgrWin32::Update()
{
    // An overlay stops the whole poll: nothing is pumped, and the states keep what the last poll
    // left in them.
    if (GetHost().IsOverlayActive())
        return;
    // The move axes start each poll at rest, so a direction let go since the last frame does not
    // linger.
    m_globalState.moveX = 0.0f;
    m_globalState.moveY = 0.0f;

    m_system->Pump();
    for (const input::DeviceInfo& info : m_system->TakeArrivals())
        AddDevice(info);
    for (int character : m_system->TakeText())
        OnCharacter(character);

    // Opens the global state to one pad for this poll; ClaimGlobalPadReading closes it again.
    m_bGlobalPadTaken = false;
    bool anyPad = false;
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        XInputDevice* device = m_devices[i];
        if (device->GetDeviceType() == XINPUT_DEVICE_GAMEPAD) {
            // Gamepads are skipped in keyboard mode, while the keyboard and the mouse are polled
            // in both modes.
            if (!m_bGamepadActive)
                continue;
            anyPad = true;
        }
        device->Poll();
    }
    // No pad read this poll (all gone or lost): nothing of an old reading stays held.
    if (anyPad && !m_bGlobalPadTaken)
        m_globalState.ClearReadings();

    for (XRealTimer& timer : m_MouseClickTimer) {
        if (timer.IsRunning() && timer.GetElapsed() >= kClickDebounce)
            timer.Reset();
    }

    // The states are updated only after the device loop, so they work on this frame's readings.
    // Rumble is sent in gamepad mode only.
    if (m_bGamepadActive) {
        m_globalState.Update();
        for (XControllerState& state : m_userStates)
            state.Update();
        UpdateRumble();
    } else if (GetHost().IsFrontEndShown()) {
        m_globalState.Clear();
    } else {
        // A press simulated for a screen (a click on one of its entries) is its frame's, as a
        // key's is; standing, the next screen would take it too.
        m_globalState.controlEvent = 0;
    }
}

void XControlMgrWin32::UpdateRumble()
{
    // Without engine clocks the step is 0, so the effects get no time but the motor speeds are
    // still sent.
    const float step = g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f;
    for (int player = 0; player < GetHost().GetPlayerCount(); ++player) {
        // The effect is updated before the motor speeds are read, so a change it makes to them
        // goes out in the same frame.
        if (XControllerRumble* rumble = GetHost().GetPlayerRumble(player))
            rumble->Update(step);
        if (const XControllerState* state = GetHost().GetPlayerState(player))
            m_system->SetRumble(state->userIndex, state->leftMotor, state->rightMotor);
    }
}

bool XControlMgrWin32::IsDeviceEnabled(const XInputDevice& device) const
{
    if (GetHost().IsInputDisabled())
        return false;
    // Remembered before the reset below: the query that finds the 0.1 s over still refuses the
    // mouse, and the next one lets it through.
    const bool lockoutWasRunning = m_inputLockoutTimer.IsRunning();
    if (lockoutWasRunning && m_inputLockoutTimer.GetElapsed() >= kLockoutLength)
        m_inputLockoutTimer.Reset();
    // Only the mouse goes through the further tests; a keyboard or gamepad just has to have its
    // device.
    if (device.GetDeviceType() != XINPUT_DEVICE_MOUSE)
        return device.HasDevice();
    const XInputHost& host = GetHost();
    const int player = GetLocalPlayer();
    // With no party there is no player whose controls could be disabled, so that counts as free.
    const bool playerFree = player < 0 || !host.IsPlayerControlDisabled(player);
    // A LAN match keeps the mouse: its players aim and fire with it as they do alone.
    if (!lockoutWasRunning && !host.IsFrontEndShown() && playerFree)
        return device.HasDevice();
    // The controls editor binds mouse buttons, so the mouse works there.
    return device.HasDevice() && host.IsControlEditorShown();
}

bool XControlMgrWin32::ClaimGlobalPadReading()
{
    // The first pad to ask in a poll gets true and the flag is set in the same step, so later pads
    // get false until Update clears it.
    return !std::exchange(m_bGlobalPadTaken, true);
}

// ---- the queries ------------------------------------------------------------------------------

bool XControlMgrWin32::IsActionOnTrigger(int action, const XControllerState& state) const
{
    return m_bGamepadActive && XControlMgrGame::IsActionOnTrigger(action, state);
}

bool XControlMgrWin32::IsControlDown(int control, const XControllerState& state) const
{
    if (m_bGamepadActive)
        return XControlMgrGame::IsControlDown(control, state);
    // The first keyboard in the list gives the answer alone; a second one is not asked.
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        if (m_devices[i]->GetDeviceType() == XINPUT_DEVICE_KEYBOARD)
            return m_devices[i]->IsMenuKeyDown(control);
    }
    return false;
}

void XControlMgrWin32::SetControlEvent(int control, XControllerState& state)
{
    if (m_bGamepadActive) {
        XControlMgrGame::SetControlEvent(control, state);
        return;
    }
    // Every device is told, and each decides for itself what a simulated menu key means to it.
    for (int i = 0; i < m_devices.GetCount(); ++i)
        m_devices[i]->SimulateMenuKey(control);
}

bool XControlMgrWin32::IsActionDown(int action, const XControllerState& state) const
{
    if (m_bGamepadActive)
        return XControlMgrGame::IsActionDown(action, state);
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        if (m_devices[i]->IsActionDown(action))
            return true;
    }
    return false;
}

int XControlMgrWin32::GetPressedControl(const XControllerState& state) const
{
    if (m_bGamepadActive)
        return XControlMgrGame::GetPressedControl(state);
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        // The first device in list order with a press wins; 0 means it has none.
        if (const int control = m_devices[i]->GetPressedControl())
            return control;
    }
    // X and Y have no fixed key: they are the keys bound to the actions the default control set
    // puts on them, so a screen that names X or Y can be answered from the keyboard.
    for (int control : {XGAMEPAD_CONTROL_X, XGAMEPAD_CONTROL_Y}) {
        const int slot = GetKeyboardSlotOfControl(control);
        if (slot >= 0 && IsActionPressed(slot, state))
            return control;
    }
    // Last comes the state's own event, which is how SimulateControlPress on the global state is
    // seen in keyboard mode.
    return state.controlEvent;
}

int XControlMgrWin32::GetKeyboardSlotOfControl(int control) const
{
    const XControlSet* set = GetHost().GetControlSet(0);
    if (!set)
        return -1;
    // An action's number is also its binding slot. Only the first action the set puts on this
    // control counts: if its slot is unbound the answer is -1, and no later action is tried.
    for (int action = 0; action < kActionCount; ++action) {
        if (set->GetControl(action) == control)
            return GetBinding(action) != 0 ? action : -1;
    }
    return -1;
}

bool XControlMgrWin32::NameControlsInPrompt(const char16_t* text, XWString& out) const
{
    static constexpr struct {
        char16_t letter;
        int control;
    } kTokens[] = {{u'A', XGAMEPAD_CONTROL_A}, {u'B', XGAMEPAD_CONTROL_B}, {u'X', XGAMEPAD_CONTROL_X},
                   {u'Y', XGAMEPAD_CONTROL_Y}};
    if (!text)
        return false;
    std::u16string result;
    bool named = false;
    for (const char16_t* p = text; *p; ++p) {
        int control = 0;
        // The test of p[1] keeps p[2] from being read past the terminator when the text ends in an
        // open brace.
        if (p[0] == u'{' && p[1] && p[2] == u'}') {
            for (const auto& token : kTokens)
                control = p[1] == token.letter ? token.control : control;
        }
        // Plain characters and unknown letters are copied one by one, so "{Q}" comes out
        // unchanged.
        if (!control) {
            result.push_back(*p);
            continue;
        }
        char16_t name[32];
        // The call empties the buffer before anything else, so a control without a name makes its
        // token vanish from the text.
        GetMenuControlName(control, name, 32);
        result += name;
        named = true;
        // Skips two of the token's three characters; the loop's own step takes the third.
        p += 2;
    }
    // 'out' is written only when a token was replaced; on false the caller still has its old
    // value.
    if (named)
        out.Assign(result.c_str());
    return named;
}

void XControlMgrWin32::GetMenuControlName(int control, char16_t* buffer, int length) const
{
    if (!buffer || length <= 0)
        return;
    buffer[0] = 0;
    if (m_bGamepadActive) {
        const char16_t* name = GetGamepadPromptName(control);
        // The terminator is written after each character, so a long name is cut cleanly: a length
        // of 32 holds at most 31 characters.
        for (int i = 0; name && name[i] && i + 1 < length; ++i) {
            buffer[i] = name[i];
            buffer[i + 1] = 0;
        }
        return;
    }
    // A control with a fixed menu key is named by that key. The others, such as X and Y, take the
    // key of the binding slot that stands for them, and with no such slot the name stays empty.
    const int key = MenuKeyOfControl(control);
    if (key >= 0) {
        MultiByteToWide(buffer, GetKeyName(key), length, CP_THREAD_ACP);
        return;
    }
    const int slot = GetKeyboardSlotOfControl(control);
    if (slot >= 0)
        GetControlName(slot, buffer, length);
}

bool XControlMgrWin32::IsActionPressed(int action, const XControllerState& state) const
{
    if (m_bGamepadActive)
        return XControlMgrGame::IsActionPressed(action, state);
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        if (m_devices[i]->IsActionPressed(action))
            return true;
    }
    return false;
}

int XControlMgrWin32::GetReleasedAction(const XControllerState& state) const
{
    if (m_bGamepadActive)
        return XControlMgrGame::GetReleasedAction(state);
    // Actions form the outer loop, so when several are released at once the lowest number wins,
    // whichever device it came from.
    for (int action = 0; action < kActionCount; ++action) {
        for (int i = 0; i < m_devices.GetCount(); ++i) {
            if (m_devices[i]->IsActionReleased(action))
                return action;
        }
    }
    return -1;
}

int XControlMgrWin32::GetWheelDirection() const
{
    if (m_bGamepadActive)
        return 0;
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        if (m_devices[i]->GetDeviceType() == XINPUT_DEVICE_MOUSE)
            return m_devices[i]->GetWheelDirection();
    }
    return 0;
}

bool XControlMgrWin32::HasGamepad() const
{
    // Looks only for a pad in the list, whatever the mode, and does not ask whether it still has
    // its device.
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        if (m_devices[i]->GetDeviceType() == XINPUT_DEVICE_GAMEPAD)
            return true;
    }
    return false;
}

void XControlMgrWin32::ResetInput()
{
    // The base call also clears the click flags, through the virtual ClearClicks. The devices are
    // reset in keyboard mode only.
    XControlMgrGame::ResetInput();
    if (m_bGamepadActive)
        return;
    for (int i = 0; i < m_devices.GetCount(); ++i)
        m_devices[i]->Reset();
}

void XControlMgrWin32::ClearClicks()
{
    for (bool& click : m_bMouseClick)
        click = false;
}

bool XControlMgrWin32::HasPairedActions() const
{
    if (m_bGamepadActive)
        return XControlMgrGame::HasPairedActions();
    // The same rule as in gamepad mode, read from the binding slots, where 0 means unbound.
    return m_bindings[4] == 0 && m_bindings[5] != 0 && m_bindings[6] != 0;
}

bool XControlMgrWin32::IsStartPressed() const
{
    if (m_bGamepadActive)
        return XControlMgrGame::IsStartPressed();
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        if (m_devices[i]->IsActionPressed(kSlotPause))
            return true;
    }
    return false;
}

int XControlMgrWin32::GetBinding(int slot) const
{
    return InSlotRange(slot) ? m_bindings[slot] : 0;
}

void XControlMgrWin32::SetBinding(int slot, int code)
{
    // A slot or code out of range is ignored without a word. Code 0 is accepted and unbinds the
    // slot, and a code already held by another slot is not taken from it.
    if (InSlotRange(slot) && code >= 0 && code <= kBindingMouseMiddle)
        m_bindings[slot] = code;
}

int XControlMgrWin32::GetFirstKeyDown() const
{
    if (m_bGamepadActive)
        return 0;
    // Gives the code of the first device that has a key down, or 0 for none.
    for (int i = 0; i < m_devices.GetCount(); ++i) {
        if (const int code = m_devices[i]->GetFirstKeyDown())
            return code;
    }
    return 0;
}

int XControlMgrWin32::GetDefaultBinding(int slot) const
{
    // The kind of number depends on the mode: a gamepad control from control set 0, or a key code
    // from the slot table.
    if (m_bGamepadActive)
        return XControlMgrGame::GetDefaultBinding(slot);
    return InSlotRange(slot) ? m_defaultBindings[slot] : 0;
}

void XControlMgrWin32::RestoreDefaults()
{
    // Only the active mode's bindings are restored; those of the other mode stay as they are.
    if (m_bGamepadActive) {
        XControlMgrGame::RestoreDefaults();
        return;
    }
    for (int slot = 0; slot < kBindingSlotCount; ++slot)
        m_bindings[slot] = m_defaultBindings[slot];
}

XControllerState* XControlMgrWin32::GetControllerState(int userIndex)
{
    // The pointer leads into the manager's own array, so it must not be kept longer than the
    // manager.
    return userIndex >= 0 && userIndex < input::kUserIndexCount ? &m_userStates[userIndex] : nullptr;
}

void XControlMgrWin32::SetTypedKey(int virtualKey)
{
    // Scripted input only: with a real backend the call does nothing, and typed keys come from the
    // text taken in Update.
    if (m_system->IsHeadless())
        OnCharacter(virtualKey);
}

void XControlMgrWin32::OnCharacter(int character)
{
    // Characters outside the three cases leave m_nTypedKey alone. Update passes the characters in
    // order, so with two in one poll the later one stands.
    if (character == 0x08) {
        m_nTypedKey = kTypedKeyBackspace;
    } else if (character == 0x0D) {
        m_nTypedKey = kTypedKeyEnter;
    } else if (character >= 32 && character <= 126) {
        // Shift and Caps Lock cancel each other out, so the case follows the keys and not the
        // character passed in. With Shift alone 'a' (97) becomes 'A' (65); with neither key 'A'
        // becomes 'a'. Digits and signs pass unchanged.
        const bool upper = IsShiftKeyDown() != IsCapsLockOn();
        int c = character;
        if (upper && c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        else if (!upper && c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        m_nTypedKey = c;
    }
}
