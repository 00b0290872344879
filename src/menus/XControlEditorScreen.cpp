/*
 * Lets the player rebind actions for the gamepad or for keyboard and mouse. Changes go to the live
 * bindings at once, while the profile settings hold the stored copy. Activate copies the live
 * bindings of both devices into the settings before the base class activates. StartChange opens
 * the prompt, after which Update hands each frame to CaptureGamepad or CaptureKeyboard until one
 * calls EndCapture. A and B store the live bindings; Deactivate writes the stored ones back, so a
 * change that was not stored is dropped.
 */
#include "menus/XControlEditorScreen.h"

#include "core/XGlobalManagers.h"
#include "core/XTextConvert.h"
#include "game/flow/XProfileData.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XScrollBoxObject.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMenuHost.h"
#include "script/ScriptFunctionRegistration.h"

#include <cmath>

namespace {

// The order matters: a row's action is its index plus kFirstAction, so moving a key here would
// make its row bind a different action. The last two rows are not bound this way; they choose the
// D-pad layout.
const char* const kGamepadRowKeys[XControlEditorScreen::kGamepadRows] = {
    "ch_primary", "ch_secondary", "ch_snap",    "ch_snap_l", "ch_snap_r",        "ch_snapdir",        "ch_switch_l",
    "ch_switch_r", "ch_stance",   "ch_jump",    "ch_hologram", "ch_cycle_primary", "ch_cycle_secondary"};

// The index plus kFirstAction is the binding slot here too. Rows 0 to 10 match the gamepad table,
// which GetCellText relies on.
const char* const kKeyboardRowKeys[XControlEditorScreen::kKeyboardRows] = {
    "ch_primary",           "ch_secondary",          "ch_snap",
    "ch_snap_l",            "ch_snap_r",             "ch_snapdir",
    "ch_switch_l",          "ch_switch_r",           "ch_stance",
    "ch_jump",              "ch_hologram",           "ctrl_edit_movef",
    "ctrl_edit_moveb",      "ctrl_edit_movel",       "ctrl_edit_mover",
    "ctrl_edit_inc_primary", "ctrl_edit_dec_primary", "ctrl_edit_inc_secondary",
    "ctrl_edit_dec_secondary", "sktitle_bullet",     "sktitle_sniperrail",
    "sktitle_shotgun",      "sktitle_rocket",        "sktitle_shocker",
    "sktitle_napalm",       "sktitle_poison",        "sktitle_swarmer",
    "ch_pause"};

// The actions the conflict rule ties together: one snap, or a left and a right snap (which
// then take the place of the two switches).
constexpr int kActionSnap = 4;
constexpr int kActionSnapLeft = 5;
constexpr int kActionSnapRight = 6;
constexpr int kActionSwitchLeft = 8;
constexpr int kActionSwitchRight = 9;
// The last action a gamepad row binds; the weapon-cycle rows after it take the D-pad layout.
constexpr int kLastGamepadAction = kActionCount - 1;

// The list's callback is a plain function that gets only the box, so it finds the screen through
// this pointer. Activate sets it; Deactivate and the destructor clear it.
XControlEditorScreen* s_active = nullptr;

const char16_t* Localized(const char* key)
{
    const char16_t* text = XMenuScreen::GetHudText(key);
    return text ? text : u"";
}

XControllerState* LocalPlayerState()
{
    if (!g_pControlMgr)
        return nullptr;
    const int player = g_pControlMgr->GetLocalPlayer();
    return player >= 0 ? g_pControlMgr->GetHost().GetPlayerState(player) : nullptr;
}

// The actions a binding of 'action' takes their controls from.
int ConflictingActions(int action, int (&out)[3])
{
    // Only the returned number of entries is written; the rest of 'out' stays unset and must not
    // be read.
    if (action == kActionSnap) {
        out[0] = kActionSnapLeft;
        out[1] = kActionSnapRight;
        return 2;
    }
    if (action == kActionSnapLeft || action == kActionSnapRight) {
        out[0] = kActionSnap;
        out[1] = kActionSwitchLeft;
        out[2] = kActionSwitchRight;
        return 3;
    }
    return 0;
}

// Tests the held state, not the press event, so it stays true for as long as a direction is down.
bool IsDpadHeld(const XControllerState& state)
{
    for (int control : {XGAMEPAD_CONTROL_DPAD_UP, XGAMEPAD_CONTROL_DPAD_DOWN, XGAMEPAD_CONTROL_DPAD_LEFT,
                        XGAMEPAD_CONTROL_DPAD_RIGHT}) {
        if (state.IsControlBitDown(control))
            return true;
    }
    return false;
}

void OnRowClicked(XScrollBoxObject&)
{
    // A click while the prompt is open must not start a second capture.
    if (s_active && !s_active->IsCapturing())
        s_active->StartChange();
}

} // namespace

XControllerState* GetLiveControllerState()
{
    return g_pControlMgr ? &g_pControlMgr->GetGlobalState() : nullptr;
}

// The control is written to the global state and to the local player's own, so the two agree. When
// both are the same object the second write is skipped.
void SetLiveActionControl(int action, int control)
{
    XControllerState* live = GetLiveControllerState();
    if (!live)
        return;
    live->SetActionControl(action, control);
    if (XControllerState* own = LocalPlayerState(); own && own != live)
        own->SetActionControl(action, control);
}

XWString GetGamepadControlTag(int control)
{
    if (const char16_t* tag = GetGamepadPromptName(control))
        return XWString(tag);
    return XWString(Localized("ch_unused"));
}

// ---- the screen -------------------------------------------------------------------------------

XControlEditorScreen::~XControlEditorScreen()
{
    // Another screen may have become the active one since, and its registration must stay.
    if (s_active == this)
        s_active = nullptr;
}

const char* XControlEditorScreen::GetRowKey(bool gamepadMode, int row)
{
    if (row < 0)
        return nullptr;
    if (gamepadMode)
        return row < kGamepadRows ? kGamepadRowKeys[row] : nullptr;
    return row < kKeyboardRows ? kKeyboardRowKeys[row] : nullptr;
}

// Falls back to row 0 when the list is missing, so callers always get a row they can look up.
int XControlEditorScreen::GetSelectedRow() const
{
    const auto* box = m_controls.ResolveAs<XScrollBoxObject>();
    return box ? static_cast<int>(box->GetSelectedRow()) : 0;
}

void XControlEditorScreen::StoreLiveBindings() const
{
    XProfileSettings* settings = Settings();
    if (!settings || !g_pControlMgr)
        return;
    if (m_gamepadMode) {
        // The stored ints are indexed by action, as the record's reader applies them.
        const XControllerState& live = *GetLiveControllerState();
        // Copies the whole record, including actions below kFirstAction that this screen doesn't
        // edit.
        for (int action = 0; action < XProfileSettings::kGamepadCount; ++action)
            settings->gamepad[action] = live.GetActionControl(action);
    } else {
        // The stored array starts at kFirstKeyAction, not at slot 0, so entry 0 holds that slot's
        // key. ApplyStoredBindings uses the same offset in the other direction.
        for (int i = 0; i < XProfileSettings::kKeyboardCount; ++i)
            settings->keyboard[i] = g_pControlMgr->GetBinding(XProfileSettings::kFirstKeyAction + i);
    }
}

void XControlEditorScreen::ApplyStoredBindings() const
{
    const XProfileSettings* settings = Settings();
    if (!settings || !g_pControlMgr)
        return;
    // An empty assignment means "the defaults"; it must not unbind every action.
    if (m_gamepadMode) {
        if (settings->IsGamepadAssignmentEmpty())
            return;
        // Starts at kFirstAction, so the actions before it keep their live controls.
        for (int action = kFirstAction; action <= kLastGamepadAction; ++action)
            SetLiveActionControl(action, settings->gamepad[action]);
    } else {
        if (settings->IsKeyboardAssignmentEmpty())
            return;
        for (int i = 0; i < XProfileSettings::kKeyboardCount; ++i)
            g_pControlMgr->SetBinding(XProfileSettings::kFirstKeyAction + i, settings->keyboard[i]);
    }
}

void XControlEditorScreen::Activate()
{
    // The children are looked up once and kept as handles. Each use resolves its handle and tests
    // the result, so a missing child only loses its part of the screen.
    if (m_firstActivation) {
        m_firstActivation = false;
        m_controls = XObjectHandle::Of(FindChild("Controls", TypeId::XScrollBoxObject));
        m_device = XObjectHandle::Of(FindChild("Device", TypeId::XTextObject));
        m_change = XObjectHandle::Of(FindChild("Change", TypeId::XTextObject));
        m_prompt = XObjectHandle::Of(FindChild("Prompt", TypeId::XTextObject));
        m_promptDialog = XObjectHandle::Of(FindChild("PromptDlg", TypeId::XMenuGroup));
        m_devLeft = XObjectHandle::Of(FindChild("DevLeft", TypeId::XImageObject));
        m_devRight = XObjectHandle::Of(FindChild("DevRight", TypeId::XImageObject));
        if (auto* box = m_controls.ResolveAs<XScrollBoxObject>()) {
            box->Init(false, true, -1);
            box->SetCallback(OnRowClicked);
        }
    }
    s_active = this;
    if (XSceneObject* dialog = m_promptDialog.Resolve())
        dialog->SetVisible(false);
    m_capturing = false;
    m_gamepadMode = g_pControlMgr && g_pControlMgr->IsGamepadActive();
    if (auto* box = m_controls.ResolveAs<XScrollBoxObject>())
        box->SetRowCount(static_cast<unsigned>(GetRowCount()));
    // Both devices' stored assignments from the live bindings, so the backup holds them.
    const bool mode = m_gamepadMode;
    // StoreLiveBindings picks the device by m_gamepadMode, so the flag is switched to store each
    // one in turn. It must be put back before the base class activates.
    m_gamepadMode = true;
    StoreLiveBindings();
    m_gamepadMode = false;
    StoreLiveBindings();
    m_gamepadMode = mode;
    XSettingsMenuBase::Activate();
}

void XControlEditorScreen::Deactivate()
{
    // The settings win over the live bindings here. Leaving with A or B stores the live ones
    // first, so those changes survive this call.
    ApplyStoredBindings();
    m_capturing = false;
    m_inputDelay.Reset();
    if (s_active == this)
        s_active = nullptr;
    XOptionsMenuBase::Deactivate();
}

void XControlEditorScreen::ApplySettings()
{
    // The order matters: the backup must be back in the settings before they are written to the
    // live bindings.
    RestoreBackup();
    ApplyStoredBindings();
}

void XControlEditorScreen::ApplyOptions()
{
    // All zeroes is the stored form of "use the defaults". ApplyStoredBindings skips such a
    // record, so the defaults restored below are not overwritten when the screen closes.
    if (XProfileSettings* settings = Settings()) {
        for (int32_t& value : settings->gamepad)
            value = 0;
        for (int32_t& value : settings->keyboard)
            value = 0;
    }
    if (g_pControlMgr)
        g_pControlMgr->RestoreDefaults();
    // The defaults of the gamepad land in the global state; the player follows them.
    if (m_gamepadMode) {
        // Writing each control back looks idle for the global state, but SetLiveActionControl also
        // copies it to the local player's own state.
        if (const XControllerState* live = GetLiveControllerState())
            for (int action = kFirstAction; action <= kLastGamepadAction; ++action)
                SetLiveActionControl(action, live->GetActionControl(action));
    }
    XOptionsMenuBase::ApplyOptions();
}

// Opens the prompt for the selected row and starts capturing. The gamepad's two weapon-cycle rows
// get their own text, as they ask for a D-pad direction and not for a button.
void XControlEditorScreen::StartChange()
{
    const int row = GetSelectedRow();
    if (XSceneObject* dialog = m_promptDialog.Resolve())
        dialog->SetVisible(true);
    m_capturing = true;
    const char* formatKey = m_gamepadMode && row >= kCyclePrimaryRow ? "ctrl_edit_dpad_weapons" : "ctrl_edit_msg";
    if (auto* prompt = m_prompt.ResolveAs<XTextObject>()) {
        const char16_t* args[] = {Localized(GetRowKey(m_gamepadMode, row))};
        const XWString text = FormatStringArgs(Localized(formatKey), args, 1, 127);
        prompt->SetText(text.GetText(), prompt->GetColor());
    }
    // Update does nothing until this delay has passed, so the press that opened the prompt isn't
    // taken at once as the new binding.
    m_inputDelay.Start();
}

void XControlEditorScreen::EndCapture()
{
    m_capturing = false;
    // The same delay after a capture keeps the captured press from also acting on the menu.
    m_inputDelay.Start();
    if (XSceneObject* dialog = m_promptDialog.Resolve())
        dialog->SetVisible(false);
}

void XControlEditorScreen::CaptureGamepad(int row)
{
    XControllerState* live = GetLiveControllerState();
    XProfileSettings* settings = Settings();
    if (!live)
        return;
    const int pressed = GetMenuPressedControl();
    if (row == kCyclePrimaryRow || row == kCycleSecondaryRow) {
        if (IsDpadHeld(*live)) {
            const bool horizontal = pressed == XGAMEPAD_CONTROL_DPAD_LEFT || pressed == XGAMEPAD_CONTROL_DPAD_RIGHT;
            // Layout 1 puts the primary weapons on up and down, layout 0 on left and right, and
            // the secondary weapons take the other pair. Pressing left on the primary row compares
            // true with true and gives 0; pressing left on the secondary row compares false with
            // true and gives 1.
            if (settings)
                settings->dpadLayout = (row == kCyclePrimaryRow) != horizontal ? 1 : 0;
            if (pressed == 0) {
                XSettingsMenuBase::Update();
                return;
            }
            EndCapture();
            return;
        }
        // These rows hold no control of their own: any other press ends the prompt and
        // changes nothing, so no other action loses its control.
        if (pressed != 0) {
            EndCapture();
            return;
        }
        // The base class still has to update while the prompt waits for a press.
        XSettingsMenuBase::Update();
        return;
    }
    const int action = row + kFirstAction;
    int control = pressed;
    if (control != 0) {
        int cleared[3];
        const int count = ConflictingActions(action, cleared);
        for (int i = 0; i < count; ++i)
            SetLiveActionControl(cleared[i], XGAMEPAD_CONTROL_NONE);
    } else if (live->GetTriggerValue(XGAMEPAD_CONTROL_LEFT_TRIGGER) > 0.0f) {
        // A trigger is read by its value, and any pull above 0 counts. It is looked at only when
        // no control was pressed, and the left one wins if both are pulled.
        control = XGAMEPAD_CONTROL_LEFT_TRIGGER;
    } else if (live->GetTriggerValue(XGAMEPAD_CONTROL_RIGHT_TRIGGER) > 0.0f) {
        control = XGAMEPAD_CONTROL_RIGHT_TRIGGER;
    } else {
        XSettingsMenuBase::Update();
        return;
    }
    // A control serves one action, so whichever holds it loses it first. The loop can also clear
    // the action being bound, which is why the new control is set after it.
    for (int other = kFirstAction; other <= kLastGamepadAction; ++other) {
        if (live->GetActionControl(other) == control)
            SetLiveActionControl(other, XGAMEPAD_CONTROL_NONE);
    }
    SetLiveActionControl(action, control);
    EndCapture();
}

void XControlEditorScreen::CaptureKeyboard(int row)
{
    // 0 means that no key is down, and also stands for a missing manager. Past the test below
    // g_pControlMgr is therefore known to exist.
    const int key = g_pControlMgr ? g_pControlMgr->GetFirstKeyDown() : 0;
    if (key < 1) {
        XSettingsMenuBase::Update();
        return;
    }
    // Mouse buttons arrive here as well, since the manager's first key down can be a mouse code;
    // they are bound like keys.
    const int slot = row + kFirstAction;
    int cleared[3];
    const int count = ConflictingActions(slot, cleared);
    for (int i = 0; i < count; ++i)
        g_pControlMgr->SetBinding(cleared[i], 0);
    // Takes the key from any other row. Pressing the key the slot already has clears it here and
    // sets it again below, so nothing changes.
    for (int other = kFirstAction; other < kFirstAction + kKeyboardRows; ++other) {
        if (g_pControlMgr->GetBinding(other) == key)
            g_pControlMgr->SetBinding(other, 0);
    }
    g_pControlMgr->SetBinding(slot, key);
    EndCapture();
}

// Handles one frame: first the delay, then the look of the list, then either the menu or the
// capture. The menu's keys aren't read here during a capture, so A or B can be bound like any
// other control.
void XControlEditorScreen::Update()
{
    if (m_inputDelay.IsRunning()) {
        if (m_inputDelay.GetElapsed() < kInputDelay)
            return;
        // Without the reset the delay would still count as running, and its time would be tested
        // again on each later Update.
        m_inputDelay.Reset();
    }
    // The selected row names the action being bound, so the list must not move while a capture
    // runs.
    if (auto* box = m_controls.ResolveAs<XScrollBoxObject>())
        box->SetNavigationEnabled(!m_capturing);
    if (XSceneObject* change = m_change.Resolve())
        change->SetVisible(!m_capturing);
    for (const XObjectHandle& arrow : {m_devLeft, m_devRight}) {
        if (XSceneObject* image = arrow.Resolve())
            image->SetVisible(false);
    }
    ProcessMouseClicks();
    if (auto* device = m_device.ResolveAs<XTextObject>())
        device->SetStringId(m_gamepadMode ? "ctrl_edit_gamepad" : "ctrl_edit_mouse_key", true);
    if (!m_capturing) {
        const bool message = g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown();
        // While a message box is shown, a press belongs to it and must not store bindings or open
        // the prompt.
        const int pressed = message ? MENU_CONTROL_NONE : GetMenuPressedControl();
        // The bindings are stored before the base class updates and sees the same press, so the
        // settings are current if it closes the screen.
        if (pressed == MENU_CONTROL_A || pressed == MENU_CONTROL_B)
            StoreLiveBindings();
        else if (pressed == MENU_CONTROL_X) {
            StartChange();
            // Returns before the base class updates, so X doesn't act twice and the capture begins
            // on a later Update.
            return;
        }
        XSettingsMenuBase::Update();
        return;
    }
    const int row = GetSelectedRow();
    if (m_gamepadMode)
        CaptureGamepad(row);
    else
        CaptureKeyboard(row);
}

XWString XControlEditorScreen::GetCellText(int row, int cell) const
{
    if (row < 0 || row >= GetRowCount())
        return XWString();
    if (cell == 0)
        return XWString(Localized(GetRowKey(m_gamepadMode, row)));
    // The first eleven rows are the same in both key tables, so one set of row numbers serves both
    // devices. The texts here follow ConflictingActions: rows 3 and 4 are the split snaps, and row
    // 2 with rows 6 and 7 are what they replace.
    if (row <= 10) {
        // Under split snap the single snap and the switches are off, else the two snaps.
        const bool split = g_pControlMgr && g_pControlMgr->HasPairedActions();
        const bool disabled = split ? (row == 2 || row == 6 || row == 7) : (row == 3 || row == 4);
        if (disabled)
            return XWString(Localized("ctrl_edit_disable"));
    }
    if (m_gamepadMode) {
        const XProfileSettings* settings = Settings();
        const bool layout = settings && settings->dpadLayout != 0;
        // The two rows always show opposite pairs, because one layout value decides both. Without
        // settings the layout counts as 0, and the primary row shows left and right.
        if (row == kCyclePrimaryRow)
            return XWString(layout ? u"[UD]" : u"[LR]");
        if (row == kCycleSecondaryRow)
            return XWString(layout ? u"[LR]" : u"[UD]");
        const XControllerState* live = GetLiveControllerState();
        return GetGamepadControlTag(live ? live->GetActionControl(row + kFirstAction) : 0);
    }
    // The buffer starts empty, so a slot without a name, or a missing manager, falls through to
    // the "unused" text.
    char16_t name[64] = {};
    if (g_pControlMgr)
        g_pControlMgr->GetControlName(row + kFirstAction, name, 64);
    return XWString(name[0] ? name : Localized("ch_unused"));
}

void XControlEditorScreen::RenderHudObjs()
{
    XSettingsMenuBase::RenderHudObjs();
    auto* box = m_controls.ResolveAs<XScrollBoxObject>();
    // The rows are not drawn while the prompt is open, so the list doesn't show behind it.
    if (m_capturing || !box)
        return;
    for (int row = 0; row < GetRowCount(); ++row) {
        // Both strings must stay in named variables until DrawRow returns, because the cells array
        // holds only pointers into them.
        const XWString first = GetCellText(row, 0);
        const XWString second = GetCellText(row, 1);
        const char16_t* cells[] = {first.GetText(), second.GetText()};
        box->DrawRow(static_cast<unsigned>(row), cells, 2, kTextColorUnset);
    }
}

// ---- script functions -------------------------------------------------------------------------

namespace {

// The script function that gives the prompt name of an action's control. It takes the action
// number as its first argument and pushes one text.
struct GetGamepadControlString {
    static constexpr const char* kName = "GetGamepadControlString";
    static int Body(XScriptArgs& args)
    {
        int action = 0;
        if (args.IsNumber(1)) {
            const double n = args.Number(1);
            // Converting a double outside the int range is undefined in C++, so NaN, infinities
            // and values too large or too small become -1 first. A fraction is cut off: 4.9 asks
            // for action 4.
            action = std::isfinite(n) && n > -2147483648.0 && n < 2147483648.0 ? static_cast<int>(n) : -1;
        }
        // The local player's own state comes first; the global state serves when there is no local
        // player.
        const XControllerState* state = LocalPlayerState();
        if (!state)
            state = GetLiveControllerState();
        // An unbound action (or one out of range) gives an empty text, as the other control
        // strings do, so a script's sentence reads without a tag.
        const char16_t* tag = state ? GetGamepadPromptName(state->GetActionControl(action)) : nullptr;
        // Starts zeroed, so an action without a prompt name pushes an empty string.
        char text[16] = {};
        if (tag)
            WideToMultiByte(text, tag, sizeof(text), CP_THREAD_ACP);
        args.PushString(text);
        return 1;
    }
};

} // namespace

// Scripts can call the function only after this has run.
void RegisterControlEditorScriptFunctions()
{
    RegisterScriptFunction<GetGamepadControlString>();
}
