#pragma once
// The scourglings, the small creatures spawners release. They are combatants without an AI
// level or a target search of their own: they chase or serve the target their spawner handed
// over and are driven by their state handlers alone.
//   XScourgling      shared movement: path planning, the check ahead, stops for movers, side
//                    steps and the escape from being stuck; no damage while spawning.
//   XScourgeBomber   runs at its target and goes off (STATE_ATTACK, its data's rules) inside
//                    its detonation radius or when stuck.
//   XScourgeZapper   walks to a deployment point near where it appeared, then turns to its
//                    target and shoots it while in range and in sight.
//   XScourgeSucker   wanders its zone collecting health and energy pickups near its home and
//                    passes their amount to its spawner as health.
// The spawner is named by handle (the fade-out requester): either side may go first. Game
// thread only.

#include "game/actors/XCombatant.h"
#include "objects/XObjectHandle.h"
#include "scene/XPlacedItem.h"

class XScourgling : public XCombatant {
    QDV_DECLARE_TYPE(XScourgling, TypeId::XScourgling)
    QDV_DECLARE_EVENT_TABLE()

public:
    static constexpr uint32_t kPlanMask = 1910;
    static constexpr uint32_t kAheadMask = 2870;
    static constexpr float kSideStep = 4.0f;
    static constexpr float kCollapseRadius = 5.0f;

    XScourgling();
    ~XScourgling() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    bool IsInView() const override { return true; }
    void OnCollision(XPlacedObject* other) override;
    bool HasAnimatedCollision() const override { return false; }
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    void AddFrameState(XFrameHasher& hasher) const override;

    // The spawner that made it, while it exists.
    XSceneObject* GetSpawner() const { return GetFadeOutRequester(); }
    const Vec3& GetHomePosition() const { return m_home; }
    bool ResumesGoTo() const { return m_resumeGoTo; }
    float GetStopDuration() const { return m_stopDuration; }
    const Vec3& GetGoal() const { return m_aiGoalPoint; }
    void SetGoal(const Vec3& goal) { m_aiGoalPoint = goal; }
    const Vec3& GetMoveToPoint() const { return GetTargetPointOfLeg(); }
    void SetMoveToPoint(const Vec3& point) { SetTargetPointOfLeg(point); }

    // movement
    // The stop behind an actor walking at 'speed': 4 / speed within [0.15, 0.5] seconds.
    static float StopDuration(float speed);
    void PlanPathToGoal();
    bool CheckPathAhead();
    void StopForMover(XActorObject& actor);
    void SideStep(XActorObject& actor);
    void TurnStep();
    void TurnStepToward(const Vec3& point);

    // the world's answers, one place each
    // Whether the straight line is clear of the mask's groups (with both ignored objects left out).
    virtual bool IsLineClear(const Vec3& from, const Vec3& to, uint32_t mask, XPlacedObject* ignoredA,
                             XPlacedObject* ignoredB, XPlacedObject** blocker) const;
    // Whether the point lies inside its team's combat zone; false without a team or zone.
    bool IsInsideZone(const Vec3& point) const;

protected:
    bool OnStopping(XSceneEvent& event);
    bool OnAvoidance(XSceneEvent& event);
    void PlayMove(ANIM_SEQ seq);

    Vec3 m_home;
    bool m_resumeGoTo = false;
    float m_stopDuration = 0.0f;
    XTimer m_stopTimer;
};

class XScourgeBomber : public XScourgling {
    QDV_DECLARE_TYPE(XScourgeBomber, TypeId::XScourgeBomber)
    QDV_DECLARE_EVENT_TABLE()

public:
    XScourgeBomber();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void OnCollision(XPlacedObject* other) override;

    void UpdateGoalFromTarget();
    bool IsWithinDetonationRadius() const;

private:
    bool OnSequenceEnd(XSceneEvent& event);
    bool OnGoTo(XSceneEvent& event);
    bool OnAttack(XSceneEvent& event);
    bool OnBomberAvoidance(XSceneEvent& event);

    XTraitFloat m_detonationRadius;
};

class XScourgeZapper : public XScourgling {
    QDV_DECLARE_TYPE(XScourgeZapper, TypeId::XScourgeZapper)
    QDV_DECLARE_EVENT_TABLE()

public:
    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr int kMaxCandidates = 360;

    XScourgeZapper();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    Vec3 GetTargetPoint() const override;
    void AddFrameState(XFrameHasher& hasher) const override;

    // Deployment candidates: round(360 / the separation angle), within 1 and 360.
    int CandidateCount() const;
    // The k-th candidate's turn from the forward direction in degrees: 0, -1, +1, -2, +2, ...
    // steps.
    static float CandidateTurn(int k, float step);
    bool FindDeploymentPoint();
    // Whether a deployment candidate is free; the world's answer.
    virtual bool IsDeploymentFree(const Vec3& home, const Vec3& candidate) const;
    bool IsFacingTarget();
    bool IsFacing() const { return m_facing; }
    bool IsAttacking() const { return m_attacking; }
    bool CanAttackTarget();
    // Whether the target can be seen; the world's answer.
    virtual bool CanSeeTarget(XPlacedObject& target) const;
    // The fire animation's speed for the ammunition's rate; the sequence's own (-1) for a rate
    // or modifier of 0.
    static float FireAnimationSpeed(float fireRate, float modifierPct);
    const Vec3& GetDestinationPoint() const { return m_destination; }

private:
    bool OnSequenceEnd(XSceneEvent& event);
    bool OnIdle(XSceneEvent& event);
    bool OnGoTo(XSceneEvent& event);
    bool OnAttack(XSceneEvent& event);
    void PlayShuffleTowardTarget();

    XTraitFloat m_range;
    XTraitFloat m_trackingAngle;
    XTraitFloat m_trackingHysteresisAngle;
    XTraitFloat m_deploymentRadius;
    XTraitFloat m_separationAngle;
    bool m_facing = false;
    bool m_attacking = false;
};

class XScourgeSucker : public XScourgling {
    QDV_DECLARE_TYPE(XScourgeSucker, TypeId::XScourgeSucker)
    QDV_DECLARE_EVENT_TABLE()

public:
    XScourgeSucker();
    ~XScourgeSucker() override;
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    bool CanUsePickups() const override { return m_canUsePickups; }
    bool CollectPickup(XPlacedItem& item) override;

    void FindPickups();
    int GetPickupCount() const { return m_pickups.GetCount(); }
    XPlacedItem* GetPickup(int index) const { return m_pickups[index].ResolveAs<XPlacedItem>(); }
    // Whether the item is a health or energy pickup the sucker takes.
    static bool IsWantedPickup(const XPlacedItem& item);
    void PickWanderGoal();

private:
    bool OnSequenceEnd(XSceneEvent& event);
    bool OnIdle(XSceneEvent& event);
    bool OnGoTo(XSceneEvent& event);

    XTraitFloat m_searchRange;
    TArray<XObjectHandle> m_pickups;
    XTimer m_wanderPause;
};
