/*
 * Reads the installed engine clocks and the platform's performance counter afresh on each call and
 * keeps no time of its own.
 */
#include "net/INetworkClock.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "platform/os/PerformanceCounter.h"

float XNetworkSystemClock::GetGameTime() const
{
    return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f;
}

int64_t XNetworkSystemClock::GetFrequency() const { return os::QueryPerformanceFrequency(); }

int64_t XNetworkSystemClock::GetCount() const { return os::QueryPerformanceCounter(); }
