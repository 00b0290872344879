#include "core/XPerfTimer.h"

#include "platform/os/PerformanceCounter.h"

void XPerfTimer::Start()
{
    m_frequency = os::QueryPerformanceFrequency();
    m_start = os::QueryPerformanceCounter();
}

void XPerfTimer::Sample()
{
    m_now = os::QueryPerformanceCounter();
}

float XPerfTimer::GetElapsedMs() const
{
    return static_cast<float>(static_cast<double>(m_now - m_start) / static_cast<double>(m_frequency) * 1000.0);
}
