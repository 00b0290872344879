#pragma once
// A millisecond stopwatch on the performance counter: Start, then Sample whenever the elapsed
// time is wanted.

#include <cstdint>

class XPerfTimer {
public:
    void Start();
    void Sample();
    float GetElapsedMs() const;

private:
    int64_t m_frequency = 1;
    int64_t m_start = 1;
    int64_t m_now = 1;
};
