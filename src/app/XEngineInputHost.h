#pragma once
// XEngineInputHost, the engine's side of what the control manager asks above it: the party's
// players (their controller states, rumbles, vibration options, control flags and look
// inversion) and the scene's control sets (its "Control Sets" list, in file order). The local
// player's vibration and look inversion come from the engine's settings record, the one the
// settings screens edit; without an engine they come from the player's profile (vibration on,
// no inversion). The input switch is the engine's, focus and the mouse multiplier the
// application's, the overlay the Steam services' and the menu move cue the game
// sound's. Game thread only.

#include "input/XInputHost.h"

class XEngineGame;
class XPlayerUser;
struct XProfileSettings;

class XEngineInputHost : public XInputHost {
public:
    XEngineInputHost() = default;
    explicit XEngineInputHost(XEngineGame& engine) : m_pEngine(&engine) {}

    // The engine's input-disabled flag.
    bool IsInputDisabled() const override;
    // The application runs full screen or is the active one.
    bool IsApplicationActive() const override;
    // The Steam overlay is shown.
    bool IsOverlayActive() const override;
    // The application's "MouseMult" setting, an index into {0.5, 1, 5, 10}.
    float GetMouseMultiplier() const override;
    static float MouseMultiplierOf(int index);
    void ActivateMainWindow() override;
    // UI cue 81.
    void PlayMenuMoveSound() override;

    int GetPlayerCount() const override;
    XControllerState* GetPlayerState(int player) override;
    XControllerRumble* GetPlayerRumble(int player) override;
    bool IsPlayerVibrationOn(int player) const override;
    bool IsPlayerControlDisabled(int player) const override;
    bool IsPlayerInvertX(int player) const override;
    bool IsPlayerInvertY(int player) const override;
    // The interface is in menu mode: its current screen is a front-end or in-game menu screen.
    bool IsFrontEndShown() const override;
    // The interface's current screen is the control editor (it binds mouse buttons).
    bool IsControlEditorShown() const override;
    int GetControlSetCount() const override;
    const XControlSet* GetControlSet(int index) const override;

private:
    static XPlayerUser* Player(int player);
    // The engine's settings record when 'player' is the local player.
    const XProfileSettings* LocalSettings(int player) const;

    XEngineGame* m_pEngine = nullptr;
};
