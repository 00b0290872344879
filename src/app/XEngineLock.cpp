/*
 * Touches the critical section only when the atomic depth moves between 0 and 1.
 */
#include "app/XEngineLock.h"

std::atomic<int32_t> g_nEngineLockDepth{0};

os::CriticalSection& GetEngineLock()
{
    static os::CriticalSection lock;
    return lock;
}

void LockEngine()
{
    if (g_nEngineLockDepth.fetch_add(1) + 1 == 1)
        GetEngineLock().Enter();
}

void UnlockEngine()
{
    if (g_nEngineLockDepth.fetch_sub(1) - 1 == 0)
        GetEngineLock().Leave();
}
