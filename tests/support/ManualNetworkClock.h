#pragma once
// A network clock that moves only when the test says so; its real-time counter counts
// microseconds.

#include "net/INetworkClock.h"

#include <cmath>

class ManualNetworkClock final : public INetworkClock {
public:
    float GetGameTime() const override { return m_gameTime; }
    int64_t GetFrequency() const override { return 1000000; }
    int64_t GetCount() const override { return std::llround(m_realMs * 1000.0); }

    // Both clocks move together, as they do while the game is not paused.
    void Advance(float seconds)
    {
        m_gameTime += seconds;
        m_realMs += seconds * 1000.0;
    }
    void AdvanceRealOnly(double ms) { m_realMs += ms; }

private:
    float m_gameTime = 1.0f;
    double m_realMs = 1000.0;
};
