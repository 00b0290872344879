#pragma once
// The engine lock: one critical section shared by the two threads. The application thread
// takes it with LockEngine/UnlockEngine, which count nested use so that only the outermost
// call enters and leaves; the game thread only tries it from its idle handler and never waits.

#include "platform/os/CriticalSection.h"

#include <atomic>
#include <cstdint>

// Made on first use, so it exists before any static object that locks it.
os::CriticalSection& GetEngineLock();
extern std::atomic<int32_t> g_nEngineLockDepth;

void LockEngine();
void UnlockEngine();

// Holds the engine lock for a scope of the application thread.
class XEngineLockScope {
public:
    XEngineLockScope() { LockEngine(); }
    ~XEngineLockScope() { UnlockEngine(); }
    XEngineLockScope(const XEngineLockScope&) = delete;
    XEngineLockScope& operator=(const XEngineLockScope&) = delete;
};
