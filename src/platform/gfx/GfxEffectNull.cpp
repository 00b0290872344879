/*
 * Stands in for a drawing backend by counting effect calls and, on request, logging them with a
 * copy of the parameter words, which the Event methods read back by handle.
 */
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
    // Counted even while recording is off.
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

template <class T>
T GfxEffectNull::EventWord(const GfxNullEffectEvent& event, GfxEffectHandle parameter, uint32_t word) const
{
    uint32_t offset, words;
    // Events logged without words have an empty list, so they give 0 here too.
    if (!GetValueRange(parameter, offset, words) || word >= words || offset + word >= event.words.size())
        return T{};
    T value;
    // Copies the bits unconverted, so T must be four bytes wide.
    std::memcpy(&value, &event.words[offset + word], 4);
    return value;
}

float GfxEffectNull::EventFloat(const GfxNullEffectEvent& event, GfxEffectHandle parameter, uint32_t word) const
{
    return EventWord<float>(event, parameter, word);
}

int32_t GfxEffectNull::EventInt(const GfxNullEffectEvent& event, GfxEffectHandle parameter, uint32_t word) const
{
    return EventWord<int32_t>(event, parameter, word);
}
