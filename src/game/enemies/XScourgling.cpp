/*
 * Runs a family of small enemies as event-driven state machines: a shared base supplies path
 * planning, obstacle avoidance and stuck handling, and three variants add their own goals. After
 * activation a variant enters the spawn state, and the end of the spawn sequence moves it to
 * STATE_GO_TO. Each walking update first checks for an actor in the way, then refreshes the goal
 * and move-to point and turns toward it. The stop and avoidance states return to walking by
 * themselves. The variants build on m_home, which the base Activate records, so that call has to
 * come before their own setup.
 */
#include "game/enemies/XScourgling.h"

#include "anim/XAnimSequence.h"
#include "camera/XCombatZone.h"
#include "camera/XWaypoints.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemPickup.h"
#include "objects/TTraitTable.h"
#include "physics/XSceneGraph.h"
#include "anim/XNamedBones.h"
#include "anim/XSkeleton.h"
#include "physics/XCollidable.h"
#include "render/XMeshObject.h"
#include "scene/XPlacedItem.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>

namespace {

XSceneGraph* SceneGraph()
{
    // Having no current scene is allowed: callers get null and choose their own fallback, such as
    // treating a line as clear.
    XScene* scene = XScene::Current();
    return scene ? scene->GetSceneGraph() : nullptr;
}

int SequenceOf(const XSceneEvent& event)
{
    // An event without a sequence yields ANIM_SEQ_NONE, so the comparisons with ANIM_SEQ_SPAWN in
    // the sequence-end handlers simply fail.
    const auto* sequence = static_cast<const XAnimSequence*>(event.argument);
    return sequence ? sequence->GetSequence() : ANIM_SEQ_NONE;
}

// The angle between two directions, 0..pi; 0 for a zero direction.
float AngleBetween(const Vec3& a, const Vec3& b)
{
    const float la = a.Length();
    const float lb = b.Length();
    if (la <= 0.0f || lb <= 0.0f)
        return 0.0f;
    // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN, hence the
    // clamp.
    return std::acos(std::clamp(Dot(a, b) / (la * lb), -1.0f, 1.0f));
}

} // namespace

// ---- XScourgling ---------------------------------------------------------------------------

QDV_EVENT_TABLE(XScourgling, XCombatant,
    QDV_ON_STATE(STATE_STOPPING, &XScourgling::OnStopping),
    QDV_ON_STATE(STATE_AVOIDANCE, &XScourgling::OnAvoidance))

XScourgling::XScourgling() = default;
XScourgling::~XScourgling() = default;

const XTraitAttributeLink& XScourgling::ClassTraits()
{
    // No attributes are added at this level, so the variants chain straight onto the combatant's.
    return XCombatant::ClassTraits();
}

void XScourgling::Activate()
{
    XCombatant::Activate();
    m_resumeGoTo = false;
    // Taken after the base activation and kept as the fixed centre for the zapper's deployment
    // ring and the sucker's search range.
    m_home = GetPosition();
    StopAllAnimations();
}

bool XScourgling::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    // Damage is dropped, not postponed, once the level is over or while the spawn state lasts; the
    // combatant's handling never sees the hit.
    if ((g_pParty && g_pParty->IsLevelOver()) || GetCurrentState() == STATE_SPAWN)
        return false;
    return XCombatant::TakeDamage(source, hit, amount);
}

void XScourgling::AddFrameState(XFrameHasher& hasher) const
{
    // The base state goes in first, followed by the values that decide where this object heads and
    // how a stop ends.
    XCombatant::AddFrameState(hasher);
    hasher.AddFloat(m_home.x);
    hasher.AddFloat(m_home.y);
    hasher.AddFloat(m_home.z);
    hasher.AddBool(m_resumeGoTo);
    hasher.AddFloat(m_stopDuration);
    const Vec3& point = GetMoveToPoint();
    hasher.AddFloat(point.x);
    hasher.AddFloat(point.y);
    hasher.AddFloat(point.z);
}

void XScourgling::PlayMove(ANIM_SEQ seq)
{
    PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, seq));
}

float XScourgling::StopDuration(float speed)
{
    // Written as a negated comparison so that NaN takes this exit along with zero and negative
    // speeds, before the division.
    if (!(speed > 0.0f))
        return 0.5f;
    // Faster movers clear the way sooner, so the wait shrinks with speed: 16 gives 0.25, anything
    // up to 8 gives the full 0.5, and above about 26.7 it stays at 0.15.
    return std::clamp(4.0f / speed, 0.15f, 0.5f);
}

// Casts one ray that skips the two given objects and respects the group mask. The blocker pointer
// is optional; it is cleared on entry, and stays null after a blocked cast if the hit has no
// owner, so a false result doesn't guarantee a blocker.
bool XScourgling::IsLineClear(const Vec3& from, const Vec3& to, uint32_t mask, XPlacedObject* ignoredA,
                              XPlacedObject* ignoredB, XPlacedObject** blocker) const
{
    if (blocker)
        *blocker = nullptr;
    XSceneGraph* graph = SceneGraph();
    // Without a scene graph nothing can be tested, and the line counts as clear.
    if (!graph)
        return true;
    XLineOfSightFilter filter;
    filter.ignored = ignoredA;
    filter.target = ignoredB;
    filter.groupMask = mask;
    XCollidable* hit = nullptr;
    const bool clear = graph->RayCastBetween(from, to, filter, &hit);
    if (!clear && blocker)
        *blocker = hit ? hit->GetOwnerObject() : nullptr;
    return clear;
}

bool XScourgling::IsInsideZone(const Vec3& point) const
{
    const XCombatZone* zone = GetTeam() ? GetTeam()->GetZone() : nullptr;
    // Having no team or no zone counts as outside, so callers that require the zone reject every
    // point in that case.
    return zone && zone->ContainsPoint(point);
}

void XScourgling::TurnStep()
{
    TurnStepToward(GetMoveToPoint());
}

void XScourgling::TurnStepToward(const Vec3& point)
{
    TurnTowardsPoint(point, m_waypointTurnRate, true, kCollapseRadius);
}

// Chooses the next move-to point for the current goal: the goal itself if it is in plain view,
// otherwise a point from the waypoint grid. Without a grid the old move-to point is left alone,
// even if the goal has changed.
void XScourgling::PlanPathToGoal()
{
    XWaypoints* grid = GetZoneWaypointGrid();
    if (!grid)
        return;
    // Raising both ends by half a unit keeps the ray from running along the floor.
    const Vec3 lift(0.0f, 0.0f, 0.5f);
    const Vec3 goal = GetGoal();
    // The target is ignored, since the goal often lies at its position and it would otherwise
    // block its own line.
    if (IsLineClear(GetPosition() + lift, goal + lift, kPlanMask, this, GetTarget(), nullptr)) {
        SetMoveToPoint(goal);
        return;
    }
    // An intermediate point is kept until it is closer than 1.5 units, which avoids a path search
    // on each update. A zero point means none has been set, and forces a search.
    const Vec3& current = GetMoveToPoint();
    const Vec3 d = current - GetPosition();
    if (!current.IsZero() && d.LengthSquared() >= 1.5f * 1.5f)
        return;
    XPathStore& store = GetPathStore();
    // A negative result means no path. Points are taken from the end of the store: with three
    // stored, index 2 is used and two remain. If the search fails or stores nothing, the goal is
    // approached directly.
    if (grid->FindPath(*this, goal) >= 0.0f && store.count > 0)
        SetMoveToPoint(store.points[--store.count]);
    else
        SetMoveToPoint(goal);
}

// Looks for a moveable actor between this object and its move-to point and reacts to it. True
// tells the caller to skip the rest of its update, because the state or the move-to point may just
// have been changed.
bool XScourgling::CheckPathAhead()
{
    const Vec3 position = GetPosition();
    const Vec3& point = GetMoveToPoint();
    XPlacedObject* blocker = nullptr;
    const Vec3 low(point.x, point.y, 1.25f);
    const Vec3 high(point.x, point.y, 2.5f);
    // Two rays, ending at heights 1.25 and 2.5, catch both low and tall obstacles. The second is
    // cast only if the first is clear, so blocker belongs to the ray that failed.
    const bool clear = IsLineClear(position, low, kAheadMask, this, GetTarget(), &blocker) &&
                       IsLineClear(position, high, kAheadMask, this, GetTarget(), &blocker);
    if (clear || !blocker)
        return false;
    // The hit may be on an attached part, so the root parent is the one judged.
    auto* actor = XCast<XActorObject>(blocker->GetRootParent());
    // Walls, fixed objects and actors 10 or more units away are left to path planning; 100 is that
    // distance squared.
    if (!actor || !XAI::IsMoveableActor(actor) || (actor->GetPosition() - position).LengthSquared() >= 100.0f)
        return false;
    if (actor->IsMoving())
        StopForMover(*actor);
    else
        SideStep(*actor);
    return true;
}

void XScourgling::StopForMover(XActorObject& actor)
{
    // Duration and resume flag are set before the state change because OnStopping reads them to
    // time the wait and pick the next state.
    m_stopDuration = StopDuration(actor.GetVelocity().Length());
    m_resumeGoTo = true;
    SetState(STATE_STOPPING, false);
}

// Tries a point on either side of a standing actor. If one is usable, walking continues toward it
// in the present state; if neither is, the object pauses and then enters STATE_AVOIDANCE.
void XScourgling::SideStep(XActorObject& actor)
{
    XCollidable* collidable = actor.GetCollidable();
    if (!collidable || !GetTeam())
        return;
    const Vec3 position = GetPosition();
    Vec3 base = collidable->GetPosition();
    base.z = 0.0f;
    Vec3 d = base - position;
    // Normalizing a zero vector would divide by zero; with both at the same spot the offset
    // becomes zero instead.
    d = d.LengthSquared() > 0.0f ? d.Normalized() : Vec3();
    // A quarter turn of the direction in the ground plane: for d = (1, 0, 0) this is (0,
    // kSideStep, 0), so a lies on the +y side of the actor and b on the -y side.
    const Vec3 p = Vec3(-d.y, d.x, 0.0f) * kSideStep;
    // A candidate has to be inside the combat zone and reachable along both a low and a high ray,
    // so that neither a kerb nor an overhang is in the way.
    auto good = [&](const Vec3& candidate) {
        return IsInsideZone(candidate) &&
               IsLineClear(Vec3(position.x, position.y, 0.5f), candidate, kAheadMask, nullptr, nullptr, nullptr) &&
               IsLineClear(Vec3(position.x, position.y, 2.0f), Vec3(candidate.x, candidate.y, 2.0f), kAheadMask,
                           nullptr, nullptr, nullptr);
    };
    const Vec3 a(base.x + p.x, base.y + p.y, 0.5f);
    const Vec3 b(base.x - p.x, base.y - p.y, 1.0f);
    XPathStore& store = GetPathStore();
    auto push = [&] {
        // The point being left is saved in the path store before it is replaced; with a full store
        // it is dropped rather than written past the end.
        if (store.count < XPathStore::kCapacity)
            store.points[store.count++] = GetMoveToPoint();
    };
    // The first result is kept so that the choice below doesn't repeat the ray casts; the second
    // side is tested only if the first fails.
    const bool firstGood = good(a);
    if (firstGood || good(b)) {
        push();
        SetMoveToPoint(firstGood ? a : b);
        return;
    }
    push();
    SetMoveToPoint(b);
    TurnStep();
    m_stopDuration = 0.5f;
    // Clearing the flag makes OnStopping continue to STATE_AVOIDANCE, which heads for b, instead
    // of back to STATE_GO_TO, where planning could replace that point at once.
    m_resumeGoTo = false;
    SetState(STATE_STOPPING, false);
}

bool XScourgling::OnStopping(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        PlayMove(ANIM_SEQ_IDLE);
        m_stopTimer.Start();
    } else if (event.message == MESSAGE_STATE_UPDATE) {
        // Turning goes on during the wait, so the object already faces its move-to point when it
        // sets off again.
        TurnStep();
        if (m_stopTimer.HasElapsed(m_stopDuration)) {
            m_stopTimer.Reset();
            SetState(m_resumeGoTo ? STATE_GO_TO : STATE_AVOIDANCE, false);
        }
    }
    return false;
}

bool XScourgling::OnAvoidance(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        PlayMove(ANIM_SEQ_WALKF);
    } else if (event.message == MESSAGE_STATE_UPDATE) {
        TurnStep();
        // Reaching the side point ends the detour, and normal planning takes over again.
        if (IsNearPoint(GetMoveToPoint()))
            SetState(STATE_GO_TO, false);
    }
    return false;
}

// Handles being stuck in two stages, using the time without movement: past m_escapeTime the body
// is rotated by m_escapeAngle, and past m_panicTime it idles and the timing starts over.
void XScourgling::OnCollision(XPlacedObject* other)
{
    XCombatant::OnCollision(other);
    TrackMovement();
    // The panic limit is tested first: if it is the longer one, a timer past it has also passed
    // the escape limit, and the other order would never reach this branch.
    if (m_notMovedTimer.IsRunning() && m_notMovedTimer.HasElapsed(m_panicTime)) {
        PlayIdleAnimation(0.0f, false);
        m_notMovedTimer.Start();
    } else if (m_notMovedTimer.IsRunning() && m_notMovedTimer.HasElapsed(m_escapeTime)) {
        Mat4 turned = GetWorldMatrix();
        // The factor converts degrees to radians, so an angle of 90 becomes about 1.571.
        turned.RotateZ(m_escapeAngle * 0.017453292f);
        SetTransform(turned, false);
    }
}

// ---- XScourgeBomber ------------------------------------------------------------------------

QDV_EVENT_TABLE(XScourgeBomber, XScourgling,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XScourgeBomber::OnSequenceEnd)),
    QDV_ON_STATE(STATE_GO_TO, &XScourgeBomber::OnGoTo),
    QDV_ON_STATE(STATE_ATTACK, &XScourgeBomber::OnAttack),
    QDV_ON_STATE(STATE_AVOIDANCE, &XScourgeBomber::OnBomberAvoidance))

XScourgeBomber::XScourgeBomber()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XScourgeBomber::ClassTraits()
{
    using C = XScourgeBomber;
    static const TTraitTable traits{XScourgling::ClassTraits(),
        TDefaultTraitAttributes{"Dazevad Bomber.Detonation Radius", &C::m_detonationRadius, 5.0f},
    };
    return traits.Link();
}

void XScourgeBomber::Activate()
{
    XScourgling::Activate();
    SetState(STATE_SPAWN, false);
}

void XScourgeBomber::UpdateGoalFromTarget()
{
    XPlacedObject* target = GetTarget();
    // Losing the target leaves the last goal in place, and the walk continues toward it.
    if (!target)
        return;
    Vec3 goal = target->GetPosition();
    if (XSceneGraph* graph = SceneGraph()) {
        // The lookup works on a copy, so a failed ground query leaves the target's own position as
        // the goal.
        Vec3 ground = goal;
        if (graph->GetGroundPoint(ground))
            goal = ground;
    }
    SetGoal(goal);
}

bool XScourgeBomber::IsWithinDetonationRadius() const
{
    XPlacedObject* target = GetTarget();
    if (!target)
        return false;
    const float radius = m_detonationRadius;
    // Both sides are squared to avoid a root, and the comparison is strict: with the default
    // radius of 5, a distance of 4.9 gives 24.01 < 25 and triggers, while exactly 5 doesn't.
    return XAI::HorizontalDistanceSq(target->GetPosition(), GetPosition()) < radius * radius;
}

bool XScourgeBomber::OnSequenceEnd(XSceneEvent& event)
{
    if (SequenceOf(event) == ANIM_SEQ_SPAWN)
        SetState(STATE_GO_TO, false);
    return true;
}

bool XScourgeBomber::OnGoTo(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        PlayMove(ANIM_SEQ_WALKF);
        UpdateGoalFromTarget();
        PlanPathToGoal();
    } else if (event.message == MESSAGE_STATE_UPDATE && !CheckPathAhead()) {
        // The target may have moved since the last update, so the goal is refreshed before
        // planning and turning. The radius test comes last and isn't reached in an update where
        // CheckPathAhead reacted to an obstacle.
        UpdateGoalFromTarget();
        PlanPathToGoal();
        TurnStep();
        if (IsWithinDetonationRadius())
            SetState(STATE_ATTACK, false);
    }
    return false;
}

bool XScourgeBomber::OnBomberAvoidance(XSceneEvent& event)
{
    // Keeps the detonation test alive during a detour; walking and turning for this state are in
    // XScourgling::OnAvoidance.
    if (event.message == MESSAGE_STATE_UPDATE && IsWithinDetonationRadius()) {
        SetState(STATE_ATTACK, false);
        return true;
    }
    return false;
}

bool XScourgeBomber::OnAttack(XSceneEvent& event)
{
    // The blast is the rules the object's data keys to this state.
    if (event.message == MESSAGE_STATE_ENTER)
        StopAllAnimations();
    return false;
}

void XScourgeBomber::OnCollision(XPlacedObject* other)
{
    // Calls the combatant's handler directly, bypassing XScourgling::OnCollision, so a stuck
    // bomber neither rotates nor idles. The state check below prevents entering the attack a
    // second time.
    XCombatant::OnCollision(other);
    TrackMovement();
    // A stuck bomber goes off where it is.
    if (m_notMovedTimer.IsRunning() && m_notMovedTimer.HasElapsed(m_escapeTime) && GetCurrentState() != STATE_ATTACK)
        SetState(STATE_ATTACK, false);
}

// ---- XScourgeZapper ------------------------------------------------------------------------

QDV_EVENT_TABLE(XScourgeZapper, XScourgling,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XScourgeZapper::OnSequenceEnd)),
    QDV_ON_STATE(STATE_IDLE, &XScourgeZapper::OnIdle),
    QDV_ON_STATE(STATE_GO_TO, &XScourgeZapper::OnGoTo),
    QDV_ON_STATE(STATE_ATTACK, &XScourgeZapper::OnAttack))

XScourgeZapper::XScourgeZapper()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XScourgeZapper::ClassTraits()
{
    using C = XScourgeZapper;
    static const TTraitTable traits{XScourgling::ClassTraits(),
        TDefaultTraitAttributes{"Dazevad Zapper.Range", &C::m_range, 100.0f},
        TDefaultTraitAttributes{"Dazevad Zapper.Tracking Angle", &C::m_trackingAngle, 60.0f},
        TDefaultTraitAttributes{"Dazevad Zapper.Tracking Hysteresis Angle", &C::m_trackingHysteresisAngle, 5.0f},
        TDefaultTraitAttributes{"Dazevad Zapper.Deployment Radius", &C::m_deploymentRadius, 10.0f},
        TDefaultTraitAttributes{"Dazevad Zapper.Minimum Seperation Angle", &C::m_separationAngle, 30.0f},
    };
    return traits.Link();
}

void XScourgeZapper::Activate()
{
    XScourgling::Activate();
    XGunSimple::EquipCombatant(*this);
    // The search needs m_home and the current orientation, so it follows the base activation. A
    // zapper with no free place to deploy is removed instead of spawned.
    if (FindDeploymentPoint())
        SetState(STATE_SPAWN, false);
    else
        MarkForDelete();
}

void XScourgeZapper::AddFrameState(XFrameHasher& hasher) const
{
    XScourgling::AddFrameState(hasher);
    hasher.AddBool(m_facing);
    hasher.AddBool(m_attacking);
}

Vec3 XScourgeZapper::GetTargetPoint() const
{
    const XMeshObject* mesh = GetMeshObject();
    // The head position is used only if the skeleton has that bone and reports a nonzero position;
    // otherwise the inherited point applies. FindDeploymentPoint also takes its height from here.
    if (const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
        skeleton && skeleton->GetNamedBone(XNamedBones::kHead3P) >= 0) {
        const Vec3 head = skeleton->GetHeadPosition();
        if (!head.IsZero())
            return head;
    }
    return XScourgling::GetTargetPoint();
}

int XScourgeZapper::CandidateCount() const
{
    const float step = m_separationAngle;
    // A step of 0 or below would divide 360 by nothing: at least one direction is tried.
    if (!(step > 0.0f))
        return 1;
    // The default of 30 degrees gives 12 directions, and 50 gives 7.2, rounded to 7. The upper
    // limit bounds the number of ray and overlap tests.
    return std::clamp(int(std::lround(360.0f / step)), 1, kMaxCandidates);
}

float XScourgeZapper::CandidateTurn(int k, float step)
{
    // The turns add up: -1, +2, -3, +4, ... steps give 0, -1, +1, -2, +2, ...
    float total = 0.0f;
    // With a step of 30, k = 3 sums -30 + 60 - 90 = -60, so the search fans out alternately on
    // both sides of the starting direction.
    for (int i = 1; i <= k; ++i)
        total += (i % 2 ? -1.0f : 1.0f) * float(i) * step;
    return total;
}

bool XScourgeZapper::IsDeploymentFree(const Vec3& home, const Vec3& candidate) const
{
    XSceneGraph* graph = SceneGraph();
    if (!graph)
        return true;
    // Starting at the candidate's height makes the ray level, so it tests the way outward rather
    // than a slope up from the ground.
    const Vec3 from(home.x, home.y, candidate.z);
    auto* spawner = XCast<XPlacedObject>(GetSpawner());
    // The spawner is ignored, as it may stand on the line out from home without ruling the place
    // out.
    if (!IsLineClear(from, candidate, kAheadMask, const_cast<XScourgeZapper*>(this), spawner, nullptr))
        return false;
    XOverlapFilter free;
    free.radius = GetCollisionRadius();
    // Its own collidable is excluded, otherwise the zapper could find itself occupying the spot.
    free.excluded = GetCollidable();
    free.groupMask = 256;
    return !graph->OverlapSphereExcluding(candidate, free);
}

// Walks the candidate directions around m_home at the deployment radius and stores the first free
// point in m_destination. On failure m_destination keeps its old value, so the result has to be
// checked.
bool XScourgeZapper::FindDeploymentPoint()
{
    const float r = m_deploymentRadius;
    const float height = GetTargetPoint().z;
    const int count = CandidateCount();
    const float step = m_separationAngle;
    for (int k = 0; k < count; ++k) {
        Mat4 turned = GetWorldMatrix();
        turned.RotateZ(CandidateTurn(k, step) * kDegreesToRadians);
        Vec3 axis = turned.GetRow(1);
        // A degenerate matrix row falls back to the y axis, so the candidate still lies at the
        // full radius.
        axis = axis.LengthSquared() > 0.0f ? axis.Normalized() : Vec3(0.0f, 1.0f, 0.0f);
        Vec3 candidate = m_home - axis * r;
        candidate.z = height;
        if (IsDeploymentFree(m_home, candidate)) {
            m_destination = candidate;
            return true;
        }
    }
    return false;
}

bool XScourgeZapper::IsFacingTarget()
{
    XPlacedObject* target = GetTarget();
    if (!target) {
        m_facing = false;
        return false;
    }
    const float a = AngleBetween(GetForwardVector(), target->GetPosition() - GetPosition());
    // Two cone widths stop the state from flickering at the edge. With the defaults, facing is
    // gained below 27.5 degrees off axis (half of 55) but kept up to 30 (half of 60), so at 29
    // degrees the previous answer stands.
    const float cone = m_facing ? m_trackingAngle : m_trackingAngle - m_trackingHysteresisAngle;
    m_facing = a < cone * 0.5f * kDegreesToRadians;
    return m_facing;
}

void XScourgeZapper::PlayShuffleTowardTarget()
{
    XPlacedObject* target = GetTarget();
    if (!target)
        return;
    // Measured against the side vector, so less than a quarter turn means the target is on that
    // side and picks the left shuffle.
    const float a = AngleBetween(GetSideVectorNormalized(), target->GetPosition() - GetPosition());
    PlayMove(a < 1.5707964f ? ANIM_SEQ_SHUFFLEL : ANIM_SEQ_SHUFFLER);
}

bool XScourgeZapper::CanSeeTarget(XPlacedObject& target) const
{
    // Humanoids use the general sight test; other targets get a single ray to a point 2 units
    // above their position, with both ends' objects ignored.
    if (XAI::IsHumanoidObject(&target))
        return HasLineOfSight(&target, nullptr, true, false);
    return IsLineClear(GetTargetPoint(), target.GetPosition() + Vec3(0.0f, 0.0f, 2.0f), kPlanMask,
                       const_cast<XScourgeZapper*>(this), &target, nullptr);
}

bool XScourgeZapper::CanAttackTarget()
{
    XPlacedObject* target = GetTarget();
    if (!target || !GetGun())
        return false;
    const float range = m_range;
    if ((target->GetPosition() - GetPosition()).LengthSquared() > range * range)
        return false;
    const bool sight = CanSeeTarget(*target);
    // The timer starts when sight disagrees with the current mode: target seen while not
    // attacking, or lost from sight while attacking. OnIdle and OnAttack wait on it before
    // switching, which is why this query changes state.
    if (!m_attackTimer.IsRunning() && (m_attacking ? !sight : sight))
        m_attackTimer.Start();
    return sight;
}

float XScourgeZapper::FireAnimationSpeed(float fireRate, float modifierPct)
{
    // The modifier is a percentage: a fire rate of 0.5 at 100 gives a period of 0.5 and speed 2,
    // and at 200 a period of 1 and speed 1.
    const float period = fireRate * modifierPct / 100.0f;
    // No finite speed: the sequence keeps its own.
    if (!(std::fabs(period) > 0.0f))
        return -1.0f;
    return 1.0f / period;
}

bool XScourgeZapper::OnSequenceEnd(XSceneEvent& event)
{
    if (SequenceOf(event) == ANIM_SEQ_SPAWN)
        SetState(STATE_GO_TO, false);
    return true;
}

bool XScourgeZapper::OnGoTo(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        Vec3 move = m_destination - GetPosition();
        move = move.LengthSquared() > 0.0f ? move.Normalized() : Vec3();
        SetMovement(move);
        UpdateMoveDirection();
        // The cast relies on the sequences from value 4 upward following the order of the
        // direction classes.
        PlayMove(ANIM_SEQ(GetDirectionClass() + 4));
        return false;
    }
    if (event.message != MESSAGE_STATE_UPDATE || CheckPathAhead())
        return false;
    if (XWaypoints* grid = GetZoneWaypointGrid()) {
        XPathStore& store = GetPathStore();
        // The path is searched again on each update, and its last stored point is the next to walk
        // to; without a path the destination itself is used.
        if (grid->FindPath(*this, m_destination) >= 0.0f && store.count > 0)
            SetMoveToPoint(store.points[--store.count]);
        else
            SetMoveToPoint(m_destination);
    }
    const int direction = GetDirectionClass();
    // These two classes travel sideways, so the body is turned toward a point at right angles to
    // the path. For a move-to point 4 units along +x, class 6 turns toward +y by 4 and class 3,
    // with the direction reversed, toward -y.
    if (direction == 3 || direction == 6) {
        Vec3 d = GetMoveToPoint() - GetPosition();
        const float distance = d.Length();
        d = distance > 0.0f ? d * (1.0f / distance) : Vec3();
        if (direction == 3)
            d = d * -1.0f;
        const Vec3 across = Cross(Vec3(0.0f, 0.0f, 1.0f), d) * distance;
        TurnStepToward(GetPosition() + across);
    } else {
        TurnStep();
    }
    if (IsNearPoint(m_destination))
        SetState(STATE_IDLE, false);
    return false;
}

bool XScourgeZapper::OnIdle(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_UPDATE)
        return false;
    // CanAttackTarget has to run first because it may start the timer tested after it. Sight alone
    // isn't enough: the attack waits for m_attackDelayTime.
    if (CanAttackTarget() && m_attackTimer.IsRunning() && m_attackTimer.HasElapsed(m_attackDelayTime)) {
        m_attackTimer.Reset();
        m_attacking = true;
        SetState(STATE_ATTACK, false);
    }
    return true;
}

bool XScourgeZapper::OnAttack(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_UPDATE)
        return false;
    const bool facing = IsFacingTarget();
    if (!facing)
        PlayShuffleTowardTarget();
    // Leaving the attack uses the same delay in reverse, so a brief loss of sight doesn't drop the
    // zapper to idle at once.
    if (!CanAttackTarget() && m_attackTimer.IsRunning() && m_attackTimer.HasElapsed(m_attackDelayTime)) {
        m_attackTimer.Reset();
        m_attacking = false;
        SetState(STATE_IDLE, false);
        return true;
    }
    XPlacedObject* target = GetTarget();
    // The facing result from the start of this update decides, so an update that began a shuffle
    // doesn't fire.
    if (facing && target && CanFire()) {
        const Vec3 point = target->GetTargetPoint();
        FireGun(point.x, point.y, point.z, 1);
        const XItemAmmo* ammo = GetGun() ? GetGun()->GetAmmunition(1) : nullptr;
        XAnimArgs fire("Fire");
        fire.SetBlend(0.1f, true);
        // Missing ammunition gives a rate of 0, which FireAnimationSpeed turns into -1, leaving
        // the sequence at its own speed.
        fire.m_speed = FireAnimationSpeed(ammo ? ammo->GetFireRate() : 0.0f, m_fireRateModifierPct);
        fire.m_speedJitter = 0.0f;
        PlayAnimationArgs(fire);
        XAnimArgs rest(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE);
        // Queued, so the idle follows the firing animation instead of replacing it.
        rest.m_queue = true;
        PlayAnimationArgs(rest);
    }
    return false;
}

// ---- XScourgeSucker ------------------------------------------------------------------------

QDV_EVENT_TABLE(XScourgeSucker, XScourgling,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XScourgeSucker::OnSequenceEnd)),
    QDV_ON_STATE(STATE_IDLE, &XScourgeSucker::OnIdle),
    QDV_ON_STATE(STATE_GO_TO, &XScourgeSucker::OnGoTo))

XScourgeSucker::XScourgeSucker()
{
    SetTraitDefaults();
}

XScourgeSucker::~XScourgeSucker() = default;

const XTraitAttributeLink& XScourgeSucker::ClassTraits()
{
    using C = XScourgeSucker;
    static const TTraitTable traits{XScourgling::ClassTraits(),
        TDefaultTraitAttributes{"Dazevad Sucker.Maximum Search Range", &C::m_searchRange, 50.0f},
    };
    return traits.Link();
}

void XScourgeSucker::Activate()
{
    XScourgling::Activate();
    m_canUsePickups = true;
    FindPickups();
    SetState(STATE_SPAWN, false);
}

bool XScourgeSucker::IsWantedPickup(const XPlacedItem& item)
{
    // The cast yields null both for a placed item without an item and for one of another kind, and
    // neither is wanted.
    const auto* pickup = dynamic_cast<const XItemPickupGame*>(item.GetItem());
    return pickup && (pickup->GetPickupType() == PICKUP_TYPE_HEALTH || pickup->GetPickupType() == PICKUP_TYPE_ENERGY);
}

namespace {

struct PickupSearch {
    TArray<XPlacedItem*> found;
    Vec3 home;
    float rangeSq = 0.0f;
};

bool CollectWanted(XSceneObject* object, void* data)
{
    // Matches travel back through the search structure, not the return value. An item exactly at
    // the range limit still counts.
    auto& search = *static_cast<PickupSearch*>(data);
    auto* item = XCast<XPlacedItem>(object);
    if (item && !item->IsCollected() && (item->GetPosition() - search.home).LengthSquared() <= search.rangeSq &&
        XScourgeSucker::IsWantedPickup(*item))
        search.found.Add(item);
    return false;
}

} // namespace

void XScourgeSucker::FindPickups()
{
    // Emptied before the scene check, so without a scene the list ends up empty rather than stale.
    m_pickups.Clear();
    XScene* scene = XScene::Current();
    if (!scene)
        return;
    PickupSearch search;
    // Range is measured from home but the sorting below from the current position: the sucker
    // stays near its start yet goes for what is closest now.
    search.home = m_home;
    search.rangeSq = m_searchRange * m_searchRange;
    scene->ForEachObject(CollectWanted, &search, 0x104, TypeId::XPlacedItem);
    // Nearest to the sucker first; equal distances keep the scene's order.
    const Vec3 position = GetPosition();
    std::stable_sort(search.found.begin(), search.found.end(), [&](XPlacedItem* a, XPlacedItem* b) {
        return (a->GetPosition() - position).LengthSquared() < (b->GetPosition() - position).LengthSquared();
    });
    for (XPlacedItem* item : search.found)
        m_pickups.Add(XObjectHandle::Of(item));
}

// Passes the pickup's amount to the spawner as health, for either wanted type; energy also plays a
// jump. It returns true even if the spawner is gone, and false only if the item isn't a game
// pickup.
bool XScourgeSucker::CollectPickup(XPlacedItem& item)
{
    const auto* pickup = dynamic_cast<const XItemPickupGame*>(item.GetItem());
    if (!pickup)
        return false;
    if (pickup->GetPickupType() == PICKUP_TYPE_ENERGY) {
        XAnimArgs jump(ANIM_CLASS_MOVE, ANIM_SEQ_JUMP);
        jump.m_priority = 1;
        jump.m_resume = true;
        jump.m_resumePosition = -1.0f;
        PlayAnimationArgs(jump);
    }
    // The spawner by handle: it may be gone already.
    if (auto* spawner = XCast<XActorObject>(GetSpawner()))
        spawner->AddHealth(float(pickup->GetAmount()));
    return true;
}

// Draws waypoints at random until one is within range of home, farther than the waypoint threshold
// from here, and inside the combat zone.
void XScourgeSucker::PickWanderGoal()
{
    XWaypoints* grid = GetZoneWaypointGrid();
    if (!grid)
        return;
    TArray<int> nodes;
    for (int i = 0; i < grid->GetCount(); ++i)
        nodes.Add(i);
    const float rangeSq = m_searchRange * m_searchRange;
    const float threshold = m_waypointDistanceThreshold;
    Vec3 chosen;
    const Vec3 position = GetPosition();
    while (nodes.GetCount() > 0) {
        const int pick = int(NextRandom() % uint32_t(nodes.GetCount()));
        const int node = nodes[pick];
        // Removing each drawn node means none is tried twice and the loop ends after at most one
        // pass over the grid.
        nodes.RemoveAt(pick);
        const Vec3 world = grid->GetWaypointPosition(node);
        if ((world - m_home).LengthSquared() > rangeSq || (world - position).LengthSquared() <= threshold * threshold)
            continue;
        // Stored before the zone test, so if no suitable waypoint lies in the zone, the last one
        // that passed the distance tests is used.
        chosen = world;
        if (IsInsideZone(world))
            break;
    }
    SetGoal(chosen);
}

bool XScourgeSucker::OnSequenceEnd(XSceneEvent& event)
{
    if (SequenceOf(event) == ANIM_SEQ_SPAWN) {
        // The goal is picked before the state change because entering STATE_GO_TO only starts the
        // walk animation and sets no goal.
        PickWanderGoal();
        SetState(STATE_GO_TO, false);
    }
    return true;
}

bool XScourgeSucker::OnIdle(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_UPDATE)
        return false;
    FindPickups();
    // A wanted pickup cuts the pause short; otherwise the sucker waits out m_pauseLength.
    if (m_pickups.GetCount() == 0 && !m_wanderPause.HasElapsed(m_pauseLength))
        return false;
    SetState(STATE_GO_TO, false);
    m_wanderPause.Reset();
    return false;
}

bool XScourgeSucker::OnGoTo(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        PlayMove(ANIM_SEQ_WALKF);
        return false;
    }
    if (event.message != MESSAGE_STATE_UPDATE)
        return false;
    FindPickups();
    if (CheckPathAhead())
        return false;
    // Pickups take priority over wandering. If the nearest handle no longer resolves, the previous
    // goal is kept for this update.
    if (m_pickups.GetCount() > 0) {
        if (XPlacedItem* nearest = GetPickup(0))
            SetGoal(nearest->GetPosition());
    } else if (IsNearPoint(GetGoal())) {
        // On arrival a random draw decides between pausing and moving on. After a pause the old
        // goal is still near, so the next walking update comes back here and draws again.
        if (FastRandom::Random01() <= m_pauseChance) {
            m_wanderPause.Start();
            SetState(STATE_IDLE, false);
            return false;
        }
        PickWanderGoal();
    }
    PlanPathToGoal();
    TurnStep();
    return false;
}
