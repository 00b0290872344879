#pragma once
// XInputHost, what the control manager asks of the subsystems above it: the engine's input
// switch, the application's focus, the Steam overlay, the interface's screens, the menu move
// cue, the party's players and the scene's control sets. The engine installs its own; without an
// engine the control manager answers with XAbsentInputHost. Game thread.

class XControlSet;
class XControllerRumble;
struct XControllerState;

class XInputHost {
public:
    virtual ~XInputHost() = default;

    // engine and application
    virtual bool IsInputDisabled() const = 0;
    // Full screen or the active application: keyboard input counts only then.
    virtual bool IsApplicationActive() const = 0;
    virtual bool IsOverlayActive() const = 0;
    // The factor that scales mouse movement before it reaches the look axes.
    virtual float GetMouseMultiplier() const = 0;
    // A left click makes the main frame the active window.
    virtual void ActivateMainWindow() = 0;

    // interface and game flow
    virtual bool IsFrontEndShown() const = 0;
    // The controls editor (type 230 or derived) is the current front-end screen.
    virtual bool IsControlEditorShown() const = 0;
    // A menu list moved: the menu move cue.
    virtual void PlayMenuMoveSound() = 0;

    // the party: players 0..count-1, the first is the local player
    virtual int GetPlayerCount() const = 0;
    virtual XControllerState* GetPlayerState(int player) = 0;
    virtual XControllerRumble* GetPlayerRumble(int player) = 0;
    virtual bool IsPlayerVibrationOn(int player) const = 0;
    virtual bool IsPlayerControlDisabled(int player) const = 0;
    virtual bool IsPlayerInvertX(int player) const = 0;
    virtual bool IsPlayerInvertY(int player) const = 0;

    // the scene's control sets, the first is the default
    virtual int GetControlSetCount() const = 0;
    virtual const XControlSet* GetControlSet(int index) const = 0;
};
