#pragma once
// XMainHudCalls, what the layers below the menus ask of the main HUD, which lies above them:
// its fade texts, its results flag, its "WaitingForNextRound" text, the bonus level's
// count-down, its hold on the player camera and its aim target. The main HUD implements it,
// installs itself when it is made and uninstalls itself when it goes; callers reach it through
// Installed(), which is null while there is none. Game thread only.

#include "core/XVector.h"

class XMainHudCalls {
public:
    // The main HUD installed now, or null.
    static XMainHudCalls* Installed();
    // The first main HUD made stays installed until it goes (a second one made meanwhile, as a
    // tool or a test may make, is not reached). Uninstalling one that is not installed does
    // nothing.
    static void Install(XMainHudCalls* hud);
    static void Uninstall(XMainHudCalls* hud);

    // The fade and tutorial texts hidden.
    virtual void ClearFadeTexts() = 0;
    // Set while a results screen is shown over the level.
    virtual void SetResultsFlag(bool shown) = 0;
    virtual void ShowWaitingForNextRound(bool shown) = 0;
    // The bonus level's count-down, started from that many seconds.
    virtual void StartStopwatch(float seconds) = 0;
    // The fade text of a "Hud" string id on the ordinary box.
    virtual void ShowFadeText(const char* id, float displayTime, float fadeTime) = 0;
    // While the HUD holds the view the player camera stands still.
    virtual bool IsViewHeld() const = 0;
    // The velocity of the object the player aims at; false when it aims at none.
    virtual bool GetAimTargetVelocity(Vec3& velocity) const = 0;

protected:
    ~XMainHudCalls() = default;
};
