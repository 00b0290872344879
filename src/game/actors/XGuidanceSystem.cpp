#include "game/actors/XGuidanceSystem.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XParty.h"
#include "game/items/XItemAmmo.h"

#include <cmath>

namespace {


Vec3 Normal(const Vec3& v) { return v * (1.0f / (v.Length() + kNormalizeBias)); }

} // namespace

XGuidanceSystem::XGuidanceSystem(XAmmunition& owner) : m_owner(owner) {}

XGuidanceSystem* XGuidanceSystem::Create(XAmmunition& owner, int kind, float startAngle)
{
    switch (kind) {
    case LINEAR_SPREAD:
        return new XGuidanceSystemLinearSpread(owner);
    case PARABOLIC:
        return new XGuidanceSystemParabolic(owner);
    case RADIAL:
        return new XGuidanceSystemRadial(owner, startAngle);
    case CONVERGING:
        return new XGuidanceSystemConverging(owner, startAngle);
    case HEAT_SEEKING:
        return new XGuidanceSystemHeatSeeking(owner, startAngle);
    default:
        return new XGuidanceSystemLinear(owner);
    }
}

float XGuidanceSystem::Now() { return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f; }

const XItemAmmo& XGuidanceSystem::Definition() const { return m_owner.GetDefinition(); }

void XGuidanceSystem::Start(const Vec3& origin, const Vec3& direction, const Vec3& sideAxis)
{
    m_startPoint = m_current = m_previous = m_centre = origin;
    m_startDirection = m_direction = direction;
    m_startTime = m_lastUpdate = Now();
    m_speed = Definition().GetVelocity();
    m_velocity = direction * m_speed;
    m_maxRange = Definition().GetRange();
    m_sideAxis = Normal(sideAxis);
    m_upAxis = Normal(Cross(m_sideAxis, m_direction));
    m_ownerIsProjectile = m_owner.IsProjectile();
}

void XGuidanceSystem::SetSpeed(float speed)
{
    m_speed = speed;
    m_velocity = m_direction * speed;
}

float XGuidanceSystem::BeginStep()
{
    const float now = Now();
    const float dt = now - m_lastUpdate;
    m_lastUpdate = now;
    m_previous = m_current;
    return dt;
}

void XGuidanceSystem::Update() { BeginStep(); }

float XGuidanceSystem::DistanceFromStart() const { return (CentreOfTravel() - m_startPoint).Length(); }

void XGuidanceSystemLinear::Update()
{
    const float dt = BeginStep();
    const float step = m_ownerIsProjectile ? m_speed * dt : m_maxRange;
    m_current += m_direction * step;
}

XGuidanceSystemLinearSpread::XGuidanceSystemLinearSpread(XAmmunition& owner) : XGuidanceSystem(owner)
{
    m_coneAngle = FastRandom::Random01() * Definition().GetBlastConeAngle() * kDegreesToRadians;
    m_azimuth = FastRandom::Random01() * kTwoPi;
    m_coneSlope = std::atan(m_coneAngle * 0.5f);
}

void XGuidanceSystemLinearSpread::Start(const Vec3& origin, const Vec3& direction, const Vec3& sideAxis)
{
    XGuidanceSystem::Start(origin, direction, sideAxis);
    m_offset = m_sideAxis * std::cos(m_azimuth) + m_upAxis * std::sin(m_azimuth);
}

void XGuidanceSystemLinearSpread::Update()
{
    const float dt = BeginStep();
    const float step = m_owner.GetProjectile() ? m_speed * dt : m_maxRange;
    m_centre += m_direction * step;
    m_current = m_centre + m_offset * (m_coneSlope * step);
}

void XGuidanceSystemParabolic::Update()
{
    BeginStep();
    const float t = m_lastUpdate - m_startTime;
    const Vec3 g(0.0f, 0.0f, kGravityZ);
    m_current = m_startPoint + m_startDirection * (t * m_speed) + g * (0.5f * t * t);
    m_velocity = m_startDirection * m_speed + g * t;
    m_direction = Normal(m_velocity);
}

XGuidanceSystemRadial::XGuidanceSystemRadial(XAmmunition& owner, float startAngle) : XGuidanceSystem(owner)
{
    const XItemAmmo& def = Definition();
    m_travelsByCentre = true;
    SetAngle(startAngle);
    m_divergenceTime = def.GetDivergenceTime();
    m_spreadRadius = m_divergenceTime > 0.0f ? def.GetSpreadRadiusInitial() : def.GetSpreadRadiusFinal();
    m_spiralPeriod = def.GetSpiralPeriod();
    m_spiral = def.IsSpiral();
    if (FastRandom::Random01() < def.GetMalfunctionRate()) {
        if (FastRandom::Random01() < def.GetCatastrophicRatio())
            m_spiralPeriod = FastRandom::Random01() * 2.0f * m_spiralPeriod;
        else
            m_spiralPeriod = 0.0f;
        m_malfunction = true;
    }
}

void XGuidanceSystemRadial::SetAngle(float angle)
{
    m_angle = angle;
    m_angleCos = std::cos(angle);
    m_angleSin = std::sin(angle);
}

float XGuidanceSystemRadial::WrapAngle(float angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0f ? angle + kTwoPi : angle;
}

void XGuidanceSystemRadial::Update()
{
    const float age = m_lastUpdate - m_startTime;
    const float dt = BeginStep();
    const float step = m_speed * dt;
    if (!m_malfunction) {
        UpdateSpreadRadius();
    } else {
        const float f = m_spiralPeriod == 0.0f ? 1.0f : FastRandom::Random01() * 1.4f - 0.4f;
        m_spreadRadius += age * step * f;
    }
    m_centre += m_direction * step;
    m_current = m_centre;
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
    m_current += (m_sideAxis * m_angleCos + m_upAxis * m_angleSin) * m_spreadRadius;
}

void XGuidanceSystemRadial::UpdateSpreadRadius()
{
    const float age = m_lastUpdate - m_startTime;
    if (m_divergenceTime > 0.0f && age <= m_divergenceTime) {
        const float f = age / m_divergenceTime;
        const XItemAmmo& def = Definition();
        m_spreadRadius = (1.0f - f) * def.GetSpreadRadiusInitial() + f * def.GetSpreadRadiusFinal();
    }
}


XGuidanceSystemConverging::XGuidanceSystemConverging(XAmmunition& owner, float startAngle)
    : XGuidanceSystemRadial(owner, startAngle)
{
    m_deviance = (FastRandom::Random01() * 0.2f + 0.2f) * Definition().GetDevianceFactor();
}

void XGuidanceSystemConverging::UpdateSpreadRadius()
{
    const XItemAmmo& def = Definition();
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

XCombatant* XGuidanceSystemHeatSeeking::GetTarget() const { return m_target.ResolveAs<XCombatant>(); }

void XGuidanceSystemHeatSeeking::Update()
{
    if (m_target.IsNull()) {
        XGuidanceSystemConverging::Update();
        AcquireTarget();
        return;
    }
    XCombatant* target = GetTarget();
    if (!target || target->IsDead()) {
        // A target killed or deleted in flight ends the shot.
        m_owner.MarkExpired();
        return;
    }
    const float dt = BeginStep();
    const float step = m_speed * dt;
    const Vec3 to = target->GetTargetPoint() - m_current;
    const XItemAmmo& def = Definition();
    if (to.Length() < def.GetSeekLockRange())
        m_velocity = to;
    else
        m_velocity += Normal(to) * def.GetSeekAttractStrength();
    m_direction = Normal(m_velocity);
    m_current = m_previous + m_direction * step;
}

void XGuidanceSystemHeatSeeking::AcquireTarget()
{
    if (!g_pParty)
        return;
    const XItemAmmo& def = Definition();
    const XCombatant* shooter = m_owner.ResolveShooter();
    const float blind2 = def.GetSeekBlindRange() * def.GetSeekBlindRange();
    const float targeting2 = def.GetSeekTargetingRange() * def.GetSeekTargetingRange();
    const float acquisition2 = def.GetSeekAcquisitionRange() * def.GetSeekAcquisitionRange();
    const TArray<XCombatant*>& members = g_pParty->GetMembers();
    bool inReach = false;
    for (int i = 0; i < members.GetCount() && !inReach; ++i) {
        const XCombatant* member = members[i];
        if (member == shooter || !member->IsAlive())
            continue;
        if (DistanceSquared(member->GetPosition(), m_startPoint) < blind2)
            continue;
        inReach = DistanceSquared(member->GetPosition(), m_current) < targeting2;
    }
    if (!inReach)
        return;
    TArray<XCombatant*> candidates;
    for (int i = 0; i < members.GetCount(); ++i) {
        XCombatant* member = members[i];
        if (member->IsDead() || member == shooter || !member->IsAlive())
            continue;
        const Vec3 position = member->GetPosition();
        if (DistanceSquared(position, m_startPoint) < blind2 || DistanceSquared(position, m_current) >= acquisition2)
            continue;
        const Vec3 to = position - m_current;
        const float flat = std::sqrt(to.x * to.x + to.y * to.y) * std::sqrt(m_direction.x * m_direction.x + m_direction.y * m_direction.y);
        if (flat <= 0.0f || (to.x * m_direction.x + to.y * m_direction.y) / flat <= 0.0f)
            continue;
        candidates.Add(member);
    }
    if (candidates.GetCount() > 0)
        m_target = XObjectHandle::Of(candidates[int(NextRandom() % uint32_t(candidates.GetCount()))]);
}
