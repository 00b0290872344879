/*
 * Stores raw counter readings and converts them only when asked. Start alone records the
 * frequency, so later Samples must read the same counter.
 */
#include "core/XPerfTimer.h"

#include "platform/os/PerformanceCounter.h"

void XPerfTimer::Start()
{
    m_frequency = os::QueryPerformanceFrequency();
    m_start = m_now = os::QueryPerformanceCounter();
}

void XPerfTimer::Sample()
{
    m_now = os::QueryPerformanceCounter();
}

void XPerfTimer::Start(const XPerfCounter& counter)
{
    m_frequency = counter.GetFrequency();
    m_start = m_now = counter.GetCount();
}

void XPerfTimer::Sample(const XPerfCounter& counter)
{
    m_now = counter.GetCount();
}

void XPerfTimer::Expire()
{
    // Far enough back for any span, near enough that the difference cannot overflow.
    m_start = INT64_MIN / 4;
}

int64_t XPerfTimer::GetCountAfterMs(float ms) const
{
    // At 1000000 counts per second, 250 ms lies 250000 counts after the start.
    return m_start + static_cast<int64_t>(static_cast<double>(ms) / 1000.0 * static_cast<double>(m_frequency));
}

float XPerfTimer::GetElapsedMs() const
{
    // Subtracting as integers first keeps small differences between huge readings exact.
    return static_cast<float>(static_cast<double>(m_now - m_start) / static_cast<double>(m_frequency) * 1000.0);
}
