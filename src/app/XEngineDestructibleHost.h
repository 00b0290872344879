#pragma once
// XEngineDestructibleHost, the engine's side of what the destructible actions ask above the
// items (game/items/XDestructibleActionHost.h): the game manager's campaign mode, the
// party's local player (its score multiplier, streak, skill levels and score) and the main
// HUD's fading texts. Game thread only.

#include "game/items/XDestructibleActionHost.h"

class XEngineDestructibleHost final : public XDestructibleActionHost {
public:
    bool IsCampaignMode() const override;
    bool IsLocalPlayer(const XSceneObject* object) const override;
    int GetLocalPlayerStreakCount() const override;
    int GetLocalPlayerScoreMultiplierLevel() const override;
    int GetLocalPlayerSkillLevel(int skill) const override;
    void AddLocalPlayerScore(int category, int points) override;
    void PlayMainHudFadeText(const char* id, float duration, float fadeTime) override;
};
