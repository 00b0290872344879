#pragma once
// XMainHudCalls, what the game manager's HUD link asks of the main HUD, which lies above the
// interface: its fade texts, its results flag, its "WaitingForNextRound" text and the bonus
// level's count-down. The main HUD implements it; the link finds it on g_pMainHud.
// Game thread only.

class XMainHudCalls {
public:
    // The fade and tutorial texts hidden.
    virtual void ClearFadeTexts() = 0;
    // Set while a results screen is shown over the level.
    virtual void SetResultsFlag(bool shown) = 0;
    virtual void ShowWaitingForNextRound(bool shown) = 0;
    // The bonus level's count-down, started from that many seconds.
    virtual void StartStopwatch(float seconds) = 0;

protected:
    ~XMainHudCalls() = default;
};
