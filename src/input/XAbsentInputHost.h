#pragma once
// XAbsentInputHost, the input host of a control manager that no engine owns (a tool's, a test's,
// or one before the engine installs its own): a focused machine with input on, no overlay, no
// screen, no menu cue, the mouse unscaled, no player and no control set. Tests derive
// their hosts from it and override what they look at.

#include "input/XInputHost.h"

class XAbsentInputHost : public XInputHost {
public:
    bool IsInputDisabled() const override { return false; }
    bool IsApplicationActive() const override { return true; }
    bool IsOverlayActive() const override { return false; }
    float GetMouseMultiplier() const override { return 1.0f; }
    void ActivateMainWindow() override {}
    bool IsFrontEndShown() const override { return false; }
    bool IsControlEditorShown() const override { return false; }
    void PlayMenuMoveSound() override {}
    int GetPlayerCount() const override { return 0; }
    XControllerState* GetPlayerState(int /*player*/) override { return nullptr; }
    XControllerRumble* GetPlayerRumble(int /*player*/) override { return nullptr; }
    bool IsPlayerVibrationOn(int /*player*/) const override { return true; }
    bool IsPlayerControlDisabled(int /*player*/) const override { return false; }
    bool IsPlayerInvertX(int /*player*/) const override { return false; }
    bool IsPlayerInvertY(int /*player*/) const override { return false; }
    int GetControlSetCount() const override { return 0; }
    const XControlSet* GetControlSet(int /*index*/) const override { return nullptr; }
};
