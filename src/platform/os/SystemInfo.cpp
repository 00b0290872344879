/*
 * Asks sysconf, the scheduler and the monotonic clock; where sysconf gives no positive number, a
 * fixed value is used.
 */
#include "platform/os/SystemInfo.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace os {

size_t PageSize()
{
    // Worked out on the first call and kept.
    static const size_t size = [] {
        long value = sysconf(_SC_PAGESIZE);
        return value > 0 ? static_cast<size_t>(value) : size_t{4096};
    }();
    return size;
}

int ProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

bool PinCurrentThreadToFirstProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}

uint32_t GetTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast keeps the low 32 bits, so the unsigned difference of two counts stays right across
    // one wrap.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

} // namespace os
