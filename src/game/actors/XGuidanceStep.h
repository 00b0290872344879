#pragma once
// The frame's move of each guidance kind, inline: the shots' walk runs them once a shot a
// frame without a virtual call, and the kinds' Update entries run the same code.

#include "core/XRandom.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XGuidanceSystem.h"
#include "game/items/XItemAmmo.h"

#include <cmath>

inline float XGuidanceSystem::BeginStep(float now)
{
    const float dt = now - m_lastUpdate;
    m_lastUpdate = now;
    m_previous = m_current;
    return dt;
}

inline void XGuidanceSystemLinear::Move(float now)
{
    const float dt = BeginStep(now);
    const float step = m_ownerIsProjectile ? m_speed * dt : m_maxRange;
    m_current += m_direction * step;
}

inline void XGuidanceSystemLinearSpread::Move(float now)
{
    const float dt = BeginStep(now);
    const float step = m_owner.GetProjectile() ? m_speed * dt : m_maxRange;
    m_centre += m_direction * step;
    m_current = m_centre + m_offset * (m_coneSlope * step);
}

inline void XGuidanceSystemParabolic::Move(float now)
{
    BeginStep(now);
    const float t = m_lastUpdate - m_startTime;
    const Vec3 g(0.0f, 0.0f, kGravityZ);
    m_current = m_startPoint + m_startDirection * (t * m_speed) + g * (0.5f * t * t);
    m_velocity = m_startDirection * m_speed + g * t;
    m_direction = Unit(m_velocity);
}

inline void XGuidanceSystemRadial::Move(float now)
{
    const float age = m_lastUpdate - m_startTime;
    const float dt = BeginStep(now);
    const float step = m_speed * dt;
    if (!m_malfunction) [[likely]] {
        // By kind, not by a virtual call: every spiral asks every frame.
        if (m_kind == RADIAL)
            SpreadRadial();
        else
            static_cast<XGuidanceSystemConverging*>(this)->SpreadConverging();
    } else {
        const float f = m_spiralPeriod == 0.0f ? 1.0f : FastRandom::Random01() * 1.4f - 0.4f;
        m_spreadRadius += age * step * f;
    }
    m_centre += m_direction * step;
    if (m_spiral) {
        if (m_spiralPeriod > 0.0f) {
            const float turn = dt / m_spiralPeriod * kTwoPi;
            SetAngle(WrapAngle(m_angle + turn));
            if (m_malfunction)
                m_malfunctionTravel += m_spreadRadius * turn;
        } else if (m_malfunction) {
            m_malfunctionTravel += step;
        }
    }
    m_current = m_centre + (m_sideAxis * m_angleCos + m_upAxis * m_angleSin) * m_spreadRadius;
}

inline void XGuidanceSystemRadial::SpreadRadial()
{
    const float age = m_lastUpdate - m_startTime;
    if (m_divergenceTime > 0.0f && age <= m_divergenceTime) {
        const float f = age / m_divergenceTime;
        const XItemAmmo& def = m_owner.GetDefinition();
        m_spreadRadius = (1.0f - f) * def.GetSpreadRadiusInitial() + f * def.GetSpreadRadiusFinal();
    }
}

inline void XGuidanceSystemConverging::SpreadConverging()
{
    const XItemAmmo& def = m_owner.GetDefinition();
    const float D = def.GetDivergenceTime();
    const float C = def.GetConvergenceTime();
    const float age = m_lastUpdate - m_startTime;
    const float r = m_spreadRadius;
    const float dev = m_deviance;
    // A phase of zero length is over at once: no division by it.
    if (age <= D && D > 0.0f) {
        const float f = age / D;
        m_spreadRadius = std::sin(dev * 6.0f + age * 10.0f) * r * dev + (1.0f - f) * def.GetSpreadRadiusInitial() +
                         f * def.GetSpreadRadiusMax();
    } else if (age > D && age <= D + C && C > 0.0f) {
        const float b = (age - D) / C;
        const float g = 1.0f - b;
        m_spreadRadius = std::sin(age * g * 10.0f + dev * 6.0f) * dev * g * r + b * def.GetSpreadRadiusFinal() +
                         g * def.GetSpreadRadiusMax();
    } else if (age > D) {
        m_spreadRadius = def.GetSpreadRadiusFinal();
    }
}

inline bool XGuidanceSystem::Step(float now)
{
    // Tests, not a jump table: the frequent kinds reach their move without an indirect jump.
    if (m_kind == LINEAR)
        static_cast<XGuidanceSystemLinear*>(this)->Move(now);
    else if (m_kind == RADIAL || m_kind == CONVERGING)
        static_cast<XGuidanceSystemRadial*>(this)->Move(now);
    else if (m_kind == PARABOLIC)
        static_cast<XGuidanceSystemParabolic*>(this)->Move(now);
    else if (m_kind == LINEAR_SPREAD)
        static_cast<XGuidanceSystemLinearSpread*>(this)->Move(now);
    else {
        // Only a homing shot can lose its target and end in its move.
        static_cast<XGuidanceSystemHeatSeeking*>(this)->XGuidanceSystemHeatSeeking::Update();
        return !m_owner.IsExpired();
    }
    return true;
}
