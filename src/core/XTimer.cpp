/*
 * Measures elapsed time as a clock reading minus a stored start. GetTime is virtual, so the same
 * arithmetic serves both clocks.
 */
#include "core/XTimer.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"

float XTimer::GetTime() const { return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f; }

float XRealTimer::GetTime() const { return g_pEngineClocks ? g_pEngineClocks->m_fRealTime : 0.0f; }

void XTimer::Start()
{
    m_start = GetTime();
    m_pausedAt = 0.0f;
}

void XTimer::StartWithOffset(float seconds)
{
    m_start = GetTime() + seconds;
    m_pausedAt = 0.0f;
}

void XTimer::Reset()
{
    m_start = 0.0f;
    m_pausedAt = 0.0f;
}

void XTimer::Pause() { m_pausedAt = GetTime(); }

void XTimer::Resume()
{
    if (m_pausedAt > 0.0f) {
        // Started at 10, paused at 14 and resumed at 20, the start moves to 16 and elapsed time
        // continues from 4.
        m_start += GetTime() - m_pausedAt;
        m_pausedAt = 0.0f;
    }
}

float XTimer::GetElapsed() const { return (m_pausedAt != 0.0f ? m_pausedAt : GetTime()) - m_start; }
