/*
 * Gives an actor its health, its movement through a physics capsule, its facing and its states.
 * Update runs regeneration, damage over time and gradual turning, while the event table routes
 * state messages to the On... handlers for idling, walking waypoints and dying. Position changes
 * go through SetTransform into MoveTo, which sweeps the capsule and adds gravity; code that only
 * turns the actor calls XTargetObject::SetTransform directly. Activate has to run before movement,
 * as it records the start placement, fills health and creates the capsule. Timers and flags such
 * as m_waypointRunEnded carry decisions from one frame to the next.
 */
#include "game/actors/XActorObject.h"

#include "anim/XSkeleton.h"
#include "core/XEngineClocks.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XParty.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XObjectScript.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectRegistry.h"
#include "objects/XTraitObjectAttributes.h"
#include "physics/XCharacterControllerPhysX.h"
#include "physics/XCollidable.h"
#include "physics/XSceneGraphPhysX.h"
#include "render/XMeshObject.h"
#include "scene/XAmmunitionBase.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"
#include "scene/XWaypointsSimple.h"

#include <cmath>

namespace {

Mat4 RotationX(float angle)
{
    Mat4 m;
    m.MakeRotationX(angle);
    return m;
}

Mat4 RotationZ(float angle)
{
    Mat4 m;
    m.MakeRotationZ(angle);
    return m;
}

constexpr float kDegToRad = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;
// In degrees; used while the override trait is negative.
constexpr float kMaxInclineDefault = 30.0f;

}  // namespace

XActorObject::XActorObject()
{
    SetTraitDefaults();
    m_distributed.SetSceneObject(this);
}

XActorObject::~XActorObject()
{
    // The party may still refer to this actor, so it is told before the memory goes.
    if (g_pParty)
        g_pParty->Forget(this);
}

const XTraitAttributeLink& XActorObject::ClassTraits()
{
    using C = XActorObject;
    // Built once, on the first call, and chained to the parent's table, so inherited traits are
    // found through the same link. Each entry ties a definition name to a member and its default.
    static const TTraitTable traits{XTargetObject::ClassTraits(),
        TDefaultTraitAttributes{"Actor.Health Points", &C::m_healthPoints, 100},
        TDefaultTraitAttributes{"Actor.Armor Points", &C::m_armorPoints, 0},
        TDefaultTraitAttributes{"Actor.Experience Points On Death", &C::m_experienceOnDeath, 0.0f},
        XEnumTraitAttribute{"Actor.Experience Point Group", &C::m_experienceGroup, XP_GROUP(0)},
        TDefaultTraitAttributes{"Actor.Health Regeneration", &C::m_healthRegeneration, 0.0f},
        TDefaultTraitAttributes{"Actor.Disappear After Death Time", &C::m_disappearTime, 15.0f},
        TDefaultTraitAttributes{"Actor.Wait Time Before Moving", &C::m_waitBeforeMoving, -1},
        TDefaultTraitAttributes{"Actor.Sound.Pain Cue", &C::m_painCue, nullptr},
        TDefaultTraitAttributes{"Actor.Sound.Stun Cue", &C::m_stunCue, nullptr},
        TDefaultTraitAttributes{"Actor.Sound.Pain Min Repeat Time", &C::m_painRepeatTime, 3.0f},
        TDefaultTraitAttributes{"Actor.Collision.Escape Angle", &C::m_escapeAngle, 30.0f},
        TDefaultTraitAttributes{"Actor.Collision.Max Stuck Distance", &C::m_maxStuckDistance, 0.5f},
        TDefaultTraitAttributes{"Actor.Collision.Escape Time", &C::m_escapeTime, 2.0f},
        TDefaultTraitAttributes{"Actor.Collision.Panic Time", &C::m_panicTime, 8.0f},
        XboolTraitAttribute{"Damage.Ignore Splash Damage", &C::m_ignoreSplash, false},
        TArrayTraitAttributes{"Damage.Modifier", &C::m_damageModifier, 1.0f},
        XboolTraitAttribute{"Actor.Can Use Pickups", &C::m_canUsePickups, false},
        TDefaultTraitAttributes{"Animation.Fidget.Chance", &C::m_fidgetChance, 0.0f},
        TDefaultTraitAttributes{"Animation.Fidget.Min Wait", &C::m_fidgetMinWait, 2.0f},
        TDefaultTraitAttributes{"Animation.Speed Variance", &C::m_speedVariance, 0.0f},
        TDefaultTraitAttributes{"Animation.Waypoint Follow", &C::m_waypointFollowAnim, nullptr},
        TDefaultTraitAttributes{"Targeting.Indicator Radius", &C::m_indicatorRadius, 0.0f},
        TStructTraitAttributes{"Lipsync", &C::m_lipsync},
        TDefaultTraitAttributes{"Physics.CharController.Radius", &C::m_controllerRadius, 0.0f},
        TDefaultTraitAttributes{"Physics.CharController.Height", &C::m_controllerHeight, 0.0f},
        TDefaultTraitAttributes{"Physics.CharController.VertOffset", &C::m_controllerVertOffset, 0.0f},
        TDefaultTraitAttributes{"Physics.CharController.HorzOffset", &C::m_controllerHorzOffset, Vec2{}},
        XboolTraitAttribute{"Physics.Create CharController", &C::m_createController, true},
        XboolTraitAttribute{"Physics.Ignore Gravity", &C::m_ignoreGravity, false},
        TDefaultTraitAttributes{"Physics.Max Incline Angle Override", &C::m_maxInclineOverride, -1},
    };
    return traits.Link();
}

// Each row ties a message to a handler within one state; the STATE_ANY_STATE rows hold in whatever
// state the actor is. A handler returns true when it has dealt with the message.
QDV_EVENT_TABLE(XActorObject, XTargetObject,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_INTERRUPT, &XActorObject::OnSequenceInterrupt),
        QDV_ON_MESSAGE(MESSAGE_STATE_POPPED_TO, &XActorObject::OnStatePoppedTo)),
    QDV_ON_STATE_MESSAGES(STATE_IDLE,
        QDV_ON_MESSAGE(MESSAGE_STATE_ENTER, &XActorObject::OnIdleEnter),
        QDV_ON_MESSAGE(MESSAGE_STATE_UPDATE, &XActorObject::OnIdleUpdate),
        QDV_ON_MESSAGE(MESSAGE_STATE_EXIT, &XActorObject::OnIdleExit),
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XActorObject::OnIdleSequenceEnd)),
    QDV_ON_STATE_MESSAGES(STATE_RUN_ANIMATION,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XActorObject::OnRunAnimationEnd)),
    QDV_ON_STATE_MESSAGES(STATE_WAYPOINTS,
        QDV_ON_MESSAGE(MESSAGE_STATE_ENTER, &XActorObject::OnWaypointsEnter),
        QDV_ON_MESSAGE(MESSAGE_STATE_UPDATE, &XActorObject::OnWaypointsUpdate),
        QDV_ON_MESSAGE(MESSAGE_STATE_EXIT, &XActorObject::OnHandled),
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XActorObject::OnWaypointsSequenceEnd),
        QDV_ON_MESSAGE(MESSAGE_OBJ_ACTIVATE, &XActorObject::OnWaypointsActivate)),
    QDV_ON_STATE_MESSAGES(STATE_LOCOMOTE_TO_WAYPOINT,
        QDV_ON_MESSAGE(MESSAGE_STATE_ENTER, &XActorObject::OnLocomoteEnter),
        QDV_ON_MESSAGE(MESSAGE_STATE_UPDATE, &XActorObject::OnLocomoteUpdate),
        QDV_ON_MESSAGE(MESSAGE_STATE_EXIT, &XActorObject::OnHandled)),
    QDV_ON_STATE_MESSAGES(STATE_DEATH,
        QDV_ON_MESSAGE(MESSAGE_STATE_ENTER, &XActorObject::OnDeathEnter),
        QDV_ON_MESSAGE(MESSAGE_STATE_UPDATE, &XActorObject::OnDeathUpdate)),
    QDV_ON_STATE_MESSAGES(STATE_SPAWN,
        QDV_ON_MESSAGE(MESSAGE_STATE_ENTER, &XActorObject::OnSpawnEnter)))

// ---- what is above -------------------------------------------------------------------------

XActorHost* XActorObject::Host()
{
    return g_pActorHost;
}

bool XActorObject::IsNetworkGame()
{
    return g_pActorHost && g_pActorHost->IsNetworkGame();
}

bool XActorObject::IsNetworkHost()
{
    // False in single player too, so a false result does not mean that another machine is the
    // host.
    return g_pActorHost && g_pActorHost->IsNetworkGame() && g_pActorHost->IsNetworkHost();
}

int XActorObject::GetGameMode()
{
    return g_pActorHost ? g_pActorHost->GetGameMode() : XActorHost::kSinglePlayer;
}

float XActorObject::FrameStep()
{
    // Without engine clocks the step is 0, so amounts scaled by it, such as regeneration and
    // falling, stand still.
    return g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f;
}

int XActorObject::CurrentFrame()
{
    return g_pEngineClocks ? g_pEngineClocks->m_nTickCount : 0;
}

// ---- the object model ----------------------------------------------------------------------

bool XActorObject::InitSpawn(const XSpawnSetup& setup)
{
    // Remembered for UpdateCorpse, which deletes a spawned actor but only hides one placed in the
    // level.
    m_spawned = XTargetObject::InitSpawn(setup);
    return m_spawned;
}

void XActorObject::Activate()
{
    XTargetObject::Activate();
    // Taken before the capsule or the ground drop can move the actor, because Reset returns it to
    // this placement.
    m_startPlacement = GetWorldMatrix();
    EnableBehaviorAndTerrainCollision();
    m_health = float(m_healthPoints.Get());
    m_armor = float(m_armorPoints.Get());
    if (m_createController)
        CreateCharController();
    // With a capsule, gravity in MoveTo brings the actor down over the next moves; without one it
    // has to be dropped here.
    if (!m_controller)
        DropToGround();
}

void XActorObject::DropToGround()
{
    XTargetObject::DropToGround();
    // The capsule starts clear of the ground and settles onto it under the actor's gravity.
    if (UsesCharacterController())
        SetPosition(GetPosition() + Vec3(0.0f, 0.0f, kControllerDropLift), false);
}

void XActorObject::EnableBehaviorAndTerrainCollision()
{
    m_hasBehavior = true;
    m_collideWithTerrain = true;
}

void XActorObject::Reset(bool keepVisibility)
{
    // An actor with a capsule is put back through PlaceAtPoint, which rebuilds the capsule at the
    // start instead of sweeping it across the level.
    if (m_controller && IsMoveable())
        PlaceAtPoint(m_startPlacement);
    XTargetObject::Reset(keepVisibility);
    m_directionClass = DIR_FORWARD;
    m_previousDirectionClass = DIR_FORWARD;
    m_health = float(m_healthPoints.Get());
    m_armor = float(m_armorPoints.Get());
    m_movement = Vec3{};
    m_notMovedTimer.Reset();
    m_deathTimer.Reset();
    m_deathTimeRun = false;
    m_fallVelocity = Vec3{};
    // Stopped here as well, since a reset in the middle of a stun would otherwise leave the cue
    // playing.
    if (m_stunCue.Get().GetText()[0])
        XScene::Host().StopCue(m_stunCue.Get().GetText());
}

void XActorObject::ResetForSpawn()
{
    // Ends any running damage over time and its kill credit, so a respawned actor does not go on
    // burning from its last life.
    m_dotActive = false;
    m_dotKind = -1;
    m_dotRate = 0.0f;
    m_dotSource = nullptr;
    m_aiGoalPoint = Vec3{};
    m_aiCounter = 0;
    m_notMovedTimer.Reset();
}

void XActorObject::Update()
{
    // Regeneration comes before damage over time. At a step of 0.1, regenerating 2 a second
    // against 5 a second of damage gives +0.2, then -0.5.
    RegenerateHealth();
    UpdateDamageOverTime();
    UpdateFacing();
    XTargetObject::Update();
}

void XActorObject::AddFrameState(XFrameHasher& hasher) const
{
    XTargetObject::AddFrameState(hasher);
    hasher.AddFloat(m_health);
    hasher.AddFloat(m_armor);
}

void XActorObject::ClearTarget()
{
    m_target = nullptr;
    XTargetObject::ClearTarget();
}

void XActorObject::ForgetObject(int key)
{
    // Walks backwards so that RemoveAt does not shift an unchecked key past the index; duplicates
    // of the key go too.
    for (int i = m_rememberedKeys.GetCount() - 1; i >= 0; --i)
        if (m_rememberedKeys[i] == key)
            m_rememberedKeys.RemoveAt(i);
}

// ---- health --------------------------------------------------------------------------------

void XActorObject::SetHealth(float health)
{
    // Clamps to 0 and the maximum: with a maximum of 100, 130 becomes 100 and -5 becomes 0.
    // Reaching 0 here does not start the death state; TakeDamage and UpdateDamageOverTime do that.
    const float maximum = GetMaxHealth();
    m_health = health > maximum ? maximum : (health < 0.0f ? 0.0f : health);
}

void XActorObject::AddHealth(float amount)
{
    SetHealth(m_health + amount);
}

void XActorObject::RegenerateHealth()
{
    // Without this check a corpse would gain health again during its death state.
    if (IsDead())
        return;
    const float rate = GetHealthRegeneration();
    if (rate != 0.0f)
        AddHealth(rate * FrameStep());
}

float XActorObject::GetDamageModifier(int kind) const
{
    // A kind from a changed definition or from text may lie outside the table.
    if (kind < 0 || kind >= kAmmoTypes)
        return 1.0f;
    return m_damageModifier[kind];
}

XCombatant* XActorObject::ShooterOf(const XAmmunitionBase* source)
{
    // Null also covers a shooter that is not an XCombatant, so callers must test before giving
    // kill credit.
    if (!source || !g_pObjectRegistry)
        return nullptr;
    return XCast<XCombatant>(g_pObjectRegistry->Resolve(source->GetShooter()));
}

XActorObject* XActorObject::ActorShooterOf(const XAmmunitionBase* source)
{
    if (!source || !g_pObjectRegistry)
        return nullptr;
    return XCast<XActorObject>(g_pObjectRegistry->Resolve(source->GetShooter()));
}

// Returns true only when health was lost. The hit passes through the splash filter, the armour,
// the destructible parts and then health, and a surviving actor may be left with damage over time.
// With a source, amount is ignored and the source's own damage at this position is used.
bool XActorObject::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    if (IsDead())
        return false;
    if (m_ignoreSplash && source && source->GetDamageMode() == XAmmunitionBase::DAMAGE_RADIUS)
        return false;
    XCombatant* attacker = ShooterOf(source);
    // Destructibles that follow the actor's health see it, armour included, before the hit.
    SetFollowedHealth(m_health + m_armor);

    const float damage = source ? source->GetDamage(GetPosition()) * GetDamageModifier(source->GetAmmoType()) : amount;
    const float ratio = source ? source->GetArmorRatio() : 1.0f;
    const float armorShare = ratio * damage;
    // Armour takes its share and any excess falls back on health. With armour 20, damage 50 and
    // ratio 0.5 the share is 25 and health would lose 25; armour reaches -5, so health loses 30
    // and armour stops at 0.
    float healthDamage = m_armor > 0.0f ? damage - armorShare : damage;
    if (m_armor > 0.0f) {
        m_armor -= armorShare;
        if (m_armor < 0.0f) {
            healthDamage -= m_armor;
            m_armor = 0.0f;
        }
    }
    // A hit fully absorbed by the armour reports false, although the armour has been reduced.
    if (healthDamage <= 0.0f)
        return false;

    // When the base class refuses the hit and the actor has destructibles, they keep it from
    // health. Without destructibles a refusal is ignored.
    if (!XTargetObject::TakeDamage(source, hit, healthDamage) && HasDestructibles())
        return false;
    m_health -= healthDamage;

    if (m_health <= 0.0f) {
        m_health = 0.0f;
        // The attacker is told before the state changes, so it sees the victim as it was when the
        // blow landed.
        if (attacker)
            attacker->OnKill(this, source);
        if (IsNetworkGame())
            OnDeath();
        SetState(STATE_DEATH, true);
        // A network host refills health and requests idle straight after death. EnterDeath fits
        // this: on the host it returns once SendState succeeds, keeping the capsule and
        // collidable.
        if (IsNetworkHost()) {
            m_health = float(m_healthPoints.Get());
            SetState(STATE_IDLE, false);
        }
        return true;
    }

    PlayPainCue();
    if (!source)
        return true;
    // Another hit of the kind already running neither stacks nor restarts the timer, so rapid fire
    // cannot prolong it.
    if (m_dotActive && m_dotKind == source->GetAmmoType())
        return true;
    const float residual = source->GetResidualRate(GetPosition());
    if (residual > 0.0f) {
        m_dotActive = true;
        // A different kind adds its rate but takes over duration, kind and source. A rate of 5
        // followed by one of 3 gives 8 a second, for the second kind's duration counted from now.
        m_dotRate += residual;
        m_dotDuration = source->GetResidualDuration();
        m_dotKind = source->GetAmmoType();
        m_dotSource = ActorShooterOf(source);
        m_dotTimer.Start();
        if (source->ResidualCausesStun())
            StartStun();
    }
    return true;
}

void XActorObject::PlayPainCue()
{
    const char* cue = m_painCue.Get().GetText();
    if (!cue[0])
        return;
    // The cue sounds at once the first time, then at most once per repeat time, 3 seconds by
    // default, however fast hits arrive.
    if (m_painTimer.IsRunning() && !m_painTimer.HasElapsed(m_painRepeatTime))
        return;
    m_painTimer.Start();
    XScene::Host().PlayCue(kSfxBank, cue);
}

void XActorObject::UpdateDamageOverTime()
{
    if (!m_dotActive)
        return;
    // Expiry is tested first, so the frame in which the time runs out does no more damage.
    if (m_dotTimer.HasElapsed(m_dotDuration)) {
        m_dotKind = -1;
        m_dotRate = 0.0f;
        m_dotActive = false;
        m_dotSource = nullptr;
        m_dotTimer.Reset();
        if (IsStunned())
            StopStun();
        return;
    }
    if (m_dotRate == 0.0f)
        return;
    const float amount = m_dotRate * FrameStep();
    // The base class is called directly, so armour, damage modifiers and the pain cue are bypassed
    // while the base still sees the hit. At a rate of 5 and a step of 0.02 the amount is 0.1.
    XTargetObject::TakeDamage(nullptr, nullptr, amount);
    AddHealth(-amount);
    // The IsDead test keeps a corpse that is still burning from being credited as a second kill.
    if (m_health <= 0.0f && !IsDead()) {
        if (m_dotSource)
            m_dotSource->OnKill(this, nullptr);
        SetState(STATE_DEATH, true);
    }
}

void XActorObject::StartStun()
{
    if (IsStunned())
        return;
    if (m_stunCue.Get().GetText()[0])
        XScene::Host().PlayCue(kSfxBank, m_stunCue.Get().GetText());
}

void XActorObject::StopStun()
{
    if (IsStunned() && m_stunCue.Get().GetText()[0])
        XScene::Host().StopCue(m_stunCue.Get().GetText());
}

// ---- movement ------------------------------------------------------------------------------

void XActorObject::Stop()
{
    SetState(STATE_IDLE, false);
}

bool XActorObject::IsMoving() const
{
    const Vec3 v = GetVelocity();
    // The tolerance on each axis keeps tiny leftover velocities from counting as movement.
    return std::fabs(v.x) > 0.01f || std::fabs(v.y) > 0.01f || std::fabs(v.z) > 0.01f;
}

void XActorObject::UpdateMoveDirection()
{
    Mat4 inverse;
    GetInverseMatrix(inverse);
    // In the actor's own space forward is -Y. The Y tests come first, so a diagonal such as (0.8,
    // -0.6, 0) counts as forward and not as a strafe.
    const Vec3 local = Vec3TransformNormal(m_movement, inverse);
    if (local.y < -0.5f)
        m_directionClass = DIR_FORWARD;
    else if (local.y > 0.5f)
        m_directionClass = DIR_BACKWARD;
    else if (local.x > 0.0f)
        m_directionClass = DIR_STRAFE_LEFT;
    else
        m_directionClass = DIR_STRAFE_RIGHT;
}

XAnimId XActorObject::GetIdleAnimId() const
{
    return XAnimId(ANIM_CLASS(GetStance()), ANIM_SEQ_IDLE);
}

float XActorObject::GetCollisionRadius() const
{
    // A radius set in the definition wins. Otherwise the larger of the X and Y half-extents is
    // used, so the circle covers the longer side.
    if (m_controllerRadius > 0.0f)
        return m_controllerRadius;
    const XCollidable* collidable = GetCollidable();
    if (!collidable)
        return 0.0f;
    const Mat4 bounds = collidable->GetWorldBounds();
    const float x = bounds.GetRow(0).Length();
    const float y = bounds.GetRow(1).Length();
    return x > y ? x : y;
}

bool XActorObject::ComputeControllerSize(float& radius, float& height, float& verticalOffset) const
{
    // The height is the straight part between the two round caps, not the full figure. Outputs are
    // zeroed first, and false means that no usable size was found.
    radius = 0.0f;
    height = 0.0f;
    verticalOffset = 0.0f;
    if (m_controllerRadius > 0.0f) {
        radius = m_controllerRadius;
        height = m_controllerHeight;
        verticalOffset = m_controllerVertOffset;
    } else if (const XCollidable* collidable = GetCollidable(); collidable && collidable->GetShapeType() != 0) {
        // Our capsule stands on Z: the radius comes from the X and Y half-extents and the
        // height from Z, so a figure standing up gets an upright capsule.
        const Mat4 bounds = collidable->GetWorldBounds();
        const float x = bounds.GetRow(0).Length();
        const float y = bounds.GetRow(1).Length();
        radius = x > y ? x : y;
        // Half-extents of 0.4, 0.3 and 0.9 give radius 0.4 and height 1.8 - 0.8 = 1.0. A squat
        // shape would come out negative and is raised to 0.01.
        height = 2.0f * bounds.GetRow(2).Length() - 2.0f * radius;
        if (height <= 0.01f)
            height = 0.01f;
        // The bounds' centre relative to the actor's position, which need not lie in the middle of
        // the body.
        verticalOffset = bounds.GetRow(3).z - GetPosition().z;
    }
    return radius > 0.0f && height >= 0.0f;
}

void XActorObject::CreateCharController()
{
    DestroyCharController();
    // The capsule may take its size from the collidable, so one has to exist first.
    if (!GetCollidable())
        CreateCollidable(0, false, nullptr);
    XScene* scene = XScene::Current();
    // With another kind of scene graph the cast gives null and no capsule is made; MoveTo then
    // sets transforms without sweeping.
    auto* graph = scene ? dynamic_cast<XSceneGraphPhysX*>(scene->GetSceneGraph()) : nullptr;
    if (graph)
        CreateCharControllerIn(*graph);
}

bool XActorObject::CreateCharControllerIn(XSceneGraphPhysX& graph)
{
    // The old capsule goes even if no new size can be computed, so a false result leaves the actor
    // without one.
    DestroyCharController();
    float radius, height, verticalOffset;
    if (!ComputeControllerSize(radius, height, verticalOffset))
        return false;
    // Zero is a valid override; only a negative one means the default of 30 degrees, about 0.5236
    // radians as slopeLimit.
    const float incline = m_maxInclineOverride >= 0 ? float(m_maxInclineOverride.Get()) : kMaxInclineDefault;
    XCharacterControllerParams params;
    params.owner = this;
    params.position = GetPosition();
    params.offsetX = m_controllerHorzOffset.Get().x;
    params.offsetY = m_controllerHorzOffset.Get().y;
    params.height = height;
    params.radius = radius;
    params.offsetZ = verticalOffset;
    params.slopeLimit = incline * kDegToRad;
    params.skinWidth = 0.05f;
    m_controller.Reset(new XCharacterControllerPhysX(graph, params));
    return true;
}

void XActorObject::DestroyCharController()
{
    m_controller.Reset();
}

void XActorObject::EnableCharController(bool enable)
{
    if (!enable) {
        DestroyCharController();
        return;
    }
    CreateCharController();
}

void XActorObject::SetTransform(const Mat4& transform, bool flag)
{
    // Ordinary transform changes therefore collide and fall. Code that must not do so calls the
    // base class instead.
    MoveTo(transform, flag, nullptr);
}

void XActorObject::MoveTo(const Mat4& transform, bool flag, XCharacterMoveReport* report)
{
    // The report is left untouched here and in the teleport branch, so the caller should
    // initialise it.
    if (!m_controller) {
        XTargetObject::SetTransform(transform, flag);
        return;
    }
    Mat4 matrix = transform;
    Vec3 target = matrix.GetRow(3);
    // A teleport places the capsule instead of sweeping it, or walls on the way would stop it. The
    // lift of 2 units starts it clear of the floor, and gravity brings it down in later moves.
    if (m_teleportPending) {
        target.z += 2.0f;
        m_controller->NotifySceneChanged();
        m_controller->SetPosition(target);
        m_teleportPending = false;
        matrix.SetRow(3, target);
        XTargetObject::SetTransform(matrix, flag);
        return;
    }
    // A frame may move the actor several times (its turn, its root motion, a push): the fall
    // takes one frame's gravity a frame, in the first, or it would fall faster with every move.
    const float step = FrameStep();
    if (!AreWingsOpen() && !m_ignoreGravity && m_fallFrame != CurrentFrame()) {
        m_fallFrame = CurrentFrame();
        // Speed is updated before position, so the fall already shows in its first frame.
        m_fallVelocity.z += kGravityZ * step;
        target = target + m_fallVelocity * step;
    }
    XCharacterMoveReport moveReport;
    const Vec3 reached = m_controller->Move(target, kMoveGroupsMask, &moveReport);
    // The position actually reached replaces the wanted one, while the requested rotation is kept.
    matrix.SetRow(3, reached);
    // Ground contact clears the fall speed; otherwise it would build up while standing and throw
    // the actor down at the next ledge.
    if (moveReport.collisionFlags & XCharacterMoveReport::COLLISION_BELOW)
        m_fallVelocity = Vec3{};
    // Ground contact alone is not reported, or walking would raise a collision on each move. The
    // contact point and normal are stored before the handlers run, so they can read them.
    if ((moveReport.collisionFlags & (XCharacterMoveReport::COLLISION_SIDES | XCharacterMoveReport::COLLISION_ABOVE))) {
        m_contactPoint = moveReport.point;
        m_contactNormal = moveReport.normal;
        OnCollision(moveReport.object);
        if (moveReport.object)
            moveReport.object->OnCollision(this);
    }
    if (report)
        *report = moveReport;
    XTargetObject::SetTransform(matrix, flag);
}

void XActorObject::PlaceAtPoint(const Mat4& point)
{
    // Without a capsule the move cannot be swept or blocked; a new one is created at the end, at
    // the final position.
    DestroyCharController();
    Vec3 position = point.GetRow(3);
    position.z += 0.25f;
    Vec3 d = point.GetRow(1);
    const float length = d.Length() + 1.1754944e-38f;
    d = d * (1.0f / length);
    // Only the heading of the point's Y axis is kept, so tilt and scale are dropped. A Y axis of
    // (-1,0,0) gives 90 degrees; (1,0,0) gives -90, which the next step turns into 270.
    float yaw = std::atan2(-d.x, d.y);
    if (yaw < 0.0f)
        yaw += kTwoPi;
    Mat4 matrix = RotationZ(yaw);
    matrix.SetRow(3, position);
    XTargetObject::SetTransform(matrix, true);
    CreateCharController();
    // Placed, not walked there: no velocity from the old place to the new.
    ClearVelocity();
}

void XActorObject::OnCollision(XPlacedObject*)
{
    // Stuck handling applies only to an actor on its waypoint round that has not already given up.
    if (GetCurrentState() != STATE_WAYPOINTS || m_waypointRunEnded)
        return;
    TrackMovement();
    // Panic is tested first because a timer past 8 seconds has also passed the 2 second escape
    // time. Giving up sets m_waypointRunEnded, which keeps OnIdleUpdate from starting the round
    // again.
    if (m_notMovedTimer.IsRunning() && m_notMovedTimer.HasElapsed(m_panicTime)) {
        StopAllAnimations();
        PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE));
        m_waypointRunEnded = true;
        m_notMovedTimer.Reset();
    } else if (m_notMovedTimer.IsRunning() && m_notMovedTimer.HasElapsed(m_escapeTime)) {
        // Turns the actor by the escape angle on the spot and tries another waypoint. The timer is
        // not reset, so further collisions turn it again until it moves freely or panics.
        Mat4 matrix = RotationZ(m_escapeAngle * kDegToRad) * GetWorldMatrix();
        matrix.SetRow(3, GetPosition());
        XTargetObject::SetTransform(matrix, true);
        SelectNextWaypoint();
    }
}

void XActorObject::TrackMovement()
{
    const Vec3 position = GetPosition();
    const float dx = position.x - m_lastTrackedPosition.x;
    const float dy = position.y - m_lastTrackedPosition.y;
    // While collisions follow within five frames and the actor has hardly moved, only the check
    // timer restarts and the not-moved timer keeps counting. A longer gap or real movement takes a
    // new reference position and starts both afresh. Height is ignored.
    if (m_checkTimer.IsRunning() && !m_checkTimer.HasElapsed(5.0f * FrameStep()) &&
        dx * dx + dy * dy <= m_maxStuckDistance) {
        m_checkTimer.Start();
        return;
    }
    m_lastTrackedPosition = position;
    m_notMovedTimer.Start();
    m_checkTimer.Start();
}

// ---- facing --------------------------------------------------------------------------------

void XActorObject::SetFacing(const Vec3& direction, float turnTime)
{
    m_turnDirection = direction;
    m_turnTime = turnTime;
    // A positive time only records the wish, and UpdateFacing does the turning over the next
    // frames.
    if (turnTime > 0.0f)
        return;
    // Expects a unit direction. Rounding can push z slightly past 1, where asin would give NaN,
    // hence the clamp.
    const float pitch = std::asin(direction.z < -1.0f ? -1.0f : (direction.z > 1.0f ? 1.0f : direction.z));
    // Zero yaw faces -Y: direction (0,-1,0) gives 0 and (1,0,0) gives 90 degrees.
    const float yaw = std::atan2(direction.x, -direction.y);
    Mat4 matrix = RotationX(pitch) * RotationZ(yaw);
    matrix.SetRow(3, GetPosition());
    XTargetObject::SetTransform(matrix, true);
}

void XActorObject::FaceTowards(const Vec3& point, bool flat)
{
    Vec3 direction = point - GetPosition();
    if (flat)
        direction.z = 0.0f;
    const float length = direction.Length();
    // With flat set, a point straight above or below leaves no direction, and the actor keeps its
    // facing.
    if (length <= 0.0f)
        return;
    SetFacing(direction * (1.0f / length), 0.0f);
}

void XActorObject::UpdateFacing()
{
    if (m_turnTime <= 0.0f || !IsMoveable())
        return;
    Mat4 inverse;
    GetInverseMatrix(inverse);
    const Vec3 local = Vec3TransformNormal(m_turnDirection, inverse);
    float yaw = std::atan2(local.x, -local.y);
    float pitch = std::asin(local.z < -1.0f ? -1.0f : (local.z > 1.0f ? 1.0f : local.z));
    // Turns by the share of the remaining time that this frame takes, which gives an even speed.
    // With 90 degrees and 0.5 s left, a step of 0.1 turns 18 and leaves 72 for 0.4 s, and the next
    // step turns 18 again. The last frame takes the whole remainder.
    const float f = FrameStep() / m_turnTime;
    if (f < 1.0f) {
        yaw *= f;
        pitch *= f;
        m_turnTime -= FrameStep();
    } else {
        m_turnTime = 0.0f;
    }
    const Vec3 position = GetPosition();
    Mat4 matrix = RotationX(pitch) * RotationZ(yaw) * GetWorldMatrix();
    matrix.SetRow(3, position);
    XTargetObject::SetTransform(matrix, true);
    Turn(yaw);
}

Vec3 XActorObject::GetTargetBonePosition() const
{
    const XMeshObject* mesh = GetMeshObject();
    const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    // A missing bone gives the zero vector, which looks like a real position. GetTargetBonePoint
    // reports the difference through its result.
    if (!skeleton || skeleton->GetNamedBone(XNamedBones::kUpperControl3P) < 0)
        return Vec3{};
    return skeleton->GetUpperControlPosition();
}

bool XActorObject::GetTargetBonePoint(Vec3& point) const
{
    const XMeshObject* mesh = GetMeshObject();
    const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (!skeleton || skeleton->GetNamedBone(XNamedBones::kUpperControl3P) < 0)
        return false;
    point = skeleton->GetUpperControlPosition();
    return true;
}

// ---- locomotion ----------------------------------------------------------------------------

bool XActorObject::GoToPoint(const Vec3& point)
{
    // The final point is kept apart from the current leg, because StepArrival plans again towards
    // it when a leg ends.
    m_destination = point;
    if (!PlanPathTo(point.x, point.y, point.z))
        return false;
    PlayMoveAnimation();
    TurnTowardsPoint(GetTargetPointOfLeg(), m_waypointTurnRate, true, kTurnCollapseRadius);
    return true;
}

bool XActorObject::GoToWaypoint(const char* waypointName, const char* animName)
{
    XWaypointsSimple* set = GetWaypointSet();
    const int index = set ? set->FindWaypoint(waypointName) : -1;
    if (index < 0)
        return false;
    m_destinationWaypoint = index;
    if (animName && animName[0]) {
        m_moveArgs = XAnimArgs(animName);
    } else {
        m_moveArgs = XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_WALKS);
    }
    // Set before GoToPoint, because PlayMoveAnimation reads m_moveArgs there and would otherwise
    // choose the trait's animation.
    m_moveArgsSet = true;
    Vec3 position;
    if (!GetWaypointPosition(waypointName, position) || !GoToPoint(position))
        return false;
    // The state changes only once a path exists, so a failed request leaves the actor in its
    // current state.
    SetState(STATE_LOCOMOTE_TO_WAYPOINT, false);
    return true;
}

bool XActorObject::StepArrival()
{
    // True means that the walk is over, by arrival or because no path leads on. The destination is
    // tested before the leg, so a path ending there finishes without planning again.
    if (IsNearPoint(m_destination)) {
        m_moveArgsSet = false;
        return true;
    }
    if (!IsNearPoint(GetTargetPointOfLeg())) {
        TurnTowardsPoint(GetTargetPointOfLeg(), m_waypointTurnRate, true, kTurnCollapseRadius);
        return false;
    }
    // The leg is done but the destination is not reached, so a new path is planned from here and
    // the walk animation played again.
    if (PlanPathTo(m_destination.x, m_destination.y, m_destination.z)) {
        TurnTowardsPoint(GetTargetPointOfLeg(), m_waypointTurnRate, true, kTurnCollapseRadius);
        if (m_moveArgsSet)
            PlayAnimationArgs(m_moveArgs);
        return false;
    }
    // No path leads further: the actor idles facing the destination and reports the walk as
    // finished.
    PlayIdleAnimation(0.0f, false);
    TurnTowardsPoint(m_destination, m_waypointTurnRate, true, kTurnCollapseRadius);
    m_moveArgsSet = false;
    return true;
}

bool XActorObject::PlayMoveAnimation()
{
    // The order of choice is the animation given to GoToWaypoint, the trait's follow animation
    // when none was given, the walk alternatives, and finally the base class.
    if (!m_moveArgsSet && m_waypointFollowAnim.Get().GetText()[0]) {
        XAnimArgs args;
        args.Parse(m_waypointFollowAnim.Get().GetText());
        args.m_speedJitter = m_speedVariance;
        if (PlayAnimationArgs(args))
            return true;
    }
    XAnimArgs args = m_moveArgsSet ? m_moveArgs : XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_WALKS);
    args.AddAlternative(XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_WALKS));
    args.AddAlternative(XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM));
    args.AddAlternative(XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_WALKF));
    args.m_speedJitter = m_speedVariance;
    args.SetBlend(GetEaseInTime(), true);
    if (PlayAnimationArgs(args))
        return true;
    return XTargetObject::PlayMoveAnimation();
}

// ---- fidgets -------------------------------------------------------------------------------

void XActorObject::TryFidget()
{
    if (g_pActorHost && g_pActorHost->IsCameraInCinemaMode())
        return;
    if (m_fidgetPlaying || !FindAnimation(XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_FIDGET)))
        return;
    if (!m_fidgetTimer.HasElapsed(m_fidgetMinWait))
        return;
    // A failed roll restarts the wait, so the chance applies per wait and not per frame. A chance
    // of 0.25 with a wait of 2 seconds gives a fidget about every 8 seconds; the default of 0
    // gives none.
    if (FastRandom::Random01() < m_fidgetChance) {
        PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_FIDGET));
        m_fidgetPlaying = true;
    } else {
        m_fidgetTimer.Start();
    }
}

void XActorObject::StopFidget()
{
    // Restarting the timer as well means that a full wait passes before the next fidget can start.
    m_fidgetPlaying = false;
    m_fidgetTimer.Start();
}

void XActorObject::PlayIdleAnimation(float blendTime, bool stopFirst)
{
    StopFidget();
    if (stopFirst)
        StopAllAnimations();
    XAnimArgs args(GetIdleAnimId());
    args.SetBlend(blendTime, true);
    args.m_loopCount = 0;
    PlayAnimationArgs(args);
}

// ---- states --------------------------------------------------------------------------------

bool XActorObject::OnSequenceInterrupt(XSceneEvent&)
{
    return false;
}

bool XActorObject::OnStatePoppedTo(XSceneEvent& event)
{
    // The event carries the state popped as a number; one of the named states needs nothing.
    constexpr intptr_t kStateNames = 28;
    const intptr_t state = reinterpret_cast<intptr_t>(event.argument);
    if (state >= 0 && state < kStateNames)
        return false;
    return false;
}

bool XActorObject::OnIdleEnter(XSceneEvent&)
{
    if (IsNetworkGame())
        EnableCollidable(true);
    StopFidget();
    XAnimArgs args(GetIdleAnimId());
    args.m_speedJitter = m_speedVariance;
    args.SetBlend(GetEaseInTime(), true);
    PlayAnimationArgs(args);
    // An actor without a matching idle animation falls back on the start sequence named in its
    // definition, if there is one.
    if (!IsAnimating() && GetStartSequence()[0])
        XTargetObject::PlayAnimation(GetStartSequence());
    return true;
}

bool XActorObject::OnIdleUpdate(XSceneEvent&)
{
    // An idle actor set to follow waypoints starts its round from here. Once m_waypointRunEnded is
    // set it stays idle and only fidgets.
    if (GetAnimController() && !m_waypointRunEnded && GetFollowBehavior() == WAYPOINT_BEHAVIOR_TYPE(1) &&
        GetWaypointSet()) {
        SetState(STATE_WAYPOINTS, false);
        return true;
    }
    TryFidget();
    return true;
}

bool XActorObject::OnIdleExit(XSceneEvent&)
{
    StopFidget();
    return true;
}

bool XActorObject::OnIdleSequenceEnd(XSceneEvent&)
{
    // The sequence that ended may have been a fidget, so the flag is cleared before idle plays
    // again.
    StopFidget();
    XAnimArgs args(GetIdleAnimId());
    args.m_speedJitter = m_speedVariance;
    PlayAnimationArgs(args);
    return true;
}

bool XActorObject::OnRunAnimationEnd(XSceneEvent&)
{
    SetState(STATE_IDLE, false);
    return true;
}

bool XActorObject::OnWaypointsEnter(XSceneEvent&)
{
    // A waypoint chosen by GoToWaypoint has priority over the next one in the set.
    if (m_destinationWaypoint >= 0)
        SetTargetWaypoint(m_destinationWaypoint);
    else
        SelectNextWaypoint();
    ClearDelayedEvents();
    PlayMoveAnimation();
    return true;
}

bool XActorObject::OnWaypointsUpdate(XSceneEvent&)
{
    AdvanceWaypoint();
    return true;
}

// Activated on its round (a talking character): its script opens the dialogue.
bool XActorObject::OnWaypointsActivate(XSceneEvent&)
{
    if (XObjectScript* script = GetScript())
        script->CallHandler("handleDialog");
    return true;
}

bool XActorObject::OnHandled(XSceneEvent&)
{
    // Takes the message without acting on it.
    return true;
}

bool XActorObject::OnWaypointsSequenceEnd(XSceneEvent&)
{
    // The walk goes on by being started again whenever its sequence ends.
    PlayMoveAnimation();
    return true;
}

bool XActorObject::OnLocomoteEnter(XSceneEvent&)
{
    return true;
}

bool XActorObject::OnLocomoteUpdate(XSceneEvent&)
{
    if (!StepArrival())
        return true;
    // Fired also when StepArrival gave up for want of a path, so the waypoint's event does not
    // prove that the actor stands on it.
    FireWaypointEvent();
    SetState(STATE_IDLE, false);
    return true;
}

bool XActorObject::OnDeathEnter(XSceneEvent&)
{
    EnterDeath();
    return true;
}

void XActorObject::EnterDeath()
{
    // If the state went out, the host stops here and keeps its capsule, collidable and pose. If
    // sending failed, it plays the death itself but still keeps the capsule.
    if (IsNetworkHost() && SendState())
        return;
    if (!IsNetworkHost())
        DestroyCharController();
    if (m_stunCue.Get().GetText()[0])
        XScene::Host().StopCue(m_stunCue.Get().GetText());
    // The corpse no longer blocks movement or shots through its collidable.
    ReleaseCollidable();
    StartDeathPose();
}

void XActorObject::StartDeathPose()
{
    StopAllAnimations();
    PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_DEATH));
    m_deathTimeRun = false;
    // This timer drives UpdateCorpse, which does nothing while it is not running.
    m_deathTimer.Start();
}

bool XActorObject::OnDeathUpdate(XSceneEvent&)
{
    UpdateCorpse();
    return true;
}

void XActorObject::UpdateCorpse()
{
    const float time = m_disappearTime;
    // A negative disappear time leaves the corpse lying for good.
    if (time < 0.0f || !m_deathTimer.IsRunning())
        return;
    if (m_deathTimer.HasElapsed(time)) {
        // Resetting the timer makes the removal happen once, as the check above then returns
        // early.
        m_deathTimer.Reset();
        m_deathTimeRun = true;
        if (m_spawned) {
            MarkForDelete();
        } else {
            // A placed actor is hidden and not deleted, so that the object is still there for a
            // later Reset.
            SetVisible(false);
            ReleaseCollidable();
        }
        return;
    }
    // The fade starts early enough to end when the time runs out; the IsRunning test keeps it from
    // starting over on each update.
    if (m_deathTimer.HasElapsed(time - kDeathFadeTime) && !GetFadeState().IsRunning())
        GetFadeState().Start(false, kDeathFadeTime, false);
}

bool XActorObject::OnSpawnEnter(XSceneEvent&)
{
    PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_SPAWN));
    return true;
}

// The network-side object holds no logic of its own here and forwards these calls to its actor.
void XActorDistributed::UpdateVariables(float dt) { m_actor.UpdateDistributed(dt); }

bool XActorDistributed::RegisterWithNetwork() { return m_actor.RegisterDistributed(); }

void XActorDistributed::UnregisterFromNetwork() { m_actor.UnregisterDistributed(); }
