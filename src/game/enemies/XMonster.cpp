/*
 * Drives a monster through its frame: Update writes the heading into the matrix, runs the base
 * update, moves the head, looks for targets on the monster's AI turn and handles poison and status
 * effects. Much of it works by goals: callers set a snap goal, a head goal or a turn time, and
 * step methods approach it frame by frame. Stance changes chain through the drop and raise
 * animations in the same way. ResetForSpawn puts this state back for a new life, and ResumeIdle
 * restarts the timers and may begin a search. Damage can send the monster to cover, and poison
 * passes on to its team.
 */
#include "game/enemies/XMonster.h"

#include "anim/XSkeleton.h"
#include "camera/XCombatZone.h"
#include "camera/XWaypoints.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XQuaternion.h"
#include "core/XRandom.h"
#include "core/XTrace.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "game/enemies/XLandmine.h"
#include "game/enemies/XScourgling.h"
#include "game/enemies/XSpawnerObject.h"
#include "game/enemies/XSpidrok.h"
#include "game/enemies/XTurret.h"
#include "anim/XAnimController.h"
#include "anim/XAnimSequence.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XRuntimeType.h"
#include "objects/XTraitObjectAttributes.h"
#include "physics/XSceneGraph.h"
#include "render/XMeshObject.h"
#include "scene/XAmmunitionBase.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float kTwoPi = 6.2831855f;

// Moves a value by at most one step and stops on the goal: from 0.9 towards 1 a step of 0.3 gives
// 1, not 1.2. The step must not be negative.
float Approach(float value, float goal, float step)
{
    if (value < goal)
        return std::min(value + step, goal);
    return std::max(value - step, goal);
}

} // namespace

XHumanoid* MonsterSighting::Resolve() const
{
    return target.ResolveAs<XHumanoid>();
}

MonsterVision MonsterVision::FromAwareness(float a)
{
    MonsterVision v;
    v.distance = 20.0f * a + 75.0f;
    const float t = std::tan(0.2f * a + 0.51f);
    // The clamp matters once awareness passes about 1.38: the tangent then exceeds 1, and the root
    // would be taken of a negative number.
    v.focus = std::sqrt(std::max(0.0f, 1.0f - t * t));
    v.backOffset = 4.0f * a + 8.0f;
    v.closeRadius = 24.0f * (1.0f - a) + 32.0f * a;
    return v;
}

XMonster::XMonster()
{
    m_leftHand = true;
    SetTraitDefaults();
}

XMonster::~XMonster() = default;

const XTraitAttributeLink& XMonster::ClassTraits()
{
    using C = XMonster;
    static const TTraitTable traits{XHumanoid::ClassTraits(),
        TDefaultTraitAttributes{"Monster.Speed.Move", &C::m_moveSpeed, 1.0f},
        TDefaultTraitAttributes{"Monster.Speed.Snap", &C::m_snapSpeed, 1.0f},
        TDefaultTraitAttributes{"Monster.Accuracy", &C::m_accuracy, 1.0f},
        TDefaultTraitAttributes{"Monster.Awareness", &C::m_awareness, 0.5f},
        TDefaultTraitAttributes{"Monster.Aggressiveness", &C::m_aggressiveness, 0.1f},
        TDefaultTraitAttributes{"Monster.Animation Hysteresis Time", &C::m_hysteresisTime, 0.3f},
        TDefaultTraitAttributes{"Monster.Collidable Hide Distance", &C::m_hideDistance, 4.5f},
        TDefaultTraitAttributes{"Monster.Shoulder Length", &C::m_shoulderLength, 1.65f},
        TDefaultTraitAttributes{"Monster.Shuffle Restore Angle", &C::m_shuffleRestoreAngle, 0.05f},
        XboolTraitAttribute{"Monster.Start Crouched", &C::m_startCrouched, false},
        XEnumTraitAttribute{"Monster.AI Level", &C::m_aiLevel, AI_LEVEL_1},
        XEnumTraitAttribute{"Monster.Position", &C::m_monsterPosition, MONSTER_POSITION_MID},
    };
    return traits.Link();
}

void RegisterEnemyTypes()
{
    XRuntimeType::Register<XMonster>();
    XRuntimeType::Register<XSpawnerObject>();
    XRuntimeType::Register<XLandmine>();
    XRuntimeType::Register<XTurret>();
    XRuntimeType::Register<XSpidrok>();
    XRuntimeType::Register<XScourgeBomber>();
    XRuntimeType::Register<XScourgeZapper>();
    XRuntimeType::Register<XScourgeSucker>();
}

// ---- the object model ----------------------------------------------------------------------

void XMonster::Activate()
{
    // The gun is made here, once: activation precedes every use of it, whatever order the
    // scene attaches meshes in.
    XHumanoid::Activate();
    XGunSimple::EquipCombatant(*this);
    // The heading rebuilds the matrix every frame: it starts as placed.
    m_heading = XPlacedObject::GetHeading();
}

bool XMonster::WantsStateUpdates() const
{
    // Without a party no monster has a turn, and Update then skips the search for targets too.
    return g_pParty && g_pParty->IsAiTurn(this);
}

// In the current zone a living monster counts as engaged whatever its state; outside it only while
// it snipes, is stunned or taunts. A monster without a team is not engaged.
bool XMonster::IsEngaged() const
{
    if (!GetTeam() || IsDead())
        return false;
    const XCombatZone* current = g_pAI ? g_pAI->GetCurrentCombatZone() : nullptr;
    if (current && GetOwnZone() == current)
        return true;
    const int state = GetCurrentState();
    return state == STATE_SNIPE || state == STATE_STUN || state == STATE_TAUNT;
}

bool XMonster::IsMoving() const
{
    // Movement under another behavior, such as turning on the spot, does not count.
    return (m_behavior == BEHAVIOR_MOVE_TO_DESTINATION || m_behavior == BEHAVIOR_MOVE_SEARCHING) &&
           XHumanoid::IsMoving();
}

XCombatZone* XMonster::GetOwnZone() const
{
    return GetTeam() ? GetTeam()->GetZone() : nullptr;
}

void XMonster::SetMoveSpeed(float speed)
{
    XAnimController* controller = GetAnimController();
    if (!controller)
        return;
    const XAnimSequence* playing = controller->GetSequence();
    // While an action holds the lock, the sequence it plays keeps its speed. The new speed still
    // goes through when nothing plays or the sequence is the switch.
    if (!m_actionLock || !playing || playing->GetSequence() == ANIM_SEQ_SWITCH)
        XHumanoid::SetMoveSpeed(speed);
}

void XMonster::Turn(float angle)
{
    SetHeading(m_heading + angle);
}

void XMonster::SetHeading(float heading)
{
    m_heading = XAI::WrapTwoPi(heading);
}

void XMonster::UpdateFacing()
{
    XHumanoid::UpdateFacing();
    if (m_bodyTurnTime <= 0.0f)
        return;
    // Heading 0 faces along negative Y: the direction (0, -1) gives 0, and (1, 0) gives a quarter
    // turn.
    const float goal = XAI::WrapTwoPi(std::atan2(m_faceDirection.x, -m_faceDirection.y));
    float difference = goal - m_heading;
    // Two wrapped angles differ by less than a full turn, so one correction is enough to find the
    // short way: from 6.0 to 0.2 the difference of -5.8 becomes 0.483.
    if (difference > kPi)
        difference -= kTwoPi;
    else if (difference < -kPi)
        difference += kTwoPi;
    // The share of the remaining turn that this frame covers. As the time left shrinks with it,
    // the turn runs evenly: with 0.3 left and steps of 0.1 it covers a third, then half, then the
    // rest.
    const float f = FrameStep() / m_bodyTurnTime;
    if (f < 1.0f) {
        SetHeading(m_heading + f * difference);
        m_bodyTurnTime -= FrameStep();
    } else {
        m_heading = goal;
        m_bodyTurnTime = 0.0f;
    }
}

// While the monster moves, the base works out the turn and the flag records that it did. After a
// stop, the shuffle heading is nudged on each call until the angle falls within the restore angle,
// which clears the flag; the angle is returned unchanged meanwhile.
float XMonster::UpdateShuffleTurn(float angle, float speed, float step)
{
    if (speed > 0.0001f) {
        m_shuffleTurn = true;
        return XHumanoid::UpdateShuffleTurn(angle, speed, step);
    }
    if (m_shuffleTurn) {
        if (std::fabs(angle) > m_shuffleRestoreAngle)
            m_shuffleHeading = XAI::WrapTwoPi(m_shuffleHeading + m_shuffleRestoreAngle * 0.5f * step);
        else
            m_shuffleTurn = false;
    }
    return angle;
}

void XMonster::UpdateMoveDirection()
{
    XMeshObject* mesh = GetMeshObject();
    XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (!skeleton)
        return;
    // The timer starts only when the class changes. A new class therefore holds for the hysteresis
    // time, so that movement near a border between two classes does not flip between them each
    // frame; an unchanged class is measured again on each call.
    if (m_moveDirectionTimer.IsRunning() && m_moveDirectionTimer.GetElapsed() < m_hysteresisTime)
        return;
    m_moveDirectionTimer.Reset();
    Mat4 bone;
    if (!skeleton->GetBoneWorldMatrix(2, bone))
        return;
    const Vec3 forward = bone.GetRow(1).Normalized();
    const Vec3 side = bone.GetRow(0).Normalized();
    const float f = Dot(m_movement, forward);
    const float s = Dot(m_movement, side);
    int c = DIR_FORWARD;
    // Movement against the bone's row 1 is forward and along it backward; between -0.5 and 0.5 the
    // sign of the side part decides. With f = 0.2 and s = 0.9 the monster strafes left.
    if (f < -0.5f)
        c = DIR_FORWARD;
    else if (f > 0.5f)
        c = DIR_BACKWARD;
    else
        c = s > 0.0f ? DIR_STRAFE_LEFT : DIR_STRAFE_RIGHT;
    if (c != m_directionClass) {
        m_previousDirectionClass = m_directionClass;
        m_directionClass = c;
        m_moveDirectionTimer.Start();
    }
}

void XMonster::UpdateGroundMovement()
{
    // A locked action holds the snap as well as the movement on the ground.
    if (m_actionLock)
        return;
    SnapUpdate();
    XHumanoid::UpdateGroundMovement();
}

void XMonster::UpdateBehavior()
{
    if (IsDead())
        return;
    switch (m_behavior) {
    case BEHAVIOR_TURN:
        TurnToFaceDirection();
        break;
    case BEHAVIOR_MOVE_TO_DESTINATION:
        NavigateTo(m_destination, m_faceDirection);
        break;
    case BEHAVIOR_MOVE_SEARCHING:
        // Sets m_faceDirection towards the navigation goal, which is why the next call passes a
        // zero vector and no direction of its own.
        LookAt(m_navigationGoal);
        NavigateTo(m_destination, Vec3{});
        break;
    case BEHAVIOR_NONE:
        break;
    }
    // Cleared after the switch, so the flag is still set while the behavior runs once and is gone
    // on the next pass.
    m_freshSearch = false;
}

// ---- spawn, waking and the frame -----------------------------------------------------------

int XMonster::DefaultWait(int position)
{
    switch (position) {
    case MONSTER_POSITION_BACK:
        return 100;
    case MONSTER_POSITION_FRONT:
        return 49;
    default:
        return 60;
    }
}

void XMonster::ComputeTuning()
{
    m_vision = MonsterVision::FromAwareness(m_awareness);
}

void XMonster::ResolveOpposingTeam()
{
    XTeam* players = g_pParty ? g_pParty->FindTeam(0) : nullptr;
    // A monster in the players' own team gets no opponent here, and without a players' team the
    // former one stays.
    if (players && players != GetTeam())
        m_opposingTeam = players;
}

// The monster should have joined its team before this runs: the navigation group and the fallback
// aim point come from the team's zone, and without a team both are left as they were.
void XMonster::ResetForSpawn()
{
    XHumanoid::ResetForSpawn();
    m_behavior = BEHAVIOR_NONE;
    m_navWaypoint = -1;
    m_navigationGoal = Vec3{};
    SetTargetPointOfLeg(Vec3{});
    m_faceDirection = Vec3{};
    m_coverExposure = 0;
    m_coverStance = STANCE_STAND;
    m_stateTimer.Reset();
    m_searchTimer.Reset();
    m_lookAtTimer.Reset();
    m_pathTimer.Reset();
    m_aimSettleTimer.Reset();
    m_combatTimer.Reset();
    m_stunImmunityTimer.Reset();
    SetTraitText("Waypoint.Distance Threshold", "0.5");
    m_snapGoal = 0.0f;
    ClearTarget();
    m_lookAroundActive = false;
    m_freshSearch = false;
    m_reverseDirection = false;
    // The exposure was set to 0 above, so after a spawn it holds just the side that belongs to the
    // gun hand.
    m_coverExposure |= m_leftHand ? EXPOSE_MINUS_SIDE : EXPOSE_PLUS_SIDE;
    SetTargetStance(m_startCrouched ? STANCE_CROUCH : STANCE_STAND);
    m_turnRate = 1.0f;
    m_memoryCount = 0;
    m_bodyTurnTime = 0.0f;
    if (XCombatZone* zone = GetOwnZone())
        m_navGroup = zone->GetNavGroup();
    ResolveOpposingTeam();
    SetFallbackAimPoint(true);
    // -1 asks for the default of the monster's position: 100 at the back, 49 at the front, 60
    // otherwise. The result is written back, so a later spawn finds a wait already set.
    if (m_waitBeforeMoving == -1)
        m_waitBeforeMoving = DefaultWait(m_monsterPosition.Get());
    ComputeTuning();
    m_heading = XPlacedObject::GetHeading();
    PlayIdleAnimation(0.0f, true);
}

void XMonster::ResumeIdle()
{
    ResetSnap();
    m_actionLock = false;
    XHumanoid::ResumeIdle();
    m_stunImmunityTimer.Reset();
    m_memoryCount = 0;
    m_replanTimer.Start();
    m_combatTimer.Start();
    // Only a monster with a waypoint grid goes on to search. Its own position becomes the
    // destination, so it does not head for a point left over from before.
    if (GetZoneWaypointGrid()) {
        ClearTarget();
        m_destination = GetPosition();
        StartLookAround(kLookAroundAmplitude, 1.5f);
        ResetToState(STATE_SEARCH);
    }
}

void XMonster::Update()
{
    UpdateAimPitch();
    Mat4 world = GetWorldMatrix();
    // The matrix follows m_heading and not the other way round, so a turn made on the matrix alone
    // is overwritten in the next frame.
    world.SetRotationZ(m_heading);
    XTargetObject::SetTransform(world, false);
    if (IsStunned()) {
        // A stunned monster gets only the combatant's update; the humanoid's part is left out.
        XCombatant::Update();
    } else {
        XHumanoid::Update();
    }
    // A dead monster still has its base update, but no head movement, target search or spreading
    // of poison.
    if (IsDead())
        return;
    SetVisible(true, false);
    const Vec3 position = GetPosition();
    // A monster that has sunk below -10 is put back at the same X and Y, just above height 0. Row
    // 3 is written once more after the rotation, so the position holds whatever the rotation does
    // to the matrix.
    if (position.z < -10.0f) {
        Mat4 placement;
        placement.MakeTranslation(Vec3(position.x, position.y, 0.1f));
        placement.SetRotationZ(m_heading);
        placement.SetRow(3, Vec3(position.x, position.y, 0.1f));
        PlaceAtPoint(placement);
    }
    // Runs before HeadTurnStep, so a goal chosen here already moves the head in this frame.
    if (m_lookAroundActive)
        LookAroundStep();
    HeadTurnStep();
    if (WantsStateUpdates())
        FindTargets();
    if (m_dotKind == AMMO_TYPE_POISON)
        SpreadPoison();
    UpdateStatusEffects();
    TraceStateChange();
}

void XMonster::TraceStateChange()
{
    const int state = GetCurrentState();
    if (state == m_tracedState)
        return;
    m_tracedState = state;
    // The name table sets the bound: a state outside it is traced as a question mark and does not
    // index past the end.
    constexpr int count = int(std::size(TEnumNames<STATE_ENUM>::names));
    TraceMessage("monster %s state %s", GetName(), state >= 0 && state < count ? TEnumNames<STATE_ENUM>::names[state] : "?");
}

void XMonster::UpdateStatusEffects()
{
    if (m_dotKind == -1) {
        m_statusTimer.Reset();
        return;
    }
    // TakeDamage and CatchPoison fire the rules for fresh poison at once and start this timer, so
    // the repeat here waits a full refresh period.
    if (m_statusTimer.IsExpired(kStatusRefresh)) {
        TriggerStatusEffectRules();
        m_statusTimer.Start();
    }
}

void XMonster::PlaceOnNavGroup(XCombatZone* zone)
{
    // Without a zone the former group stays, and only the waypoint is looked up again from where
    // the monster stands.
    if (zone)
        m_navGroup = zone->GetNavGroup();
    m_navWaypoint = PlaceOnNavGroupAt(GetPosition());
}

void XMonster::RenewFallbackAimPoint(XTeam&)
{
    SetFallbackAimPoint(true);
}

void XMonster::SetFallbackAimPoint(bool ownTeam)
{
    XTeam* own = GetTeam();
    if (!own)
        return;
    XTeam* team = ownTeam ? own : GetOpposingTeam();
    Vec3 point = team ? team->GetZoneSidePoint() : Vec3{};
    // Only X and Y come from the zone's point; the height is the monster's own. Without an
    // opposing team the point lies above the origin.
    point.z = GetHeight();
    m_fallbackAimPoint = point;
}

float XMonster::GetSearchWait() const
{
    // Shifts the wait by up to 10 either way and cuts it at 0: a wait of 60 gives 50 to 70, one of
    // 5 gives 0 to 15.
    return std::max(0.0f, 20.0f * FastRandom::Random01() - 10.0f + float(m_waitBeforeMoving.Get()));
}

// ---- stances, snap and head ----------------------------------------------------------------

void XMonster::SetTargetStance(int stance)
{
    if (stance < STANCE_STAND)
        return;
    // Asking again for the target already set does not restart its animation. Only the first step
    // starts here; OnDropAnimDone and OnRaiseAnimDone add further steps until the target is
    // reached.
    if (stance != m_stance && stance != m_targetStance) {
        if (m_stance < stance && m_stance != STANCE_CROUCH) {
            ResetSnap();
            StopAllAnimations();
            AnimDrop();
        } else if (m_stance != STANCE_STAND) {
            ResetSnap();
            StopAllAnimations();
            AnimRaise();
        }
    }
    m_targetStance = stance;
}

void XMonster::FinishDrop()
{
    OnDropAnimDone();
}

void XMonster::FinishRaise()
{
    OnRaiseAnimDone();
}

void XMonster::OnDropAnimDone()
{
    // The base finishes the step first, so that the test below works with the stance it leaves and
    // not with the one before the drop.
    XHumanoid::FinishDrop();
    if (m_stance < m_targetStance)
        AnimDrop();
}

void XMonster::OnRaiseAnimDone()
{
    XHumanoid::FinishRaise();
    if (m_targetStance < m_stance)
        AnimRaise();
}

void XMonster::ResetSnap()
{
    m_snapGoal = 0.0f;
    m_snapAmount = 0.0f;
    m_snapRequested = false;
    m_snapActive = false;
    m_snapFinished = false;
    m_snapUp = false;
    m_snapSettled = false;
    // Clearing the fields does not end a sequence that is already playing, so both snap sequences
    // are stopped as well.
    if (XAnimController* controller = GetAnimController()) {
        controller->StopSequence(ANIM_SEQ_SNAP);
        controller->StopSequence(ANIM_SEQ_SNAP_UP);
    }
}

void XMonster::SetSnapGoal(float value)
{
    // The goal is dropped and not kept for later: after the locked action the caller has to ask
    // again.
    if (m_actionLock) {
        ResetSnap();
        return;
    }
    m_snapGoal = value;
    if (value > 0.0f) {
        // A snap starts from at least 0.05, while one already further out keeps its amount, so 0.4
        // stays 0.4.
        m_snapAmount = std::max(m_snapAmount, 0.05f);
        m_snapRequested = true;
    }
}

void XMonster::SnapUpdate()
{
    if (m_snapActive || m_snapRequested) {
        XMeshObject* mesh = GetMeshObject();
        const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
        // When the head touches something, the goal falls to the present amount and the snap goes
        // no further. The minimum leaves a lower goal alone, so the monster can still draw back.
        if (skeleton && skeleton->GetNamedBone(XNamedBones::kHead3P) >= 0 &&
            SphereTouches(skeleton->GetHeadPosition(), 1.0f, kSphereMask))
            m_snapGoal = std::min(m_snapGoal, m_snapAmount);
    }
    ApproachSnapAmount(m_snapGoal, 1.5f, 4.0f, 0.2f);
    m_snapSettled = std::fabs(m_snapAmount - m_snapGoal) <= 0.001f;
}

void XMonster::LookAt(const Vec3& point)
{
    const Vec3 position = GetPosition();
    Vec3 direction(point.x - position.x, point.y - position.y, 0.0f - position.z);
    // The tiny term keeps the division finite when the length is 0; the direction is then the zero
    // vector and not NaN.
    m_faceDirection = direction * (1.0f / (direction.Length() + 1.17549435e-38f));
}

void XMonster::StartLookAround(float amplitude, float period)
{
    m_headYawRange = amplitude;
    m_lookAroundActive = true;
    // The draw from 0 to 1 is spread over both sides: with an amplitude of 1, a draw of 0.25 gives
    // -0.5.
    m_headYawGoal = (FastRandom::Random01() * 2.0f - 1.0f) * amplitude;
    m_headPitchGoal = FastRandom::Random01() * 1.1f - 0.1f;
    m_lookAroundPause = 1.0f;
    m_lookAroundPauseTimer.Reset();
    m_headTurnTime = period;
}

void XMonster::StopLookAround()
{
    m_lookAroundActive = false;
    // HeadTurnStep runs without the look-around too, so a goal of 0 brings the head back to the
    // front.
    m_headYawGoal = 0.0f;
}

void XMonster::LookAroundStep()
{
    // Nothing new is chosen while the head is still turning. Approach lands on the goal itself, so
    // this small tolerance is enough.
    if (std::fabs(m_headYaw - m_headYawGoal) > 1e-6f)
        return;
    if (m_lookAroundPauseTimer.IsRunning()) {
        if (m_lookAroundPauseTimer.GetElapsed() < m_lookAroundPause)
            return;
        // A range of 0 would never give a goal far enough away.
        if (m_headYawRange > 0.0f) {
            // Draws again until the goal is at least half the range away from the present yaw,
            // which rules out barely visible turns. With a range of 1 and the yaw at 0.8, only
            // goals up to 0.3 pass.
            do {
                m_headYawGoal = (FastRandom::Random01() * 2.0f - 1.0f) * m_headYawRange;
            } while (std::fabs(m_headYawGoal - m_headYaw) < m_headYawRange * 0.5f);
        }
        m_headPitchGoal = FastRandom::Random01() * 0.34906584f - kHeadPitchLimit;
        m_lookAroundPauseTimer.Reset();
    } else {
        // The head has arrived and no pause is running: one of 0.75 to 1.5 begins, and the branch
        // above picks the next goal when it is over.
        m_lookAroundPauseTimer.Start();
        m_lookAroundPause = 0.75f + 0.75f * FastRandom::Random01();
    }
}

void XMonster::HeadTurnStep()
{
    const float step = FrameStep();
    // The yaw decides for both axes: once it is on its goal, the pitch stops as well, wherever it
    // is. A range of 1 and a turn time of 2 move the yaw by 0.5 per unit of time.
    if (m_headYaw != m_headYawGoal && m_headTurnTime > 0.0f) {
        m_headYaw = Approach(m_headYaw, m_headYawGoal, m_headYawRange / m_headTurnTime * step);
        m_headPitch = Approach(m_headPitch, m_headPitchGoal, kHeadPitchLimit / m_headTurnTime * step);
        m_headTurned = true;
    }
    m_headPitch = std::clamp(m_headPitch, -kHeadPitchLimit, kHeadPitchLimit);
    XMeshObject* mesh = GetMeshObject();
    if (XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr) {
        Quaternion rotation;
        QuaternionMultiply(rotation, QuaternionRotationAxis(Vec3(0, 0, 1), m_headYaw),
                           QuaternionRotationAxis(Vec3(1, 0, 0), m_headPitch));
        skeleton->SetHeadRotation(rotation);
    }
    const Vec3 forward = GetForwardVectorNormalized();
    // Turns the body's forward vector about the vertical by the head's yaw: forward (0, -1) with a
    // quarter turn gives (1, 0). The pitch does not enter, so z stays the body's.
    const float c = std::cos(m_headYaw);
    const float s = std::sin(m_headYaw);
    m_lookDirection = Vec3(forward.x * c - forward.y * s, forward.x * s + forward.y * c, forward.z);
}

// ---- damage, stun and status effects -------------------------------------------------------

bool XMonster::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    if (g_pParty && g_pParty->IsLevelOver())
        return false;
    // When the base refuses the damage, nothing below may follow: no attacker is remembered, no
    // poison caught and no cover sought.
    if (!XHumanoid::TakeDamage(source, hit, amount))
        return false;
    XCombatant* shooter = ShooterOf(source);
    // Hits from its own team do not replace the last attacker.
    if (shooter && shooter->GetTeam() != GetTeam())
        m_lastAttacker = XObjectHandle::Of(shooter);
    // The cast gives null for a null source and for one that is not an XAmmunition, so the poison
    // part is skipped for both.
    const auto* ammunition = dynamic_cast<const XAmmunition*>(source);
    if (ammunition && ammunition->GetAmmoType() == AMMO_TYPE_POISON) {
        const float range = ammunition->GetContagionRange();
        if (range > 0.0f) {
            m_contagionRange = range;
            // The contagion starts at radius 0 and is widened by SpreadPoison as the timer started
            // below runs.
            m_contagionRadius = 0.0f;
            TriggerStatusEffectRules();
            m_statusTimer.Start();
            m_contagionTimer.Start();
        }
    }
    if (!IsDead()) {
        bool reposition = false;
        if (!GetTarget() && shooter) {
            Mat4 inverse;
            GetInverseMatrix(inverse);
            const Vec3 p = shooter->GetPosition();
            // The shooter's Y in the monster's own space. The front is negative Y, so a positive
            // value lies behind: a monster without a target that is shot from there turns to the
            // shooter and seeks cover without a draw.
            const float localY = p.x * inverse.m[0][1] + p.y * inverse.m[1][1] + p.z * inverse.m[2][1] + inverse.m[3][1];
            if (localY > 0.0f) {
                LookAt(p);
                reposition = true;
            }
        }
        // Otherwise chance decides: at the default aggressiveness of 0.1, about nine hits in ten
        // make the monster move.
        if (!reposition)
            reposition = FastRandom::Random01() >= m_aggressiveness;
        if (reposition)
            Reposition();
    }
    return true;
}

void XMonster::Reposition()
{
    // The waypoint has to be picked first, because the cover is then chosen at it.
    m_navWaypoint = PickRetreatWaypoint();
    ChooseCoverAtWaypoint(GetAimPoint(), Vec3{}, false);
}

XCombatant* XMonster::GetLastAttacker() const
{
    return m_lastAttacker.ResolveAs<XCombatant>();
}

void XMonster::StartStun()
{
    // StopStun starts this timer, so the immunity counts from the end of the last stun and not
    // from its beginning.
    if (m_stunImmunityTimer.IsRunning()) {
        if (m_stunImmunityTimer.GetElapsed() < kStunImmunity)
            return;
        m_stunImmunityTimer.Reset();
    }
    XHumanoid::StartStun();
    // A stun that arrives during another must not push the state a second time.
    if (!IsStunned())
        PushState(STATE_STUN);
}

void XMonster::StopStun()
{
    XHumanoid::StopStun();
    // The test keeps a stop without a stun from granting immunity or popping states.
    if (IsStunned()) {
        m_stunImmunityTimer.Start();
        PopStateThrough(STATE_STUN);
    }
}

void XMonster::TriggerStatusEffectRules()
{
    const char* rule = nullptr;
    switch (m_dotKind) {
    case AMMO_TYPE_ELECTRICITY:
        rule = "ElectricityStun";
        break;
    case AMMO_TYPE_POISON:
        rule = "Poisoned";
        break;
    case AMMO_TYPE_NAPALM:
        rule = "NapalmStun";
        break;
    default:
        return;
    }
    TriggerNamedRules(rule, true);
}

float XMonster::ContagionRadius(float range, float elapsed, float duration)
{
    // A duration of 0 has to return here, since it is the divisor below.
    if (range <= 0.0f || duration <= 0.0f)
        return 0.0f;
    // Grows evenly, reaches the range at half the duration and goes on to twice the range: range
    // 10 and duration 8 give 5 after 2, 10 after 4 and 20 at the end.
    return range * 2.0f * (elapsed / duration);
}

void XMonster::SpreadPoison()
{
    if (m_contagionRange > 0.0f)
        m_contagionRadius = ContagionRadius(m_contagionRange, m_contagionTimer.GetElapsed(), m_dotDuration);
    XTeam* team = GetTeam();
    if (!team)
        return;
    TArray<XHumanoid*> humanoids;
    team->GetHumanoids(humanoids);
    const Vec3 position = GetPosition();
    for (int i = 0; i < humanoids.GetCount(); ++i) {
        auto* other = XCast<XMonster>(humanoids[i]);
        // Skipping those already poisoned keeps their timers from starting over each frame and the
        // award from counting them again.
        if (!other || other == this || other->m_dotKind == AMMO_TYPE_POISON)
            continue;
        if (DistanceSquared(other->GetPosition(), position) > m_contagionRadius * m_contagionRadius)
            continue;
        // The other monster gets the same range and the whole duration, not the time left, so it
        // spreads the poison in its turn.
        other->CatchPoison(m_contagionRange, m_dotRate, m_dotDuration, m_dotSource);
        if (g_pActorHost)
            g_pActorHost->ProgressAward(kContagionAward, 1);
    }
}

// Leaves the monster in the state a poison hit would, but does not pass through TakeDamage:
// catching it costs no health at once, names no attacker and sends nobody to cover.
void XMonster::CatchPoison(float range, float rate, float duration, XActorObject* source)
{
    m_dotRate = rate;
    m_dotDuration = duration;
    m_dotSource = source;
    m_dotActive = true;
    m_dotKind = AMMO_TYPE_POISON;
    m_dotTimer.Start();
    m_contagionRange = range;
    m_contagionRadius = 0.0f;
    TriggerStatusEffectRules();
    m_statusTimer.Start();
    m_contagionTimer.Start();
}

// ---- the frame hash ------------------------------------------------------------------------

void XMonster::AddFrameState(XFrameHasher& hasher) const
{
    XHumanoid::AddFrameState(hasher);
    // The depth goes in before the entries, as the counts do below, so that lists of different
    // length cannot pass for one another by running into the values that follow.
    hasher.AddI32(GetStateDepth());
    for (int i = 0; i < GetStateDepth(); ++i)
        hasher.AddI32(m_stateStack[i]);
    hasher.AddI32(m_memoryCount);
    for (int i = 0; i < m_memoryCount; ++i) {
        const MonsterSighting& s = m_memory[i];
        hasher.AddU32(s.target.GetId());
        hasher.AddFloat(s.point.x);
        hasher.AddFloat(s.point.y);
        hasher.AddFloat(s.point.z);
        hasher.AddFloat(s.time);
    }
    hasher.AddI32(m_behavior);
    hasher.AddI32(m_navWaypoint);
    for (const Vec3* v : {&m_destination, &m_navigationGoal, &m_faceDirection, &GetTargetPointOfLeg()}) {
        hasher.AddFloat(v->x);
        hasher.AddFloat(v->y);
        hasher.AddFloat(v->z);
    }
    hasher.AddI32(m_pathStore.count);
    for (int i = 0; i < m_pathStore.count; ++i) {
        hasher.AddFloat(m_pathStore.points[i].x);
        hasher.AddFloat(m_pathStore.points[i].y);
    }
    hasher.AddFloat(m_heading);
    hasher.AddFloat(m_snapGoal);
    hasher.AddU32(m_coverExposure);
    hasher.AddI32(m_coverStance);
    hasher.AddFloat(m_stateDuration);
    // A stopped timer enters as -1, which keeps it apart from one that has just started and stands
    // at 0.
    for (const XTimer* timer : {&m_stateTimer, &m_searchTimer, &m_aimSettleTimer, &m_replanTimer, &m_pathTimer,
                                &m_combatTimer, &m_lookAtTimer, &m_stunImmunityTimer})
        hasher.AddFloat(timer->IsRunning() ? timer->GetElapsed() : -1.0f);
}

// ---- shared helpers ------------------------------------------------------------------------

bool XMonster::NearlyEqual(const Vec3& a, const Vec3& b, float tolerance)
{
    // The tolerance holds for each axis, so the test is a box and not a sphere: with 1, a
    // difference of 0.9 on all three passes although the points lie 1.56 apart.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

bool XMonster::SightClear(const Vec3& from, const Vec3& to, XPlacedObject* target, XPlacedObject* ignored,
                          uint32_t mask)
{
    XScene* scene = XScene::Current();
    XSceneGraph* graph = scene ? scene->GetSceneGraph() : nullptr;
    // Without a scene graph there is nothing to block the view, so it counts as clear;
    // SphereTouches answers false in the same case.
    if (!graph)
        return true;
    XLineOfSightFilter filter;
    filter.target = target;
    filter.ignored = ignored;
    filter.groupMask = mask;
    return graph->RayCastBetween(from, to, filter, nullptr);
}

bool XMonster::SphereTouches(const Vec3& centre, float radius, uint32_t mask) const
{
    XScene* scene = XScene::Current();
    XSceneGraph* graph = scene ? scene->GetSceneGraph() : nullptr;
    if (!graph)
        return false;
    XOverlapFilter filter;
    filter.radius = radius;
    // The monster's own collidable is left out, or a sphere around its head could touch the
    // monster itself.
    filter.excluded = GetCollidable();
    filter.groupMask = mask;
    return graph->OverlapSphereExcluding(centre, filter);
}
