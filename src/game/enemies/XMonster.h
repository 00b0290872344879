#pragma once
// XMonster, the humanoid enemy the AI drives. It carries a one-barrel gun, perceives the
// members of the opposing team through a vision ellipse and a close radius, remembers its
// sightings of them, turns its head to look around, moves through its team's combat zone by a
// per-frame behaviour and runs a machine of AI states that object messages drive. It sleeps in
// STATE_IDLE until the local player enters its team's zone while that zone is the AI manager's
// current one, then searches, takes cover, snaps out and shoots.
//
// Everything it remembers of other objects (sightings, the last aim, the hologram it attacks,
// the point a teammate asked it to check) is held by handle or by value: a target that is gone
// is no sighting. The memory keeps the seven newest sightings, one per target; a new target in
// a full memory drops the oldest. Game thread only.
//
// The operations are virtual where the AI's kinds (spawned families) may change them.

#include "game/actors/XHumanoid.h"
#include "game/enemies/XAI.h"
#include "objects/XObjectHandle.h"

class XCollidable;
class XCombatZone;
class XHologram;
class XWaypoints;
struct XWaypointStatics;

// One sighting of a target: where to aim, how it moved, when (game time).
struct MonsterSighting {
    XObjectHandle target;
    Vec3 point;
    Vec3 velocity;
    float time = 0.0f;

    // The target while it exists.
    XHumanoid* Resolve() const;
};

// The vision values a monster takes from its awareness at every spawn.
struct MonsterVision {
    float distance = 0.0f;      // semi-major axis D of the ellipse
    float focus = 0.0f;         // half the focal distance over D
    float backOffset = 0.0f;    // how far the rear edge lies behind the eye
    float closeRadius = 0.0f;   // horizontal radius within which targets are always noticed

    static MonsterVision FromAwareness(float awareness);
};

class XMonster : public XHumanoid {
    QDV_DECLARE_TYPE(XMonster, TypeId::XMonster)
    QDV_DECLARE_EVENT_TABLE()

public:
    static constexpr int kMemorySlots = 7;
    static constexpr float kProbeRangeSq = 2500.0f;
    static constexpr float kHeadPitchLimit = 0.17453292f;
    static constexpr float kLookAroundAmplitude = 0.87266463f;
    static constexpr uint32_t kSightMask = 2358;
    static constexpr uint32_t kHologramShotMask = 2870;
    static constexpr uint32_t kSphereMask = 1590;
    static constexpr uint32_t kProbeMask = 1910;
    static constexpr uint32_t kBlockerMask = 1908;
    static constexpr float kStunImmunity = 1.0f;
    static constexpr float kStatusRefresh = 2.0f;
    static constexpr float kReplanInterval = 0.2f;
    static constexpr int kContagionAward = 25;
    // Pending points of MESSAGE_CHECK_OUT_AREA, by event serial.
    static constexpr int kPendingPoints = 8;

    // Behaviours, run once a frame by UpdateBehavior.
    enum Behavior : int { BEHAVIOR_NONE, BEHAVIOR_TURN, BEHAVIOR_MOVE_TO_DESTINATION, BEHAVIOR_MOVE_SEARCHING };
    // Cover exposure bits.
    enum : uint32_t { EXPOSE_MINUS_SIDE = 1, EXPOSE_PLUS_SIDE = 2, EXPOSE_OVER = 4 };

    XMonster();
    ~XMonster() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the object model
    void Activate() override;
    bool WantsStateUpdates() const override;
    void Update() override;
    void UpdateFacing() override;
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    void ResetForSpawn() override;
    void Turn(float angle) override;
    bool CollectPickup(XPlacedItem&) override { return true; }
    bool IsMoving() const override;
    void StartStun() override;
    void StopStun() override;
    void UpdateMoveDirection() override;
    void ResumeIdle() override;
    void UpdateBehavior() override;
    bool IsEngaged() const override;
    void UpdateGroundMovement() override;
    float UpdateShuffleTurn(float angle, float speed, float step) override;
    void Fire(int hand) override;
    void SetMoveSpeed(float speed) override;
    bool IsMonster() const override { return true; }
    void PlaceOnNavGroup(XCombatZone* zone) override;
    void RenewFallbackAimPoint(XTeam& team) override;
    void AddFrameState(XFrameHasher& hasher) const override;
    void FinishDrop() override;
    void FinishRaise() override;
    virtual void OnDropAnimDone();
    virtual void OnRaiseAnimDone();

    // tuning
    float GetAwareness() const { return m_awareness; }
    float GetAggressiveness() const { return m_aggressiveness; }
    int GetAILevel() const { return m_aiLevel.Get(); }
    int GetMonsterPosition() const { return m_monsterPosition.Get(); }
    bool IsFrontPosition() const { return m_monsterPosition.Get() == MONSTER_POSITION_FRONT; }
    bool HasAILevel() const { return m_aiLevel.Get() > AI_LEVEL_1; }
    const MonsterVision& GetVision() const { return m_vision; }
    int GetWaitBeforeMoving() const { return m_waitBeforeMoving; }
    // The default wait (seconds) of a monster at each position.
    static int DefaultWait(int position);
    float GetSearchWait() const;

    // stances, snap and head
    void SetTargetStance(int stance);
    int GetTargetStance() const { return m_targetStance; }
    void ResetSnap();
    void SetSnapGoal(float value);
    float GetSnapGoal() const { return m_snapGoal; }
    void LookAt(const Vec3& point);
    void StartLookAround(float amplitude, float period);
    void StopLookAround();
    bool IsLookingAround() const { return m_lookAroundActive; }
    float GetHeadYaw() const { return m_headYaw; }
    float GetHeadPitch() const { return m_headPitch; }
    void SetHeadGoals(float yaw, float pitch)
    {
        m_headYawGoal = yaw;
        m_headPitchGoal = pitch;
    }
    // The head's turn of one frame toward its goals.
    void HeadTurnStep();
    const Vec3& GetLookDirection() const { return m_lookDirection; }
    float GetHeading() const { return m_heading; }
    void SetHeading(float heading);
    const Vec3& GetFaceDirection() const { return m_faceDirection; }
    bool IsDormant() const { return GetCurrentState() == STATE_IDLE; }

    // status effects
    void TriggerStatusEffectRules();
    void CatchPoison(float range, float rate, float duration, XActorObject* source);
    float GetContagionRange() const { return m_contagionRange; }
    float GetContagionRadius() const { return m_contagionRadius; }
    // The contagion's reach after 'elapsed' seconds of a poison lasting 'duration'.
    static float ContagionRadius(float range, float elapsed, float duration);

    // aim points
    void SetFallbackAimPoint(bool ownTeam);
    const Vec3& GetFallbackAimPoint() const { return m_fallbackAimPoint; }
    float GetDirectionSign() const { return m_reverseDirection ? -1.0f : 1.0f; }
    bool IsReverseDirection() const { return m_reverseDirection; }

    // perception and memory
    void GetVisionFoci(const Vec3& eye, Vec3& nearFocus, Vec3& farFocus) const;
    // Whether the horizontal point lies strictly inside the ellipse of the two foci.
    bool IsInsideVision(const Vec3& point, const Vec3& nearFocus, const Vec3& farFocus) const;
    bool CanPerceive(XHumanoid* candidate, const Vec3& eye, const Vec3& nearFocus, const Vec3& farFocus, Vec3& point,
                     bool allowFeet);
    bool CanBeShotBy(XHumanoid* other);
    virtual void FindTargets();
    // Merges a sighting as the newest; a full memory drops its oldest.
    void Remember(const MonsterSighting& sighting);
    void ForgetTargets() { m_memoryCount = 0; }
    int GetMemoryCount() const { return m_memoryCount; }
    const MonsterSighting& GetMemory(int index) const { return m_memory[index]; }
    // The newest sighting of a living target; null when none.
    const MonsterSighting* GetNewestSighting() const;
    bool FindSighting(MonsterSighting& out) const;
    Vec3 GetAimPoint() const;
    Vec3 GetOtherRecentSightingPoint(const XPlacedObject* excluded) const;
    Vec3 GetMuzzlePosition() const;
    bool HasClearShot(const MonsterSighting* sighting);
    bool CanSeeHologram(XHologram* hologram, const Vec3& eye, const Vec3& nearFocus, const Vec3& farFocus);
    void AlertTeammates(const Vec3& point);
    bool ShootHologramPart();
    // The miss window of a shot at a target, in seconds.
    float MissWindow(bool targetIsLocalPlayer) const;
    static float MissFactor(int aiLevel, bool targetIsLocalPlayer);
    void RequestFire() { m_fireRequest = true; }
    bool IsFireRequested() const { return m_fireRequest; }
    const MonsterSighting& GetLastAim() const { return m_lastAim; }
    XTimer& AimSettleTimer() { return m_aimSettleTimer; }
    XHologram* GetHologramTarget() const;
    void SetHologramTarget(XHologram* hologram, bool confirmed);
    bool IsHologramConfirmed() const { return m_hologramConfirmed; }
    const Vec3& GetAlertPoint() const { return m_alertPoint; }
    // The point a delayed MESSAGE_CHECK_OUT_AREA carries: kept here by value until it arrives.
    void QueueCheckOutPoint(int32_t serial, const Vec3& point);
    bool TakeCheckOutPoint(int32_t serial, Vec3& point);

    // movement
    Behavior GetBehavior() const { return m_behavior; }
    void SetBehavior(Behavior behavior) { m_behavior = behavior; }
    void NavigateTo(const Vec3& destination, const Vec3& face);
    void FollowPath(const Vec3& face);
    void SteerToward(const Vec3& point, const Vec3& face);
    void FaceToward(Vec3& face, const Vec3& point);
    static float TurnTime(const Vec3& a, const Vec3& b, float turnsPerSecond);
    static float HeadingTurnTime(float heading, const Vec3& direction, float turnsPerSecond);
    void SetFaceDirection(const Vec3& direction, float time);
    void TurnToFaceDirection();
    void SetStanceForMove(float distance);
    // 0 clear, 4 blocked, 5 beyond the range.
    int ProbeStraightPath(const Vec3& from, const Vec3& to, float limitSq);
    static float SpeedFactor(float distanceSq);
    // The wait behind a humanoid walking at 'speed'.
    static float BlockerWait(float speed);
    int PickWanderWaypoint(int current);
    void CheckZoneEnd(int waypoint);
    int PickRetreatWaypoint();
    int NearestWanderWaypoint(const Vec3& point);
    int PlaceOnNavGroupAt(const Vec3& point);
    bool IsWaypointClaimed(int waypoint, bool partyWide) const;
    void ChooseWanderDestination();
    void ReactToCollision(XPlacedObject* other);
    bool IsAheadOf(const Vec3& point, const Vec3& from) const;
    const Vec3& GetDestination() const { return m_destination; }
    void SetDestination(const Vec3& destination) { m_destination = destination; }
    const Vec3& GetNavigationGoal() const { return m_navigationGoal; }
    void SetNavigationGoal(const Vec3& goal) { m_navigationGoal = goal; }
    int GetNavWaypoint() const { return m_navWaypoint; }
    void SetNavWaypoint(int waypoint) { m_navWaypoint = waypoint; }
    XWaypoints* GetNavGroup() const { return m_navGroup; }
    void SetNavGroup(XWaypoints* group) { m_navGroup = group; }
    float GetPathWait() const { return m_pathWait; }
    XTimer& ReplanTimer() { return m_replanTimer; }
    XTimer& PathTimer() { return m_pathTimer; }
    XCombatZone* GetOwnZone() const;
    // The team whose members the monster hunts (the spawn takes the players' team).
    void SetOpposingTeam(XTeam* team) { m_opposingTeam = team; }

    // cover
    Vec3 ChooseCoverPoint(const XWaypointStatics* statics, const Vec3& threat, const Vec3& avoid, bool fullRange);
    // ChooseCoverPoint at the current waypoint.
    Vec3 ChooseCoverAtWaypoint(const Vec3& threat, const Vec3& avoid, bool fullRange);
    Vec3 EvaluateCover(XCollidable* collidable, const Vec3& threat, const Vec3& avoid, const XWaypointStatics* statics,
                       bool fullRange);
    int CoverStance(XCollidable* collidable, float size, int count);
    bool IsCoverPointFree(const Vec3& point, const XWaypointStatics* statics, float radius) const;
    Vec3 ChooseMarkedCoverPoint(XCollidable* collidable, const Vec3& threat, bool fullRange);
    Vec3 ChooseCoverBehind(XCollidable* collidable, const Vec3& threat, const XWaypointStatics* statics, bool fullRange);
    Vec3 ChooseCoverAtEdge(XCollidable* collidable, const Vec3& threat, const Vec3& avoid,
                           const XWaypointStatics* statics, bool fullRange);
    // The end of an exposure test segment from 'start' toward 'threat'.
    static Vec3 ExposureRayEnd(const Vec3& start, const Vec3& threat, bool fullRange);
    uint32_t GetCoverExposure() const { return m_coverExposure; }
    void SetCoverExposure(uint32_t bits) { m_coverExposure = bits; }
    int GetCoverStance() const { return m_coverStance; }
    void SetCoverStance(int stance) { m_coverStance = stance; }
    float GetShoulderLength() const { return m_shoulderLength; }
    float GetHideDistance() const { return m_hideDistance; }
    static float OverTheTopEyeHeight(int stance) { return stance == STANCE_CROUCH ? 5.2f : 5.7f; }
    static float SideEyeHeight(int stance) { return stance == STANCE_CROUCH ? 2.8f : 3.6f; }
    static float SideStep(int stance) { return stance == STANCE_CROUCH ? 1.8f : 3.0f; }

    // states
    // Chooses a destination at the current waypoint, with up to five retries at wander
    // waypoints; a destination still zero becomes the monster's own position.
    void ChooseDestination(const Vec3& threat, const Vec3& avoid, bool fullRange, bool retries);
    float GetStateDuration() const { return m_stateDuration; }
    XTimer& StateTimer() { return m_stateTimer; }
    XTimer& SearchTimer() { return m_searchTimer; }
    XTimer& CombatTimer() { return m_combatTimer; }
    XTimer& StunImmunityTimer() { return m_stunImmunityTimer; }
    bool IsFreshSearch() const { return m_freshSearch; }
    bool IsPopUpChoice() const { return m_popUp; }
    // The opponent that last hurt the monster, while it exists.
    XCombatant* GetLastAttacker() const;

protected:
    // any state
    bool OnTeammateDied(XSceneEvent& event);
    bool OnAllOpponentsDead(XSceneEvent& event);
    bool OnIncomingFire(XSceneEvent& event);
    bool OnHumanoidCollision(XSceneEvent& event);
    bool OnFindNewDestination(XSceneEvent& event);
    bool OnMove(XSceneEvent& event);
    bool OnCheckOutArea(XSceneEvent& event);
    bool OnCombatZoneEntered(XSceneEvent& event);
    bool OnCombatZoneExited(XSceneEvent& event);
    bool OnHologramDeployed(XSceneEvent& event);
    bool OnHologramExpired(XSceneEvent& event);
    // the states
    bool OnIdle(XSceneEvent& event);
    bool OnSearch(XSceneEvent& event);
    bool OnLookAt(XSceneEvent& event);
    bool OnSnapAndLook(XSceneEvent& event);
    bool OnSnapAndShoot(XSceneEvent& event);
    bool OnRunAndShoot(XSceneEvent& event);
    bool OnBunkerCombat(XSceneEvent& event);
    bool OnDestroyHologram(XSceneEvent& event);
    bool OnStun(XSceneEvent& event);
    bool OnSnipe(XSceneEvent& event);
    bool OnAvoidance(XSceneEvent& event);
    bool OnTaunt(XSceneEvent& event);
    bool OnCombatOver(XSceneEvent& event);

    // Dead or dormant monsters take a message and do nothing.
    bool IsInactive() const { return IsDead() || IsDormant(); }
    void ComputeTuning();
    void LookAroundStep();
    void SpreadPoison();
    void Reposition();
    void SnapUpdate();
    void UpdateStatusEffects();
    // A line in the trace log whenever the current state changes.
    void TraceStateChange();
    bool SightClear(const Vec3& from, const Vec3& to, XPlacedObject* target, XPlacedObject* ignored, uint32_t mask);
    bool SphereTouches(const Vec3& centre, float radius, uint32_t mask) const;
    bool SegmentClearForCover(const Vec3& from, const Vec3& threat, bool fullRange);
    void ResolveOpposingTeam();
    static bool NearlyEqual(const Vec3& a, const Vec3& b, float tolerance);
    // Every component of the velocity within the tolerance.
    static bool IsStill(const Vec3& v, float tolerance = 0.0001f) { return NearlyEqual(v, Vec3{}, tolerance); }
    // The game clock sightings are stamped with.
    static float Now() { return XTimer().GetTime(); }
    static float HorizontalDistanceSq(const Vec3& a, const Vec3& b) { return XAI::HorizontalDistanceSq(a, b); }

    // traits, in file order
    XTraitFloat m_moveSpeed;
    XTraitFloat m_snapSpeed;
    XTraitFloat m_accuracy;
    XTraitFloat m_awareness;
    XTraitFloat m_aggressiveness;
    XTraitFloat m_hysteresisTime;
    XTraitFloat m_hideDistance;
    XTraitFloat m_shoulderLength;
    XTraitFloat m_shuffleRestoreAngle;
    XTraitbool m_startCrouched;
    XTraitEnum<AI_LEVEL> m_aiLevel;
    XTraitEnum<MONSTER_POSITION> m_monsterPosition;

    // perception
    float m_probeRangeSq = kProbeRangeSq;
    MonsterVision m_vision;
    Vec3 m_lookDirection;
    Vec3 m_fallbackAimPoint;
    Vec3 m_alertPoint;
    MonsterSighting m_memory[kMemorySlots];
    int m_memoryCount = 0;
    MonsterSighting m_lastAim;
    XObjectHandle m_hologramTarget;
    bool m_hologramConfirmed = false;
    bool m_fireRequest = false;
    int m_tracedState = -1;              // the state the trace log last heard of
    XObjectHandle m_lastAttacker;
    TArray<XHumanoid*> m_candidates;   // the target search's scratch list
    struct PendingPoint {
        int32_t serial = 0;
        Vec3 point;
    };
    PendingPoint m_pendingPoints[kPendingPoints];
    int m_nextPendingPoint = 0;

    // movement
    Behavior m_behavior = BEHAVIOR_NONE;
    Vec3 m_navigationGoal;
    Vec3 m_faceDirection;
    float m_heading = 0.0f;
    float m_turnRate = 1.0f;
    float m_bodyTurnTime = 0.0f;
    float m_pathWait = 0.0f;
    bool m_freshSearch = false;
    bool m_reverseDirection = false;
    XWaypoints* m_navGroup = nullptr;   // the zone's; not owned
    int m_navWaypoint = -1;              // a waypoint of the navigation group, -1 for none

    // stance, snap and head
    int m_targetStance = STANCE_STAND;
    int m_coverStance = STANCE_STAND;
    uint32_t m_coverExposure = 0;
    float m_snapGoal = 0.0f;
    bool m_popUp = false;
    float m_headYaw = 0.0f;
    float m_headYawGoal = 0.0f;
    float m_headYawRange = 0.0f;
    float m_headPitch = 0.0f;
    float m_headPitchGoal = 0.0f;
    float m_headTurnTime = 1.5f;
    bool m_headTurned = false;
    bool m_lookAroundActive = false;
    float m_lookAroundPause = 1.0f;
    bool m_shuffleTurn = false;

    // states
    float m_stateDuration = 0.0f;
    float m_searchWait = 0.0f;

    // status effects
    float m_contagionRange = 0.0f;
    float m_contagionRadius = 0.0f;

    // timers
    XTimer m_moveDirectionTimer;
    XTimer m_lookAtTimer;
    XTimer m_stateTimer;
    XTimer m_searchTimer;
    XTimer m_aimSettleTimer;
    XTimer m_replanTimer;
    XTimer m_pathTimer;
    XTimer m_lookAroundPauseTimer;
    XTimer m_combatTimer;
    XTimer m_statusTimer;
    XTimer m_contagionTimer;
    XTimer m_stunImmunityTimer;
};

// Registers the AI's kinds with the type registry.
void RegisterEnemyTypes();
