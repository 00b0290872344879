/*
 * Runs the camera that goes with the player: behind the player in third person, at the head in
 * first person, with modes for swinging behind and for returning from first person. UpdateCamera
 * picks the step by m_mode. The third-person steps turn the view, then CollideAndDolly sets
 * m_followDistance, from which GetDesiredEyePosition places the eye behind the look-at point. The
 * first-person step writes the look direction to the player and to m_heading, and ApplyHeading
 * turns that into a view. The player is reached through GetPlayer, and a camera switch message
 * ends in SwitchByText.
 */
#include "camera/XCameraGlobal.h"

#include "camera/XCameraHost.h"
#include "camera/XCameraMgr.h"
#include "camera/XCameraPlayer.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XString.h"
#include "physics/XSceneGraph.h"
#include "render/XGraphics.h"
#include "scene/XArea.h"
#include "scene/XScene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

float Clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }

Vec3 Flattened(const Vec3& v) { return Vec3(v.x, v.y, 0.0f).Normalize(); }

// Gives a unit vector from a yaw measured from the x axis and a pitch measured up from level; yaw
// 0 and pitch 0 give (1, 0, 0). It undoes the atan2 and asin used on the view's front.
Vec3 HeadingOf(float yaw, float pitch)
{
    return Vec3(std::cos(yaw) * std::cos(pitch), std::sin(yaw) * std::cos(pitch), std::sin(pitch));
}

// The player's facing of a view's yaw: the player's forward is its -y axis, a quarter turn
// from the yaw, kept in 0..2 pi.
float FacingOfYaw(float yaw)
{
    const float facing = yaw + kPi / 2.0f;
    // A yaw from atan2 lies in -pi..pi, so one added turn is enough: -pi becomes -pi/2 and then 3
    // pi/2.
    return facing < 0.0f ? facing + 2.0f * kPi : facing;
}

// A nudge step kept at least 'least' and at most 'most' away from 0, on its own side (0 counts
// as negative).
float LimitStep(float step, float least, float most)
{
    // With least 0.1 and most 1, a step of 0.02 becomes 0.1 and a step of -3 becomes -1.
    if (step > 0.0f)
        return Clamp(step, least, most);
    return Clamp(step, -most, -least);
}

} // namespace

QDV_EVENT_TABLE(XCameraGlobal, XCamera,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_CAMERA_SWITCH, &XCameraGlobal::OnCameraSwitch)))

XSceneCameraTuning XCameraGlobal::Tuning()
{
    const XScene* scene = XScene::Current();
    // Without a current scene the callers work with a default-built tuning. It is read anew on
    // each call, so a change of scene takes effect at once.
    return scene ? scene->GetCameraTuning() : XSceneCameraTuning{};
}

XCameraHost& XCameraGlobal::Host()
{
    return XCameraMgr::PublishedHost();
}

void XCameraGlobal::OnTraitChanged(void* member)
{
    XCamera::OnTraitChanged(member);
    // What follows is for a change of the traits as a whole, not of a single one.
    if (member)
        return;
    // A camera that moves with the player and keeps to the terrain.
    m_moveable = true;
    m_collideWithTerrain = true;
    m_followDistance = GetFollowDistanceSetting();
}

void XCameraGlobal::AddFrameState(XFrameHasher& hasher) const
{
    XCamera::AddFrameState(hasher);
    for (float value : {m_followDistance, m_progress, m_heading.x, m_heading.y, m_heading.z})
        hasher.AddFloat(value);
    hasher.AddI32(m_dollyDirection);
}

// ---- the player -------------------------------------------------------------------------------

void XCameraGlobal::SetPlayer(XCameraPlayer* player)
{
    m_player = player;
    // The handle is kept beside the raw pointer so that GetPlayer can tell whether the player's
    // object still exists. The look-at link uses the same handle.
    m_playerHandle = player ? player->GetCameraObject().GetHandle() : XObjectHandle();
    m_lookAtObject = m_playerHandle;
}

// Returns null once the player's object is gone, though m_player still holds the old pointer. Code
// here should therefore go through this method and test the result rather than use m_player.
XCameraPlayer* XCameraGlobal::GetPlayer() const
{
    if (!m_player)
        return nullptr;
    // A player made without a registry has no handle to check.
    if (!m_playerHandle.IsNull() && !m_playerHandle.Resolve())
        return nullptr;
    return m_player;
}

void XCameraGlobal::RefreshTargetView()
{
    if (XCameraPlayer* player = GetPlayer())
        player->RefreshGun();
}

// ---- placement --------------------------------------------------------------------------------

float XCameraGlobal::GetFollowDistanceSetting() const
{
    const XSceneCameraTuning tuning = Tuning();
    // The modes other than first person, returning and rotating included, use the third-person
    // distance.
    return m_mode == MODE_FIRST_PERSON ? tuning.firstPersonDolly : tuning.thirdPersonDolly;
}

Vec3 XCameraGlobal::GetDesiredEyePosition() const
{
    const CAMERA_VIEW& view = GetView();
    // The eye follows from the look-at point and the distance, so changing m_followDistance is
    // enough to pull the camera in or out.
    return view.at - view.front * m_followDistance;
}

void XCameraGlobal::GetLookAtPoint(Vec3& out) const
{
    const XCameraPlayer* player = GetPlayer();
    if (!player) {
        out = m_lookAtPoint;
        return;
    }
    const XSceneCameraTuning tuning = Tuning();
    if (m_mode == MODE_FIRST_PERSON) {
        Mat4 head;
        // The head bone gives the point with its animation. If it can't be had, a fixed height
        // above the player's position takes its place.
        if (player->GetHeadBoneMatrix(head))
            out = Vec3TransformCoord(player->GetHeadBoneCameraOffset(), head);
        else
            out = player->GetPosition() + Vec3(0.0f, 0.0f, tuning.firstPersonOffsetZ + tuning.thirdPersonOffsetZ);
        return;
    }
    const float h = player->GetHeight() + m_lookAtOffset.Get().z + tuning.thirdPersonOffsetZ;
    // The closer the camera is pulled in, the nearer the look-at point moves to head height; a
    // dolly distance of 0 counts as fully out.
    float r = 1.0f;
    if (tuning.thirdPersonDolly > 0.0f) {
        const float ratio = m_followDistance / tuning.thirdPersonDolly;
        // The square makes the point drop to head height early: with a dolly of 4 and a follow
        // distance of 2, r is 0.25, so a head offset of 1.6 and an h of 2 give a height of 1.7.
        r = ratio * ratio;
    }
    // Written as a negated test so that a NaN ratio also becomes 0.
    if (!(r >= 0.0f))
        r = 0.0f;
    out = player->GetPosition() + Vec3(0.0f, 0.0f, (1.0f - r) * tuning.playerHeadOffsetZ + r * h);
}

void XCameraGlobal::ResetView()
{
    m_lookAtMoving = false;
    m_lookAtSpeed = 0.0f;
    // The distance is set before the placement, which uses it for the eye and, through
    // GetLookAtPoint, for the look-at height.
    m_followDistance = GetFollowDistanceSetting();
    ResetPlacement();
}

void XCameraGlobal::ResetPlacement()
{
    Vec3 at;
    GetLookAtPoint(at);
    Vec3 eye = GetView().center;
    if (XCameraPlayer* player = GetPlayer())
        eye = at - player->GetForward().Normalized() * m_followDistance;
    SetEyeAndLookAt(eye, at);
}

void XCameraGlobal::ResetHeading() { m_heading = Flattened(GetView().front); }

void XCameraGlobal::TurnPlayerToHeading()
{
    if (XCameraPlayer* player = GetPlayer())
        player->SetFacing(FacingOfYaw(std::atan2(m_heading.y, m_heading.x)));
}

void XCameraGlobal::SetHeadingFromPlayer()
{
    // The player's facing becomes the heading without its pitch. ApplyHeading then changes the
    // view only in first person.
    if (XCameraPlayer* player = GetPlayer())
        m_heading = Flattened(player->GetForward());
    ApplyHeading();
}

void XCameraGlobal::CopyAreaCameraSettings()
{
    XScene* scene = XScene::Current();
    if (const XAreaBase* area = scene ? scene->GetCurrentArea() : nullptr)
        CopyAreaCameraSettings(*area);
}

void XCameraGlobal::CopyAreaCameraSettings(const XAreaBase& area)
{
    // Value and design value alike; the projection takes the clip distances at its next rebuild.
    m_hdrEnable = area.m_hdrEnable;
    m_hdrBloomScale = area.m_hdrBloomScale;
    m_hdrHotLevel = area.m_hdrHotLevel;
    m_hdrBlendRatio = area.m_hdrBlendRatio;
    m_glowEnable = area.m_glowEnable;
    m_glowTransparentOcclusion = area.m_glowTransparentOcclusion;
    m_glowScale = area.m_glowScale;
    m_glowBloom = area.m_glowBloom;
    m_glowBlendRatio = area.m_glowBlendRatio;
    m_fogNear = area.m_normalFogNear;
    m_fogRange = area.m_normalFogRange;
    m_settings.Get().nearClip = area.m_nearClip;
    m_settings.Get().farClip = area.m_farClip;
}

// ---- modes ------------------------------------------------------------------------------------

void XCameraGlobal::EnterFirstPerson()
{
    XCameraPlayer* player = GetPlayer();
    if (!player)
        return;
    CopyAreaCameraSettings();
    m_mode = MODE_FIRST_PERSON;
    // This distance equals the one at which ApplyHeading sets the look-at point, so stepping back
    // from that point along front leads to the eye again.
    m_followDistance = Tuning().firstPersonDolly;
    m_lookAtObject = m_playerHandle;
    // The heading is taken from the view shown now but levelled, which is why the player's pitch
    // is set to 0 as well.
    ResetHeading();
    player->SetPitch(0.0f);
    player->RefreshGun();
    player->HandleFirstPerson(true);
}

void XCameraGlobal::LeaveFirstPerson()
{
    XCameraPlayer* player = GetPlayer();
    if (!player)
        return;
    Vec3 p;
    // Must run while the mode is still first person, so that the point is the head and not the
    // third-person look-at point.
    GetLookAtPoint(p);
    const Vec3 eye = p - player->GetForward().Normalized() * 1.5f + Vec3(0.0f, 0.0f, 0.5f);
    SetEyeAndLookAt(eye, p);
    // The return starts at 15 percent of the third-person distance, and
    // UpdateReturnFromFirstPerson carries it on from there.
    m_progress = 0.15f;
    m_dollyDirection = 0;
    player->HandleFirstPerson(false);
    m_mode = MODE_RETURNING;
}

void XCameraGlobal::SetFirstPerson(bool on)
{
    // Repeating the present state does nothing, so the player is not told twice. Switching off
    // during the return leaves the return running.
    if (on && m_mode != MODE_FIRST_PERSON)
        EnterFirstPerson();
    else if (!on && m_mode == MODE_FIRST_PERSON)
        LeaveFirstPerson();
}

void XCameraGlobal::ReturnToThirdPerson()
{
    // LeaveFirstPerson tells the player and sets the returning mode, which the next statement
    // replaces at once with third person.
    if (m_mode == MODE_FIRST_PERSON)
        LeaveFirstPerson();
    m_mode = MODE_THIRD_PERSON;
}

void XCameraGlobal::RefreshForArea(bool firstPerson)
{
    // Only the camera being shown is refreshed, since the steps below move the view and set it up
    // for drawing.
    if (!g_pCameraMgr || g_pCameraMgr->GetCurrentCamera() != this)
        return;
    if (firstPerson && Tuning().firstPersonEnable) {
        if (m_mode != MODE_FIRST_PERSON)
            EnterFirstPerson();
    } else {
        // Straight to third person: no return from first person across the change.
        if (m_mode == MODE_FIRST_PERSON)
            if (XCameraPlayer* player = GetPlayer()) {
                player->HandleFirstPerson(false);
                player->RefreshGun();
            }
        m_mode = MODE_THIRD_PERSON;
        // Clears what an unfinished return or dolly movement left behind.
        m_dollyDirection = 0;
        m_progress = 0.0f;
    }
    // The mode must be settled by now, because the distance and the look-at point depend on it.
    ResetView();
    if (m_mode == MODE_FIRST_PERSON)
        ResetHeading();
    UpdateFrame();
    SetupView();
}

void XCameraGlobal::RotateBehindPlayer()
{
    XCameraPlayer* player = GetPlayer();
    if (!player || m_mode == MODE_FIRST_PERSON)
        return;
    m_mode = MODE_ROTATE_BEHIND;
    // The direction is taken once, at the start; the camera swings to this facing even if the
    // player turns meanwhile.
    m_behind = player->GetForward();
}

// ---- the frame --------------------------------------------------------------------------------

void XCameraGlobal::UpdateCamera()
{
    UpdateFade();
    UpdateCinema();
    UpdateRoll();
    // A held view stops the movement, while the fade, cinema and roll updates above go on.
    if (Host().IsViewHeld())
        return;
    switch (m_mode) {
    case MODE_THIRD_PERSON:
        UpdateThirdPerson();
        break;
    case MODE_ROTATE_BEHIND:
        UpdateRotateBehind();
        break;
    case MODE_FIRST_PERSON:
        UpdateFirstPersonLook();
        break;
    case MODE_RETURNING:
        UpdateReturnFromFirstPerson();
        break;
    default:
        break;
    }
}

void XCameraGlobal::SetupView()
{
    if (m_zoomActive)
        UpdateZoom();
    XCamera::SetupView();
}

void XCameraGlobal::RotateView(const Vec3& axis, float angle)
{
    Mat4 rotation;
    rotation.MakeRotationAxis(axis, angle);
    TransformBasis(rotation);
    CAMERA_VIEW& view = m_view.Get();
    // The eye stays in place and the look-at point swings around it: it is set out along the
    // turned front at its old distance.
    view.at = view.center + view.front * (view.at - view.center).Length();
}

bool XCameraGlobal::UpdateThirdPerson()
{
    UpdateLookAt();
    if (XCameraPlayer* player = GetPlayer()) {
        // The view swings behind the player only while the player moves, so a standing player can
        // be looked at from any side.
        if (!player->GetMovementVector().IsZero()) {
            const XSceneCameraTuning tuning = Tuning();
            TurnToward(player->GetForward(), tuning.followSpeed, true, kPi - tuning.deadZoneBehind,
                       tuning.deadZoneFront);
        }
    }
    ClampPitch();
    // The collision test comes after the turns, because its rays run along the view's line. The
    // result tells UpdateReturnFromFirstPerson that a wall was hit.
    return CollideAndDolly(false);
}

bool XCameraGlobal::TurnToward(const Vec3& direction, float speed, bool deadZones, float behindLimit, float frontLimit)
{
    // A speed of 1 allows half a turn per unit of frame time.
    const float maxTurn = FrameStep() * kPi * speed;
    const Vec3 f = Flattened(GetView().front);
    const Vec3 d = Flattened(direction);
    // The cap keeps 1 - frontLimit at 0.05 or more, so the division further down is not by 0.
    if (frontLimit > 0.95f)
        frontLimit = 0.95f;
    const float c = Dot(d, f);
    // Rounding can take the dot product of two unit vectors past 1, where acos gives NaN, so both
    // ends are handled separately.
    float angle = c >= 0.99999f ? 0.0f : (c <= -0.99999f ? kPi : std::acos(c));
    if (deadZones) {
        // In the dead zones the yaw is left alone: nearly in line, and nearly opposite, as when
        // the player walks toward the camera.
        if (angle >= behindLimit || angle <= frontLimit) {
            angle = 0.0f;
        } else if (angle <= 1.0f) {
            // Small angles are eased: with a front limit of 0.2 an angle of 0.6 gives x = 0.5 and
            // a turn of 0.25. At an angle of 1 the result is 1, so it joins the part without
            // easing.
            const float x = (angle - frontLimit) / (1.0f - frontLimit);
            angle = x * x;
        }
    }
    float turn = std::fmin(maxTurn, angle);
    // The z part of the cross product gives the side: negative means the direction lies clockwise
    // from the view, seen from above.
    if (f.x * d.y - f.y * d.x < 0.0f)
        turn = -turn;
    if (turn != 0.0f)
        RotateView(Vec3(0.0f, 0.0f, 1.0f), turn);
    bool turning = turn != 0.0f;
    const Vec3 front = GetView().front;
    if (std::fabs(front.z - direction.z) > 0.001f) {
        // The difference between the two elevation angles, where positive raises the view. It may
        // change by a quarter of the yaw limit per frame.
        float s = std::asin(Clamp(direction.z, -1.0f, 1.0f)) - std::asin(Clamp(front.z, -1.0f, 1.0f));
        const float limit = maxTurn / 4.0f;
        bool limited = false;
        if (s > limit) {
            s = limit;
            limited = true;
        } else if (s < -limit) {
            s = -limit;
            limited = true;
        }
        if (s != 0.0f)
            RotateView(GetView().right, s);
        // The flag matters when the limit is 0, as with a frame step of 0: s is then 0 too, but
        // the turn is not finished.
        turning = s != 0.0f || limited;
    }
    return turning;
}

void XCameraGlobal::ClampPitch()
{
    const XSceneCameraTuning tuning = Tuning();
    // The angle is measured from straight up, so level is pi/2 and a larger value looks further
    // down.
    const float a = std::acos(Clamp(GetView().front.z, -1.0f, 1.0f));
    const float step = tuning.thirdPersonSpeed.y * FrameStep() * kPi / 16.0f;
    // The correction stops at the bound: an excess of 0.1 with a step of 0.03 is taken back as
    // 0.03 three times and then 0.01.
    if (a > tuning.angleHighBound)
        RotateView(GetView().right, std::fmin(step, a - tuning.angleHighBound));
    else if (a < tuning.angleLowBound)
        RotateView(GetView().right, std::fmax(-step, a - tuning.angleLowBound));
}

bool XCameraGlobal::CollideAndDolly(bool immediate)
{
    const XSceneCameraTuning tuning = Tuning();
    const float dt = FrameStep();
    const CAMERA_VIEW& view = GetView();
    const Vec3 at = view.at;
    const Vec3 toEye = view.center - at;
    // The rays reach to the full distance, not to the present eye, so a pulled-in camera knows how
    // far it may move out again.
    const Vec3 farEye = at + toEye.Normalized() * tuning.thirdPersonDolly;

    float nearest = 1.0f;
    bool hit = false;
    XScene* scene = XScene::Current();
    if (XSceneGraph* physics = scene ? scene->GetSceneGraph() : nullptr) {
        const Vec3 r = view.right, z(0.0f, 0.0f, 1.0f);
        // Four corners, two sides and the middle make a beam that is lookAtWidth wide at the
        // player's end and eyeWidth wide at the eye's end.
        const Vec3 offsets[7] = {z + r, -z + r, z - r, -z - r, r, -r, Vec3()};
        XRayFilter filter;
        XCameraPlayer* player = GetPlayer();
        filter.ignored = player ? &player->GetCameraObject() : nullptr;
        filter.groupMask = kCollisionMask;
        for (const Vec3& offset : offsets) {
            XRayHit ray;
            if (physics->RaycastSegmentClosest(at + offset * tuning.lookAtWidth, farEye + offset * tuning.eyeWidth,
                                               filter, &ray)
                && ray.m_fraction < nearest) {
                // The nearest of the seven hits decides, so the whole beam stays in front of the
                // wall.
                nearest = ray.m_fraction;
                hit = true;
            }
        }
    }

    if (hit) {
        // Where the wall plane through the hit crosses the line from the look-at point to the eye.
        const Vec3 full = farEye - at;
        const Vec3 h = at + full * nearest;
        const Vec3 normal(full.x, full.y, 0.0f);
        const float across = Dot(toEye, normal);
        float distance = nearest * tuning.thirdPersonDolly;
        // Looking nearly straight down leaves no level part to divide by, and the distance along
        // the ray stands. Otherwise, with a dolly of 4, a hit at 0.5 and a level eye 2 away, t is
        // 8 / 8 = 1 and the distance is 2.
        if (std::fabs(across) > 1e-6f) {
            const float t = Dot(h - at, normal) / across;
            distance = (toEye * t).Length();
        }
        // The direction records the movement under way and ends when it reaches its goal. A
        // movement is never refused for running the other way: a goal that lies the other way
        // has been passed, and refusing it would keep the eye behind the wall.
        if (distance > m_followDistance + 0.1f) {
            m_dollyDirection = 1;
            m_followDistance =
                immediate ? distance : std::fmin(distance, m_followDistance + tuning.dollyOutSpeed * dt);
        } else {
            // Moving in runs at 50 or faster, which is 1 unit for a step of 0.02. A goal up to 0.1
            // further out also comes here, and the fmax takes it at once.
            m_dollyDirection = -1;
            const float speed = std::fmax(tuning.dollyInSpeed, 50.0f);
            m_followDistance = immediate ? distance : std::fmax(distance, m_followDistance - speed * dt);
        }
        // An exact comparison works, because fmin and fmax return the goal itself once it is
        // reached.
        if (m_followDistance == distance)
            m_dollyDirection = 0;
        // Applied after the goal test, this floor keeps the look-at point two near clip distances
        // from the eye even when the wall is closer.
        m_followDistance = std::fmax(m_followDistance, 2.0f * GetNearClip());
    } else if (m_followDistance < tuning.thirdPersonDolly) {
        // With nothing in the way the eye moves out gradually, even when 'immediate' is set; that
        // flag skips the approach only after a hit.
        m_followDistance = std::fmin(tuning.thirdPersonDolly, m_followDistance + tuning.dollyOutSpeed * dt);
        m_dollyDirection = m_followDistance < tuning.thirdPersonDolly ? 1 : 0;
    } else {
        m_dollyDirection = 0;
    }
    // The look-at height depends on the follow distance, so after an immediate change it is
    // updated in the same frame.
    if (immediate)
        UpdateLookAt();
    return hit;
}

void XCameraGlobal::UpdateRotateBehind()
{
    // There are no dead zones here, so the swing also works from right in front of the player. It
    // ends when TurnToward reports nothing left to turn.
    if (!TurnToward(m_behind, Tuning().resetSpeed, false, 0.0f, 0.0f))
        ReturnToThirdPerson();
    CollideAndDolly(true);
}

void XCameraGlobal::UpdateFirstPersonLook()
{
    if (XScene::Host().IsInterfaceMenuMode())
        return;
    XCameraPlayer* player = GetPlayer();
    if (!player)
        return;
    const XSceneCameraTuning tuning = Tuning();
    XCameraHost& host = Host();
    const Vec3 front = GetView().front;
    // Yaw and pitch are taken from the view itself, not from stored angles, so the look goes on
    // from wherever the view was last pointed.
    float yaw = std::atan2(front.y, front.x);
    float pitch = std::asin(Clamp(front.z, -1.0f, 1.0f));
    float x = 0.0f, y = 0.0f;
    host.GetLookAxes(0, x, y);
    if (x != 0.0f || y != 0.0f) {
        // A setting outside 0..100 would take the mouse divisor through 0.
        const float f = Clamp(static_cast<float>(player->GetLookSensitivity()), 0.0f, 100.0f) / 100.0f;
        const float factor = player->GetLookSensitivityFactor();
        const float scope = factor > 0.0f ? factor : 1.0f;
        const float dt = FrameStep();
        float dx, dy;
        if (!host.IsGamepadActive()) {
            // The divisor falls as sensitivity grows: 3500 at 0, 1775 at 50 and 50 at 100. This
            // branch does not scale by the frame step, while the gamepad branch does.
            const float divisor = f * 50.0f + (1.0f - f) * 3500.0f;
            dx = x / divisor;
            dy = y / divisor;
        } else {
            const float k = (tuning.sensitivity * (1.0f - f) + 1.0f) / scope;
            // The power is taken of the size and the sign put back, since pow of a negative number
            // with a fractional exponent is NaN. With an exponent of 2, an input of -0.5 becomes
            // -0.25, which gives finer control near the middle.
            const float xs = std::copysign(std::pow(std::fabs(x), k), x >= 0.0f ? 1.0f : -1.0f) * dt;
            const float ys = std::copysign(std::pow(std::fabs(y), k), y >= 0.0f ? 1.0f : -1.0f) * dt;
            const float m = 2.0f * f * f + 0.5f;
            float yawSpeed = tuning.firstPersonSpeed.x * m * scope;
            float pitchSpeed = tuning.firstPersonSpeed.y * m * scope;
            // The boost needs a stick pushed about 95 percent out, as the test is on the square,
            // and a scope factor of 1. The first such frame only starts the timer, and letting go
            // resets it.
            if (x * x + y * y >= 0.9f && scope == 1.0f) {
                if (!m_boostTimer.IsRunning()) {
                    m_boostTimer.Start();
                } else {
                    const float elapsed = m_boostTimer.GetElapsed();
                    const float time = tuning.yawBoostTime;
                    // A ramp of no length gives the whole boost at once.
                    const float b = time > 0.0f && elapsed < time + 0.2f ? tuning.yawBoost * elapsed / time
                                                                          : tuning.yawBoost;
                    yawSpeed += b;
                    pitchSpeed += b;
                }
            } else {
                m_boostTimer.Reset();
            }
            dx = yawSpeed * xs;
            dy = pitchSpeed * ys;
        }
        if (player->IsSnapping() && tuning.snapSensitivity > 0.0f) {
            dx /= tuning.snapSensitivity;
            dy /= tuning.snapSensitivity;
        }
        const Vec2 offset = player->GetAimAssistOffset();
        if (!offset.IsZero()) {
            float t = 1.0f;
            Vec3 velocity;
            if (host.GetAimTargetVelocity(velocity) && !velocity.IsZero())
                t = Clamp(velocity.Length() / 5.0f, 0.0f, 1.0f);
            const float normaliser = player->GetAimAssistNormaliser();
            const float l = normaliser != 0.0f
                ? Clamp(Dot(offset, offset) / (normaliser * normaliser), 0.0f, 1.0f)
                : 1.0f;
            // The look slows down near the aim target: an offset of half the normaliser gives l =
            // 0.25, and a lookSensitivity of 2 then divides the input by 2.5. At the edge, or with
            // a normaliser of 0, l is 1 and nothing changes.
            const float damping = 1.0f + player->GetAimAssist().lookSensitivity * (1.0f - l) * t;
            if (damping > 0.0f) {
                dx /= damping;
                dy /= damping;
            }
        }
        // Straight down to straight up holds unless the player gives other limits.
        float lo = -kPi / 2.0f, hi = kPi / 2.0f;
        player->GetPitchLimits(lo, hi);
        yaw -= dx;
        pitch = Clamp(pitch + dy, lo, hi);
        player->SetLookChanged(true);
    }
    // Done without input too, so the player keeps facing where the view looks. The view itself
    // changes in ApplyHeading.
    player->SetFacing(FacingOfYaw(yaw));
    player->SetPitch(pitch);
    m_heading = HeadingOf(yaw, pitch);
}

void XCameraGlobal::ApplyHeading()
{
    if (m_mode != MODE_FIRST_PERSON)
        return;
    Vec3 p;
    GetLookAtPoint(p);
    if (XCameraPlayer* player = GetPlayer()) {
        const Vec3 eye = player->GetEyeOverride();
        if (!eye.IsZero()) {
            // The override replaces the level position only; the height still comes from the
            // look-at point.
            p.x = eye.x;
            p.y = eye.y;
            p += Flattened(player->GetForward()) * 0.1f;
        }
    }
    SetEyeAndLookAt(p, p + m_heading * Tuning().firstPersonDolly);
}

void XCameraGlobal::NudgeHeading(float x, float y, float radius)
{
    XCameraPlayer* player = GetPlayer();
    if (!player)
        return;
    const XCameraAimAssist assist = player->GetAimAssist();
    const float g = assist.deadZonePercentage;
    const float d2 = x * x + y * y, r2 = radius * radius;
    // Offsets outside the circle or in its dead zone have no effect: for a radius of 100 and a g
    // of 0.1, those under 10 are ignored. The last test guards the division below.
    if (d2 > r2 || d2 < g * g * r2 || r2 - g * g == 0.0f)
        return;
    const float o = (d2 - g * g) / (r2 - g * g);
    const float height = g_pGraphics && g_pGraphics->GetScreenHeight() > 0 ? static_cast<float>(g_pGraphics->GetScreenHeight())
                                                                           : static_cast<float>(kDesignHeight);
    const float u = radius / (height / 2.0f);
    Vec2 direction(x, y);
    direction.Normalize();
    const float lo = u * assist.minimumSpeed, hi = assist.maximumSpeed;
    // The step grows with the square of the offset, and LimitStep then gives even a tiny one the
    // minimum speed.
    const float yawStep = LimitStep(assist.defaultStep * direction.x * o * u, lo, hi);
    const float pitchStep = LimitStep(u * o * direction.y * assist.defaultStep, lo, hi);
    const Vec3 front = GetView().front;
    const float yaw = std::atan2(front.y, front.x) - yawStep;
    const float pitch = std::asin(Clamp(front.z, -1.0f, 1.0f)) + pitchStep;
    // Only the heading changes here; it shows in the view when ApplyHeading runs.
    m_heading = HeadingOf(yaw, pitch);
}

void XCameraGlobal::UpdateReturnFromFirstPerson()
{
    GetLookAtPoint(m_view.Get().at);
    m_progress = Clamp(m_progress + Tuning().lerpFromFirst * FrameStep(), 0.0f, 1.0f);
    // The distance grows with the progress and must be set before PlaceEye. With a dolly of 4, a
    // progress of 0.15 gives 0.6.
    m_followDistance = m_progress * Tuning().thirdPersonDolly;
    PlaceEye();
    BuildBasis();
    const bool hit = UpdateThirdPerson();
    // A wall ends the return early, because the next frame would otherwise overwrite the distance
    // that the collision step has just set.
    if (m_progress >= 1.0f || hit)
        ReturnToThirdPerson();
}

// ---- switching --------------------------------------------------------------------------------

bool XCameraGlobal::OnCameraSwitch(XSceneEvent& event)
{
    // The argument is cast without a check, so senders must pass an XString or null. The message
    // counts as handled even if no switch follows.
    const auto* text = static_cast<const XString*>(event.argument);
    SwitchByText(text ? text->GetText() : nullptr);
    return true;
}

void XCameraGlobal::SwitchByText(const char* text)
{
    if (!text || !*text || !g_pCameraMgr)
        return;
    // The text is read up to its limit, never past it.
    char buffer[kMaxSwitchText + 1];
    size_t length = 0;
    while (length < static_cast<size_t>(kMaxSwitchText) && text[length])
        ++length;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    // The first blank ends the name, so names with blanks cannot be used: "cam2 1.5" gives cam2
    // and 1.5 seconds.
    char* blank = std::strchr(buffer, ' ');
    float seconds = 0.0f;
    if (blank) {
        *blank = 0;
        seconds = std::strtof(blank + 1, nullptr);
        // strtof also accepts "inf" and "nan", which become a switch without a blend; text that is
        // no number gives 0 as well.
        if (!std::isfinite(seconds))
            seconds = 0.0f;
    }
    XScene* scene = XScene::Current();
    XCamera* camera = scene ? XCast<XCamera>(scene->FindObject(buffer, 0, TypeId::XCamera)) : nullptr;
    // A name that finds no camera switches to this one, so the player is not left without a view.
    if (!camera)
        camera = this;
    if (camera == this) {
        // The switch starts from the picture shown now.
        if (XCamera* current = g_pCameraMgr->GetCurrentCamera(); current && current != this)
            CopyViewFrom(*current);
    }
    g_pCameraMgr->SetCamera(camera, seconds, true, false);
}
