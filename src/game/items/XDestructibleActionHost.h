#pragma once
// XDestructibleActionHost, what the destructible actions ask of the game above the items: the
// game manager's campaign mode, the party's local player (its streak of scab-plant
// destructions, score multiplier, skill levels and score) and the main HUD's fading texts. The
// engine publishes one; without it the game is not in campaign play and there is no local
// player. Game thread only.

class XSceneObject;

class XDestructibleActionHost {
public:
    virtual ~XDestructibleActionHost() = default;

    virtual bool IsCampaignMode() const = 0;
    // The party's first player is 'object'.
    virtual bool IsLocalPlayer(const XSceneObject* object) const = 0;
    // The tracking events of group 18 ("Scab Plant") in the local player's current streak.
    virtual int GetLocalPlayerStreakCount() const = 0;
    // 0 none, 1 double, 2 triple.
    virtual int GetLocalPlayerScoreMultiplierLevel() const = 0;
    // The local player's level of that SKILL_TYPE; 0 without a local player.
    virtual int GetLocalPlayerSkillLevel(int skill) const = 0;
    // Points in a SCORE_CATEGORY of the local player's score, without the HUD event.
    virtual void AddLocalPlayerScore(int category, int points) = 0;
    // The main HUD's fading text of a "Hud" string id on its ordinary box.
    virtual void PlayMainHudFadeText(const char* id, float duration, float fadeTime) = 0;

    static XDestructibleActionHost* Get() { return s_host; }
    static void Publish(XDestructibleActionHost* host) { s_host = host; }

private:
    static inline XDestructibleActionHost* s_host = nullptr;
};
