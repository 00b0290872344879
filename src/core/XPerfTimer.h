#pragma once
// A millisecond stopwatch on the performance counter, or on a counter of its own that the
// caller passes (the network layer's clock, which tests drive by hand): Start, then Sample
// whenever the elapsed time is wanted. It reads 0 from a Start until the next Sample.

#include <cstdint>

// A counter a timer can read in place of the performance counter.
class XPerfCounter {
public:
    virtual int64_t GetFrequency() const = 0;   // counts per second
    virtual int64_t GetCount() const = 0;

protected:
    ~XPerfCounter() = default;
};

class XPerfTimer {
public:
    void Start();
    void Sample();
    void Start(const XPerfCounter& counter);
    void Sample(const XPerfCounter& counter);
    // Reads a very long span until the next Start.
    void Expire();
    float GetElapsedMs() const;
    // The counter's reading at which the elapsed time reaches 'ms' (the reading of the last
    // Start's counter; far back once expired).
    int64_t GetCountAfterMs(float ms) const;

private:
    int64_t m_frequency = 1;
    int64_t m_start = 1;
    int64_t m_now = 1;
};
