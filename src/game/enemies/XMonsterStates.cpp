// The monster's AI states and the messages it reacts to in any state.

#include "game/enemies/XMonster.h"

#include "camera/XCombatZone.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "game/items/XHologram.h"
#include "scene/XSceneWin32.h"

#include <algorithm>

#include <cmath>
#include <cstdint>

// Runs the monster's behaviour as a stack of states. The any-state messages steer it from outside,
// while each state handler sets shared fields such as m_behavior, m_destination, m_fireRequest and
// the snap goal. A search that finds a recent sighting pushes bunker combat, which in turn pushes
// snapping out to shoot or a short charge. Looking, avoiding and hologram shooting are laid on top
// and popped when done. The handler below then gets MESSAGE_STATE_POPPED_TO and uses the popped
// state's number to decide which timers and choices carry on.
QDV_EVENT_TABLE(XMonster, XHumanoid,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_TEAMMATE_DIED, &XMonster::OnTeammateDied),
        QDV_ON_MESSAGE(MESSAGE_ALL_OPPONENTS_DEAD, &XMonster::OnAllOpponentsDead),
        QDV_ON_MESSAGE(MESSAGE_INCOMING_FIRE, &XMonster::OnIncomingFire),
        QDV_ON_MESSAGE(MESSAGE_HUMANOID_COLLISION, &XMonster::OnHumanoidCollision),
        QDV_ON_MESSAGE(MESSAGE_FIND_NEW_DESTINATION, &XMonster::OnFindNewDestination),
        QDV_ON_MESSAGE(MESSAGE_MOVE, &XMonster::OnMove),
        QDV_ON_MESSAGE(MESSAGE_CHECK_OUT_AREA, &XMonster::OnCheckOutArea),
        QDV_ON_MESSAGE(MESSAGE_COMBAT_ZONE_ENTERED, &XMonster::OnCombatZoneEntered),
        QDV_ON_MESSAGE(MESSAGE_COMBAT_ZONE_EXITED, &XMonster::OnCombatZoneExited),
        QDV_ON_MESSAGE(MESSAGE_HOLOGRAM_DEPLOYED, &XMonster::OnHologramDeployed),
        QDV_ON_MESSAGE(MESSAGE_HOLOGRAM_EXPIRED, &XMonster::OnHologramExpired)),
    QDV_ON_STATE(STATE_IDLE, &XMonster::OnIdle),
    QDV_ON_STATE(STATE_SEARCH, &XMonster::OnSearch),
    QDV_ON_STATE(STATE_LOOK_AT, &XMonster::OnLookAt),
    QDV_ON_STATE(STATE_SNAP_AND_LOOK, &XMonster::OnSnapAndLook),
    QDV_ON_STATE(STATE_SNAP_AND_SHOOT, &XMonster::OnSnapAndShoot),
    QDV_ON_STATE(STATE_RUN_AND_SHOOT, &XMonster::OnRunAndShoot),
    QDV_ON_STATE(STATE_BUNKER_COMBAT, &XMonster::OnBunkerCombat),
    QDV_ON_STATE(STATE_DESTROY_HOLOGRAM, &XMonster::OnDestroyHologram),
    QDV_ON_STATE(STATE_STUN, &XMonster::OnStun),
    QDV_ON_STATE(STATE_SNIPE, &XMonster::OnSnipe),
    QDV_ON_STATE(STATE_AVOIDANCE, &XMonster::OnAvoidance),
    QDV_ON_STATE(STATE_TAUNT, &XMonster::OnTaunt),
    QDV_ON_STATE(STATE_COMBAT_OVER, &XMonster::OnCombatOver))

namespace {

// A null sighting counts as not fresh, so callers can pass GetNewestSighting() straight in and use
// the pointer once this has returned true.
bool IsFresh(const MonsterSighting* sighting, float seconds)
{
    return sighting && XTimer().GetTime() - sighting->time < seconds;
}

// The state number travels inside the event's pointer argument, so it is narrowed through intptr_t
// first. Meaningful only for MESSAGE_STATE_POPPED_TO; handlers that also serve MESSAGE_STATE_ENTER
// must test the message before relying on it.
int PoppedState(const XSceneEvent& event)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(event.argument));
}

// Whether the horizontal direction from 'from' to 'point' lies within the forward cone (dot
// of the unit 2D vectors at least 0.7).
bool IsAhead(const XPlacedObject& from, const Vec3& point)
{
    const Vec3 position = from.GetPosition();
    const Vec3 to = Vec3(point.x - position.x, point.y - position.y, 0.0f).Normalized();
    const Vec3 forward = from.GetForwardVector2D().Normalized();
    // 0.7 is the cosine of about 45.6 degrees to either side. A point 40 degrees off gives 0.77
    // and is ahead; one at 50 degrees gives 0.64 and is not. Height plays no part.
    return Dot(to, forward) >= 0.7f;
}

// The start of the shot a warning carries; the shooter's place when the shot is gone.
Vec3 IncomingShotOrigin(XSceneObject* object, const XPlacedObject& shooter)
{
    const auto* projectile = XCast<XProjectile>(object);
    const XAmmunition* shot = projectile ? projectile->GetAmmunition() : nullptr;
    if (shot && shot->GetGuidance())
        return shot->GetGuidance()->GetStartPoint();
    return shooter.GetPosition();
}

} // namespace

// Sets m_destination to a cover point, with the zero vector standing for "no cover found". With
// retries it wanders to other waypoints until one offers cover, and m_navWaypoint stays on the
// last one tried, so later cover choices start from there.
void XMonster::ChooseDestination(const Vec3& threat, const Vec3& avoid, bool fullRange, bool retries)
{
    m_destination = ChooseCoverAtWaypoint(threat, avoid, fullRange);
    for (int attempt = 0; retries && attempt < 5 && m_destination.IsZero(); ++attempt) {
        const int waypoint = PickWanderWaypoint(m_navWaypoint);
        // No waypoint to wander to: the tries end here and the monster keeps its current one.
        if (waypoint < 0)
            break;
        m_navWaypoint = waypoint;
        m_destination = ChooseCoverAtWaypoint(threat, avoid, fullRange);
    }
    // Standing still is the last resort, so callers do not have to handle a zero destination as a
    // failure.
    if (m_destination.IsZero())
        m_destination = GetPosition();
}

// ---- messages in any state -----------------------------------------------------------------

bool XMonster::OnTeammateDied(XSceneEvent& event)
{
    if (IsInactive())
        return true;
    const int state = GetCurrentState();
    // Only a monster holding a cover position or fighting from one turns round for a fallen
    // teammate; in other states the message is dropped.
    if (state != STATE_SNAP_AND_SHOOT && state != STATE_SNAP_AND_LOOK && state != STATE_BUNKER_COMBAT)
        return true;
    const auto* teammate = XCast<XMonster>(event.sender);
    XCombatant* attacker = teammate ? teammate->GetLastAttacker() : nullptr;
    // The death matters only within 60 units (3600 squared), and only when the teammate knew who
    // attacked it.
    if (!attacker || HorizontalDistanceSq(teammate->GetPosition(), GetPosition()) >= 3600.0f)
        return true;
    if (XPlacedObject* target = GetTarget()) {
        auto* humanoid = XCast<XHumanoid>(target);
        // The present target keeps the monster's attention if it is the killer itself, stands
        // within 25 units, or has a clear line to shoot this monster. Turning away from such a
        // target would expose the monster.
        if (target == attacker || HorizontalDistanceSq(target->GetPosition(), GetPosition()) < 625.0f ||
            (humanoid && CanBeShotBy(humanoid)))
            return true;
    }
    // An attacker already inside the forward cone needs no turn, so no state is pushed for it.
    if (!IsAhead(*this, attacker->GetPosition())) {
        LookAt(attacker->GetPosition());
        PushState(STATE_LOOK_AT);
    }
    return true;
}

// Ends the fight at once from whatever state the monster is in. The target and the memory both
// have to go, or an old sighting could still supply something to aim at.
bool XMonster::OnAllOpponentsDead(XSceneEvent&)
{
    if (IsDead())
        return true;
    StopStun();
    Stop();
    m_behavior = BEHAVIOR_NONE;
    ClearTarget();
    // Dropping the count is enough to forget: readers of m_memory go by m_memoryCount, so
    // GetNewestSighting() answers null from here on.
    m_memoryCount = 0;
    ResetToState(STATE_TAUNT);
    return true;
}

// Reacts to shots from the opposing team only. A searching or bunkered monster turns towards the
// shot's origin, while one that has snapped out of cover may pull back.
bool XMonster::OnIncomingFire(XSceneEvent& event)
{
    if (IsInactive())
        return true;
    const auto* shooter = XCast<XCombatant>(event.sender);
    if (!shooter || !GetOpposingTeam() || shooter->GetTeam() != GetOpposingTeam())
        return true;
    const int state = GetCurrentState();
    if (state == STATE_SEARCH || state == STATE_BUNKER_COMBAT) {
        // Where the shot started, not where the shooter stands now.
        const Vec3 origin = IncomingShotOrigin(event.object, *shooter);
        if (!IsAhead(*this, origin)) {
            LookAt(origin);
            PushState(STATE_LOOK_AT);
        }
    } else if (state == STATE_SNAP_AND_SHOOT || state == STATE_SNAP_AND_LOOK) {
        const float aw = m_awareness;
        // The chance to pull back is a blend by awareness: 75% at awareness 1, 50% at 0.5 and 25%
        // at 0. It is rolled only when the monster is already leaning out by more than 0.01.
        if (m_snapAmount > 0.01f && FastRandom::Random01() < 0.75f * aw + 0.25f * (1.0f - aw))
            SetSnapGoal(0.0f);
    }
    return true;
}

bool XMonster::OnHumanoidCollision(XSceneEvent& event)
{
    if (IsInactive())
        return true;
    // The other party comes in the event's object when there is one; otherwise the sender is what
    // was run into.
    auto* other = XCast<XPlacedObject>(event.object ? event.object : event.sender);
    ReactToCollision(other);
    return false;
}

bool XMonster::OnFindNewDestination(XSceneEvent&)
{
    if (IsInactive())
        return true;
    const Vec3 steering = GetTargetPointOfLeg();
    // Close to the end of the leg, the leg is folded up at the monster's own position. If that end
    // was also the final destination, the destination moves with it, so the monster counts as
    // arrived instead of circling the point. Farther away, a new wander destination is chosen.
    if (IsNearPoint(steering)) {
        if (NearlyEqual(m_destination, steering, 0.001f))
            m_destination = GetPosition();
        SetTargetPointOfLeg(GetPosition());
    } else {
        ChooseWanderDestination();
    }
    return true;
}

bool XMonster::OnMove(XSceneEvent&)
{
    if (IsInactive())
        return true;
    const int state = GetCurrentState();
    // A range test on the enum's values: moving a state into or out of the span from STATE_SEARCH
    // to STATE_LOOK_AT changes which states make way.
    if (state >= STATE_SEARCH && state <= STATE_LOOK_AT) {
        PushState(STATE_AVOIDANCE);
        // OnAvoidance() picks no destination of its own, so the place to walk to has to be set
        // here along with the push.
        ChooseWanderDestination();
    }
    return true;
}

bool XMonster::OnCheckOutArea(XSceneEvent& event)
{
    Vec3 point;
    // The point is taken before the tests below, so that its slot is freed even when the monster
    // ignores the alert.
    const bool hasPoint = TakeCheckOutPoint(event.serial, point);
    if (IsInactive() || !hasPoint)
        return true;
    const int state = GetCurrentState();
    const bool fromPlayer = XCast<XPlayerUser>(event.sender) != nullptr;
    // A monster looking out of cover follows up any alert. One that is shooting or in bunker
    // combat turns away only for a player's, so the alerts AlertTeammates() posts, which name a
    // monster as sender, do not interrupt it.
    if (state == STATE_SNAP_AND_LOOK ||
        ((state == STATE_SNAP_AND_SHOOT || state == STATE_BUNKER_COMBAT) && fromPlayer)) {
        LookAt(point);
        PushState(STATE_LOOK_AT);
    }
    return true;
}

bool XMonster::OnCombatZoneEntered(XSceneEvent& event)
{
    // Messages about zones other than the monster's own are ignored. Only death rules out a
    // reaction here, whereas leaving the zone is ignored by any inactive monster.
    if (event.sender != GetOwnZone() || IsDead())
        return true;
    // Sniping was pushed over an earlier state when the zone was left, so popping it brings that
    // state back; any other state goes through ResumeIdle().
    if (GetCurrentState() == STATE_SNIPE)
        PopStateThrough(STATE_SNIPE);
    else
        ResumeIdle();
    if (m_stunCue.Get().GetText()[0])
        XScene::Host().StopCue(m_stunCue.Get().GetText());
    return true;
}

bool XMonster::OnCombatZoneExited(XSceneEvent& event)
{
    // The test for STATE_SNIPE keeps a repeated exit from stacking a second snipe state, which one
    // pop on entry might not clear.
    if (event.sender != GetOwnZone() || IsInactive() || GetCurrentState() == STATE_SNIPE)
        return true;
    StopStun();
    PushState(STATE_SNIPE);
    return true;
}

bool XMonster::OnHologramDeployed(XSceneEvent& event)
{
    // Awareness is the chance to notice at all: at 0.3 about three deployments in ten go further.
    if (IsInactive() || FastRandom::Random01() > m_awareness)
        return true;
    auto* hologram = XCast<XHologram>(event.sender);
    if (!hologram)
        return false;
    const Vec3 eye = GetTargetPoint();
    Vec3 nearFocus;
    Vec3 farFocus;
    GetVisionFoci(eye, nearFocus, farFocus);
    const auto* owner = XCast<XPlacedObject>(hologram->GetOwner());
    // An owner without the target bone (no skeleton mapped) is judged where it is aimed at.
    Vec3 ownerPoint;
    if (owner && !owner->GetTargetBonePoint(ownerPoint))
        ownerPoint = owner->GetTargetPoint();
    const float toHologram = DistanceSquared(hologram->GetPosition(), GetPosition());
    // The hologram distracts only when it is nearer than the one who deployed it. Without a known
    // owner it counts as nearer.
    const bool nearer = !owner || toHologram < DistanceSquared(ownerPoint, GetPosition());
    if (nearer && CanSeeHologram(hologram, eye, nearFocus, farFocus)) {
        // The target must be set before the push, because OnDestroyHologram() pops itself on an
        // update without one. It is stored unconfirmed, which lets FindTargets() break off the
        // attack once a real opponent is seen.
        SetHologramTarget(hologram, false);
        // A monster already shooting at a hologram just changes targets; pushing again would leave
        // a second copy of the state beneath.
        if (GetCurrentState() != STATE_DESTROY_HOLOGRAM)
            PushState(STATE_DESTROY_HOLOGRAM);
    }
    return false;
}

bool XMonster::OnHologramExpired(XSceneEvent& event)
{
    if (IsInactive())
        return true;
    // The sender is checked for null first, since an event without a sender would otherwise equal
    // a missing hologram target.
    if (GetCurrentState() == STATE_DESTROY_HOLOGRAM && event.sender && event.sender == GetHologramTarget())
        PopStateThrough(STATE_DESTROY_HOLOGRAM);
    return false;
}

// ---- the states ----------------------------------------------------------------------------

bool XMonster::OnIdle(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_UPDATE)
        return false;
    XCombatZone* zone = GetOwnZone();
    XHumanoid* player = g_pParty ? g_pParty->GetLocalPlayer() : nullptr;
    // Leaves idling only when the AI's current combat zone is this monster's own and the local
    // player actually stands inside it; either condition alone is not enough.
    if (zone && g_pAI && g_pAI->GetCurrentCombatZone() == zone && player && zone->ContainsPoint(player->GetPosition()))
        ResumeIdle();
    return false;
}

// Moves from cover to cover, looking out at each one reached, until the newest sighting is less
// than three seconds old and bunker combat takes over.
bool XMonster::OnSearch(XSceneEvent& event)
{
    switch (event.message) {
    case MESSAGE_STATE_ENTER:
        m_stateTimer.Start();
        m_searchTimer.Start();
        m_searchWait = GetSearchWait();
        m_behavior = BEHAVIOR_MOVE_SEARCHING;
        m_freshSearch = true;
        // The first destination is sought at the current waypoint only; without cover there the
        // monster stays where it is, and arriving leads on to STATE_SNAP_AND_LOOK.
        ChooseDestination(GetAimPoint(), Vec3{}, false, false);
        m_navigationGoal = m_destination;
        return true;
    case MESSAGE_STATE_POPPED_TO: {
        m_stateTimer.Start();
        const int popped = PoppedState(event);
        // A look out of cover belongs to the same search, so the wait at this waypoint keeps
        // running through it. Coming back from anything else restarts the wait.
        if (popped != STATE_SNAP_AND_LOOK) {
            m_searchTimer.Start();
            m_searchWait = GetSearchWait();
            // Bunker combat may have moved m_navWaypoint itself while seeking cover, so its choice
            // is kept. After other states the monster may stand elsewhere and takes the nearest
            // waypoint.
            if (popped != STATE_BUNKER_COMBAT)
                m_navWaypoint = NearestWanderWaypoint(GetPosition());
        }
        if (m_searchTimer.GetElapsed() < m_searchWait) {
            m_destination = ChooseCoverAtWaypoint(GetAimPoint(), Vec3{}, false);
        } else {
            // The wait is over: a zero destination hands the choice to ChooseDestination() below,
            // which may go on to other waypoints.
            m_destination = Vec3{};
            m_searchTimer.Start();
        }
        if (m_destination.IsZero())
            ChooseDestination(GetAimPoint(), Vec3{}, false, true);
        m_behavior = BEHAVIOR_MOVE_SEARCHING;
        StartLookAround(kLookAroundAmplitude, 1.5f);
        m_freshSearch = true;
        return true;
    }
    case MESSAGE_STATE_UPDATE:
        if (const MonsterSighting* newest = GetNewestSighting()) {
            SetTarget(newest->Resolve());
            // An older sighting does not start a fight; control falls through to ClearTarget(),
            // which also undoes the SetTarget() just above.
            if (IsFresh(newest, 3.0f)) {
                PushState(STATE_BUNKER_COMBAT);
                return true;
            }
        }
        ClearTarget();
        // Thirty seconds without arriving anywhere cause a look towards the aim point. Returning
        // from it restarts m_stateTimer, so the look can recur every thirty seconds.
        if (m_stateTimer.IsExpired(30.0f)) {
            LookAt(GetAimPoint());
            PushState(STATE_LOOK_AT);
        }
        return true;
    case MESSAGE_STATE_EXIT:
    case MESSAGE_STATE_POP_ON:
        StopLookAround();
        return true;
    case MESSAGE_REACHED_DESTINATION:
        PushState(STATE_SNAP_AND_LOOK);
        return true;
    default:
        return false;
    }
}

// Holds a look for 1.2 seconds and then returns to the state below. It chooses no point itself, so
// whoever pushes it must call LookAt() first.
bool XMonster::OnLookAt(XSceneEvent& event)
{
    switch (event.message) {
    case MESSAGE_STATE_ENTER:
    case MESSAGE_STATE_POPPED_TO:
        // A monster moving faster than one unit per second keeps walking while it looks; a slower
        // one turns on the spot.
        m_behavior = GetVelocity().LengthSquared() > 1.0f ? BEHAVIOR_MOVE_TO_DESTINATION : BEHAVIOR_TURN;
        m_lookAtTimer.Start();
        return true;
    case MESSAGE_STATE_UPDATE:
        if (m_lookAtTimer.IsExpired(1.2f))
            PopStateThrough(STATE_LOOK_AT);
        return true;
    default:
        return false;
    }
}

// Leans or rises out of cover to watch for opponents. It ends on a fresh sighting, which is passed
// on to teammates, or after ten to fifteen seconds.
bool XMonster::OnSnapAndLook(XSceneEvent& event)
{
    switch (event.message) {
    case MESSAGE_STATE_ENTER:
    case MESSAGE_STATE_POPPED_TO:
        m_behavior = BEHAVIOR_TURN;
        SetSnapGoal(IsFrontPosition() ? 0.2f : 1.0f);
        // Cover that can be looked over wins over its sides. With no open side at all, the goal
        // set above is replaced by a slight 0.2.
        if (m_coverExposure & EXPOSE_OVER) {
            m_popUp = true;
        } else if (!(m_coverExposure & (EXPOSE_PLUS_SIDE | EXPOSE_MINUS_SIDE))) {
            SetSnapGoal(0.2f);
        } else {
            m_popUp = false;
            // The weapon hand has to match the open side: left goes with EXPOSE_MINUS_SIDE, right
            // with EXPOSE_PLUS_SIDE. A right-handed monster whose cover is open on the minus side
            // alone therefore resets its snap and switches hands.
            const uint32_t handBit = m_leftHand ? EXPOSE_MINUS_SIDE : EXPOSE_PLUS_SIDE;
            if (!(m_coverExposure & handBit)) {
                ResetSnap();
                SwitchHands();
            }
        }
        EndShuffleTurn();
        StartLookAround(kLookAroundAmplitude, 1.5f);
        m_stateTimer.Start();
        m_stateDuration = 10.0f + 5.0f * FastRandom::Random01();
        LookAt(GetAimPoint());
        return true;
    case MESSAGE_STATE_UPDATE: {
        const MonsterSighting* newest = GetNewestSighting();
        // IsFresh() also rejects a null sighting, so it must stand first; Resolve() then rejects a
        // target that no longer exists.
        if (IsFresh(newest, 3.0f) && newest->Resolve()) {
            XHumanoid* target = newest->Resolve();
            SetTarget(target);
            m_alertPoint = target->GetPosition();
            AlertTeammates(m_alertPoint);
            PopStateThrough(STATE_SNAP_AND_LOOK);
        } else if (m_stateTimer.IsExpired(m_stateDuration)) {
            PopStateThrough(STATE_SNAP_AND_LOOK);
        }
        return true;
    }
    // The same clean-up serves both ways of losing control, so neither the look-around nor the
    // lean carries over into the next state.
    case MESSAGE_STATE_EXIT:
    case MESSAGE_STATE_POP_ON:
        StopLookAround();
        SetSnapGoal(0.0f);
        return true;
    default:
        return false;
    }
}

// Shoots from cover for a limited time, leaning out step by step until the muzzle has a clear line
// to the aim point.
bool XMonster::OnSnapAndShoot(XSceneEvent& event)
{
    switch (event.message) {
    case MESSAGE_STATE_ENTER:
    case MESSAGE_STATE_POPPED_TO: {
        m_behavior = BEHAVIOR_TURN;
        // Passing null skips the age test, so only the line of sight counts. If it is already
        // clear there is no need to lean out.
        if (HasClearShot(nullptr)) {
            SetSnapGoal(0.0f);
        } else {
            const uint32_t sides = m_coverExposure & (EXPOSE_PLUS_SIDE | EXPOSE_MINUS_SIDE);
            // Closed on all sides and over the top, this cover offers nowhere to shoot from. The
            // return is needed because the rest of the entry would otherwise set up a state that
            // has just been popped.
            if (!sides && !(m_coverExposure & EXPOSE_OVER)) {
                PopStateThrough(STATE_SNAP_AND_SHOOT);
                return true;
            }
            if (!sides) {
                m_popUp = true;
            } else if ((m_coverExposure & EXPOSE_OVER) && FastRandom::Random01() > 0.6f && HasAILevel()) {
                m_popUp = true;
            } else {
                m_popUp = false;
                const uint32_t handBit = m_leftHand ? EXPOSE_MINUS_SIDE : EXPOSE_PLUS_SIDE;
                if (!(m_coverExposure & handBit)) {
                    ResetSnap();
                    SwitchHands();
                }
            }
            SetSnapGoal(0.2f);
            EndShuffleTurn();
        }
        // A glance through STATE_LOOK_AT does not earn more shooting time: the timer and duration
        // from before it stay in force.
        if (event.message == MESSAGE_STATE_ENTER || PoppedState(event) != STATE_LOOK_AT) {
            m_stateTimer.Start();
            const float aggr = m_aggressiveness;
            static constexpr float kSpans[] = {9.0f, 5.0f, 3.0f};
            const float m = kSpans[std::clamp(int(m_monsterPosition.Get()), 0, 2)];
            // The duration is random between aggr + 2 and m * aggr + 3 seconds. At aggressiveness
            // 0.5 that is 2.5 to 7.5 seconds for the first span and 2.5 to 4.5 for the last; at 0
            // it is 2 to 3 for all of them.
            m_stateDuration = (aggr + 2.0f) + FastRandom::Random01() * (m * aggr + 3.0f - (aggr + 2.0f));
        }
        m_aimSettleTimer.Reset();
        m_fireRequest = false;
        return true;
    }
    case MESSAGE_STATE_UPDATE: {
        const Vec3 aim = GetAimPoint();
        LookAt(aim);
        XPlacedObject* target = GetTarget();
        const MonsterSighting* newest = GetNewestSighting();
        // A newer sighting of someone else ends the state, so that the state below can choose its
        // target again. An empty memory does not count as a change.
        const bool sameTarget = !newest || newest->target == XObjectHandle::Of(target);
        if (m_stateTimer.GetElapsed() < m_stateDuration && target && sameTarget) {
            // No shot is considered while the lean is still under way, since the muzzle has not
            // reached its place.
            if (!m_snapSettled && std::fabs(m_snapAmount) > 1e-6f)
                return true;
            if (SightClear(GetMuzzlePosition(), aim, target, this, kSightMask)) {
                m_fireRequest = true;
                if (!m_aimSettleTimer.IsRunning()) {
                    m_aimSettleTimer.Start();
                    // With the first clear line the lean goes a little further, more so at low
                    // snap speed. From 0.2 at speed 0.5 the goal becomes 0.2 + 0.05 + 0.175 =
                    // 0.425, capped at 1.
                    if (m_snapAmount > 0.0f)
                        m_snapGoal = std::min(1.0f, m_snapAmount + 0.1f * m_snapSpeed + 0.35f * (1.0f - m_snapSpeed));
                }
            } else if (m_snapAmount > 0.0f) {
                // The line is blocked, so the monster leans out another 0.175, for example from
                // 0.2 to 0.375. With a snap speed of practically zero it goes straight to the full
                // lean.
                const float s = std::fabs(m_snapSpeed) > 1e-6f ? 0.175f : 1.0f;
                m_snapGoal = std::min(1.0f, m_snapAmount + s);
            }
            return true;
        }
        PopStateThrough(STATE_SNAP_AND_SHOOT);
        return true;
    }
    case MESSAGE_STATE_EXIT:
    case MESSAGE_STATE_POP_ON:
        m_targetAimPitch = 0.0f;
        SetSnapGoal(0.0f);
        return true;
    case MESSAGE_OPPONENT_DIED:
        if (event.sender && event.sender == GetTarget()) {
            ClearTarget();
            PopStateThrough(STATE_SNAP_AND_SHOOT);
        }
        return true;
    default:
        return false;
    }
}

// Charges the target for at most two seconds, firing whenever a recent sighting gives a clear
// shot.
bool XMonster::OnRunAndShoot(XSceneEvent& event)
{
    switch (event.message) {
    case MESSAGE_STATE_ENTER:
    case MESSAGE_STATE_POPPED_TO:
        m_behavior = BEHAVIOR_MOVE_TO_DESTINATION;
        m_aimSettleTimer.Start();
        m_combatTimer.Start();
        m_coverStance = STANCE_STAND;
        return true;
    case MESSAGE_STATE_UPDATE: {
        Vec3 aim = GetAimPoint();
        aim.z = 0.0f;
        m_destination = aim;
        LookAt(aim);
        auto* target = XCast<XHumanoid>(GetTarget());
        MonsterSighting sighting;
        const bool hasSighting = FindSighting(sighting);
        // Stale means the monster has come within about 1.7 units of where the target was last
        // seen and has had no sight of it for over a second.
        const bool stale = hasSighting && HorizontalDistanceSq(sighting.point, GetPosition()) < 3.0f &&
                           Now() - sighting.time > 1.0f;
        if (!target || target->IsDead() || stale || m_combatTimer.IsExpired(2.0f)) {
            ClearTarget();
            PopStateThrough(STATE_RUN_AND_SHOOT);
            return true;
        }
        if (hasSighting && HasClearShot(&sighting))
            m_fireRequest = true;
        // Beyond about 26 units (675 squared) the charge is given up. The nearest waypoint becomes
        // the new base, because the run has carried the monster away from its old one.
        if (HorizontalDistanceSq(aim, GetPosition()) > 675.0f) {
            const int waypoint = NearestWanderWaypoint(GetPosition());
            if (waypoint >= 0)
                m_navWaypoint = waypoint;
            PopStateThrough(STATE_RUN_AND_SHOOT);
        }
        return true;
    }
    case MESSAGE_STATE_EXIT:
        m_targetAimPitch = 0.0f;
        m_fireRequest = false;
        // Restarted on leaving, this timer is the pause between charges: OnBunkerCombat() wants
        // ten seconds on it before pushing another.
        m_combatTimer.Start();
        return true;
    case MESSAGE_REACHED_DESTINATION:
        Stop();
        return true;
    default:
        return false;
    }
}

bool XMonster::OnBunkerCombat(XSceneEvent& event)
{
    const float aggr = m_aggressiveness;
    switch (event.message) {
    case MESSAGE_STATE_ENTER:
    case MESSAGE_STATE_POPPED_TO: {
        if (const MonsterSighting* newest = GetNewestSighting())
            SetTarget(newest->Resolve());
        MonsterSighting sighting;
        const bool hasSighting = FindSighting(sighting);
        // How long a lost target is still pursued depends on aggressiveness: sightings up to 20
        // seconds old count at 0, 15 at 0.5 and 10 at 1.
        if (GetTarget() && hasSighting && Now() - sighting.time <= 20.0f - 10.0f * aggr) {
            // The place of another recently seen opponent is to be avoided when choosing cover; a
            // zero vector means there is none.
            const Vec3 avoid = GetOtherRecentSightingPoint(GetTarget());
            ChooseDestination(GetAimPoint(), avoid, true, true);
            StartLookAround(m_awareness * kLookAroundAmplitude, 0.5f);
            m_behavior = BEHAVIOR_MOVE_TO_DESTINATION;
            m_stateTimer.Start();
            m_aimSettleTimer.Reset();
            // Time until the next attempt to shoot from cover: 2 to 16 seconds at aggressiveness
            // 0, 1.5 to 10 at 0.5 and 1 to 4 at 1.
            m_stateDuration = (2.0f - aggr) + FastRandom::Random01() * ((16.0f - 12.0f * aggr) - (2.0f - aggr));
            return true;
        }
        // The sighting is too old to fight on from cover. Coming straight from shooting, with the
        // last known place within 15 units, the monster may charge instead, with a chance of a
        // seventh of its aggressiveness.
        if (event.message == MESSAGE_STATE_POPPED_TO && PoppedState(event) == STATE_SNAP_AND_SHOOT && hasSighting &&
            HorizontalDistanceSq(sighting.point, GetPosition()) < 225.0f && FastRandom::Random01() < aggr / 7.0f &&
            m_combatTimer.IsExpired(10.0f)) {
            PushState(STATE_RUN_AND_SHOOT);
            return true;
        }
        // Cleared before the destination is chosen, so that GetAimPoint() falls back to
        // m_fallbackAimPoint and not to the abandoned target's place.
        ClearTarget();
        ChooseDestination(GetAimPoint(), Vec3{}, false, false);
        PopStateThrough(STATE_BUNKER_COMBAT);
        return true;
    }
    case MESSAGE_STATE_UPDATE: {
        XPlacedObject* before = GetTarget();
        if (const MonsterSighting* newest = GetNewestSighting())
            SetTarget(newest->Resolve());
        // Cover chosen against one opponent may not shield from another, so a changed target calls
        // for a new point. If there is none, the old destination stays.
        if (GetTarget() != before) {
            const Vec3 point = ChooseCoverAtWaypoint(GetAimPoint(), Vec3{}, false);
            if (!point.IsZero())
                m_destination = point;
        }
        MonsterSighting sighting;
        if (!GetTarget() || !FindSighting(sighting)) {
            PopStateThrough(STATE_BUNKER_COMBAT);
            return true;
        }
        const Vec3 aim = GetAimPoint();
        LookAt(aim);
        if (HasClearShot(&sighting)) {
            m_fireRequest = true;
            if (!m_aimSettleTimer.IsRunning()) {
                m_aimSettleTimer.Start();
                StopLookAround();
            }
        }
        const bool still = IsStill(GetVelocity());
        // Snapping out starts from a standstill, so an expired duration waits until the monster
        // has stopped moving.
        if (m_stateTimer.IsExpired(m_stateDuration) && still) {
            PushState(STATE_SNAP_AND_SHOOT);
            return true;
        }
        const float distanceSq = HorizontalDistanceSq(aim, GetPosition());
        // What follows applies at close quarters only: within 15 units of a target seen during the
        // last 0.2 seconds.
        if (distanceSq >= 225.0f || Now() - sighting.time >= 0.2f)
            return true;
        // Rolled on each update that gets this far, so the chance adds up over time:
        // aggressiveness 0.7 gives 10% per update.
        if (FastRandom::Random01() < aggr / 7.0f && m_combatTimer.IsExpired(10.0f)) {
            PushState(STATE_RUN_AND_SHOOT);
        } else if (!still && distanceSq < 56.25f) {
            // Stops nearer than 7.5 units and moves again only beyond about 7.57. The gap between
            // 56.25 and 57.25 keeps the monster from switching back and forth at the limit.
            Stop();
            m_behavior = BEHAVIOR_TURN;
        } else if (still && distanceSq > 57.25f) {
            m_behavior = BEHAVIOR_MOVE_TO_DESTINATION;
        }
        return true;
    }
    case MESSAGE_STATE_EXIT:
    case MESSAGE_STATE_POP_ON:
        m_targetAimPitch = 0.0f;
        StopLookAround();
        return false;
    case MESSAGE_REACHED_DESTINATION:
        // Brings the stack back to bunker combat first, so that the shooting state lies directly
        // on it and returns there.
        PopToState(STATE_BUNKER_COMBAT);
        PushState(STATE_SNAP_AND_SHOOT);
        return true;
    case MESSAGE_OPPONENT_DIED:
        if (event.sender && event.sender == GetTarget()) {
            ClearTarget();
            PopStateThrough(STATE_BUNKER_COMBAT);
        }
        return true;
    default:
        return false;
    }
}

bool XMonster::OnDestroyHologram(XSceneEvent& event)
{
    switch (event.message) {
    case MESSAGE_STATE_UPDATE: {
        XHologram* hologram = GetHologramTarget();
        if (hologram && !hologram->AreAllDestructiblesDestroyed() && hologram->IsDeployed()) {
            // False means no part can be hit or the hologram is gone. A gun that is merely not
            // ready answers true, so the monster stays and tries again on the next update.
            if (!ShootHologramPart())
                PopStateThrough(STATE_DESTROY_HOLOGRAM);
        } else {
            PopStateThrough(STATE_DESTROY_HOLOGRAM);
        }
        break;
    }
    case MESSAGE_STATE_EXIT:
        // Clearing the target on exit covers all ways out of the state, including the pops made by
        // FindTargets() and OnHologramExpired().
        SetHologramTarget(nullptr, false);
        break;
    case MESSAGE_REACHED_DESTINATION:
        Stop();
        m_behavior = BEHAVIOR_TURN;
        if (XHologram* hologram = GetHologramTarget())
            LookAt(hologram->GetPosition());
        break;
    default:
        break;
    }
    return true;
}

bool XMonster::OnStun(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER || event.message == MESSAGE_STATE_POPPED_TO) {
        Stop();
        m_behavior = BEHAVIOR_NONE;
        SetStance(STANCE_STAND);
        // The hand field of the animation id selects the stun variant here. Electricity and napalm
        // force variants 0 and 1; for other damage the weapon hand decides.
        int variant = m_leftHand ? 1 : 0;
        if (m_dotKind == AMMO_TYPE_ELECTRICITY)
            variant = 0;
        else if (m_dotKind == AMMO_TYPE_NAPALM)
            variant = 1;
        XAnimArgs args(ANIM_CLASS_STAND, ANIM_SEQ_STUN);
        args.m_id.m_leftHand = uint8_t(variant);
        args.SetBlend(-1.0f, false);
        args.m_loopCount = 0;
        PlayAnimationArgs(args);
        TriggerStatusEffectRules();
        m_statusTimer.Start();
        ResetSnap();
        m_actionLock = false;
    } else if (event.message == MESSAGE_STATE_EXIT) {
        // The stun animation is ended by hand and replaced with the idle, or it could play on
        // after the state is left.
        StopAllAnimations();
        PlayIdleAnimation(0.1f, false);
        m_statusTimer.Reset();
    }
    return false;
}

bool XMonster::OnSnipe(XSceneEvent& event)
{
    switch (event.message) {
    case MESSAGE_STATE_ENTER:
    case MESSAGE_STATE_POPPED_TO:
        m_stateTimer.Reset();
        // A monster still on its way keeps its walk; the idle then starts when
        // MESSAGE_REACHED_DESTINATION arrives.
        if (!IsMoving()) {
            ResetSnap();
            m_actionLock = false;
            PlayIdleAnimation(0.0f, true);
        }
        break;
    case MESSAGE_STATE_UPDATE: {
        const Vec3 aim = GetAimPoint();
        if (SightClear(GetMuzzlePosition(), aim, GetTarget(), this, kSightMask)) {
            LookAt(aim);
            m_fireRequest = true;
        }
        break;
    }
    case MESSAGE_REACHED_DESTINATION:
        m_behavior = BEHAVIOR_TURN;
        PlayIdleAnimation(0.0f, true);
        break;
    default:
        break;
    }
    return true;
}

// Walks out of the way for up to two seconds or until it arrives, whichever comes first. The
// destination comes from the code that pushed the state.
bool XMonster::OnAvoidance(XSceneEvent& event)
{
    switch (event.message) {
    case MESSAGE_STATE_ENTER:
    case MESSAGE_STATE_POPPED_TO:
        m_stateTimer.Start();
        return true;
    case MESSAGE_STATE_UPDATE:
        if (m_stateTimer.IsExpired(2.0f)) {
            m_stateTimer.Reset();
            PopStateThrough(STATE_AVOIDANCE);
        }
        return false;
    case MESSAGE_REACHED_DESTINATION:
        m_stateTimer.Reset();
        PopStateThrough(STATE_AVOIDANCE);
        return false;
    default:
        return true;
    }
}

bool XMonster::OnTaunt(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_ENTER && event.message != MESSAGE_STATE_POPPED_TO)
        return false;
    ResetSnap();
    m_actionLock = false;
    StopAllAnimations();
    XAnimArgs taunt(ANIM_CLASS_STAND, ANIM_SEQ_TAUNT);
    // The taunt is a standing animation, so a monster in another stance is raised first and the
    // taunt queued behind that.
    if (m_stance != STANCE_STAND) {
        XAnimArgs raise(ANIM_CLASS_CROUCH, ANIM_SEQ_RAISE);
        PlayAnimationArgs(raise);
        // Waits for the raise, or the crouched monster's raise is cut off.
        taunt.SetBlend(0.2f, false);
        taunt.m_queue = true;
    }
    PlayAnimationArgs(taunt);
    return true;
}

bool XMonster::OnCombatOver(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER || event.message == MESSAGE_STATE_POPPED_TO) {
        ResetSnap();
        m_actionLock = false;
        // The fight is over: a monster on its way somewhere stands where it is, or its walk
        // would carry it on under the idle the combatant plays.
        StopStun();
        Stop();
        m_behavior = BEHAVIOR_NONE;
        ClearTarget();
    }
    return false;
}
