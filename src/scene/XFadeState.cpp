/*
 * Drives one object's alpha linearly between two game-time stamps. Start sets the stamps and
 * Update turns the current time into alpha, with an end stamp of 0 standing for idle.
 */
#include "scene/XFadeState.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "scene/XPlacedObject.h"

float XFadeState::Now() { return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f; }

void XFadeState::Start(bool fadeIn, float duration, bool removeWhenDone)
{
    if (fadeIn == m_owner->IsVisible())
        return;
    if (fadeIn) {
        m_owner->SetVisible(true, false);
        m_alpha = 0.0f;
    }
    m_fadeIn = fadeIn;
    m_removeWhenDone = removeWhenDone;
    m_start = Now();
    m_end = m_start + duration;
}

bool XFadeState::Update()
{
    if (m_end == 0.0f)
        return true;
    const float now = Now();
    if (now < m_end) {
        const float t = (now - m_start) / (m_end - m_start);
        m_alpha = m_fadeIn ? t : 1.0f - t;
        return true;
    }
    // Alpha returns to 1 after a fade-out too, so the object hidden below is opaque if it is later
    // shown without a fade.
    m_alpha = 1.0f;
    m_end = 0.0f;
    if (m_fadeIn)
        return true;
    m_owner->SetVisible(false, true);
    if (m_removeWhenDone)
        m_owner->MarkForDelete();
    return false;
}

void XFadeState::Reset()
{
    m_alpha = 1.0f;
    m_start = m_end = 0.0f;
    m_fadeIn = m_removeWhenDone = false;
}
