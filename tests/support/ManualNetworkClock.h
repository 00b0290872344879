#pragma once
// A network clock that moves only when the test says so.

#include "net/INetworkClock.h"

class ManualNetworkClock final : public INetworkClock {
public:
    float GetGameTime() const override { return m_gameTime; }
    double GetRealTimeMs() const override { return m_realMs; }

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
