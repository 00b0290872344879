#pragma once
// The guidance systems that move a shot every frame: straight, a straight cone spread, a
// ballistic arc, a spiral around the straight path, a volley that swells out and closes in,
// and a homing shot that picks a party member ahead of it. Each keeps the shot's previous and
// current positions; the shot ray-casts between the two. World units, Z up, game-time seconds.
// Game thread only.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XVector.h"
#include "objects/XObjectHandle.h"

#include <algorithm>
#include <cstddef>

class XAmmunition;
class XCombatant;
class XItemAmmo;

class XGuidanceSystem {
public:
    // AMMO_TRAJECTORY
    enum Kind : int { LINEAR = 0, LINEAR_SPREAD = 1, PARABOLIC = 2, RADIAL = 3, CONVERGING = 4, HEAT_SEEKING = 5 };
    static constexpr float kGravityZ = -32.1522331f;
    static constexpr float kTwoPi = 6.2831855f;

    virtual ~XGuidanceSystem() = default;
    XGuidanceSystem(const XGuidanceSystem&) = delete;
    XGuidanceSystem& operator=(const XGuidanceSystem&) = delete;

    // A guidance of 'kind' for the shot, made in 'room' (kGuidanceRoom bytes, aligned as
    // kGuidanceAlign); any kind outside 1..5 is straight. The caller ends it by its destructor.
    static XGuidanceSystem* Create(void* room, XAmmunition& owner, int kind, float startAngle);

    // 'sideAxis' is the shooter's X axis (normalised here); 'direction' a unit vector.
    virtual void Start(const Vec3& origin, const Vec3& direction, const Vec3& sideAxis);
    virtual void Update();
    // The frame's move of whatever kind this is at game time 'now', without a virtual call:
    // the shots' walk. False when the move ended the shot. Defined in XGuidanceStep.h.
    [[gnu::always_inline]] inline bool Step(float now);
    // Not virtual: every shot asks every frame. Inline in XAmmunition.h, which knows the owner.
    [[gnu::always_inline]] inline bool IsOutOfRange() const;
    bool IsMalfunctioning() const { return m_malfunction; }
    virtual float DistanceFromStart() const;
    virtual int GetTrajectoryType() const { return m_kind; }

    const Vec3& GetPreviousPosition() const { return m_previous; }
    const Vec3& GetCurrentPosition() const { return m_current; }
    void SetCurrentPosition(const Vec3& position) { m_current = position; }
    const Vec3& GetVelocity() const { return m_velocity; }
    const Vec3& GetDirection() const { return m_direction; }
    const Vec3& GetStartPoint() const { return m_startPoint; }
    const Vec3& GetStartDirection() const { return m_startDirection; }
    float GetSpeed() const { return m_speed; }
    // Charging slows a shot down.
    void SetSpeed(float speed);
    float GetStartTime() const { return m_startTime; }
    float GetLastUpdateTime() const { return m_lastUpdate; }
    float GetAge() const { return m_lastUpdate - m_startTime; }
    float GetMaximumRange() const { return m_maxRange; }

    static float Now() { return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f; }

protected:
    // 'owner' is the shot that owns the guidance; it must outlive it. Only the kinds make one.
    XGuidanceSystem(XAmmunition& owner, Kind kind);

    const XItemAmmo& Definition() const;
    // The point whose distance from the start is the distance travelled. Kept as a pointer to
    // the member, not a virtual call nor a test: every shot asks every frame.
    const Vec3& CentreOfTravel() const { return *m_travelPoint; }
    // dt since the last update; moves the time stamps and the previous position.
    [[gnu::always_inline]] inline float BeginStep(float now);
    // Multiplies by 1 / (length + FLT_MIN).
    static Vec3 Unit(const Vec3& v) { return v * (1.0f / (v.Length() + kNormalizeBias)); }

    // Ordered by use: every kind's step reads the first lines, the spirals and the arcs more.
    XAmmunition& m_owner;
    Kind m_kind;
    // The owner's kind, kept at the start: the straight step asks every frame.
    bool m_ownerIsProjectile = false;
    // Set only by the spirals.
    bool m_malfunction = false;
    // A malfunction or a negative range: the range test takes its long way.
    bool m_rangeTestedInFull = false;
    Vec3 m_previous;
    Vec3 m_current;
    const Vec3* m_travelPoint = &m_current;   // m_current, or m_centre for the radial kinds
    Vec3 m_direction;
    float m_speed = 0.0f;
    float m_startTime = 0.0f;
    float m_lastUpdate = 0.0f;
    float m_maxRangeSquared = 0.0f;
    Vec3 m_startPoint;   // the straight kinds read nothing past it
    Vec3 m_velocity;
    Vec3 m_startDirection;   // the arcs read nothing past it
    Vec3 m_centre;
    Vec3 m_sideAxis;
    Vec3 m_upAxis;
    float m_maxRange = 0.0f;
    float m_malfunctionTravel = 0.0f;
};

class XGuidanceSystemLinear final : public XGuidanceSystem {
public:
    explicit XGuidanceSystemLinear(XAmmunition& owner) : XGuidanceSystem(owner, LINEAR) {}
    void Update() override;
    [[gnu::always_inline]] inline void Move(float now);
};

class XGuidanceSystemLinearSpread final : public XGuidanceSystem {
public:
    explicit XGuidanceSystemLinearSpread(XAmmunition& owner);
    void Start(const Vec3& origin, const Vec3& direction, const Vec3& sideAxis) override;
    void Update() override;
    [[gnu::always_inline]] inline void Move(float now);

private:
    float m_azimuth = 0.0f;
    float m_coneAngle = 0.0f;
    // Fixed from the start: the direction of the offset and the slope of the cone.
    Vec3 m_offset;
    float m_coneSlope = 0.0f;
};

class XGuidanceSystemParabolic final : public XGuidanceSystem {
public:
    explicit XGuidanceSystemParabolic(XAmmunition& owner) : XGuidanceSystem(owner, PARABOLIC) {}
    void Update() override;
    [[gnu::always_inline]] inline void Move(float now);
};

class XGuidanceSystemRadial : public XGuidanceSystem {
public:
    XGuidanceSystemRadial(XAmmunition& owner, float startAngle) : XGuidanceSystemRadial(owner, startAngle, RADIAL) {}
    void Update() override;
    virtual void UpdateSpreadRadius();
    // The radial and converging kinds' move; the spread by kind, not by a virtual call.
    [[gnu::always_inline]] inline void Move(float now);

    float GetAngle() const { return m_angle; }
    float GetSpreadRadius() const { return m_spreadRadius; }
    float GetSpiralPeriod() const { return m_spiralPeriod; }
    float GetMalfunctionTravel() const { return m_malfunctionTravel; }
    // The angle advanced by 'delta', wrapped into [0, 2 pi).
    static float WrapAngle(float angle);

protected:
    XGuidanceSystemRadial(XAmmunition& owner, float startAngle, Kind kind);
    [[gnu::always_inline]] inline void SpreadRadial();
    // Keeps the cosine and sine of the angle: a shot that does not spiral never turns.
    void SetAngle(float angle);

    float m_angle = 0.0f;
    float m_angleCos = 1.0f;
    float m_angleSin = 0.0f;
    float m_spreadRadius = 0.0f;
    float m_spiralPeriod = 0.0f;
    float m_divergenceTime = 0.0f;
    bool m_spiral = false;
};

class XGuidanceSystemConverging : public XGuidanceSystemRadial {
public:
    XGuidanceSystemConverging(XAmmunition& owner, float startAngle)
        : XGuidanceSystemConverging(owner, startAngle, CONVERGING)
    {
    }
    void UpdateSpreadRadius() override;
    float GetDeviance() const { return m_deviance; }

protected:
    friend class XGuidanceSystemRadial;
    XGuidanceSystemConverging(XAmmunition& owner, float startAngle, Kind kind);
    [[gnu::always_inline]] inline void SpreadConverging();

    float m_deviance = 0.0f;
};

class XGuidanceSystemHeatSeeking final : public XGuidanceSystemConverging {
public:
    XGuidanceSystemHeatSeeking(XAmmunition& owner, float startAngle)
        : XGuidanceSystemConverging(owner, startAngle, HEAT_SEEKING)
    {
    }
    void Update() override;
    // The target, held by handle: null until one is acquired and once it is deleted.
    XCombatant* GetTarget() const;
    bool HasTarget() const { return !m_target.IsNull(); }

private:
    void AcquireTarget();

    XObjectHandle m_target;
};

// Room for the largest kind: a shot keeps its guidance inside itself, one block of memory.
inline constexpr std::size_t kGuidanceRoom = std::max({sizeof(XGuidanceSystemLinear), sizeof(XGuidanceSystemLinearSpread),
                                                      sizeof(XGuidanceSystemParabolic), sizeof(XGuidanceSystemRadial),
                                                      sizeof(XGuidanceSystemConverging), sizeof(XGuidanceSystemHeatSeeking)});
inline constexpr std::size_t kGuidanceAlign = std::max({alignof(XGuidanceSystemLinear), alignof(XGuidanceSystemLinearSpread),
                                                       alignof(XGuidanceSystemParabolic), alignof(XGuidanceSystemRadial),
                                                       alignof(XGuidanceSystemConverging), alignof(XGuidanceSystemHeatSeeking)});
