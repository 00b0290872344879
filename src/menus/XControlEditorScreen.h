#pragma once
// XControlEditorScreen, the settings screen on which the player gives each game action a
// gamepad control or a key, for the device active when the screen opens. Choosing a row shows a
// prompt; the next control pressed (a pulled trigger counts) becomes that action's, taken from
// any action that held it. Edits act on the live bindings at once; "A" and "B" copy them into the
// settings record's stored assignment, which the settings logic saves or, after "No", restores.
// Leaving the screen puts the stored assignment back into the live bindings. Game thread only.

#include "core/XString.h"
#include "core/XTimer.h"
#include "menus/XOptionsMenus.h"

struct XControllerState;

class XControlEditorScreen : public XSettingsMenuBase {
    QDV_DECLARE_TYPE(XControlEditorScreen, TypeId::XControlEditorScreen)

public:
    static constexpr float kInputDelay = 0.25f;
    static constexpr int kGamepadRows = 13;
    static constexpr int kKeyboardRows = 28;
    // The rows' first action; row r edits action r + kFirstAction.
    static constexpr int kFirstAction = 2;
    // The gamepad rows of the two weapon cycles, which take a D-pad axis, not a control.
    static constexpr int kCyclePrimaryRow = 11;
    static constexpr int kCycleSecondaryRow = 12;

    ~XControlEditorScreen() override;

    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void RenderHudObjs() override;
    void ApplyOptions() override;
    void ApplySettings() override;

    // The prompt for the selected row; the next control pressed binds it.
    void StartChange();
    bool IsCapturing() const { return m_capturing; }
    bool IsGamepadMode() const { return m_gamepadMode; }
    int GetRowCount() const { return m_gamepadMode ? kGamepadRows : kKeyboardRows; }
    int GetSelectedRow() const;
    // The text a row shows in its cell (0 the action, 1 its control), as drawn.
    XWString GetCellText(int row, int cell) const;

    // The row's "Hud" key; null out of range.
    static const char* GetRowKey(bool gamepadMode, int row);
    // The live bindings into the settings record's stored assignment of the current mode.
    void StoreLiveBindings() const;

private:
    void EndCapture();
    void CaptureGamepad(int row);
    void CaptureKeyboard(int row);
    // The stored assignment of the current mode into the live bindings (an empty one changes
    // nothing).
    void ApplyStoredBindings() const;

    XObjectHandle m_controls;
    XObjectHandle m_device;
    XObjectHandle m_change;
    XObjectHandle m_prompt;
    XObjectHandle m_promptDialog;
    XObjectHandle m_devLeft;
    XObjectHandle m_devRight;
    XRealTimer m_inputDelay;
    bool m_capturing = false;
    bool m_gamepadMode = false;
};

// The controller state whose bindings the menus edit and show: the control manager's global
// state; null without a control manager.
XControllerState* GetLiveControllerState();
// Binds a gamepad action in the live state and in the local player's own state, so play and
// the prompts agree.
void SetLiveActionControl(int action, int control);
// The tag of a gamepad control ("[A]" .. "[RB]"), or the "Hud" string "ch_unused" for none and
// for any value without a tag.
XWString GetGamepadControlTag(int control);

// "GetGamepadControlString".
void RegisterControlEditorScriptFunctions();
