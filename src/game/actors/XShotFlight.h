#pragma once
// A shot's frame, inline: the manager's walk runs it once a shot a frame without a call, and
// the shots' Update entries run the same code. The rare cases are calls of their own.

#include "core/XGlobalManagers.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XGuidanceStep.h"
#include "game/items/XItemAmmo.h"

inline bool XAmmunition::Fly(float now)
{
    // The rare turns are marked so: the common path runs straight through. The range comes
    // first: of a shot within it nothing more is asked.
    if ((Guidance()->IsOutOfRange() && !m_tracer && !m_definition.IsDynamicOnImpact()) ||
        Guidance()->GetAge() > kMaxFlightTime) [[unlikely]]
        m_expired = true;
    if (m_expired) [[unlikely]]
        return RemoveExpired();
    if (m_dynamic) [[unlikely]]
        return UpdateDynamic();
    if (!Guidance()->Step(now)) [[unlikely]]
        return false;
    if (g_pParty)
        WarnParty();
    return true;
}

inline bool XProjectileAmmo::Frame(float now)
{
    if (!Fly(now))
        return false;
    if (m_projectile)
        m_projectile->SetPosition(Guidance()->GetCurrentPosition(), false);
    // Most shots never fade: no call for them.
    if (const float rate = m_definition.GetDissipationRate(); rate > 0.0f) [[unlikely]]
        UpdateDissipation(rate);
    if (g_pScene)
        TestFlightSegment();
    return true;
}

inline bool XNonProjectileAmmo::Frame(float now)
{
    if (!Fly(now))
        return false;
    if (m_tracerTimer.IsRunning())
        UpdateTracer();
    else
        FireInstant();
    return true;
}

inline bool XAmmunition::Advance(float now)
{
    // Both kinds are final: their frames inline here.
    if (m_projectileKind)
        return static_cast<XProjectileAmmo*>(this)->Frame(now);
    return static_cast<XNonProjectileAmmo*>(this)->Frame(now);
}
