// The monster's navigation, path following, steering, wander waypoints and collisions.

#include "game/enemies/XMonster.h"

#include "camera/XCombatZone.h"
#include "camera/XWaypoints.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "game/items/XHologram.h"
#include "physics/XCollidable.h"
#include "physics/XSceneGraph.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;

// Shifts by pi before the modulo so the result lands in [-pi, pi). fmod keeps the sign of its
// input, so a negative remainder is lifted by a full turn. For 3pi/2 the remainder is pi/2 and the
// result -pi/2.
float WrapPi(float angle)
{
    angle = std::fmod(angle + kPi, kTwoPi);
    if (angle < 0.0f)
        angle += kTwoPi;
    return angle - kPi;
}

// Returns null while no scene is current, so callers test the result before casting rays.
XSceneGraph* Graph()
{
    XScene* scene = XScene::Current();
    return scene ? scene->GetSceneGraph() : nullptr;
}

} // namespace

// ---- turning -------------------------------------------------------------------------------

float XMonster::TurnTime(const Vec3& a, const Vec3& b, float turnsPerSecond)
{
    // Height is dropped, so only the horizontal angle counts. A quarter turn at one turn per
    // second gives 0.25 seconds; a turn that fits within one frame step gives zero, which
    // SetFaceDirection treats as an immediate snap.
    Vec3 a2(a.x, a.y, 0.0f);
    Vec3 b2(b.x, b.y, 0.0f);
    a2.Normalize();
    b2.Normalize();
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const float angle = std::acos(std::clamp(Dot(a2, b2), -1.0f, 1.0f));
    const float time = angle / (turnsPerSecond * kTwoPi);
    return time <= FrameStep() ? 0.0f : time;
}

float XMonster::HeadingTurnTime(float heading, const Vec3& direction, float turnsPerSecond)
{
    // Heading zero points along -y and grows towards +x. Wrapping the difference picks the shorter
    // way round: from 350 to 10 degrees is a turn of 20, not 340.
    const float d = WrapPi(std::atan2(direction.x, -direction.y) - heading);
    const float time = std::fabs(d) / (turnsPerSecond * kTwoPi);
    return time <= FrameStep() ? 0.0f : time;
}

void XMonster::SetFaceDirection(const Vec3& direction, float time)
{
    m_faceDirection = direction;
    m_bodyTurnTime = time;
    // The stored heading jumps only for an instant turn; with a positive time it is left as it
    // was. A zero horizontal direction has no angle, so it must not overwrite the heading.
    if (time == 0.0f && (direction.x != 0.0f || direction.y != 0.0f))
        m_heading = XAI::WrapTwoPi(std::atan2(direction.x, -direction.y));
}

// The face argument is both input and output: a nonzero direction is kept as the caller's wish,
// while a zero one is replaced by the horizontal direction to the point, and the heading snaps to
// it.
void XMonster::FaceToward(Vec3& face, const Vec3& point)
{
    if (face.IsZero()) {
        const Vec3 position = GetPosition();
        face = Vec3(point.x - position.x, point.y - position.y, 0.0f).Normalized();
        if (face.x != 0.0f || face.y != 0.0f)
            m_heading = XAI::WrapTwoPi(std::atan2(face.x, -face.y));
    }
    SetFacing(face, TurnTime(GetForwardVector(), face, 1.0f));
}

void XMonster::TurnToFaceDirection()
{
    const float t = TurnTime(GetForwardVector(), m_faceDirection, m_turnRate);
    SetFacing(m_faceDirection, t);
    SetFaceDirection(m_faceDirection, t);
}

void XMonster::SetStanceForMove(float distance)
{
    // Crouching needs all three conditions, so a monster already meant to stand is never lowered
    // here, and any move of 15 units or more is made standing.
    if (m_targetStance != STANCE_STAND && m_coverStance == STANCE_CROUCH && distance < 15.0f)
        SetTargetStance(STANCE_CROUCH);
    else
        SetTargetStance(STANCE_STAND);
}

float XMonster::SpeedFactor(float distanceSq)
{
    // The thresholds are squared distances: under 3 units a quarter of full speed, under 6 units
    // 0.7. A point 4 units away gives 16 and so 0.7.
    if (distanceSq < 9.0f)
        return 0.25f;
    if (distanceSq < 36.0f)
        return 0.7f;
    return 1.0f;
}

float XMonster::BlockerWait(float speed)
{
    if (speed <= 0.0f)
        return 0.5f;
    // The wait is the time the blocker needs to cover 4 units, kept between 0.15 and 0.5 seconds.
    // A speed of 10 gives 0.4; a speed of 8 or less gives the full half second.
    return std::clamp(4.0f / speed, 0.15f, 0.5f);
}

// ---- navigation ----------------------------------------------------------------------------

int XMonster::ProbeStraightPath(const Vec3& from, const Vec3& to, float limitSq)
{
    const Vec3 a(from.x, from.y, from.z + 0.5f);
    const Vec3 b(to.x, to.y, to.z + 0.5f);
    // Passing FLT_MAX switches the range limit off. Otherwise the limit is compared with a squared
    // horizontal distance, and a point too far away is reported without casting a ray.
    if (limitSq != FLT_MAX && HorizontalDistanceSq(a, b) > limitSq)
        return XWaypoints::BEYOND_RANGE;
    return SightClear(a, b, this, nullptr, kProbeMask) ? XWaypoints::CLEAR : XWaypoints::CENTRE_BLOCKED;
}

// Keeps the current leg while the destination has hardly moved and the leg is open; otherwise
// plans again, by a straight line if that is clear or by the waypoint grid if not. Either way
// FollowPath then does the moving, except in the early returns.
void XMonster::NavigateTo(const Vec3& destination, const Vec3& faceIn)
{
    XWaypoints* grid = GetZoneWaypointGrid();
    if (!grid)
        return;
    Vec3 face = faceIn;
    const Vec3 position = GetPosition();
    bool replan = true;
    // The limit is squared, so a destination may drift about 1.7 units from the stored goal
    // without a new plan.
    if (HorizontalDistanceSq(destination, m_navigationGoal) < 3.0f) {
        const Vec3 steering = GetTargetPointOfLeg();
        // An intermediate leg within 5 units is tested for someone standing on it. The final leg
        // is exempt, so an occupied goal does not cause a new plan here.
        const bool blocked = HorizontalDistanceSq(steering, position) < 25.0f &&
                             !NearlyEqual(steering, m_navigationGoal, 0.001f) &&
                             SphereTouches(steering, m_shoulderLength, kBlockerMask);
        if (!blocked) {
            replan = false;
            // On the final leg the steering point has to follow the shifted destination. This
            // comparison needs the old goal, so it must come before the goal is overwritten.
            if (NearlyEqual(steering, m_navigationGoal, 0.001f))
                SetTargetPointOfLeg(destination);
            m_navigationGoal = destination;
            // Standing still within half a unit of the goal counts as being there: the monster
            // only turns, and FollowPath is not run again.
            if (!m_freshSearch && IsStill(GetVelocity(), 0.0001f) &&
                HorizontalDistanceSq(position, m_navigationGoal) < 0.25f) {
                FaceToward(face, m_navigationGoal);
                Stop();
                return;
            }
        }
    }
    if (replan) {
        // Limits how often a search may run. The goal is left untouched here, so a later call sees
        // the same difference and tries again once the interval has passed.
        if (m_replanTimer.IsRunning() && m_replanTimer.GetElapsed() < kReplanInterval) {
            FaceToward(face, destination);
            return;
        }
        m_replanTimer.Start();
        // Clears any wait FollowPath began for the old path, which would otherwise hold up the new
        // one.
        m_pathTimer.Reset();
        m_navigationGoal = destination;
        if (ProbeStraightPath(position, destination, m_probeRangeSq) == XWaypoints::CLEAR) {
            m_pathStore.count = 0;
            SetStanceForMove(std::sqrt(HorizontalDistanceSq(position, destination)));
            SetTargetPointOfLeg(destination);
        } else {
            const float length = grid->FindPath(*this, destination);
            // A negative length means no path was found. Making the monster's own position the
            // goal, with an empty store, keeps it from heading for an unreachable point.
            if (length < 0.0f) {
                m_pathStore.count = 0;
                m_navigationGoal = position;
            }
            // A leg of zero length makes FollowPath treat it as finished and take the next stored
            // point straight away.
            SetTargetPointOfLeg(position);
            SetStanceForMove(std::max(0.0f, length));
        }
    }
    FollowPath(face);
}

// Advances one leg at a time. A finished leg is replaced by the next stored point; an unfinished
// one is checked for obstacles, which may lead to a new search, a short wait or a sidestep, before
// SteerToward sets the motion.
void XMonster::FollowPath(const Vec3& faceIn)
{
    Vec3 face = faceIn;
    // While a wait is running nothing is steered; the monster was already stopped when the wait
    // began.
    if (m_pathTimer.IsRunning() && m_pathTimer.GetElapsed() < m_pathWait)
        return;
    const Vec3 position = GetPosition();
    Vec3 steering = GetTargetPointOfLeg();
    // A leg counts as unfinished from 1.5 units away, the square root of 2.25.
    if (HorizontalDistanceSq(steering, position) >= 2.25f) {
        XSceneGraph* graph = Graph();
        XCollidable* blocker = nullptr;
        bool clear = true;
        if (graph) {
            XLineOfSightFilter filter;
            filter.ignored = this;
            filter.groupMask = kHologramShotMask;
            // Two rays catch both low and high obstacles. The lower ray is cast first, so its hit
            // is the one kept as the blocker when both are stopped.
            for (float height : {1.0f, 4.0f}) {
                XCollidable* hit = nullptr;
                if (!graph->RayCastBetween(Vec3(position.x, position.y, height), Vec3(steering.x, steering.y, height),
                                           filter, &hit)) {
                    clear = false;
                    if (!blocker)
                        blocker = hit;
                }
            }
        }
        if (!(clear && !steering.IsZero())) {
            XPlacedObject* blockerObject = blocker ? blocker->GetOwnerObject() : nullptr;
            XPlacedObject* root = blockerObject ? blockerObject->GetRootParent() : nullptr;
            // Anything but a humanoid is not expected to step aside, so the path is searched again
            // from here. The return leaves the new path for the next call to start on.
            if (!blockerObject || !XAI::IsHumanoidObject(blockerObject)) {
                XWaypoints* grid = GetZoneWaypointGrid();
                const float length = grid ? grid->FindPath(*this, m_navigationGoal) : -1.0f;
                if (length < 0.0f)
                    m_navigationGoal = position;
                SetTargetPointOfLeg(position);
                SetStanceForMove(std::max(0.0f, length));
                return;
            }
            const Vec3 velocity = root->GetVelocity();
            const bool moving =
                std::fabs(velocity.x) > 0.01f || std::fabs(velocity.y) > 0.01f || std::fabs(velocity.z) > 0.01f;
            const bool near = HorizontalDistanceSq(steering, position) < 25.0f;
            const bool running = GetCurrentState() == STATE_RUN_AND_SHOOT;
            // Stops, turns towards the destination and starts the timer that makes later calls
            // return early until the given seconds have passed.
            auto wait = [&](float seconds) {
                Stop();
                FaceToward(face, m_destination);
                m_pathTimer.Start();
                m_pathWait = seconds;
            };
            // A blocker in motion will probably clear the way by itself, so the leg is kept and
            // tried again after a wait that is shorter the faster it moves.
            if (moving) {
                wait(BlockerWait(velocity.Length()));
                return;
            }
            // A motionless humanoid near an occupied leg point will not free it soon, so another
            // destination is requested instead of a way round.
            if (near && !running && SphereTouches(steering, 1.49f, kBlockerMask)) {
                RaiseEventOnSelf(MESSAGE_FIND_NEW_DESTINATION, nullptr, false, nullptr, 0.0f);
                wait(0.5f);
                return;
            }
            const Vec3 b = blocker->GetPosition();
            const float dx = b.x - position.x;
            const float dy = b.y - position.y;
            const float length = std::sqrt(dx * dx + dy * dy + position.z * position.z);
            const Vec3 n = length > 0.0f ? Vec3(-dy / length, dx / length, 0.0f) : Vec3{};
            XCombatZone* zone = GetOwnZone();
            auto segmentClear = [&](const Vec3& to, float height) {
                return SightClear(Vec3(position.x, position.y, height), Vec3(to.x, to.y, height), nullptr, this,
                                  kHologramShotMask);
            };
            // The candidates lie either side of the blocker, at right angles to the line towards
            // it. With the monster at the origin and the blocker at (10, 0, 0), n is (0, 1) and
            // the points are (10, 4) and (10, -4).
            const Vec3 first(b.x + 4.0f * n.x, b.y + 4.0f * n.y, 1.0f);
            const Vec3 second(b.x - 4.0f * n.x, b.y - 4.0f * n.y, 1.0f);
            Vec3 side;
            bool found = false;
            if (zone && zone->ContainsPoint(first) && segmentClear(first, 1.0f) && segmentClear(first, 4.0f)) {
                side = first;
                found = true;
            } else if (zone && zone->ContainsPoint(second) && segmentClear(second, 1.0f)) {
                side = second;
                found = true;
            }
            if (!found) {
                if (near && !running)
                    RaiseEventOnSelf(MESSAGE_FIND_NEW_DESTINATION, nullptr, false, nullptr, 0.0f);
                wait(0.5f);
                return;
            }
            // The interrupted leg goes back on top of the store so it is resumed after the
            // sidestep. When the store is full it is dropped, and the path goes on with the point
            // stored before it.
            if (m_pathStore.count < XPathStore::kCapacity)
                m_pathStore.points[m_pathStore.count++] = steering;
            steering = Vec3(side.x, side.y, 0.0f);
        }
    } else {
        m_pathTimer.Reset();
        // The store works as a stack: the next point is the last one in the array. Once it is
        // empty, the goal itself becomes the final leg.
        if (m_pathStore.count > 0)
            steering = m_pathStore.points[--m_pathStore.count];
        else
            steering = m_navigationGoal;
    }
    if (XCombatZone* zone = GetOwnZone()) {
        // Sidesteps and stored points are pulled back into the zone before use, then set just
        // above the ground found there, or at zero height if none is found.
        zone->ClampPoint(steering);
        XSceneGraph* graph = Graph();
        Vec3 ground = steering;
        if (graph && graph->GetGroundPoint(ground))
            steering.z = ground.z + 0.1f;
        else
            steering.z = 0.0f;
    }
    SetTargetPointOfLeg(steering);
    SteerToward(steering, face);
}

void XMonster::SteerToward(const Vec3& point, const Vec3& faceIn)
{
    Vec3 face = faceIn;
    if (!IsNearPoint(point)) {
        const Vec3 position = GetPosition();
        m_movement = (point - position).Normalized();
        FaceToward(face, point);
        // FaceToward has usually filled in a direction by now; the movement direction serves only
        // if it is still zero.
        const Vec3 facing = face.IsZero() ? m_movement : face;
        SetFaceDirection(facing, HeadingTurnTime(m_heading, facing, 1.0f));
        SetMoveSpeed(SpeedFactor(HorizontalDistanceSq(point, position)));
        return;
    }
    Stop();
    if (!face.IsZero())
        SetFacing(face, TurnTime(GetForwardVector(), face, 1.0f));
    // Arrival is reported only for the goal, not for intermediate legs. Height is ignored because
    // FollowPath replaces the leg's z with the ground height.
    if (std::fabs(point.x - m_navigationGoal.x) <= 0.01f && std::fabs(point.y - m_navigationGoal.y) <= 0.01f)
        RaiseEventOnSelf(MESSAGE_REACHED_DESTINATION, nullptr, false, nullptr, 0.0f);
    SetTargetStance(m_coverStance);
}

// ---- waypoints -----------------------------------------------------------------------------

bool XMonster::IsAheadOf(const Vec3& point, const Vec3& from) const
{
    // Compares positions along the zone's local y axis with the current walking direction. From
    // local y 20 to 12 the difference is -8, which is ahead only when the direction sign is -1.
    // Equal positions count as positive, and without a zone every point is ahead.
    XCombatZone* zone = GetOwnZone();
    if (!zone)
        return true;
    const float difference = zone->WorldToLocal(point).y - zone->WorldToLocal(from).y;
    const float sign = difference < 0.0f ? -1.0f : 1.0f;
    return sign == GetDirectionSign();
}

bool XMonster::IsWaypointClaimed(int waypoint, bool partyWide) const
{
    if (waypoint < 0)
        return false;
    TArray<XHumanoid*> humanoids;
    if (partyWide) {
        if (g_pParty)
            humanoids = g_pParty->GetHumanoids();
    } else if (XTeam* team = GetTeam()) {
        team->GetHumanoids(humanoids);
    }
    for (int i = 0; i < humanoids.GetCount(); ++i) {
        const auto* other = XCast<XMonster>(humanoids[i]);
        // Waypoint numbers mean something only within one group, so monsters on another group
        // never hold a claim here.
        if (other && other != this && other->m_navGroup == m_navGroup && other->m_navWaypoint == waypoint)
            return true;
    }
    return false;
}

// Without a usable current waypoint it draws at random; otherwise it walks the links outward until
// it meets a waypoint with collidables that is ahead and unclaimed. Returns -1 only for a missing
// or empty group.
int XMonster::PickWanderWaypoint(int current)
{
    XWaypoints* group = m_navGroup;
    const int count = group ? group->GetCount() : 0;
    if (count == 0)
        return -1;
    const Vec3 position = GetPosition();
    if (current < 0 || current >= count || group->GetWaypoint(current).connections.GetCount() < 2) {
        int drawn = -1;
        for (int attempt = 0; attempt <= count; ++attempt) {
            drawn = int(NextRandom() % uint32_t(count));
            if (group->GetWaypoint(drawn).connections.IsEmpty())
                continue;
            if (IsAheadOf(group->GetWaypointPosition(drawn), position) && !IsWaypointClaimed(drawn, false))
                return drawn;
        }
        // When no draw met the conditions, the last one is returned anyway, so callers may get a
        // waypoint that is claimed, behind or without links.
        return drawn;
    }
    // Must run before the search, since it may reverse the walking direction that IsAheadOf relies
    // on.
    CheckZoneEnd(current);
    TArray<int> candidates;
    TArray<int> seen;
    auto addLinks = [&](int waypoint) {
        const TArray<uint16_t>& links = group->GetWaypoint(waypoint).connections;
        for (int i = 0; i < links.GetCount(); ++i) {
            const int link = links[i];
            if (link >= count || seen.Find(link))
                continue;
            // All links of the starting waypoint are followed, but from further ones only those
            // leading ahead. The seen list lets each waypoint in once, so loops in the links
            // cannot keep the search going.
            if (waypoint != current &&
                !IsAheadOf(group->GetWaypointPosition(link), group->GetWaypointPosition(waypoint)))
                continue;
            seen.Add(link);
            candidates.Add(link);
        }
    };
    seen.Add(current);
    addLinks(current);
    int fallback = current;
    while (!candidates.IsEmpty()) {
        const int index = int(NextRandom() % uint32_t(candidates.GetCount()));
        const int candidate = candidates[index];
        candidates.RemoveAt(index);
        const XWaypointStatics* statics = group->GetStatics(candidate);
        // Waypoints with collidables are possible stops and are not searched beyond; those without
        // are merely passed through. A rejected stop is remembered as the fallback.
        if (statics && !statics->collidables.IsEmpty()) {
            if (candidate != current && IsAheadOf(group->GetWaypointPosition(candidate), position) &&
                !IsWaypointClaimed(candidate, false))
                return candidate;
            fallback = candidate;
        } else {
            addLinks(candidate);
        }
    }
    return fallback;
}

void XMonster::CheckZoneEnd(int waypoint)
{
    XWaypoints* group = m_navGroup;
    if (!group || waypoint < 0 || waypoint >= group->GetCount())
        return;
    const Vec3 from = group->GetWaypointPosition(waypoint);
    const TArray<uint16_t>& links = group->GetWaypoint(waypoint).connections;
    for (int i = 0; i < links.GetCount(); ++i)
        if (links[i] < group->GetCount() && links[i] != waypoint &&
            IsAheadOf(group->GetWaypointPosition(links[i]), from))
            return;
    // Reached only when no link leads ahead, which includes a waypoint without links. The aim
    // point has to be switched together with the direction.
    m_reverseDirection = !m_reverseDirection;
    SetFallbackAimPoint(m_reverseDirection);
}

int XMonster::PickRetreatWaypoint()
{
    XWaypoints* group = m_navGroup;
    const int count = group ? group->GetCount() : 0;
    if (count == 0 || !GetTeam())
        return -1;
    const Vec3 position = GetPosition();
    for (int attempt = 0; attempt <= count; ++attempt) {
        const int drawn = int(NextRandom() % uint32_t(count));
        if (group->GetWaypoint(drawn).connections.IsEmpty())
            continue;
        // The reverse of the wander draw: the waypoint must lie behind. Without a zone everything
        // counts as ahead, so the current waypoint is returned.
        if (!IsAheadOf(group->GetWaypointPosition(drawn), position) && !IsWaypointClaimed(drawn, false))
            return drawn;
    }
    return m_navWaypoint;
}

int XMonster::NearestWanderWaypoint(const Vec3& point)
{
    if (!m_navGroup)
        return -1;
    const int nearest = m_navGroup->FindNearestWaypoint(point);
    if (nearest < 0)
        return -1;
    const XWaypointStatics* statics = m_navGroup->GetStatics(nearest);
    // A nearest waypoint without collidables serves only as the start of a search, which may also
    // reverse the walking direction.
    if (!statics || statics->collidables.IsEmpty())
        return PickWanderWaypoint(nearest);
    return nearest;
}

int XMonster::PlaceOnNavGroupAt(const Vec3& point)
{
    if (!m_navGroup)
        return -1;
    TArray<int> rejected;
    int taken = -1;
    for (int attempt = 0; attempt < m_navGroup->GetCount(); ++attempt) {
        taken = m_navGroup->FindNearestWaypointExcluding(point, rejected);
        if (taken < 0 || !IsWaypointClaimed(taken, false))
            break;
        // Each claimed waypoint is excluded so the next attempt finds the next nearest. If all are
        // claimed, the last one tried is returned despite its claim.
        rejected.Add(taken);
    }
    return taken;
}

void XMonster::ChooseWanderDestination()
{
    m_destination = Vec3{};
    // A zero vector stands for no cover found. Each attempt starts from the waypoint the previous
    // one chose, so the search moves along the group; after six failures the monster stays put,
    // though its waypoint may have changed.
    for (int attempt = 0; attempt < 6 && m_destination.IsZero(); ++attempt) {
        const int waypoint = PickWanderWaypoint(m_navWaypoint);
        if (waypoint >= 0)
            m_navWaypoint = waypoint;
        m_destination = ChooseCoverAtWaypoint(GetAimPoint(), Vec3{}, false);
    }
    if (m_destination.IsZero())
        m_destination = GetPosition();
    else
        m_behavior = BEHAVIOR_MOVE_TO_DESTINATION;
}

void XMonster::ReactToCollision(XPlacedObject* other)
{
    TrackMovement();
    // A collision is ignored until the monster has been stuck for longer than the escape time.
    if (!m_notMovedTimer.IsRunning() || !m_notMovedTimer.HasElapsed(m_escapeTime))
        return;
    if (auto* hologram = XCast<XHologram>(other)) {
        SetHologramTarget(hologram, true);
        Stop();
        m_behavior = BEHAVIOR_TURN;
        // Goal and leg are set to the current position so the old path is not resumed while the
        // hologram is dealt with.
        m_navigationGoal = GetPosition();
        SetTargetPointOfLeg(GetPosition());
        m_notMovedTimer.Reset();
        // Guards against stacking the same state twice when collisions repeat.
        if (GetCurrentState() != STATE_DESTROY_HOLOGRAM)
            PushState(STATE_DESTROY_HOLOGRAM);
        return;
    }
    if (m_notMovedTimer.HasElapsed(m_panicTime)) {
        Mat4 world = GetWorldMatrix();
        Mat4 turn;
        turn.MakeRotationZ(m_escapeAngle * kPi / 180.0f);
        const Vec3 position = world.GetRow(3);
        // The translation is taken out before the multiplication and put back afterwards, so the
        // monster turns on the spot; otherwise the rotation would also swing its position round
        // the world origin.
        world.SetRow(3, Vec3{});
        world = world * turn;
        world.SetRow(3, position);
        XTargetObject::SetTransform(world, false);
        // The matrix was turned directly, so the stored heading must be read back or later turn
        // times would start from the old angle.
        m_heading = XPlacedObject::GetHeading();
    }
    RaiseEventOnSelf(MESSAGE_FIND_NEW_DESTINATION, nullptr, false, nullptr, 0.0f);
}
