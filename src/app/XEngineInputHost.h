#pragma once
// XEngineInputHost, the engine's side of what the control manager asks above it: the party's
// players (their controller states, rumbles, vibration options, control flags and look
// inversion) and the scene's control sets (its "Control Sets" list, in file order). The engine switch, focus, overlay and screens keep the base's
// answers. Game thread only.

#include "input/XInputHost.h"

class XPlayerUser;

class XEngineInputHost : public XInputHost {
public:
    int GetPlayerCount() const override;
    XControllerState* GetPlayerState(int player) override;
    XControllerRumble* GetPlayerRumble(int player) override;
    bool IsPlayerVibrationOn(int player) const override;
    bool IsPlayerControlDisabled(int player) const override;
    int GetControlSetCount() const override;
    const XControlSet* GetControlSet(int index) const override;

private:
    static XPlayerUser* Player(int player);
};
