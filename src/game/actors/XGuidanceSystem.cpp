/*
 * Sets up and advances the guidance that carries a shot along its path. Create builds one kind in
 * the caller's storage, its constructor draws the random parts, and Start then fixes the origin,
 * axes, speed and range that later steps read. An update stamps the time, saves the current
 * position as the previous one and moves the shot. A homing shot spirals until it finds a target,
 * then steers towards it.
 */
#include "game/actors/XGuidanceSystem.h"

#include "core/XRandom.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XGuidanceStep.h"
#include "game/actors/XParty.h"
#include "game/items/XItemAmmo.h"

#include <cmath>
#include <new>

XGuidanceSystem::XGuidanceSystem(XAmmunition& owner, Kind kind) : m_owner(owner), m_kind(kind) {}

// The spread and spiral constructors read the shot's definition, so the owner must have it before
// this call.
XGuidanceSystem* XGuidanceSystem::Create(void* room, XAmmunition& owner, int kind, float startAngle)
{
    switch (kind) {
    case LINEAR_SPREAD:
        return new (room) XGuidanceSystemLinearSpread(owner);
    case PARABOLIC:
        return new (room) XGuidanceSystemParabolic(owner);
    case RADIAL:
        return new (room) XGuidanceSystemRadial(owner, startAngle);
    case CONVERGING:
        return new (room) XGuidanceSystemConverging(owner, startAngle);
    case HEAT_SEEKING:
        return new (room) XGuidanceSystemHeatSeeking(owner, startAngle);
    default:
        return new (room) XGuidanceSystemLinear(owner);
    }
}

const XItemAmmo& XGuidanceSystem::Definition() const { return m_owner.GetDefinition(); }

void XGuidanceSystem::Start(const Vec3& origin, const Vec3& direction, const Vec3& sideAxis)
{
    m_startPoint = m_current = m_previous = m_centre = origin;
    m_startDirection = m_direction = direction;
    m_startTime = m_lastUpdate = Now();
    m_speed = Definition().GetVelocity();
    m_velocity = direction * m_speed;
    m_maxRange = Definition().GetRange();
    m_maxRangeSquared = m_maxRange * m_maxRange;
    // Squaring loses the sign, so a range of -10 would pass for 10 without this flag. The
    // constructor has already decided on a malfunction, which must survive this assignment.
    m_rangeTestedInFull = m_malfunction || m_maxRange < 0.0f;
    m_sideAxis = Unit(sideAxis);
    // A side axis of (1, 0, 0) and a direction of (0, 1, 0) give (0, 0, 1).
    m_upAxis = Unit(Cross(m_sideAxis, m_direction));
    m_ownerIsProjectile = m_owner.IsProjectile();
}

// The velocity is rebuilt too, because a homing shot steers from it.
void XGuidanceSystem::SetSpeed(float speed)
{
    m_speed = speed;
    m_velocity = m_direction * speed;
}

void XGuidanceSystem::Update() { BeginStep(Now()); }
void XGuidanceSystemLinear::Update() { Move(Now()); }
void XGuidanceSystemLinearSpread::Update() { Move(Now()); }
void XGuidanceSystemParabolic::Update() { Move(Now()); }
void XGuidanceSystemRadial::Update() { Move(Now()); }
// Move calls the spread code directly, so overriding this entry does not change a step.
void XGuidanceSystemRadial::UpdateSpreadRadius() { SpreadRadial(); }
void XGuidanceSystemConverging::UpdateSpreadRadius() { SpreadConverging(); }

// Straight-line distance, not path length. With a spiral's centre 30 ahead and a radius of 4, the
// result is 30.
float XGuidanceSystem::DistanceFromStart() const { return (CentreOfTravel() - m_startPoint).Length(); }

XGuidanceSystemLinearSpread::XGuidanceSystemLinearSpread(XAmmunition& owner) : XGuidanceSystem(owner, LINEAR_SPREAD)
{
    m_coneAngle = FastRandom::Random01() * Definition().GetBlastConeAngle() * kDegreesToRadians;
    m_azimuth = FastRandom::Random01() * kTwoPi;
    m_coneSlope = std::atan(m_coneAngle * 0.5f);
}

void XGuidanceSystemLinearSpread::Start(const Vec3& origin, const Vec3& direction, const Vec3& sideAxis)
{
    XGuidanceSystem::Start(origin, direction, sideAxis);
    // Needs the axes set by the base Start. An azimuth of 0 points along the side axis, a quarter
    // turn along the up axis.
    m_offset = m_sideAxis * std::cos(m_azimuth) + m_upAxis * std::sin(m_azimuth);
}

XGuidanceSystemRadial::XGuidanceSystemRadial(XAmmunition& owner, float startAngle, Kind kind)
    : XGuidanceSystem(owner, kind)
{
    const XItemAmmo& def = Definition();
    m_travelPoint = &m_centre;
    SetAngle(startAngle);
    m_divergenceTime = def.GetDivergenceTime();
    // Without a divergence time SpreadRadial leaves the radius alone, so it must begin at its
    // final value.
    m_spreadRadius = m_divergenceTime > 0.0f ? def.GetSpreadRadiusInitial() : def.GetSpreadRadiusFinal();
    m_spiralPeriod = def.GetSpiralPeriod();
    m_spiral = def.IsSpiral();
    // A malfunction either redraws the period, so that 2 with a roll of 0.75 becomes 3, or sets it
    // to 0, which stops the turning in Move.
    if (FastRandom::Random01() < def.GetMalfunctionRate()) {
        if (FastRandom::Random01() < def.GetCatastrophicRatio())
            m_spiralPeriod = FastRandom::Random01() * 2.0f * m_spiralPeriod;
        else
            m_spiralPeriod = 0.0f;
        m_malfunction = true;
        m_rangeTestedInFull = true;
    }
}

// Move reads only the stored cosine and sine, so the angle must be changed through here.
void XGuidanceSystemRadial::SetAngle(float angle)
{
    m_angle = angle;
    m_angleCos = std::cos(angle);
    m_angleSin = std::sin(angle);
}

float XGuidanceSystemRadial::WrapAngle(float angle)
{
    // fmod keeps the sign: -1 stays -1 and becomes about 5.283 below.
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0f ? angle + kTwoPi : angle;
}



XGuidanceSystemConverging::XGuidanceSystemConverging(XAmmunition& owner, float startAngle, Kind kind)
    : XGuidanceSystemRadial(owner, startAngle, kind)
{
    // Lies between 0.2 and 0.4 of the factor, and sets both the phase and the size of the wobble
    // in SpreadConverging.
    m_deviance = (FastRandom::Random01() * 0.2f + 0.2f) * Definition().GetDevianceFactor();
}

XCombatant* XGuidanceSystemHeatSeeking::GetTarget() const { return m_target.ResolveAs<XCombatant>(); }

void XGuidanceSystemHeatSeeking::Update()
{
    if (m_target.IsNull()) {
        // Moves first, so the search starts from the new position and a target found now steers
        // the next update.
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
    const float dt = BeginStep(Now());
    const float step = m_speed * dt;
    const Vec3 to = target->GetTargetPoint() - m_current;
    const XItemAmmo& def = Definition();
    // Inside the lock range the shot points straight at the target. Farther out it is only pulled:
    // a velocity of (100, 0, 0) and a sideways pull of 10 turn it by about 6 degrees.
    if (to.Length() < def.GetSeekLockRange())
        m_velocity = to;
    else
        m_velocity += Unit(to) * def.GetSeekAttractStrength();
    m_direction = Unit(m_velocity);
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
    // One living member within targeting range opens the search; the second pass picks by
    // acquisition range.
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
        // The cosine of the horizontal angle, ignoring height: to (3, 4, 50) with direction (1, 0,
        // 0) gives 3 / 5, which is ahead. A zero product means no horizontal heading and is
        // skipped before the division.
        const float flat = std::sqrt(to.x * to.x + to.y * to.y) * std::sqrt(m_direction.x * m_direction.x + m_direction.y * m_direction.y);
        if (flat <= 0.0f || (to.x * m_direction.x + to.y * m_direction.y) / flat <= 0.0f)
            continue;
        candidates.Add(member);
    }
    // The count test also keeps the modulo from dividing by zero.
    if (candidates.GetCount() > 0)
        m_target = XObjectHandle::Of(candidates[int(NextRandom() % uint32_t(candidates.GetCount()))]);
}
