#include "platform/gfx/GfxEffectNull.h"

#include <cstring>

void GfxEffectNull::ResetCounts()
{
    for (uint32_t& count : m_calls)
        count = 0;
    m_valueChanges = 0;
}

void GfxEffectNull::Record(GfxNullEffectCall call, int technique, int pass, bool withWords)
{
    ++m_calls[static_cast<size_t>(call)];
    if (!m_recording)
        return;
    GfxNullEffectEvent event;
    event.call = call;
    event.technique = technique;
    event.pass = pass;
    if (withWords)
        event.words = GetWords();
    m_events.push_back(std::move(event));
}

float GfxEffectNull::EventFloat(const GfxNullEffectEvent& event, GfxEffectHandle parameter, uint32_t word) const
{
    uint32_t offset, words;
    if (!GetValueRange(parameter, offset, words) || word >= words || offset + word >= event.words.size())
        return 0.0f;
    float value;
    std::memcpy(&value, &event.words[offset + word], 4);
    return value;
}

int32_t GfxEffectNull::EventInt(const GfxNullEffectEvent& event, GfxEffectHandle parameter, uint32_t word) const
{
    uint32_t offset, words;
    if (!GetValueRange(parameter, offset, words) || word >= words || offset + word >= event.words.size())
        return 0;
    int32_t value;
    std::memcpy(&value, &event.words[offset + word], 4);
    return value;
}
