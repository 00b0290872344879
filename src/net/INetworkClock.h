#pragma once
// The two clocks the network code reads: the engine's game clock (seconds; it stops while the
// game is paused) for resend and probe timing, and a real-time millisecond counter for the
// connections' stopwatches and the registry's expiry. Passed in, so tests drive time by hand.

class INetworkClock {
public:
    virtual ~INetworkClock() = default;
    virtual float GetGameTime() const = 0;
    virtual double GetRealTimeMs() const = 0;
};

// Game time from a float the engine keeps current (null reads 0), real time from the
// system's monotonic clock.
class XNetworkSystemClock final : public INetworkClock {
public:
    explicit XNetworkSystemClock(const float* gameTime = nullptr) : m_gameTime(gameTime) {}
    void SetGameTimeSource(const float* gameTime) { m_gameTime = gameTime; }
    float GetGameTime() const override { return m_gameTime ? *m_gameTime : 0.0f; }
    double GetRealTimeMs() const override;

private:
    const float* m_gameTime;
};

// A millisecond stopwatch on a clock's real time: Start, then Sample, then read the span
// between them. One that was never started reads as long expired.
class XNetworkStopwatch {
public:
    void Start(const INetworkClock& clock) { m_start = m_now = clock.GetRealTimeMs(); }
    void Sample(const INetworkClock& clock) { m_now = clock.GetRealTimeMs(); }
    // Reads a very large span until the next Start.
    void Expire() { m_start = -1e12; }
    float GetElapsedMs() const { return static_cast<float>(m_now - m_start); }

private:
    double m_start = -1e12;
    double m_now = 0.0;
};
