#pragma once
// The two clocks the network code reads: the engine's game clock (seconds; it stops while the
// game is paused) for resend and probe timing, and a real-time counter for the connections'
// stopwatches (XPerfTimer) and the registry's expiry. Passed in, so tests drive time by hand.

#include "core/XPerfTimer.h"

class INetworkClock : public XPerfCounter {
public:
    virtual ~INetworkClock() = default;
    virtual float GetGameTime() const = 0;
    // The real-time counter in milliseconds.
    double GetRealTimeMs() const { return static_cast<double>(GetCount()) * 1000.0 / static_cast<double>(GetFrequency()); }
};

// The engine's game clock (0 while no engine clocks are installed) and the performance
// counter.
class XNetworkSystemClock final : public INetworkClock {
public:
    float GetGameTime() const override;
    int64_t GetFrequency() const override;
    int64_t GetCount() const override;
};
