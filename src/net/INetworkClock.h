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

// The engine's game clock (0 while no engine clocks are installed) and the performance
// counter.
class XNetworkSystemClock final : public INetworkClock {
public:
    float GetGameTime() const override;
    double GetRealTimeMs() const override;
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
