#pragma once
// XHumanoid, the combatant with a skeleton that walks, runs, strafes, crouches, jumps and glides
// on the wings of its gun, switches its gun between hands, collects pickups, holds power-ups,
// skill levels and a hologram level, and turns its upper body toward its aim. The local player,
// monsters and the networked player derive from it.
//
// Movement: a throttle (0 to 1) becomes a ground speed measured from its own move animations
// (entry c + k of direction class c: slow, medium, fast); the medium animation plays, blended
// with the fast one by speed. The snap pose is a still frame at the snap amount. Standing, the
// legs shuffle once the aim is more than the threshold away from them. A jump is a flight along
// a launch direction with its own gravity, ending in a landing or a push off an edge. Drop,
// raise, hand switch and jump are events the humanoid sends itself, so input, AI and network
// share one path. Game thread only.

#include "core/TAutoPtr.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XHologramEmitter.h"

class XCombatZone;
class XTeam;

class XHumanoid : public XCombatant {
    QDV_DECLARE_TYPE(XHumanoid, TypeId::XHumanoid)
    QDV_DECLARE_EVENT_TABLE()

public:
    static constexpr int kMoveEntries = 12;
    static constexpr int kSkillTypes = 12;
    static constexpr int kPowerupTypes = 6;
    static constexpr int kRankColumns = 4;
    static constexpr int kMaxRespawnPositions = 64;
    static constexpr float kShuffleThreshold = 0.61086524f;
    static constexpr float kShuffleRateUnit = 0.06981317f;
    static constexpr float kAimPitchRate = 2.0943952f;
    static constexpr float kMinAnimDuration = 0.016666668f;
    static constexpr int kArmorFullCue = 90;
    // The attractor a pickup's energy particles fly to the "energy_magnet" with.
    static constexpr int kEnergyMagnetMode = 1;
    static constexpr float kEnergyMagnetGravity = 10.0f;
    static constexpr float kOpponentDiedDelay = 0.2f;
    static constexpr float kTeammateDiedDelay = 0.5f;
    enum : int { STANCE_STAND = ANIM_CLASS_STAND, STANCE_CROUCH = ANIM_CLASS_CROUCH };
    enum : int { SKILL_HEALTH = 8, SKILL_BARRELS = 8 };

    XHumanoid();
    ~XHumanoid() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the object model
    void Activate() override;
    void Reset(bool keepVisibility = false) override;
    void Update() override;
    // Moves what it carries, and what that carries, once this frame's body stands.
    void PostUpdate() override;
    void Teleport(const Mat4& matrix) override;
    // Seen whenever its team fights in the AI's current zone, else by the mesh's view test;
    // never without a team.
    bool IsInView() const override;
    bool SetVisible(bool visible, bool force) override;
    using XCombatant::SetVisible;
    bool CollectPickup(XPlacedItem& item) override;
    void Stop() override;
    bool IsMoving() const override;
    // The actor's handling; a humanoid on the move also tells itself what it ran into.
    void OnCollision(XPlacedObject* other) override;
    bool AreWingsOpen() const override { return m_wingsOpen; }
    int GetStance() const override { return m_stance; }
    XAnimId GetIdleAnimId() const override { return m_idleId; }
    void PlayIdleAnimation(float blendTime, bool stopFirst) override;
    const char* GetGunAttachName() const override { return m_leftHand ? "Gun_third_l" : "Gun_third_r"; }
    void ResumeIdle() override;
    Vec3 GetTargetPoint() const override;

    // the humanoid's slots
    virtual void UpdateBehavior() {}
    virtual bool IsModelVisible() const { return true; }
    virtual void UpdateGunVisibility();
    virtual bool IsEngaged() const { return true; }
    virtual void ResetHand();
    virtual void SetStance(int stance);
    virtual void UpdateAirControl() {}
    virtual void Land(bool onHologram);
    virtual void UpdateAirborne();
    virtual void UpdateGroundMovement();
    virtual float UpdateShuffleTurn(float d, float e, float direction);
    virtual const char* GetDisplayName() const { return GetName(); }
    // Shows the attachments marked "Visible" while the humanoid is, hides the others.
    virtual void UpdateAttachmentVisibility();
    virtual void EndShuffleTurn();
    virtual void RequestSnap();
    virtual void Fire(int /*pass*/) {}
    virtual void SetMoveSpeed(float throttle);
    virtual void SetItemLevel(int kind, int level);
    virtual bool ApplySkillLevel(int kind, int level);
    virtual int AllocTimedEffectSlot();
    virtual void ClearTimedEffects();
    virtual bool RaiseHologramLevel(int level);
    virtual void AddHologramLevel(int amount);
    virtual bool IsMonster() const { return false; }
    virtual bool IsPlayerUser() const { return false; }
    // What monsters and players fill in: the zone's navigation group, the team's aim points,
    // the four score columns and rank slots.
    virtual void PlaceOnNavGroup(XCombatZone* /*zone*/) {}
    virtual void RenewFallbackAimPoint(XTeam& /*team*/) {}
    virtual int GetScoreColumn(int /*column*/) const { return 0; }
    virtual void SetRank(int column, int rank);
    virtual int GetRank(int column) const;

    // animation set
    void BuildAnimationSet();
    float GetGroundSpeed(int entry) const { return (entry >= 0 && entry < kMoveEntries) ? m_groundSpeeds[entry] : 0.0f; }
    const XAnimId& GetMoveId(int entry) const { return m_moveIds[entry]; }
    float GetCurrentGroundSpeed() const { return m_groundSpeed; }
    // The fastest of its ground moves, and the push of a jump from standing.
    float GetFastestGroundSpeed() const
    {
        float fastest = 0.0f;
        for (float speed : m_groundSpeeds)
            fastest = speed > fastest ? speed : fastest;
        return fastest;
    }
    float GetJumpStationarySpeed() const { return m_jumpStationarySpeed.Get(); }
    // Ground speed of a throttle over the slow, medium and fast speeds of a direction.
    static float ThrottleSpeed(float throttle, float slow, float medium, float fast);
    // The move request for speed 'v' in direction class 'c'; false when nothing new plays.
    bool BuildMoveRequest(int c, float v, XAnimArgs& out) const;

    // snap
    void ApproachSnapAmount(float target, float rateScale, float divisor, float threshold);
    float GetSnapAmount() const { return m_snapAmount; }
    void SetSnapAmount(float amount) { m_snapAmount = amount; }
    void SetSnapTransitionTime(float seconds) { m_snapTransitionTime = seconds; }
    void UpdateAimPitch();
    void SetAim(float heading, float pitchTarget) { m_aimHeading = heading; m_targetAimPitch = pitchTarget; }
    float GetAimPitch() const { return m_aimPitch; }

    // standing turns
    // The shuffle of one frame; the legs' heading offset.
    float UpdateShuffle();
    bool IsShuffling() const { return m_shuffleActive; }
    float GetShuffleHeading() const { return m_shuffleHeading; }
    void SetShuffleHeading(float heading) { m_shuffleHeading = heading; }
    float GetLastShuffleRate() const { return m_lastShuffleRate; }
    float GetBodyHeadingOffset() const { return m_bodyHeadingOffset; }
    void SetBodyHeadingOffset(float offset) { m_bodyHeadingOffset = offset; }
    // The model's turn about Z away from the facing, so that the legs follow the movement (or
    // stay where a shuffle left them): the body heading offset turned back; none while the
    // wings are open.
    float GetModelTurn() const;
    // The world matrix turned by the model turn about the humanoid's own Z: what the mesh is
    // posed and drawn under. Root motion still moves the world matrix itself.
    Mat4 GetPoseMatrix() const override;

    // drawing
    // The humanoid's mesh, then its secondary mesh.
    void SetupPrimitives() override;
    // The secondary mesh object, owned from here on; null for none.
    void SetSecondaryMesh(XMeshObject* mesh);
    XMeshObject* GetSecondaryMesh() const { return m_secondaryMesh.Get(); }
    // Hands the secondary mesh to the renderer with the humanoid's lighting and its pose matrix
    // (the placement its own mesh is drawn at); false when nothing was queued.
    virtual bool SubmitSecondaryMesh();

    // jumps
    // The launch direction from velocity 'v' at ground speed 'speed' against the direction's
    // fast speed, between the standstill and the full-speed angle (degrees).
    static Vec3 JumpDirection(const Vec3& v, float speed, float fastSpeed, float maxAngle, float minAngle);
    // A jump request: 'upgrade' (may be null) changes the one jump allowed per flight.
    bool RequestJump(const XUpgradeValue* upgrade);
    void CloseWings();
    void ClearWingState(bool playIdle);
    int GetReJumpCount() const { return m_reJumpCount; }
    bool IsLanding() const { return m_landing; }
    bool IsReJumpRefused() const { return m_reJumpRefused; }
    const Vec3& GetFlightDirection() const { return m_flightDirection; }
    void SetFlightDirection(const Vec3& direction) { m_flightDirection = direction; }
    bool IsDriftRunning() const { return m_driftTimer.IsRunning(); }

    // requests to itself
    void AnimDrop();
    void AnimRaise();
    void SwitchHands();
    // A peer's jump: animations stop, the owner's re-jump count is taken, the wings open and
    // the jump runs.
    void ApplyNetJump(int reJumpCount);
    // The ends of a drop and a raise; the AI continues toward its target stance.
    virtual void FinishDrop();
    virtual void FinishRaise();
    bool IsActionLocked() const { return m_actionLock; }
    bool IsLeftHand() const { return m_leftHand; }

    // The pickup table: what a game pickup's grant does; true when it was taken.
    bool CollectGrant(const XPickupGrant& grant);

    // item levels
    int GetSkillLevel(int kind) const { return (kind >= 0 && kind < kSkillTypes) ? m_skillLevels[kind] : 0; }
    int GetPowerupLevel(int kind) const { return (kind >= 0 && kind < kPowerupTypes) ? m_powerupLevels[kind] : 0; }
    // A power-up of 'kind' at 'level' for 'duration' seconds; kinds outside 0..5 are refused.
    bool ApplyPowerUp(int kind, int level, float duration);
    void PausePowerUps(bool pause);
    int GetHologramLevel() const { return m_hologramLevel; }
    // The hologram emitter, owned from here on; null for none.
    void SetHologramEmitter(XHologramEmitter* emitter) { m_hologramEmitter.Reset(emitter); }
    XHologramEmitter* GetHologramEmitter() const { return m_hologramEmitter.Get(); }
    // Test and tool shorthand: a bare emitter bound to the humanoid, or none.
    void SetHasHologramEmitter(bool has);
    const Vec3& GetHologramOffset() const { return m_hologramOffset.Get(); }
    float GetHologramJumpOffsetHorizontal() const { return m_hologramJumpOffsetHorizontal; }
    float GetHologramJumpOffsetVertical() const { return m_hologramJumpOffsetVertical; }

    // Places the humanoid at one of the best-scored of 'count' spawn points (at most 64 are
    // scored); the index chosen, -1 without a point.
    int ChooseRespawnPoint(const Mat4* points, int count);
    // The same over the current area's start positions; -1 without an area or positions.
    int ChooseAreaRespawnPoint();

protected:
    // The twelve replicated members in their fixed order (placement, aim pitch, ground speed,
    // direction class, stance, snap amount, the four snap flags, air control, hand), the same
    // on the owner and on every copy. Events of the placement, snap amount, snap active and
    // hand go to 'listener' when given.
    void AddReplicatedVariables(XDistributedVariableListener* listener);
    bool OnSequenceEnd(XSceneEvent& event);
    bool OnDrop(XSceneEvent& event);
    bool OnRaise(XSceneEvent& event);
    bool OnSwitch(XSceneEvent& event);
    bool OnJump(XSceneEvent& event);
    bool OnWeaponSwitch(XSceneEvent& event);
    bool OnDeathNotify(XSceneEvent& event);
    void FlipHand();
    void CompleteSwitch();
    void PlayStanceAnim(ANIM_SEQ seq, int maskSlot = 0, int maskKind = 0);
    void UpdateBody();
    // The snap's twist offset, the "Twist 3P" bone turned back by the model turn (the upper
    // body keeps the aim heading) and the aim pitch on the upper-control bone, once the frame's
    // movement is known; the world pose is then built again. Only on frames whose animation
    // update sampled the pose: the rotations act on the sampled pose and would pile up on an
    // old one; on other frames the skeleton only records them.
    void ApplyBodyBones();
    void ResetBody();
    void PlayIdleArgs();

    // traits
    XTraitFloat m_jumpMaxAngle;
    XTraitFloat m_jumpMinAngle;
    XTraitFloat m_jumpStationarySpeed;
    XTraitFloat m_jumpSpeedModifier;
    XTraitFloat m_jumpGravityModifier;
    XTraitFloat m_reJumpWindow;
    XTraitFloat m_reJumpWindowIncrement;
    XTraitFloat m_landingRadius;
    XTraitFloat m_driftRepelFactor;
    XTraitFloat m_driftRepelMaxTime;
    XTraitbool m_eachHandHasGun;
    XTraitVec3 m_hologramOffset;
    XTraitFloat m_hologramJumpOffsetHorizontal;
    XTraitFloat m_hologramJumpOffsetVertical;

    // stance and hands
    int m_stance = STANCE_STAND;
    int m_previousStance = STANCE_STAND;
    bool m_leftHand = true;
    bool m_actionLock = false;
    XAnimId m_idleId;
    XAnimId m_moveIds[kMoveEntries];
    float m_groundSpeeds[kMoveEntries] = {};
    float m_groundSpeed = 0.0f;

    // wings and flight
    bool m_wingsOpen = false;
    bool m_landing = false;
    bool m_reJumpRefused = false;
    int m_reJumpCount = 0;
    Vec3 m_flightDirection;
    float m_flightSpeed = 0.0f;
    float m_lastFlightTime = 0.0f;
    float m_airControl = 0.0f;
    float m_stepScale = 0.0f;
    XTimer m_driftTimer;

    // aim, snap and body
    float m_aimHeading = 0.0f;
    float m_aimPitch = 0.0f;
    float m_targetAimPitch = 0.0f;
    float m_snapAmount = 0.0f;
    float m_snapTransitionTime = 0.0f;
    float m_snapTwistOffset = 0.0f;
    bool m_snapRequested = false;
    bool m_snapActive = false;
    bool m_snapFinished = false;
    bool m_snapUp = false;
    bool m_snapSettled = false;
    XTimer m_snapTimer;
    float m_bodyHeadingOffset = 0.0f;
    float m_shuffleHeading = 0.0f;
    bool m_shuffleActive = false;
    bool m_shuffleStepPending = false;
    float m_shuffleThreshold = kShuffleThreshold;
    float m_lastShuffleRate = 0.0f;

    // item levels
    int m_skillLevels[kSkillTypes] = {};
    int m_powerupLevels[kPowerupTypes] = {};
    XTimer m_powerupTimers[kPowerupTypes];
    float m_powerupDurations[kPowerupTypes] = {};
    int m_hologramLevel = 0;
    TAutoPtr<XHologramEmitter> m_hologramEmitter;
    TAutoPtr<XMeshObject> m_secondaryMesh;
    int m_ranks[kRankColumns] = {};
};
