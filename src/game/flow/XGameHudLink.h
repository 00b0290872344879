#pragma once
// XGameHudLink, what the game manager and the rules ask of the interface manager and the main
// HUD, which sit above them. The HUD implements it; the engine installs it in the game manager.
// Without one the calls do nothing. Game thread only.

class XGameHudLink {
public:
    virtual ~XGameHudLink() = default;

    // Only the main HUD shown, and made the current screen (reset when another screen was).
    virtual void ShowOnlyMainHud() = 0;
    // The screen of that name made current; nothing when there is no such screen.
    virtual void GotoScreen(const char* name) = 0;
    virtual void PostHudEvent(int event, int argument) = 0;
    virtual void ResetHudObjects() = 0;
    // Every puzzle HUD (a trivia and the like) put away: the results of a level that ended on
    // a puzzle's answer stand alone.
    virtual void HidePuzzleHuds() = 0;
    virtual void OpenPauseMenu() = 0;
    // the main HUD
    virtual void ClearFadeTexts() = 0;
    virtual void SetResultsFlag(bool shown) = 0;
    virtual void ShowWaitingForNextRound(bool shown) = 0;
    // The bonus level's stopwatch, counting down from 'seconds'.
    virtual void StartStopwatch(float seconds) = 0;
};
