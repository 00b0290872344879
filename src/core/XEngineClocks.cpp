#include "core/XEngineClocks.h"

#include <algorithm>
#include <cmath>


void XEngineClocks::AdvanceRealTime(float rawStep)
{
    m_fFrameStep = rawStep;
    m_fRealTime += rawStep;
}

bool XEngineClocks::AdvanceGameTime(float rawStep, float timeScale, bool paused)
{
    const float step = std::min(rawStep, 0.1f) * timeScale;  // a frame never advances more than 0.1 s
    m_fFrameStep = step;
    if (paused)
        return false;
    m_fGameTime += step;
    m_nFrame30 = static_cast<int>(std::round(m_fGameTime * 30.0));  // halves away from zero
    return true;
}
