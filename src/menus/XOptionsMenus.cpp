/*
 * Runs the option screens through three layers. On activation the options base finds the arrow
 * images, the settings layer copies the player's record into one shared backup, and the concrete
 * screen then adds its widgets in row order. Each frame a screen's Update passes through the
 * settings layer, which deals with a running save, "A" and "B", to the options base, which turns a
 * direction into one change of the selected widget. Widget callbacks carry new values into the
 * running systems at once, so undoing a change means applying the old values again. Deactivation
 * deletes the widgets, so pointers to them last for one activation.
 */
#include "menus/XOptionsMenus.h"

#include "audio/XGameSound.h"
#include "camera/XCamera.h"
#include "core/XGlobalManagers.h"
#include "core/XPath.h"
#include "core/XTrace.h"
#include "game/flow/XProfileData.h"
#include "game/flow/XSteamWorksMgr.h"
#include "hud/XHudObject.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XOption.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "input/XControlSet.h"
#include "menus/XControlEditorScreen.h"
#include "menus/XMenuHost.h"
#include "menus/XMessageScreen.h"
#include "platform/os/File.h"
#include "render/XGraphics.h"

#include <cstring>

namespace {

// The message shown once a written video choice differs from what is running.
constexpr int kMessageResolution = 26;

// Without a control manager play counts as mouse play: the arrows are placed and shown, and
// gamepad rows are off.
bool IsGamepadActive()
{
    return g_pControlMgr && g_pControlMgr->IsGamepadActive();
}

bool IsMessageBoxShown()
{
    return g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown();
}

// The settings backup: one for the whole program, as the screens share the one record.
uint8_t s_backup[XSettingsMenuBase::kRecordSize] = {};

} // namespace

// ---- options base -----------------------------------------------------------------------------

XOptionsMenuBase::~XOptionsMenuBase()
{
    DestroyOptions();
}

// The list owns its widgets. It is emptied after the deletes, so the destructor finds nothing left
// to free after a Deactivate.
void XOptionsMenuBase::DestroyOptions()
{
    for (XOption* option : m_options)
        delete option;
    m_options.RemoveAll();
}

// Takes ownership of the widget. Its row is its place in the list, so widgets must be added in the
// same order as the names given to SetItems; otherwise the selected row would change another row's
// value. The value pointer must stay valid until Deactivate.
void XOptionsMenuBase::AddOption(XOption* option, const char* textName, void* value, void (*callback)())
{
    option->Init(this, textName, value, callback);
    option->UpdateDisplay();
    m_options.Add(option);
}

void XOptionsMenuBase::Activate()
{
    // Kept as handles and resolved at each use, so a missing image simply leaves the arrow out.
    m_incr = XObjectHandle::Of(FindChild("Incr", TypeId::XImageObject));
    m_decr = XObjectHandle::Of(FindChild("Decr", TypeId::XImageObject));
    m_direction = 0;
    XMenuListEx::Activate();
}

// The list's own Deactivate runs while the widgets still exist; they go last.
void XOptionsMenuBase::Deactivate()
{
    XMenuListEx::Deactivate();
    DestroyOptions();
}

// The overriding screens write their defaults into the bound values first and call this last,
// since Refresh works from what those values hold by then.
void XOptionsMenuBase::ApplyOptions()
{
    for (XOption* option : m_options)
        option->Refresh();
    PlayCue(kCueSelect);
}

// Two value texts with tops 120 and 160 give a first top of 120 and a pitch of 40. If the second
// is missing the pitch is 0 and the arrows stay at the first row; if the first is missing both
// numbers are 0.
void XOptionsMenuBase::CaptureRowGeometry(const char* firstValue, const char* secondValue)
{
    const auto* first = XCast<XTextObject>(FindChild(firstValue, TypeId::XTextObject));
    const auto* second = XCast<XTextObject>(FindChild(secondValue, TypeId::XTextObject));
    m_firstRowTop = first ? first->GetPlacement().top : 0;
    m_rowPitch = first && second ? second->GetPlacement().top - m_firstRowTop : 0;
}

void XOptionsMenuBase::PlaceArrows(int offset)
{
    if (IsGamepadActive())
        return;
    // Rows are taken as evenly spaced. With a first top of 120, a pitch of 40, row 2 and an offset
    // of 5, the arrows go to 40 * 2 + 120 + 5 = 205.
    const int top = m_rowPitch * static_cast<int>(m_selection) + m_firstRowTop + offset;
    for (const XObjectHandle& arrow : {m_incr, m_decr}) {
        if (auto* image = arrow.ResolveAs<XImageObject>())
            image->GetPlacement().top = top;
    }
}

void XOptionsMenuBase::Update()
{
    // Pointing at a row's value text selects the row. This comes before the direction is read, so
    // a change in this frame already goes to the row under the mouse.
    if (!IsMessageBoxShown()) {
        for (int row = 0; row < m_options.GetCount(); ++row) {
            const XTextObject* item = GetItem(static_cast<unsigned>(row));
            const XTextObject* value = m_options[row]->GetValueText();
            // The selected row is passed over, so the move cue sounds once on entering a row and
            // not in each frame the mouse rests there. Disabled rows cannot be picked this way.
            if (static_cast<unsigned>(row) == m_selection || !item || item->IsDisabled() || !value
                || !value->IsMouseOver(true))
                continue;
            SelectItem(static_cast<unsigned>(row));
            PlayCue(kCueMove);
            break;
        }
    }
    XMenuListEx::Update();
    if (!g_pControlMgr)
        return;
    XControllerState& state = g_pControlMgr->GetGlobalState();
    const int pressed = GetMenuPressedControl();
    // Restoring the defaults ends the frame, so no direction can alter a value just reset.
    if (pressed == MENU_CONTROL_Y) {
        ApplyOptions();
        m_direction = 0;
        return;
    }
    // The sign runs against intuition: left is 1 and right is -1. The arrows below and the call to
    // Change keep to the same convention.
    if (pressed == XGAMEPAD_CONTROL_DPAD_LEFT)
        m_direction = 1;
    else if (pressed == XGAMEPAD_CONTROL_DPAD_RIGHT)
        m_direction = -1;
    else
        m_direction = g_pControlMgr->GetMenuDirection(true, true, true, state);
    // The button's held state is read, not its click, so holding an arrow repeats the change. An
    // arrow under the mouse overrides the pad's direction, and "Incr" is tested before "Decr".
    const bool mouseDown = g_pControlMgr->m_bMouseDown[MOUSE_BUTTON_LEFT];
    const auto* incr = m_incr.ResolveAs<XImageObject>();
    const auto* decr = m_decr.ResolveAs<XImageObject>();
    if (incr && mouseDown && incr->IsMouseOver(false))
        m_direction = -1;
    else if (decr && mouseDown && decr->IsMouseOver(false))
        m_direction = 1;
    if (m_options.IsEmpty())
        return;
    // One change per gate, whatever its source.
    if (m_repeatTimer.IsRunning() && m_repeatTimer.GetElapsed() < kRepeatGate)
        return;
    // Null when the selection has no widget, as when the screen opened without a settings record.
    XOption* option = GetOption(static_cast<int>(m_selection));
    if (m_direction == 0 || !option)
        return;
    // A negative direction passes true: right on the D-pad and the "Incr" arrow both do so.
    option->Change(m_direction < 0);
    // The gate is measured from the last change that went through. With a gate of 0.175, an arrow
    // still held at 0.10 is ignored and at 0.18 changes the value again.
    m_repeatTimer.Start();
    // The event has been used, so it is cleared from the shared controller state for whoever reads
    // that next.
    state.controlEvent = 0;
}

// ---- settings base ----------------------------------------------------------------------------

XProfileSettings* XSettingsMenuBase::Settings()
{
    // Looked up at each call and not stored, so a missing host or profile shows up here as null
    // and callers have to test for it.
    XMenuHost* host = GetHost();
    XProfileData* profile = host ? host->GetProfile() : nullptr;
    return profile ? &profile->GetSettings() : nullptr;
}

// Compares the written form of the record, not a flag set on change: a value moved from 1 to 2 and
// back to 1 counts as unchanged. Without a record there is nothing to save, so the answer is
// false.
bool XSettingsMenuBase::IsChanged()
{
    const XProfileSettings* settings = Settings();
    if (!settings)
        return false;
    uint8_t bytes[kRecordSize];
    settings->Write(bytes);
    return std::memcmp(bytes, s_backup, kRecordSize) != 0;
}

void XSettingsMenuBase::RestoreBackup()
{
    if (XProfileSettings* settings = Settings())
        settings->Read(s_backup, kRecordSize);
}

void XSettingsMenuBase::Activate()
{
    XOptionsMenuBase::Activate();
    // Taken before the derived screens add their widgets, so the copy holds the values from before
    // any callback or change. The buffer is shared, so activating another settings screen replaces
    // it.
    if (const XProfileSettings* settings = Settings())
        settings->Write(s_backup);
    m_saving = false;
}

// Leaves its outcome in m_saving. When it is true, Update keeps the screen open and closes it
// later; when it is false, the caller has to close the screen itself.
void XSettingsMenuBase::StartSave()
{
    XMenuHost* host = GetHost();
    XProfileData* profile = host ? host->GetProfile() : nullptr;
    if (!profile)
        return;
    // The record may be written now (and not read over it until this save is done).
    profile->SetSettingsSaving(true);
    // A save that could not start (no user data, a record that does not fit) is not waited
    // for: no task would ever answer, and the screen would never leave.
    m_saving = host->RequestSettingsSave();
    if (!m_saving)
        TraceMessage("the settings save could not start");
    // One that could not start for a reason the player should hear is told as a failed save:
    // the update then waits for the message before the screen closes.
    if (!m_saving && m_saveNotice.Holds(host, this))
        m_saving = true;
}

// The answer to the question asked on "B". Other kinds of message are ignored here.
void XSettingsMenuBase::OnMessageBoxResult(int kind, int button)
{
    if (kind != XMessageScreen::kQueryAcceptNewSettings)
        return;
    if (button == MENU_CONTROL_A) {
        PlayCue(kCueSelect);
        StartSave();
        // Lets a screen write what it keeps outside the record; the video screen writes its file
        // here. It runs before the screen can close, since closing may take the widgets it reads.
        SaveSettings();
        if (!m_saving)
            OpenScreen(nullptr, true);
    } else if (button == MENU_CONTROL_B) {
        // Each widget puts back its own value. ApplySettings must follow, because callbacks have
        // already sent the rejected values to the running systems; the sound, for one, would keep
        // the new volumes.
        for (XOption* option : m_options)
            option->Revert();
        ApplySettings();
        OpenScreen(nullptr, true);
    }
}

void XSettingsMenuBase::Update()
{
    // While a save runs no input is handled. The screen stays until the flush reports that it is
    // done and no failure notice holds it, and only then closes.
    if (m_saving) {
        XMenuHost* host = GetHost();
        if (host && !host->FlushSettingsSave())
            return;
        if (m_saveNotice.Holds(host, this))
            return;
        m_saving = false;
        OpenScreen(nullptr, true);
        return;
    }
    ProcessMouseClicks();
    const int pressed = GetMenuPressedControl();
    // "A" on an unchanged record closes the screen without a save. With changes the save is
    // started, and the screen closes here only if there is nothing to wait for.
    if (pressed == MENU_CONTROL_A && !IsMessageBoxShown()) {
        if (!IsChanged()) {
            OpenScreen(nullptr, true);
            return;
        }
        PlayCue(kCueSelect);
        StartSave();
        if (!m_saving)
            OpenScreen(nullptr, true);
        return;
    }
    // Only a "B" with changes is caught here. Without changes it goes on to the base classes'
    // Update below.
    if (pressed == MENU_CONTROL_B && IsChanged() && !IsMessageBoxShown()) {
        PlayCue(kCueBack);
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ShowMessage(XMessageScreen::kQueryAcceptNewSettings, this);
        // This "B" has been answered by the question, so it is cleared before it can also act as a
        // plain back.
        if (g_pControlMgr)
            g_pControlMgr->GetGlobalState().controlEvent = 0;
        return;
    }
    // Rows must not change underneath an open message.
    if (IsMessageBoxShown())
        return;
    XOptionsMenuBase::Update();
    // Checked each frame, as the player may pick up or put down the gamepad while the screen is
    // open.
    const bool arrows = !IsGamepadActive();
    for (const XObjectHandle& arrow : {m_incr, m_decr}) {
        if (XSceneObject* image = arrow.Resolve())
            image->SetVisible(arrows);
    }
}

// ---- controller -------------------------------------------------------------------------------

namespace {

// The position is the scheme number kept in the settings record, from 0 to 6 with the custom
// scheme last. Reordering the keys would change the meaning of records already saved.
const char* const kSchemeKeys[] = {"ctrl_std_right", "ctrl_std_left", "ctrl_alt_right", "ctrl_alt_left",
                                   "ctrl_exp_right", "ctrl_exp_left", "ctrl_custom"};

// The nine button texts of the controller picture and the control each names.
struct XButtonLabel {
    // Also the name of the child text that RefreshButtonLabels looks up.
    const char* text;
    int control;
};
const XButtonLabel kButtonLabels[] = {{"A", XGAMEPAD_CONTROL_A},
                                      {"B", XGAMEPAD_CONTROL_B},
                                      {"X", XGAMEPAD_CONTROL_X},
                                      {"Y", XGAMEPAD_CONTROL_Y},
                                      {"RS", XGAMEPAD_CONTROL_RIGHT_THUMB},
                                      {"LB", XGAMEPAD_CONTROL_LEFT_SHOULDER},
                                      {"LT", XGAMEPAD_CONTROL_LEFT_TRIGGER},
                                      {"RB", XGAMEPAD_CONTROL_RIGHT_SHOULDER},
                                      {"RT", XGAMEPAD_CONTROL_RIGHT_TRIGGER}};

// The "Hud" key naming each action 0..12 on the controller picture.
const char* const kActionLabelKeys[kActionCount] = {"ch_unused",   "ch_unused", "ch_primary",  "ch_secondary",
                                                    "ch_snap",     "ch_snap_l", "ch_snap_r",   "ch_snapdir",
                                                    "ch_switch_l", "ch_switch_r", "ch_stance", "ch_jump",
                                                    "ch_hologram"};

// LoadScheme is a plain callback and is handed no screen, so the screen is looked up by name each
// time.
XControllerOptions* ControllerScreen()
{
    XObjectMgr* container = g_pInterfaceMgr ? g_pInterfaceMgr->GetInterfaceContainer() : nullptr;
    return container ? XCast<XControllerOptions>(container->FindObject("Controller_help", 0, TypeId::XControllerOptions))
                     : nullptr;
}

// Runs when the scheme widget changes or is refreshed. It loads the chosen control set into the
// global state, copies each action's control into the live bindings, and redraws the labels last,
// since these read the live bindings.
void LoadScheme()
{
    const XProfileSettings* settings = XSettingsMenuBase::Settings();
    if (!settings || !g_pControlMgr)
        return;
    // A scheme without a control set in the scene leaves the bindings as they are.
    XControllerState& live = g_pControlMgr->GetGlobalState();
    live.LoadControlSet(settings->scheme, g_pControlMgr->GetHost());
    for (int action = 0; action < kActionCount; ++action)
        SetLiveActionControl(action, live.GetActionControl(action));
    if (XControllerOptions* screen = ControllerScreen())
        screen->RefreshButtonLabels();
}

// Disabled and hidden are separate. Without a gamepad the scheme row stays visible but cannot be
// used, while the vibration row disappears.
void EnableRow(XMenuScreen& screen, const char* item, const char* value, bool enabled, bool shown)
{
    for (const char* name : {item, value}) {
        if (auto* text = XCast<XTextObject>(screen.FindChild(name, TypeId::XTextObject))) {
            text->SetDisabled(!enabled);
            text->SetVisible(shown);
        }
    }
}

} // namespace

void XControllerOptions::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kRows[] = {"Scheme", "InvertX", "InvertY", "LookSensitivity", "Scroll", "Vibration"};
        SetItems(kRows, 6, false);
    }
    const bool gamepad = IsGamepadActive();
    // Done on the first opening only, because MoveOptionsAside adds to the present positions: a
    // text at 100 moves to 500, and a second run would put it at 900.
    if (m_firstLayout) {
        m_firstLayout = false;
        if (auto* picture = XCast<XImageObject>(FindChild("Controller", TypeId::XImageObject)))
            picture->SetUniformScale(false);
        if (!gamepad)
            MoveOptionsAside();
    }
    if (XSceneObject* mappings = FindChild("Mappings", TypeId::XMenuGroup))
        mappings->SetVisible(gamepad);
    XSettingsMenuBase::Activate();
    // Added in the order of kRows above, so that each row number finds its own widget. Only the
    // scheme needs a callback; the other values are just stored in the record.
    if (XProfileSettings* settings = Settings()) {
        AddOption(new XListOptionFixed(kSchemeKeys, 7, settings->scheme), "Scheme_setting", &settings->scheme, LoadScheme);
        AddOption(new XBooleanOption(3, settings->invertX), "Invert_settingX", &settings->invertX, nullptr);
        AddOption(new XBooleanOption(3, settings->invertY), "Invert_settingY", &settings->invertY, nullptr);
        AddOption(new XPercentageOption(0, 1, settings->lookSensitivity), "LookSensitivity_setting",
                  &settings->lookSensitivity, nullptr);
        AddOption(new XBooleanOption(0, settings->scroll), "Scroll_setting", &settings->scroll, nullptr);
        AddOption(new XBooleanOption(0, settings->vibration), "Vibration_setting", &settings->vibration, nullptr);
    }
    // The scheme and vibration belong to gamepad play and the scroll row to mouse play.
    EnableRow(*this, "Scheme", "Scheme_setting", gamepad, true);
    EnableRow(*this, "Vibration", "Vibration_setting", gamepad, gamepad);
    EnableRow(*this, "Scroll", "Scroll_setting", !gamepad, !gamepad);
    static const char* const kHelpRows[] = {"InvertX", "InvertY", "LookSensitivity"};
    static const char* const kHelp[] = {"co_help_x", "co_help_y", "co_help_look"};
    static const char* const kHelpAlt[] = {"co_help_x_alt", "co_help_y_alt", "co_help_look_alt"};
    for (int i = 0; i < 3; ++i) {
        if (auto* text = XCast<XTextObject>(FindChild(kHelpRows[i], TypeId::XTextObject)))
            text->SetTraitText("Text.Help String ID", gamepad ? kHelp[i] : kHelpAlt[i]);
    }
    // Row 0 is the scheme, which has just been disabled, so the selection moves on to "InvertX".
    if (!gamepad && m_selection == 0)
        SelectItem(1);
    RefreshButtonLabels();
    // The scheme widget has already shown the stored scheme; without a gamepad this replaces it
    // with the standard name.
    if (!gamepad) {
        if (auto* scheme = XCast<XTextObject>(FindChild("Scheme_setting", TypeId::XTextObject)))
            scheme->SetStringId("ctrl_std_right", true);
    }
    CaptureRowGeometry("Scheme_setting", "Invert_settingX");
}

// Goes from control to action, the reverse of how bindings are set. If "A" is bound to action 11
// its text becomes "ch_jump". A control with no action, an action outside the table, or no live
// state gives "ch_unused".
void XControllerOptions::RefreshButtonLabels()
{
    const XControllerState* live = GetLiveControllerState();
    for (const XButtonLabel& label : kButtonLabels) {
        auto* text = XCast<XTextObject>(FindChild(label.text, TypeId::XTextObject));
        if (!text)
            continue;
        const int action = live ? live->FindAction(label.control) : -1;
        text->SetStringId(action >= 0 && action < kActionCount ? kActionLabelKeys[action] : "ch_unused", true);
    }
}

void XControllerOptions::MoveOptionsAside()
{
    auto* options = XCast<XMenuGroup>(FindChild("Options", TypeId::XMenuGroup));
    if (!options)
        return;
    // Without the controller picture the option rows take the middle of the screen.
    const XBackBufferScale scale = XBackBufferScale::Current();
    // Texts are moved in layout units, HUD objects in screen units. With a scaleX of 1.5 a text
    // moves by 400 and a HUD object by 600, so that they stay together.
    const float hudShift = scale.unscaled ? kOptionsShift : kOptionsShift * scale.scaleX;
    for (const TAutoPtr<XSceneObject>& owned : options->GetChildren()) {
        XSceneObject* child = owned.Get();
        if (auto* text = XCast<XTextObject>(child)) {
            text->GetPlacement().left += kOptionsShift;
        } else if (auto* hud = XCast<XHudObject>(child)) {
            Vec3 position = hud->GetPosition();
            position.x += hudShift;
            hud->SetPosition(position, false);
        }
    }
}

void XControllerOptions::Update()
{
    XSettingsMenuBase::Update();
    // The base Update may have opened another screen, and the rest must not act for a screen that
    // is no longer current.
    if (g_pInterfaceMgr && g_pInterfaceMgr->GetCurrentScreen() != this)
        return;
    XMenuHost* host = GetHost();
    XProfileData* profile = host ? host->GetProfile() : nullptr;
    // Set each frame over whatever the widget shows, because the name also depends on the
    // bindings. With a gamepad, default bindings and scheme 2 give "ctrl_alt_right"; edited
    // bindings or an index past the table give "ctrl_custom".
    if (auto* scheme = XCast<XTextObject>(FindChild("Scheme_setting", TypeId::XTextObject)); scheme && profile) {
        const XControlSet* defaults = g_pControlMgr ? g_pControlMgr->GetHost().GetControlSet(0) : nullptr;
        const bool standard = profile->IsControlAssignmentDefault(defaults);
        const uint8_t index = profile->GetSettings().scheme;
        if (IsGamepadActive())
            scheme->SetStringId(standard && index < 7 ? kSchemeKeys[index] : "ctrl_custom", true);
        else
            scheme->SetStringId(standard ? "ctrl_std_right" : "ctrl_custom", true);
    }
    if (GetMenuPressedControl() == MENU_CONTROL_X && !IsMessageBoxShown()) {
        OpenScreenByName("ControlEditor", true);
        return;
    }
    PlaceArrows(-2);
}

// The profile is reset first, as the base then refreshes the widgets, and the scheme's callback
// loads whatever scheme the record holds at that moment.
void XControllerOptions::ApplyOptions()
{
    XMenuHost* host = GetHost();
    if (XProfileData* profile = host ? host->GetProfile() : nullptr)
        profile->ResetControlSettings();
    XOptionsMenuBase::ApplyOptions();
}

// ---- audio ------------------------------------------------------------------------------------

void XAudioOptions::ApplyVolumes()
{
    // Serves both as the callback of the three rows and as the way to put reverted values back
    // into the sound.
    const XProfileSettings* settings = Settings();
    if (!settings || !g_pGameSound)
        return;
    XSoundVolumeOptions volumes;
    // Negative volumes become 0 before the cast; as an unsigned number -1 would turn into
    // 4294967295.
    volumes.m_effectsVolume = static_cast<uint32_t>(settings->effectsVolume < 0 ? 0 : settings->effectsVolume);
    volumes.m_musicVolume = static_cast<uint32_t>(settings->musicVolume < 0 ? 0 : settings->musicVolume);
    volumes.m_voiceVolume = static_cast<uint32_t>(settings->voiceVolume < 0 ? 0 : settings->voiceVolume);
    g_pGameSound->ApplyVolumeSettings(volumes);
}

void XAudioOptions::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kRows[] = {"SFX_Vol", "Music_Vol", "Voice_Vol"};
        SetItems(kRows, 3, false);
    }
    XSettingsMenuBase::Activate();
    if (XProfileSettings* settings = Settings()) {
        // Three rows share one callback, as it sends all three volumes together.
        AddOption(new XPercentageOption(0, 5, settings->effectsVolume), "SFX_Vol_setting", &settings->effectsVolume,
                  ApplyVolumes);
        AddOption(new XPercentageOption(0, 5, settings->musicVolume), "Music_Vol_setting", &settings->musicVolume,
                  ApplyVolumes);
        AddOption(new XPercentageOption(0, 5, settings->voiceVolume), "Voice_Vol_setting", &settings->voiceVolume,
                  ApplyVolumes);
    }
    CaptureRowGeometry("SFX_Vol_setting", "Music_Vol_setting");
}

void XAudioOptions::Update()
{
    XSettingsMenuBase::Update();
    PlaceArrows(5);
}

// Called after the widgets have reverted: the sound still plays at the rejected volumes until it
// is told the old ones.
void XAudioOptions::ApplySettings()
{
    ApplyVolumes();
}

void XAudioOptions::ApplyOptions()
{
    if (XProfileSettings* settings = Settings()) {
        // Written to the record before the base call, which makes the sliders show it.
        settings->effectsVolume = settings->musicVolume = settings->voiceVolume = 75;
        ApplyVolumes();
    }
    XOptionsMenuBase::ApplyOptions();
}

// ---- video ------------------------------------------------------------------------------------

void XVideoOptions::ApplyFieldOfView()
{
    const XProfileSettings* settings = Settings();
    XInterfaceHost* host = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    XCamera* camera = host ? host->GetLocalPlayerCamera() : nullptr;
    // Only the low byte counts, the same byte the widget is bound to. It is turned from degrees
    // into radians: 90 * 0.017453292 is about 1.571.
    if (settings && camera)
        camera->SetFieldOfView(static_cast<float>(settings->fieldOfView & 0xFF) * 0.017453292f, true);
}

void XVideoOptions::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kRows[] = {"Resolution", "FOV", "Glow", "Refraction", "FullScreen"};
        SetItems(kRows, 5, false);
    }
    XSettingsMenuBase::Activate();
    XMenuHost* host = GetHost();
    XProfileSettings* settings = Settings();
    if (settings && host) {
        uint8_t* modeChoice = host->GetDisplayModeChoice();
        AddOption(new XListOptionResolutions(*modeChoice), "Resolution_setting", modeChoice, nullptr);
        // The widget changes a single byte, and the first byte of the field is its low one on a
        // little-endian machine.
        auto* fieldOfView = reinterpret_cast<uint8_t*>(&settings->fieldOfView);   // its low byte
        AddOption(new XIncrementOption(120, 65), "FOV_setting", fieldOfView, ApplyFieldOfView);
        AddOption(new XBooleanOption(0, settings->glow), "Glow_setting", &settings->glow, nullptr);
        AddOption(new XBooleanOption(0, settings->refraction), "Refraction_setting", &settings->refraction, nullptr);
        uint8_t* fullScreen = host->GetFullScreenChoice();
        AddOption(new XBooleanOption(1, *fullScreen), "FullScreen_setting", fullScreen, nullptr);
    }
    CaptureRowGeometry("Resolution_setting", "FOV_setting");
    if (XListOptionResolutions* resolutions = Resolutions())
        resolutions->SelectCurrentMode();
}

// The resolution widget has to be added first in Activate for this to find it. With no widgets
// GetOption gives null, and the cast passes that on.
XListOptionResolutions* XVideoOptions::Resolutions() const
{
    return dynamic_cast<XListOptionResolutions*>(GetOption(0));
}

void XVideoOptions::Update()
{
    // Comes before the base Update, because "A" may close the screen there and the mode list is
    // read from a widget. The test for a running save keeps further presses from writing the file
    // again.
    if (GetMenuPressedControl() == MENU_CONTROL_A && !IsSaving() && !IsMessageBoxShown())
        WriteVideoSettings();
    PlaceArrows(5);
    XSettingsMenuBase::Update();
}

void XVideoOptions::ApplySettings()
{
    ApplyFieldOfView();
}

void XVideoOptions::SaveSettings()
{
    WriteVideoSettings();
}

// All defaults are in place before the base call: it refreshes the widgets, and the full screen
// row shows the 1 written here.
void XVideoOptions::ApplyOptions()
{
    if (XProfileSettings* settings = Settings())
        settings->ResetDisplayPart();
    if (XListOptionResolutions* resolutions = Resolutions())
        resolutions->SelectCurrentMode();
    if (XMenuHost* host = GetHost())
        *host->GetFullScreenChoice() = 1;
    XOptionsMenuBase::ApplyOptions();
}

// An empty list, as when the widget is missing, gives the running mode for every index; so does a
// negative index.
XDisplayMode XVideoOptions::SelectedMode(const TArray<XDisplayMode>& modes, int index, const XDisplayMode& running)
{
    return index >= 0 && index < modes.GetCount() ? modes[index] : running;
}

// 1920 is 0x780 and is stored as 80 07 00 00; 1080 is 0x438 and is stored as 38 04 00 00. The
// shifts make the byte order independent of the machine.
std::array<uint8_t, 9> XVideoOptions::FileBytes(const XDisplayMode& mode, bool fullScreen)
{
    std::array<uint8_t, 9> bytes{};
    for (int b = 0; b < 4; ++b) {
        bytes[b] = static_cast<uint8_t>(static_cast<uint32_t>(mode.width) >> (8 * b));
        bytes[4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(mode.height) >> (8 * b));
    }
    bytes[8] = fullScreen ? 1 : 0;
    return bytes;
}

bool XVideoOptions::WriteFile(const XDisplayMode& mode, bool fullScreen)
{
    XPath path;
    if (!XSteamWorksMgr::GetUserFolder(path) || !path.Append("\\kelsu.cfg"))
        return false;
    const std::array<uint8_t, 9> bytes = FileBytes(mode, fullScreen);
    // Replaced whole: a temporary, then the rename.
    os::FileHandle file = os::OpenFile(path.GetText(), os::FileMode::Replace);
    if (file == os::kInvalidFile)
        return false;
    const bool written = os::WriteFile(file, bytes.data(), bytes.size());
    // The file is closed even after a failed write, and the close is told how the write went.
    // Success needs both to have worked.
    return os::CloseFile(file, written) && written;
}

void XVideoOptions::WriteVideoSettings()
{
    XDisplayMode running;
    // If the display mode cannot be read, the screen size stands in for it.
    if (g_pGraphics && !g_pGraphics->GetDisplayMode(running.width, running.height)) {
        running.width = g_pGraphics->GetScreenWidth();
        running.height = g_pGraphics->GetScreenHeight();
    }
    XMenuHost* host = GetHost();
    const int index = host ? *host->GetDisplayModeChoice() : 0;
    const bool fullScreen = host && *host->GetFullScreenChoice() != 0;
    TArray<XDisplayMode> modes;
    if (const XListOptionResolutions* resolutions = Resolutions())
        for (const XListOptionResolutions::Mode& mode : resolutions->GetModes())
            modes.Add(XDisplayMode{mode.width, mode.height});
    const XDisplayMode selected = SelectedMode(modes, index, running);
    // Without a written file there is no new choice to announce, so no message follows.
    if (!WriteFile(selected, fullScreen))
        return;
    // A change of width, height or full screen each suffices: going from 1920 by 1080 in a window
    // to the same size in full screen also shows the message.
    const bool differs = selected.width != running.width || selected.height != running.height
                         || fullScreen != (host && host->IsFullScreen());
    if (differs && g_pInterfaceMgr)
        g_pInterfaceMgr->ShowMessage(kMessageResolution, this);
}
