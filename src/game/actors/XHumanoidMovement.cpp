// The humanoid's movement and body turning: throttle to ground speed, the move blend, the snap
// pose, standing shuffles, legs against upper body, and flight with the push off an edge.

#include "game/actors/XHumanoid.h"

#include "anim/XAnimController.h"
#include "anim/XAnimSequence.h"
#include "anim/XNamedBones.h"
#include "anim/XSkeleton.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XActorHost.h"
#include "physics/XCharacterControllerPhysX.h"
#include "physics/XSceneGraph.h"
#include "render/XMeshObject.h"
#include "scene/XScene.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;

// std::fmod keeps the sign of its input, so a negative remainder gets one full turn added: -90
// degrees becomes 270.
float WrapTwoPi(float angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0f ? angle + kTwoPi : angle;
}

float HeadingOf(const Vec3& v)
{
    return WrapTwoPi(std::atan2(v.y, v.x));
}

float GameTime()
{
    return g_pActorHost ? g_pActorHost->GetGameTime() : 0.0f;
}

}  // namespace

// Piecewise linear: x = 0 gives s, 0.4 gives m, and the speed nears f just below 0.8. With s = 1,
// m = 3, f = 6, x = 0.2 gives 2 and x = 0.6 gives 4.5.
float XHumanoid::ThrottleSpeed(float x, float s, float m, float f)
{
    if (x < 0.4f)
        return s + (m - s) * x / 0.4f;
    if (x < 0.8f)
        return m + (f - m) * (x - 0.4f) / 0.4f;
    // Held just under f because BuildMoveRequest refuses a speed that has reached it; at exactly
    // f, full throttle would start no move animation.
    return 0.999f * f;
}

bool XHumanoid::BuildMoveRequest(int c, float v, XAnimArgs& out) const
{
    // Class c uses entries c to c + 2, so 9 is the highest c that stays inside the twelve.
    if (c < 0 || c + 2 >= kMoveEntries)
        return false;
    const float m = m_groundSpeeds[c + 1];
    const float f = m_groundSpeeds[c + 2];
    // The second test matters when f is below m: a speed under m still gets the medium animation.
    if (v >= f && !(v < m))
        return false;
    // A medium animation the mesh does not hold plays nothing, before anything divides by its
    // speed.
    const XAnimSequence* medium = FindAnimation(m_moveIds[c + 1]);
    if (!medium || m <= 0.0f)
        return false;
    out = XAnimArgs(m_moveIds[c + 1]);
    out.m_blendId = m_moveIds[c + 2];
    // Below m the medium animation itself slows down; from m upward it keeps its own speed and the
    // blend weight carries the change. With m = 3 and f = 6, v = 1.5 plays at half speed, and v =
    // 4.5 plays at full speed with weight 0.5.
    if (v < m) {
        out.m_speed = (v / m) * medium->GetSpeed();
        out.m_blendWeight = 0.001f;
    } else {
        out.m_speed = medium->GetSpeed();
        out.m_blendWeight = f == m ? 1.0f : (v - m) / (f - m);
    }
    // Out of the standing stance, a snap-up replaces the fast animation as blend partner with a
    // walk of the class one below the stance, weighted by the snap amount instead of by speed.
    if (m_snapUp && m_snapAmount > 0.0f && m_stance != STANCE_STAND) {
        out.m_blendId.Set(ANIM_CLASS(m_stance - 1), ANIM_SEQ(ANIM_SEQ_WALKM + c), m_leftHand, nullptr);
        out.m_blendWeight = m_snapAmount;
    }
    out.m_speedJitter = 0.0f;
    out.m_loopCount = 0;
    out.m_maskSlot = 0;
    // The action lock takes precedence over the snap. Kind 1 goes with the kind 2 that
    // UpdateGroundMovement gives the snap pose while moving.
    out.m_maskKind = m_actionLock ? 3 : (m_snapAmount > 0.0f ? 1 : 0);
    return true;
}

void XHumanoid::SetMoveSpeed(float x)
{
    // A flight keeps the movement and ground speed it started with; throttle changes are ignored
    // until the wings close.
    if (m_wingsOpen)
        return;
    if (std::fabs(x) <= 0.01f) {
        m_movement = Vec3{};
        m_groundSpeed = 0.0f;
        // A running shuffle is left to finish its own turn. Otherwise the idle replaces the move,
        // or, with a snap amount, everything stops and UpdateGroundMovement puts the pose back if
        // a snap is active or requested.
        if (IsMoving() && !m_shuffleActive) {
            if (std::fabs(m_snapAmount) <= 1e-6f) {
                XAnimArgs args(GetIdleAnimId());
                args.SetBlend(0.1f, true);
                args.m_loopCount = 0;
                args.m_maskSlot = 0;
                args.m_maskKind = 0;
                PlayAnimationArgs(args);
            } else {
                StopAllAnimations();
            }
            UpdateGroundMovement();
        }
        return;
    }
    UpdateMoveDirection();
    const int c = m_directionClass;
    const float speed = ThrottleSpeed(x, m_groundSpeeds[c], m_groundSpeeds[c + 1], m_groundSpeeds[c + 2]);
    m_groundSpeed = speed;
    m_movement = m_movement * speed;
    if (std::fabs(speed) <= 1e-6f)
        return;
    XAnimArgs request;
    // A refused request leaves the current animation alone; the movement and ground speed above
    // have already changed.
    if (BuildMoveRequest(c, speed, request))
        PlayAnimationArgs(request);
    if (XGun* gun = GetGun())
        gun->StartBarrelTimers();
}

// ---- snap ----------------------------------------------------------------------------------

void XHumanoid::ApproachSnapAmount(float a, float b, float c, float d)
{
    float w = m_snapAmount;
    const float direction = w > a ? -1.0f : 1.0f;
    if (std::fabs(w - a) > d) {
        // A snap pose without a transition time takes its target at once.
        if (m_snapTransitionTime > 0.0f)
            w += FrameStep() * b / m_snapTransitionTime * direction;
        else
            w = a;
    } else if (c != 0.0f) {
        w += std::fabs(a - w) * direction / c;
    } else {
        w = a;
    }
    // The 0.02 band ends the fractional approach, which would otherwise keep closing in on 0 or 1
    // in ever smaller steps. Other code tests for an amount of practically zero to end the snap.
    if (w < 0.0f || std::fabs(w) <= 0.02f)
        w = 0.0f;
    else if (w > 1.0f || std::fabs(w - 1.0f) <= 0.02f)
        w = 1.0f;
    m_snapAmount = w;
}

void XHumanoid::UpdateAimPitch()
{
    // The rate is 120 degrees per second, so a 0.05 s frame turns at most 6 degrees. The last step
    // lands exactly on the target instead of swinging around it.
    const float step = kAimPitchRate * FrameStep();
    const float delta = m_targetAimPitch - m_aimPitch;
    if (std::fabs(delta) <= step)
        m_aimPitch = m_targetAimPitch;
    else
        m_aimPitch += delta > 0.0f ? step : -step;
}

// Only records the wish; UpdateGroundMovement consumes it and starts the pose.
void XHumanoid::RequestSnap()
{
    m_snapRequested = true;
    if (!m_snapActive)
        EndShuffleTurn();
}

void XHumanoid::EndShuffleTurn()
{
    m_shuffleActive = false;
    // Bringing the legs' reference heading to the aim makes the next standing turn start from a
    // gap of zero.
    m_shuffleHeading = m_aimHeading;
}

void XHumanoid::UpdateGroundMovement()
{
    XAnimController* controller = GetAnimController();
    if (!m_snapRequested && !m_snapActive) {
        if (controller) {
            controller->StopSequence(ANIM_SEQ_SNAP);
            controller->StopSequence(ANIM_SEQ_SNAP_UP);
        }
        return;
    }
    // Returns with the flags untouched, so a pending request survives until the stance or m_snapUp
    // changes.
    if (m_snapUp && m_stance == STANCE_STAND)
        return;
    const bool moving = !m_movement.IsZero();
    // Second half of ending a snap: an earlier call saw the amount reach zero and set the flag. A
    // request made since then carries on below and starts a new snap in the same call.
    if (m_snapFinished) {
        if (!moving && !m_shuffleActive) {
            XActorObject::PlayIdleAnimation(0.0f, false);
        } else if (controller) {
            controller->StopSequence(ANIM_SEQ_SNAP);
            controller->StopSequence(ANIM_SEQ_SNAP_UP);
        }
        m_snapFinished = false;
        m_snapActive = false;
        if (!m_snapRequested)
            return;
    }
    bool isNew = false;
    if (m_snapRequested) {
        // A request at zero amount is dropped, so the caller must raise the snap amount before
        // this runs. Under the action lock, by contrast, the request stays pending and is tried
        // again.
        if (std::fabs(m_snapAmount) <= 1e-6f) {
            m_snapRequested = false;
            return;
        }
        if (m_actionLock)
            return;
        if (!m_snapActive) {
            m_snapTimer.Start();
            isNew = true;
        }
        m_snapRequested = false;
        m_snapActive = true;
        if (XGun* gun = GetGun())
            gun->StartBarrelTimers();
    }
    XAnimArgs pose;
    pose.m_id.Set(ANIM_CLASS(m_stance), m_snapUp ? ANIM_SEQ_SNAP_UP : ANIM_SEQ_SNAP, m_leftHand, nullptr);
    pose.m_speed = 0.0f;
    pose.m_speedJitter = 0.0f;
    // With speed 0 the start position picks the still frame, so the pose has to be requested again
    // on each call to follow a changing amount.
    pose.m_startPosition = m_snapAmount;
    pose.m_maskSlot = 1;
    pose.m_maskKind = (moving || m_shuffleActive) ? 2 : 0;
    // Standing still, a new pose has to displace the idle. Over moving or shuffling legs nothing
    // is stopped, as they must keep playing.
    if (pose.m_maskKind == 0 && isNew)
        StopAllAnimations();
    PlayAnimationArgs(pose);
    if (std::fabs(m_snapAmount) <= 1e-6f) {
        m_snapSettled = false;
        m_snapFinished = true;
        if (controller) {
            controller->StopSequence(ANIM_SEQ_SNAP);
            controller->StopSequence(ANIM_SEQ_SNAP_UP);
        }
        if (!moving)
            PlayIdleArgs();
    }
}

// ---- standing turns ------------------------------------------------------------------------

float XHumanoid::UpdateShuffleTurn(float d, float e, float direction)
{
    if (!m_shuffleActive) {
        m_shuffleStepPending = e > 0.0001f;
        return d;
    }
    m_shuffleHeading = WrapTwoPi(m_shuffleHeading + e * direction);
    return m_shuffleThreshold;
}

float XHumanoid::UpdateShuffle()
{
    m_bodyHeadingOffset = 0.0f;
    float d = std::fabs(m_aimHeading - m_shuffleHeading);
    float direction = m_shuffleHeading <= m_aimHeading ? 1.0f : -1.0f;
    // Takes the short way round: legs at 350 and aim at 10 degrees give 340, corrected to 20 with
    // the direction reversed. This relies on both headings lying within one turn, and SetAim
    // stores the aim heading unwrapped.
    if (d > kPi) {
        d = kTwoPi - d;
        direction = -direction;
    }
    const float e = d - m_shuffleThreshold;
    if (e > 0.0001f) {
        if (!m_actionLock) {
            XAnimArgs step;
            step.m_id.Set(ANIM_CLASS(m_stance), direction > 0.0f ? ANIM_SEQ_SHUFFLEL : ANIM_SEQ_SHUFFLER, m_leftHand, nullptr);
            // One unit of rate is 4 degrees of excess, so 10 degrees plays the step at 2.5.
            // Monsters never go below 0.25, which matters for an excess under 1 degree.
            float rate = std::fabs(e) / kShuffleRateUnit;
            if (IsMonster() && rate < 0.25f)
                rate = 0.25f;
            step.m_speed = rate;
            step.m_speedJitter = 0.0f;
            step.m_maskSlot = 0;
            step.m_maskKind = m_snapAmount > 0.0f ? 1 : 0;
            if (m_snapUp && m_snapAmount > 0.0f) {
                step.m_blendId.Set(ANIM_CLASS(m_stance - 1), step.m_id.m_seq, m_leftHand, nullptr);
                step.m_blendWeight = m_snapAmount;
            }
            m_lastShuffleRate = rate;
            PlayAnimationArgs(step);
        }
        // Set under the action lock too: the legs still turn, only without a step animation.
        m_shuffleActive = true;
    } else if (m_shuffleActive && !m_shuffleStepPending) {
        m_shuffleActive = false;
        if (!m_actionLock) {
            if (m_snapAmount <= 0.0f) {
                XActorObject::PlayIdleAnimation(0.0f, false);
            } else {
                StopAllAnimations();
                XAnimArgs pose;
                pose.m_id.Set(ANIM_CLASS(m_stance), m_snapUp ? ANIM_SEQ_SNAP_UP : ANIM_SEQ_SNAP, m_leftHand, nullptr);
                pose.m_startPosition = m_snapAmount;
                pose.m_speed = 0.0f;
                pose.m_speedJitter = 0.0f;
                pose.m_maskSlot = 1;
                pose.m_maskKind = 0;
                PlayAnimationArgs(pose);
            }
        }
    }
    // The sign makes this aim heading minus leg heading; GetModelTurn negates it to set the model
    // back on its legs.
    return UpdateShuffleTurn(d, e, direction) * direction;
}

// ---- the body and the flight ---------------------------------------------------------------

void XHumanoid::UpdateBody()
{
    const bool moving = !m_movement.IsZero();
    if (moving || m_wingsOpen) {
        EndShuffleTurn();
        if (!moving)
            return;
        // The class correction keeps a pure strafe or retreat from turning the model. Facing 90
        // and strafing left toward 180 gives -90 + 90 = 0, while a forward diagonal toward 135
        // gives -45, which GetModelTurn reverses to face the movement.
        float target = HeadingOf(GetForwardVector()) - HeadingOf(m_movement);
        if (m_directionClass == DIR_STRAFE_LEFT)
            target += kPi / 2.0f;
        else if (m_directionClass == DIR_STRAFE_RIGHT)
            target -= kPi / 2.0f;
        else if (m_directionClass == DIR_BACKWARD)
            target += kPi;
        // Both headings are below one turn and the correction is at most half a turn, so a single
        // wrap is enough to reach -pi to pi.
        if (target > kPi)
            target -= kTwoPi;
        else if (target < -kPi)
            target += kTwoPi;
        const float step = kTwoPi * FrameStep();
        const float delta = target - m_bodyHeadingOffset;
        if (std::fabs(delta) <= step) {
            m_bodyHeadingOffset = target;
            m_previousDirectionClass = m_directionClass;
        } else {
            m_bodyHeadingOffset += delta > 0.0f ? step : -step;
        }
        return;
    }
    m_bodyHeadingOffset = UpdateShuffle();
}

float XHumanoid::GetModelTurn() const
{
    if (m_wingsOpen)
        return 0.0f;
    // Without a "Twist 3P" bone nothing turns the upper body back, so the turned model would
    // carry the gun off the aim: such a figure keeps its model on the facing.
    const XMeshObject* mesh = GetMeshObject();
    const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (!skeleton || skeleton->GetNamedBone(XNamedBones::kTwist3P) < 0)
        return 0.0f;
    return -m_bodyHeadingOffset;
}

Mat4 XHumanoid::GetPoseMatrix() const
{
    const float turn = GetModelTurn();
    if (turn == 0.0f)
        return GetWorldMatrix();
    Mat4 rotation;
    rotation.MakeRotationZ(turn);
    // Row 3 holds the position, so the rotation must stand on the left: it then turns the model in
    // place. The other order would swing it around the world origin.
    return rotation * GetWorldMatrix();
}

void XHumanoid::ApplyBodyBones()
{
    XMeshObject* mesh = GetMeshObject();
    XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (!skeleton || m_wingsOpen)
        return;
    const Quaternion twist = QuaternionRotationAxis(Vec3(0.0f, 0.0f, 1.0f), -GetModelTurn());
    const Quaternion pitch = QuaternionRotationAxis(Vec3(-1.0f, 0.0f, 0.0f), m_aimPitch);
    if (!WasAnimationUpdated()) {
        skeleton->StoreRotation(XSkeleton::kTwist3P, twist);
        skeleton->StoreRotation(XSkeleton::kUpperControl3P, pitch);
        return;
    }
    if (!m_movement.IsZero() && !m_snapUp)
        skeleton->SetTwistOffset(m_snapTwistOffset * m_snapAmount * (m_leftHand ? -1.0f : 1.0f));
    skeleton->SetTwistRotation(twist, false);
    skeleton->SetUpperControlRotation(pitch, false);
    skeleton->RebuildWorldPose();
}

// UpdateBody comes first because it settles the shuffle state that picks the snap pose's mask and
// the heading offset that ApplyBodyBones turns back. Without a skeleton, neither ground movement
// nor flight advances here.
void XHumanoid::Update()
{
    XCombatant::Update();
    if (HasSkeleton()) {
        UpdateBody();
        if (m_wingsOpen)
            UpdateAirborne();
        else
            UpdateGroundMovement();
        ApplyBodyBones();
    }
    AllocTimedEffectSlot();
}

void XHumanoid::UpdateAirborne()
{
    if (m_landing)
        return;
    // Saved before the move whatever the owner's own rule, so the next velocity is this step's.
    XPlacedObject::SavePreviousPosition();
    const float now = GameTime();
    // Measured from the previous flight step, so m_lastFlightTime must be set at take-off, or the
    // first step would span the time since the last flight.
    const float dt = now - m_lastFlightTime;
    float speed = m_flightSpeed;
    if (std::fabs(speed) <= 1e-6f || speed < m_jumpStationarySpeed)
        speed = m_jumpStationarySpeed;
    m_stepScale = speed * dt * m_jumpSpeedModifier;
    m_lastFlightTime = now;
    // Runs after the step length is set and before gravity and the move, so an override can still
    // change both the step and the direction.
    UpdateAirControl();
    // Gravity bends the direction, which is not normalized again, and the step length scales it,
    // so a faster flight also falls faster. A modifier of 2 over 0.05 s lowers z by 0.05.
    m_flightDirection.z -= 0.5f * m_jumpGravityModifier * FrameStep();

    Mat4 matrix = GetWorldMatrix();
    matrix.SetRow(3, GetPosition() + m_flightDirection * m_stepScale);
    XCharacterMoveReport report;
    MoveTo(matrix, true, &report);
    // Touching only a wall or ceiling does not end the flight.
    if (!(report.collisionFlags & XCharacterMoveReport::COLLISION_BELOW))
        return;

    XScene* scene = XScene::Current();
    XSceneGraph* graph = scene ? scene->GetSceneGraph() : nullptr;
    XOverlapFilter filter;
    filter.radius = m_landingRadius;
    filter.excluded = GetCollidable();
    filter.groupMask = kMoveGroupsMask;
    // The contact may be just the rim of an edge, so a sphere of the landing radius, ignoring the
    // humanoid's own collidable, must find ground. Without a scene graph nothing counts as
    // support.
    const bool supported = graph && graph->OverlapSphereExcluding(GetPosition(), filter);
    if (!supported) {
        if (!m_driftTimer.IsRunning()) {
            m_driftTimer.Start();
            return;
        }
        // Until the time runs out, each such contact pushes it along the horizontal part of the
        // normal and, for an upward normal, down, and clears the horizontal flight so that it
        // drops off the edge. Afterwards it lands even without support, so it cannot hang there
        // forever.
        if (!m_driftTimer.HasElapsed(m_driftRepelMaxTime)) {
            const Vec3 push{report.normal.x, report.normal.y, -report.normal.z};
            Mat4 pushed = GetWorldMatrix();
            pushed.SetRow(3, GetPosition() + push * (m_driftRepelFactor * FrameStep()));
            XCharacterMoveReport pushReport;
            MoveTo(pushed, true, &pushReport);
            m_flightDirection.x = 0.0f;
            m_flightDirection.y = 0.0f;
            return;
        }
    }
    Land(false);
}
