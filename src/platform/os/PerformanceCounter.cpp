/*
 * Reads the monotonic clock as one count of nanoseconds, so the frequency is a constant
 * 1000000000.
 */
#include "platform/os/PerformanceCounter.h"

#include <time.h>

namespace os {

int64_t QueryPerformanceCounter()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t QueryPerformanceFrequency()
{
    return 1000000000;
}

} // namespace os
