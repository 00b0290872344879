#pragma once
// XInputHost, what the control manager asks of the subsystems above it: the engine's input
// switch, the application's focus, the Steam overlay, the interface's screens, the game mode,
// the party's players and the scene's control sets. The engine installs its own; the base
// answers as a machine with none of them (input on, focused, no overlay, no screen, no
// player, no control set). Game thread.

class XControlSet;
class XControllerRumble;
struct XControllerState;

class XInputHost {
public:
    virtual ~XInputHost() = default;

    // engine and application
    virtual bool IsInputDisabled() const { return false; }
    // Full screen or the active application: keyboard input counts only then.
    virtual bool IsApplicationActive() const { return true; }
    virtual bool IsOverlayActive() const { return false; }
    virtual float GetMouseMultiplier() const { return 1.0f; }
    // A left click makes the main frame the active window.
    virtual void ActivateMainWindow() {}

    // interface and game flow
    virtual bool IsFrontEndShown() const { return false; }
    // The controls editor (type 230 or derived) is the current front-end screen.
    virtual bool IsControlEditorShown() const { return false; }
    virtual int GetGameMode() const { return 1; }
    virtual void PlayMenuMoveSound() {}

    // the party: players 0..count-1, the first is the local player
    virtual int GetPlayerCount() const { return 0; }
    virtual XControllerState* GetPlayerState(int) { return nullptr; }
    virtual XControllerRumble* GetPlayerRumble(int) { return nullptr; }
    virtual bool IsPlayerVibrationOn(int) const { return true; }
    virtual bool IsPlayerControlDisabled(int) const { return false; }
    virtual bool IsPlayerInvertX(int) const { return false; }
    virtual bool IsPlayerInvertY(int) const { return false; }

    // the scene's control sets, the first is the default
    virtual int GetControlSetCount() const { return 0; }
    virtual const XControlSet* GetControlSet(int) const { return nullptr; }
};
