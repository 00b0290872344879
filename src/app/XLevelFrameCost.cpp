/*
 * Times an area's load, the preparation of its first frame and its first played frames, and traces
 * them in two lines. EndPreparation starts the measuring, EndFrame reports and finally stops it.
 * The preparation must lie between BeginFrame and EndFrame, as BeginFrame clears the time to be
 * excluded.
 */
#include "app/XLevelFrameCost.h"

#include "core/XTrace.h"
#include "platform/os/PerformanceCounter.h"

#include <algorithm>
#include <cstdio>

double XLevelFrameCost::SecondsSince(int64_t start)
{
    // Without a counter frequency every duration is 0 instead of a division by zero.
    const int64_t frequency = os::QueryPerformanceFrequency();
    return frequency > 0 ? double(os::QueryPerformanceCounter() - start) / double(frequency) : 0.0;
}

void XLevelFrameCost::BeginLoad()
{
    m_start = os::QueryPerformanceCounter();
}

void XLevelFrameCost::EndLoad()
{
    m_loadSeconds = SecondsSince(m_start);
}

void XLevelFrameCost::BeginPreparation()
{
    // The load uses m_start too, so EndLoad has to come before this.
    m_start = os::QueryPerformanceCounter();
    m_lastShown = m_start;
    m_slices = 0;
    m_loadingDraws = 0;
    m_longestStill = 0.0;
}

void XLevelFrameCost::NoteLoadingScreenDrawn()
{
    // The first gap runs from the preparation's start, the last one is closed by EndPreparation.
    m_longestStill = std::max(m_longestStill, SecondsSince(m_lastShown));
    m_lastShown = os::QueryPerformanceCounter();
    ++m_loadingDraws;
}

void XLevelFrameCost::EndPreparation(const char* areaName)
{
    m_longestStill = std::max(m_longestStill, SecondsSince(m_lastShown));
    m_preparationSeconds = SecondsSince(m_start);
    // EndFrame subtracts this: a 1.0 s frame holding a 0.9 s preparation counts as 0.1 s.
    m_frameExcluded += m_preparationSeconds;
    m_areaName = areaName ? areaName : "";
    m_framesSeen = 0;
    m_laterMax = m_laterSum = 0.0;
}

void XLevelFrameCost::BeginFrame()
{
    m_frameStart = os::QueryPerformanceCounter();
    m_frameExcluded = 0.0;
}

void XLevelFrameCost::EndFrame()
{
    if (!IsMeasuring()) {
        m_loadSeconds = -1.0;   // a load that prepared no new area (a restart)
        return;
    }
    const double seconds = SecondsSince(m_frameStart) - m_frameExcluded;
    if (m_framesSeen++ == 0) {
        char load[48] = "";
        if (m_loadSeconds >= 0.0)
            std::snprintf(load, sizeof(load), "loaded in %.3f s, ", m_loadSeconds);
        char slices[128] = "";
        if (m_slices > 1)
            std::snprintf(slices, sizeof(slices), " in %d slices, the loading screen drawn %d times, at most %.3f s apart",
                          m_slices, m_loadingDraws, m_longestStill);
        TraceMessage("level %s: %sfirst frame prepared in %.3f s%s, first frame %.3f s", m_areaName.GetText(), load,
                     m_preparationSeconds, slices, seconds);
        m_loadSeconds = -1.0;
        return;
    }
    m_laterMax = std::max(m_laterMax, seconds);
    m_laterSum += seconds;
    // The count includes the first frame, so 30 later frames are complete at 31.
    if (m_framesSeen == kFramesAfterFirst + 1) {
        TraceMessage("level %s: the next %d frames at most %.3f s, on average %.3f s", m_areaName.GetText(),
                     kFramesAfterFirst, m_laterMax, m_laterSum / kFramesAfterFirst);
        m_framesSeen = -1;
    }
}
