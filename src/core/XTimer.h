#pragma once
// XTimer and XRealTimer, the engine's stopwatches. They read no system clock: an XTimer reads
// the engine's game time, so it stops while the game is paused and follows the time scale;
// an XRealTimer reads real time and keeps running. Small values, copied freely; game thread.
// A start or pause time of exactly 0 means "not started" / "not paused", so a timer started
// while its clock still reads 0 counts as not started.

class XTimer {
public:
    XTimer() = default;

    // The clock this timer reads, in seconds.
    virtual float GetTime() const;

    // control
    void Start();
    // A positive offset makes the elapsed time start negative.
    void StartWithOffset(float seconds);
    void Reset();
    void Pause();
    // Continues from where it was paused; nothing when not paused.
    void Resume();

    // queries
    // (the pause time when paused, else now) - start; for a timer never started, the clock.
    float GetElapsed() const;
    bool IsRunning() const { return m_start != 0.0f && m_pausedAt == 0.0f; }
    bool IsPaused() const { return m_pausedAt != 0.0f; }
    // Also true for a timer never started once its clock reaches 'seconds'.
    bool HasElapsed(float seconds) const { return GetElapsed() >= seconds; }
    bool IsExpired(float seconds) const { return IsRunning() && GetElapsed() >= seconds; }
    bool IsRunningWithin(float seconds) const { return IsRunning() && GetElapsed() < seconds; }

protected:
    float m_start = 0.0f;
    float m_pausedAt = 0.0f;
};

class XRealTimer : public XTimer {
public:
    float GetTime() const override;
};
