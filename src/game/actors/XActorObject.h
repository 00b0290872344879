#pragma once
// XActorObject, the base of every living thing in the world: a target object with health and
// armour, damage scaled by a multiplier per damage kind (AMMO_TYPE), damage over time, stun, a
// pain cue, death with a fading corpse, moves through a character controller with its own
// gravity, timed turns to face a direction, locomotion to a point or waypoint with stuck
// detection and escape, and fidgets. It collects pickups as one of the party's collectors and
// carries the replicated part every actor has, which does not register on its own.
//
// Damage without a source (damage over time) is a bare amount. A source's kind outside 0..7
// gets the multiplier 1. Game thread only.

#include "anim/XAnimArgs.h"
#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XTimer.h"
#include "net/XDistributedObject.h"
#include "objects/TTrait.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"
#include "scene/XPickupItem.h"
#include "scene/XTargetObject.h"

class XActorHost;
class XCharacterControllerPhysX;
class XSceneGraphPhysX;
class XCombatant;
struct XCharacterMoveReport;

class XActorObject;

// The actor's replicated part: the manager's registration, removal and variable update reach
// the actor's own operations.
class XActorDistributed final : public XDistributedObject {
public:
    explicit XActorDistributed(XActorObject& actor) : m_actor(actor) {}
    void UpdateVariables(float dt) override;
    bool RegisterWithNetwork() override;
    void UnregisterFromNetwork() override;
    XActorObject& GetActor() const { return m_actor; }

private:
    XActorObject& m_actor;
};

class XActorObject : public XTargetObject, public XPickupCollector {
    QDV_DECLARE_TYPE(XActorObject, TypeId::XActorObject)
    QDV_DECLARE_EVENT_TABLE()

public:
    static constexpr int kAmmoTypes = 8;
    static constexpr int kSfxBank = 3;
    static constexpr float kGravityZ = -32.152233f;
    static constexpr float kDeathFadeTime = 1.5f;
    static constexpr float kControllerDropLift = 0.25f;
    static constexpr uint32_t kMoveGroupsMask = 1590;
    // Direction classes: offsets into the walk, strafe and back animation triples.
    enum : int { DIR_FORWARD = 0, DIR_STRAFE_LEFT = 3, DIR_STRAFE_RIGHT = 6, DIR_BACKWARD = 9 };

    XActorObject();
    ~XActorObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // What actors ask above them (g_pActorHost); null when nothing is there.
    static XActorHost* Host();
    // Single player unless the host says otherwise.
    static bool IsNetworkGame();
    static bool IsNetworkHost();
    static int GetGameMode();

    // the object model
    // A spawned actor's corpse is deleted once its time has run, a placed one's hidden.
    bool InitSpawn(const XSpawnSetup& setup) override;
    bool IsSpawned() const { return m_spawned; }
    void Activate() override;
    void Reset(bool keepVisibility = false) override;
    void Update() override;
    // The placed mesh's state, then health and armour.
    void AddFrameState(XFrameHasher& hasher) const override;
    bool IsCombatant() const override { return true; }
    bool IsAttackable() const override { return true; }
    void ClearTarget() override;
    void ForgetObject(int key) override;
    XPlacedObject* GetTarget() const override { return m_target; }
    void SetTarget(XPlacedObject* target) { m_target = target; }
    bool UsesCharacterController() const override { return m_createController; }
    bool IsOwnerHealthDepleted() const override { return m_health <= 0.0f; }
    void SetTransform(const Mat4& transform, bool flag) override;
    // On the ground below; an actor with a character controller stands 0.25 above it.
    void DropToGround() override;
    // Moves through the controller, filling 'report' when given.
    void MoveTo(const Mat4& transform, bool flag, XCharacterMoveReport* report);
    void OnCollision(XPlacedObject* other) override;

    // the actor's slots
    virtual void ResetForSpawn();
    virtual void Turn(float /*angle*/) {}
    virtual void EnableBehaviorAndTerrainCollision();
    virtual void OnKill(XActorObject* /*victim*/, XAmmunitionBase* /*source*/) {}
    virtual bool CollectPickup(XPlacedItem& /*item*/) { return true; }
    bool CanUsePickups() const override { return m_canUsePickups; }
    virtual void Stop();
    virtual bool IsMoving() const;
    virtual float GetHealthRegeneration() const { return m_healthRegeneration; }
    virtual void RegenerateHealth();
    virtual void UpdateDamageOverTime();
    virtual float GetHealth() const { return m_health; }
    virtual void SetHealth(float health);
    virtual void AddHealth(float amount);
    virtual float GetMaxHealth() const { return float(m_healthPoints.Get()); }
    virtual void StartStun();
    virtual void StopStun();
    virtual void AddArmor(float amount) { m_armor += amount; }
    virtual float GetMaxArmor() const { return float(m_armorPoints.Get()); }
    virtual float GetCollisionRadius() const;
    virtual bool AreWingsOpen() const { return false; }
    virtual void UpdateMoveDirection();
    virtual int GetStance() const { return ANIM_CLASS_MOVE; }
    virtual XAnimId GetIdleAnimId() const;
    virtual void PlaceAtPoint(const Mat4& point);
    virtual void PlayIdleAnimation(float blendTime, bool stopFirst);
    virtual void OnDeath() {}
    virtual bool SendState() { return false; }
    virtual void CreateCharController();
    virtual void DestroyCharController();

    // damage
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    // The multiplier of a damage kind; 1 for a kind outside 0..7.
    float GetDamageModifier(int kind) const;
    bool IsStunned() const { return GetCurrentState() == STATE_STUN; }
    float GetArmor() const { return m_armor; }
    bool HasDamageOverTime() const { return m_dotActive; }
    float GetDamageOverTimeRate() const { return m_dotRate; }
    int GetDamageOverTimeKind() const { return m_dotKind; }
    // State rules of the destructibles test the damage over time running on the actor.
    int GetLastHitAmmoKind() const override { return m_dotActive ? m_dotKind : -1; }
    XActorObject* GetDamageOverTimeSource() const { return m_dotSource; }

    // the pickup collector
    Vec3 GetPosition() const override { return XTargetObject::GetPosition(); }
    Vec3 GetVelocity() const override { return XTargetObject::GetVelocity(); }
    float GetCollisionRadius(const XPickupItemInfo& /*item*/) const override { return GetCollisionRadius(); }
    bool Collect(XPlacedItem& item) override { return CollectPickup(item); }

    // facing
    void SetFacing(const Vec3& direction, float turnTime);
    void FaceTowards(const Vec3& point, bool flat);
    void UpdateFacing();
    float GetRemainingTurnTime() const { return m_turnTime; }

    // movement
    const Vec3& GetMovement() const { return m_movement; }
    void SetMovement(const Vec3& movement) { m_movement = movement; }
    int GetDirectionClass() const { return m_directionClass; }
    int GetPreviousDirectionClass() const { return m_previousDirectionClass; }
    bool GoToPoint(const Vec3& point);
    bool GoToWaypoint(const char* waypointName, const char* animName);
    // The arrival step of STATE_LOCOMOTE_TO_WAYPOINT; true on arrival.
    bool StepArrival();
    bool PlayMoveAnimation() override;
    // The stuck test of a waypoint walk.
    void TrackMovement();
    void EnableCharController(bool enable);
    void SetTeleportPending(bool pending) { m_teleportPending = pending; }
    XCharacterControllerPhysX* GetCharController() const { return m_controller.Get(); }
    // The controller in that scene graph; false when the size gives none.
    bool CreateCharControllerIn(XSceneGraphPhysX& graph);
    const Vec3& GetFallVelocity() const { return m_fallVelocity; }
    // Where and facing which way the last side or overhead contact of a move touched, for the
    // OnCollision that the move runs.
    const Vec3& GetContactPoint() const { return m_contactPoint; }
    const Vec3& GetContactNormal() const { return m_contactNormal; }
    bool IsWaypointRunEnded() const { return m_waypointRunEnded; }

    // The world position of the bone "Upper Control 3P"; zero when it is not mapped.
    Vec3 GetTargetBonePosition() const;
    bool GetTargetBonePoint(Vec3& point) const override;
    // A fidget try: plays one by chance once the wait has run.
    void TryFidget();
    void StopFidget();
    bool IsFidgetPlaying() const { return m_fidgetPlaying; }
    // The gun's fidgets run on the actor's own wait and chance.
    XTimer& FidgetTimer() { return m_fidgetTimer; }
    float GetFidgetChance() const { return m_fidgetChance; }
    float GetFidgetMinWait() const { return m_fidgetMinWait; }

    XDistributedObject& GetDistributed() { return m_distributed; }
    // What the manager's calls on the replicated part do: the variables' update, and nothing
    // to register or remove for an actor that is no player.
    virtual void UpdateDistributed(float dt) { m_distributed.XDistributedObject::UpdateVariables(dt); }
    virtual bool RegisterDistributed() { return false; }
    virtual void UnregisterDistributed() {}
    float GetExperienceOnDeath() const { return m_experienceOnDeath; }
    // Degrees; negative when the scene's limit holds.
    int GetMaxInclineOverride() const { return m_maxInclineOverride.Get(); }
    float GetDisappearAfterDeathTime() const { return m_disappearTime; }
    // Dead for its whole "Actor.Disappear After Death Time" (the corpse has gone).
    bool HasDeathTimeRun() const { return m_deathTimeRun; }
    // The controller's size from the traits or the collidable's bounds: radius, height and
    // vertical offset; false when no size results.
    bool ComputeControllerSize(float& radius, float& height, float& verticalOffset) const;

    // The frame step, and the engine's frame number.
    static float FrameStep();
    static int CurrentFrame();

protected:
    // The pain cue, limited by its repeat time.
    void PlayPainCue();
    // The death handling shared by the kinds: the corpse's removal once its time has run.
    void UpdateCorpse();
    void EnterDeath();
    // The death clip and the corpse's clock, without the collision release of EnterDeath.
    void StartDeathPose();
    bool OnStatePoppedTo(XSceneEvent& event);
    bool OnIdleEnter(XSceneEvent& event);
    bool OnIdleUpdate(XSceneEvent& event);
    bool OnIdleExit(XSceneEvent& event);
    bool OnIdleSequenceEnd(XSceneEvent& event);
    bool OnRunAnimationEnd(XSceneEvent& event);
    bool OnWaypointsEnter(XSceneEvent& event);
    bool OnWaypointsUpdate(XSceneEvent& event);
    bool OnHandled(XSceneEvent& event);
    bool OnWaypointsSequenceEnd(XSceneEvent& event);
    bool OnWaypointsActivate(XSceneEvent& event);
    bool OnLocomoteEnter(XSceneEvent& event);
    bool OnLocomoteUpdate(XSceneEvent& event);
    bool OnDeathEnter(XSceneEvent& event);
    bool OnDeathUpdate(XSceneEvent& event);
    bool OnSpawnEnter(XSceneEvent& event);
    bool OnSequenceInterrupt(XSceneEvent& event);
    // The attacker of a hit: the source's shooter when it is a combatant.
    static XCombatant* ShooterOf(const XAmmunitionBase* source);
    static XActorObject* ActorShooterOf(const XAmmunitionBase* source);

    // traits, in file order
    XTraitInt m_healthPoints;
    XTraitInt m_armorPoints;
    XTraitFloat m_experienceOnDeath;
    XTraitEnum<XP_GROUP> m_experienceGroup;
    XTraitFloat m_healthRegeneration;
    XTraitFloat m_disappearTime;
    XTraitInt m_waitBeforeMoving;
    XTraitString m_painCue;
    XTraitString m_stunCue;
    XTraitFloat m_painRepeatTime;
    XTraitFloat m_escapeAngle;
    XTraitFloat m_maxStuckDistance;
    XTraitFloat m_escapeTime;
    XTraitFloat m_panicTime;
    XTraitbool m_ignoreSplash;
    XTraitFloatArrayFixed<kAmmoTypes> m_damageModifier;
    XTraitbool m_canUsePickups;
    XTraitFloat m_fidgetChance;
    XTraitFloat m_fidgetMinWait;
    XTraitFloat m_speedVariance;
    XTraitString m_waypointFollowAnim;
    XTraitFloat m_indicatorRadius;
    XTraitStruct<XSoundArgs> m_lipsync;
    XTraitFloat m_controllerRadius;
    XTraitFloat m_controllerHeight;
    XTraitFloat m_controllerVertOffset;
    XTraitVec2 m_controllerHorzOffset;
    XTraitbool m_createController;
    XTraitbool m_ignoreGravity;
    XTraitInt m_maxInclineOverride;

    // run-time state
    float m_health = 0.0f;
    float m_armor = 0.0f;
    bool m_dotActive = false;
    float m_dotRate = 0.0f;
    float m_dotDuration = 0.0f;
    int m_dotKind = -1;
    XActorObject* m_dotSource = nullptr;   // not owned
    XTimer m_dotTimer;
    XTimer m_painTimer;
    float m_turnTime = 0.0f;
    Vec3 m_turnDirection;
    Vec3 m_movement;
    int m_directionClass = DIR_FORWARD;
    int m_previousDirectionClass = DIR_FORWARD;
    XTimer m_fidgetTimer;
    bool m_fidgetPlaying = false;
    TArray<int> m_rememberedKeys;
    XPlacedObject* m_target = nullptr;   // not owned
    Vec3 m_aiGoalPoint;
    int m_aiCounter = 0;
    Vec3 m_destination;
    XAnimArgs m_moveArgs;
    bool m_moveArgsSet = false;
    int m_destinationWaypoint = -1;
    bool m_alignOnArrival = false;
    bool m_waypointRunEnded = false;
    Vec3 m_lastTrackedPosition;
    XTimer m_checkTimer;
    XTimer m_notMovedTimer;
    XTimer m_deathTimer;
    bool m_deathTimeRun = false;
    TAutoPtr<XCharacterControllerPhysX> m_controller;
    Vec3 m_fallVelocity;
    Vec3 m_contactPoint;
    Vec3 m_contactNormal{0.0f, 0.0f, 1.0f};
    int m_fallFrame = -1;   // the frame whose gravity the fall has taken
    bool m_teleportPending = false;
    bool m_spawned = false;
    Mat4 m_startPlacement;   // where the actor stood when activated
    XActorDistributed m_distributed{*this};
};
