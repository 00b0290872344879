#include "net/INetworkClock.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "platform/os/PerformanceCounter.h"

float XNetworkSystemClock::GetGameTime() const
{
    return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f;
}

double XNetworkSystemClock::GetRealTimeMs() const
{
    return static_cast<double>(os::QueryPerformanceCounter()) * 1000.0 /
           static_cast<double>(os::QueryPerformanceFrequency());
}
