#pragma once
// XTurret, a fixed gun emplacement. It sleeps until a member of the players' team comes within
// its acquisition range and into sight, plays "Activate", then turns a yaw bone and a pitch
// bone toward the target at a limited rate and fires its one-barrel gun whenever the yaw is
// close enough, leading the target; the first shots of each attack miss by a shrinking amount.
// It gives up when the target leaves its range, dies or stays unseen long enough. Asleep it
// cannot be hurt and does not count as alive. The target is held by handle. Game thread only.

#include "game/actors/XCombatant.h"
#include "objects/XObjectHandle.h"

class XTurret : public XCombatant {
    QDV_DECLARE_TYPE(XTurret, TypeId::XTurret)
    QDV_DECLARE_EVENT_TABLE()

public:
    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr float kHalfPi = 1.5707964f;
    static constexpr uint32_t kSightMask = 2358;
    // A standing target is missed by this much on the first shot.
    static constexpr float kStandingMiss = 5.0f;

    XTurret();
    ~XTurret() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the object model
    void Activate() override;
    void Reset(bool keepVisibility = false) override;
    void Update() override;
    bool IsInView() const override { return true; }
    Vec3 GetTargetPoint() const override;
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    bool CanFire() override;
    bool IsAlive() const override { return GetCurrentState() != STATE_SEARCH && !IsDead(); }
    void AddFrameState(XFrameHasher& hasher) const override;

    // targets and aim
    XPlacedObject* GetTurretTarget() const { return m_target.ResolveAs<XPlacedObject>(); }
    void SetTurretTarget(XPlacedObject* target);
    bool IsTargetInRange(XPlacedObject* object) const;
    virtual bool HasLineOfSight(XPlacedObject* object) const;
    void SearchForTarget();
    void ComputeAimAngles(XPlacedObject* object);
    Vec3 GetAimPoint() const;
    // The muzzle's position; false without a gun or muzzle.
    virtual bool GetMuzzlePosition(Vec3& out) const;
    // 'point' led by 'velocity' over the flight of 'distance' at 'ammoVelocity'; no lead for a
    // speed that is not positive.
    static Vec3 LeadPoint(const Vec3& point, const Vec3& velocity, float distance, float ammoVelocity);
    // One turn step of 'current' toward 'desired' of at most 'step'; with 'wrap' a move across
    // +-pi changes the current angle's sign first.
    static float StepAngle(float current, float desired, float step, bool wrap);

    // state
    bool IsEngaged() const { return m_engaged; }
    bool IsFireWindowOpen() const { return m_fireWindow; }
    int GetShotsFired() const { return m_shotsFired; }
    void SetShotsFired(int shots) { m_shotsFired = shots; }
    float GetDesiredYaw() const { return m_desiredYaw; }
    float GetDesiredPitch() const { return m_desiredPitch; }
    float GetCurrentYaw() const { return m_currentYaw; }
    void SetAngles(float desiredYaw, float currentYaw)
    {
        m_desiredYaw = desiredYaw;
        m_currentYaw = currentYaw;
    }
    void UpdatePivotBones();

protected:
    // Fires the primary at the point.
    virtual void FireAt(const Vec3& point);

private:
    bool OnSequenceEnd(XSceneEvent& event);
    bool OnSearch(XSceneEvent& event);
    bool OnAttack(XSceneEvent& event);
    void FindPivotBones();
    // Its mesh has the "Fire" animation that a shot plays.
    bool HasFireAnimation() const;
    float AmmoVelocity() const;

    XTraitbool m_allowYaw;
    XTraitbool m_allowPitch;
    XTraitbool m_intermittentFire;
    XTraitbool m_intermittentStartOn;
    XTraitString m_pivotYaw;
    XTraitString m_pivotPitch;
    XTraitFloat m_acquisitionRange;
    XTraitFloat m_turnRate;
    XTraitFloat m_noSightSleepTime;
    XTraitFloat m_noSightFireTime;
    XTraitFloat m_angularFireRange;
    XTraitbool m_animatedTurn;
    XTraitFloat m_turnHysteresisTime;
    XTraitFloat m_turnThreshold;
    XTraitFloat m_intermittentPeriod;
    XTraitInt m_inaccurateShots;

    bool m_engaged = false;
    bool m_fireWindow = false;
    int m_yawBone = -1;
    int m_pitchBone = -1;
    int m_shotsFired = 0;
    float m_desiredYaw = 0.0f;
    float m_desiredPitch = 0.0f;
    float m_currentYaw = 0.0f;
    float m_currentPitch = 0.0f;
    XTimer m_sightTimer;
    XTimer m_turnTimer;
    XTimer m_intermittentTimer;
    XObjectHandle m_sightMarker;
    XObjectHandle m_target;
};
