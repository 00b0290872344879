/*
 * Holds the process-wide animation settings, reads the engine clocks and draws jitter numbers from
 * a private state.
 */
#include "anim/XAnimWorld.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"

#include <cstring>

uint32_t XAnimJitterRandom::s_state = kSharedRandomStartState;

XAnimWorld& XAnimWorld::Get()
{
    static XAnimWorld world;
    return world;
}

void XAnimWorld::Reset()
{
    // Assigns over the single record, so references from Get stay valid.
    Get() = XAnimWorld();
}

float XAnimWorld::RealTime()
{
    return g_pEngineClocks ? g_pEngineClocks->m_fRealTime : 0.0f;
}

float XAnimWorld::GameTime()
{
    return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f;
}

float XAnimWorld::WorldStep()
{
    return g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f;
}

float XAnimJitterRandom::Random01()
{
    s_state = s_state * 1664525u + 1013904223u;
    // The exponent of 1.0 with random mantissa bits gives [1, 2): mantissa 0x400000 is 1.5,
    // returned as 0.5.
    const uint32_t bits = 0x3F800000u | (s_state & 0x007FFFFFu);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value - 1.0f;
}
