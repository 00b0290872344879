/*
 * Turns a camera's view block (eye, look-at point and basis vectors) into the matrices, frustum
 * planes and corner rays used for drawing and culling. UpdateFrame takes out the last shake and
 * moves the camera; SetupView then applies heading, shake and smoothing, builds the matrices and
 * hands them to the graphics device. Changes of angle or projection go through BuildFrustum, and
 * BuildFrustumPlanes carries its result into the world, where the sphere and box tests read it.
 * Calls such as Translate and SetEyeAndLookAt leave the matrices alone until a later SetupView.
 */
#include "camera/XCamera.h"

#include "camera/XCameraMgr.h"
#include "core/XEngineClocks.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "render/XGraphics.h"

#include <cmath>

namespace {

// Tests each component by itself against 0.0001, not the length of the vector.
bool IsNearZero(const Vec3& v)
{
    return std::fabs(v.x) <= 0.0001f && std::fabs(v.y) <= 0.0001f && std::fabs(v.z) <= 0.0001f;
}

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The range is half open: an address just past the record is not inside. OnTraitChanged uses this
// to tell whether a changed member is one of the fields of the view block.
bool PointsInto(const void* member, const void* record, size_t size)
{
    const char* p = static_cast<const char*>(member);
    const char* begin = static_cast<const char*>(record);
    return p >= begin && p < begin + size;
}

} // namespace

XCamera::XCamera()
{
    // The defaults come first, because the angle and the clip distances used below are read from
    // the traits.
    SetTraitDefaults();
    m_currentFov = m_defaultFov.Get();
    m_fov.SetHorizontalAndDerive(m_currentFov, AspectRatio());
    BuildFrustum(true);
}

XCamera::~XCamera()
{
    // The manager may still point at this camera and has to drop it before the memory goes; the
    // manager itself may not exist.
    if (g_pCameraMgr)
        g_pCameraMgr->ForgetCamera(this);
}

const XTraitAttributeLink& XCamera::ClassTraits()
{
    using C = XCamera;
    // Built once, on the first call, and chained to the table of XPlacedObject.
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TStructTraitAttributes{"View", &C::m_view},
        TStructTraitAttributes{"Cam.Settings", &C::m_settings},
        TDefaultTraitAttributes{"Cam.Wide Cinema.Fov Offset", &C::m_cinemaFovOffset, 0.0f},
        TDefaultTraitAttributes{"Cam.Wide Cinema.Time", &C::m_cinemaTime, 0.25f},
        TDefaultTraitAttributes{"Cam.Fade.Time", &C::m_fadeTime, 0.5f},
        TColorTraitAttributes{"Cam.Fade.Color", &C::m_fadeColour, XColorDWord(0xFF000000u)},
        TDefaultTraitAttributes{"Cam.Look At.Damp.No Movement Range", &C::m_dampNoMovementRange, 0.1f},
        TDefaultTraitAttributes{"Cam.Look At.Damp.Dist Threshold", &C::m_dampDistThreshold, 25.0f},
        XboolTraitAttribute{"Cam.Look At.Damp.Enable", &C::m_dampEnable, true},
        TDefaultTraitAttributes{"Cam.Look At.Damp.Speed", &C::m_dampSpeed, 60.0f},
        TDefaultTraitAttributes{"Cam.User Control.Zoom.Damp", &C::m_userZoomDamp, 2.4f},
        TDefaultTraitAttributes{"Cam.Settings.Fov", &C::m_defaultFov, kDefaultHorizontalFieldOfView},
        XVec3TraitAttribute{"Cam.Look At.Offset", &C::m_lookAtOffset, Vec3(), Vec3(-15, -15, -15), Vec3(15, 15, 15)},
        TDefaultTraitAttributes{"Cam.User Control.Zoom.Percent", &C::m_userZoomPercent, 0.0f},
        TDefaultTraitAttributes{"Cam.Settings.Roll", &C::m_roll, 0.0f},
        XboolTraitAttribute{"Cam.Screen Space Ambient Occlusion.Enable", &C::m_ssaoEnable, false},
        XboolTraitAttribute{"Cam.Depth of Field.Enable", &C::m_dofEnable, false},
        TDefaultTraitAttributes{"Cam.Depth of Field.Focal Distance", &C::m_dofFocalDistance, 10.0f},
        TDefaultTraitAttributes{"Cam.Depth of Field.Aperture", &C::m_dofAperture, 5.0f},
        XboolTraitAttribute{"Cam.HDR.Enable", &C::m_hdrEnable, false},
        TDefaultTraitAttributes{"Cam.HDR.Bloom Scale", &C::m_hdrBloomScale, 1.5f},
        TDefaultTraitAttributes{"Cam.HDR.Hot Level", &C::m_hdrHotLevel, 0.5f},
        TDefaultTraitAttributes{"Cam.HDR.Blend Ratio", &C::m_hdrBlendRatio, 0.0f},
        XboolTraitAttribute{"Cam.Glow.Enable", &C::m_glowEnable, true},
        TDefaultTraitAttributes{"Cam.Glow.Bloom", &C::m_glowBloom, 0.5f},
        TDefaultTraitAttributes{"Cam.Glow.Scale", &C::m_glowScale, 3.0f},
        TDefaultTraitAttributes{"Cam.Glow.Blend Ratio", &C::m_glowBlendRatio, 0.0f},
        XboolTraitAttribute{"Cam.Glow.Transparent Occlusion", &C::m_glowTransparentOcclusion, true},
        TDefaultTraitAttributes{"Cam.Normal Fog.Near", &C::m_fogNear, 8.0f},
        TDefaultTraitAttributes{"Cam.Normal Fog.Range", &C::m_fogRange, 4.0f},
    };
    return traits.Link();
}

void XCamera::OnTraitChanged(void* member)
{
    XPlacedObject::OnTraitChanged(member);
    SCameraData& settings = m_settings.Get();
    // A null member names no single trait, so the look-at point and the angle are both refreshed.
    if (!member) {
        m_lookAtPoint = m_view.Get().at;
        ApplyFieldOfView();
    } else if (member == &m_defaultFov.Get()) {
        ApplyFieldOfView();
    } else if (member == &m_cinemaFovOffset.Get()) {
        if (m_cinemaOn)
            ApplyCinemaFieldOfView();
    } else if (member == &settings.nearClip || member == &settings.farClip) {
        // Forced, because the angle may well be the current one, and SetFieldOfView would then
        // return before the projection takes up the new distances.
        SetFieldOfView(m_defaultFov, true);
    } else if (PointsInto(member, &m_view.Get(), sizeof(CAMERA_VIEW))) {
        m_lookAtPoint = m_view.Get().at;
    } else if (member == &m_roll.Get()) {
        BuildBasis();
    }
}

// Adds the state from which the picture follows; the matrices, planes and rays are derived from it
// and are left out.
void XCamera::AddFrameState(XFrameHasher& hasher) const
{
    XPlacedObject::AddFrameState(hasher);
    const CAMERA_VIEW& view = m_view.Get();
    for (const Vec3* v : {&view.center, &view.at, &view.front, &view.up, &view.right, &m_lookAtPoint}) {
        hasher.AddFloat(v->x);
        hasher.AddFloat(v->y);
        hasher.AddFloat(v->z);
    }
    for (float value : {m_currentFov, m_letterbox, m_roll.Get(), m_lookAtSpeed})
        hasher.AddFloat(value);
    for (int32_t state : {m_cinemaState, m_fadeState, m_zoomState, m_mode})
        hasher.AddI32(state);
    hasher.AddU32(m_fadeAlpha);
    for (bool flag : {m_fadeActive, m_shakeActive, m_cinemaOn, m_zoomActive, m_rollActive})
        hasher.AddBool(flag);
}

// ---- inherited operations ---------------------------------------------------------------------

void XCamera::Activate()
{
    InitScript(true);
    XPlacedObject::Activate();
}

void XCamera::Reset(bool keepVisibility)
{
    XPlacedObject::Reset(keepVisibility);
    m_settings.Get().nearClip = kDefaultNearClip;
    m_settings.Get().farClip = kDefaultFarClip;
    // The angle returns to the built-in constant here, while the constructor takes it from the
    // "Cam.Settings.Fov" trait.
    m_currentFov = kDefaultHorizontalFieldOfView;
    m_fov.SetHorizontalAndDerive(m_currentFov, AspectRatio());
    m_cinemaOn = false;
    m_fadeActive = false;
    m_rollActive = false;
    m_zoomActive = false;
    m_shakeActive = false;
    m_cinemaState = EFFECT_IDLE;
    m_fadeState = EFFECT_IDLE;
    m_zoomState = EFFECT_IDLE;
    ResetZoom();
    // The clip distances changed whether or not the angle did.
    BuildFrustum(true);
}

void XCamera::SetPosition(const Vec3& position, bool flag)
{
    XPlacedObject::SetPosition(position, flag);
    // Placement and view block each store the eye, so both are written. The look-at point stays
    // where it is, and the basis vectors are not turned towards it here.
    m_view.Get().center = position;
}

void XCamera::SetTransform(const Mat4& transform, bool flag)
{
    XPlacedObject::SetTransform(transform, flag);
    m_view.Get().center = transform.GetTranslation();
}

// Eye and look-at point move by the same amount, so the basis vectors stay right. The placement is
// not moved here; BuildFrustumPlanes writes it from the view.
void XCamera::Translate(const Vec3& delta)
{
    CAMERA_VIEW& view = m_view.Get();
    view.center += delta;
    view.at += delta;
    m_lookAtPoint = view.at;
}

// ---- the frame --------------------------------------------------------------------------------

void XCamera::UpdateFrame()
{
    // SetupView leaves the shake in the stored view, so it has to come out first, or UpdateCamera
    // would start from a shaken eye.
    if (m_shakeActive)
        RemoveShake();
    UpdateCamera();
    UpdateVelocity();
}

void XCamera::UpdateEffects()
{
    UpdateFade();
    UpdateCinema();
    UpdateRoll();
    UpdateZoom();
}

void XCamera::SetupView()
{
    // Where the camera stood, for the velocity the next frame's update measures.
    SetPreviousPosition(GetPosition());
    ApplyHeading();
    if (m_shakeActive)
        ApplyShake();
    // Heading and shake are already in the saved copy and stay in the view. Smoothing comes after
    // it and is taken back at the end, so it shapes what is drawn but not where the next frame
    // starts.
    const CAMERA_VIEW saved = m_view.Get();
    ApplySmoothing();
    const CAMERA_VIEW& view = m_view.Get();
    if (!IsFinite(view.at) || !IsFinite(view.up) || !IsFinite(view.center)) {
        // A view that is not a number is never kept.
        m_view = saved;
        return;
    }
    if (IsNearZero(view.at) || IsNearZero(view.up)) {
        // Last frame's matrices stay; what smoothing did to the view stays with them.
        return;
    }
    m_viewMatrix.MakeLookAtRH(view.center, view.at, view.up);
    Mat4::Multiply(m_viewProjection, m_viewMatrix, m_projectionMatrix);
    m_viewProjectionTranspose.SetTranspose(m_viewProjection);
    if (g_pGraphics) {
        g_pGraphics->SetTransform(GFX_TS_VIEW, m_viewMatrix);
        g_pGraphics->SetTransform(GFX_TS_PROJECTION, m_projectionMatrix);
    }
    Mat4 inverse;
    if (Mat4::Inverse(inverse, m_viewMatrix)) {
        // The inverse of the view matrix without its translation turns camera directions into
        // world directions. BuildFrustumPlanes below depends on it. When there is no inverse, the
        // last rotation stays.
        m_cameraRotation = inverse;
        m_cameraRotation.SetTranslation(Vec3());
    }
    BuildFrustumPlanes();
    // Restored only now, because the planes, the rays and the placement have to be built from the
    // smoothed view.
    m_view = saved;
}

// ---- the view block ---------------------------------------------------------------------------

void XCamera::SetEyeAndLookAt(const Vec3& eye, const Vec3& at)
{
    CAMERA_VIEW& view = m_view.Get();
    view.center = eye;
    view.at = at;
    BuildBasis();
}

// Derives the basis from eye and look-at point, which must be set first, with world Z as up. Right
// is front turned a quarter clockwise on the ground: front (0, 1, 0) gives right (1, 0, 0), and
// right cross front gives up (0, 0, 1).
void XCamera::BuildBasis()
{
    CAMERA_VIEW& view = m_view.Get();
    view.front = (view.at - view.center).Normalize();
    Vec3 right(view.front.y, -view.front.x, 0.0f);
    if (right.LengthSquared() < 1e-12f && !view.front.IsZero()) {
        // Looking straight up or down leaves no horizontal right: keep the last one, flattened,
        // or world X, so that the view stays usable.
        right = Vec3(view.right.x, view.right.y, 0.0f);
        if (right.LengthSquared() < 1e-12f)
            right = Vec3(1.0f, 0.0f, 0.0f);
    }
    view.right = right.Normalize();
    view.up = Cross(view.right, view.front);
    // Roll turns right and up about the front vector, so the direction of view does not change.
    if (m_rollActive || m_roll.Get() != 0.0f) {
        Mat4 roll;
        roll.MakeRotationAxis(view.front, m_roll.Get());
        view.right = Vec3TransformNormal(view.right, roll);
        view.up = Vec3TransformNormal(view.up, roll);
    }
}

void XCamera::PlaceEye() { m_view.Get().center = GetDesiredEyePosition(); }

// Only the look-at point and the eye change here; front, right and up keep their values until they
// are rebuilt. With damping off the look-at point jumps to its target at once.
void XCamera::UpdateLookAt()
{
    Vec3 target;
    GetLookAtPoint(target);
    if (m_dampEnable.Get())
        DampLookAt(m_view.Get().at, target, m_lookAtMoving);
    else
        m_view.Get().at = target;
    PlaceEye();
}

// Takes over the view block only: field of view, clip distances and running effects stay this
// camera's own.
void XCamera::CopyViewFrom(const XCamera& other)
{
    m_view = other.m_view.Get();
    m_lookAtPoint = m_view.Get().at;
}

// Gives the horizontal direction of view in radians, 0 along +X and growing towards +Y; the slope
// is ignored. The result of atan2 is moved from -pi..pi to 0..2 pi: front (0, -1, 0) gives -pi/2
// and comes out as 3 pi/2, about 4.71.
float XCamera::GetHeading() const
{
    const Vec3& front = m_view.Get().front;
    float heading = std::atan2(front.y, front.x);
    if (heading < 0.0f)
        heading += 2.0f * kPi;
    return heading;
}

bool XCamera::IsCurrent() const { return g_pCameraMgr && g_pCameraMgr->GetCurrentCamera() == this; }

// Moves 'at' towards the target at a speed that builds up and dies down. 'moving' is kept by the
// caller between frames, and m_lookAtSpeed carries the speed over.
void XCamera::DampLookAt(Vec3& at, const Vec3& target, bool& moving)
{
    const float dt = FrameStep();
    const Vec3 diff = target - at;
    const float dist2 = diff.LengthSquared();
    const float range = m_dampNoMovementRange.Get();
    // A resting point waits until the target is at least the no-movement range away, 0.1 by
    // default. Once moving it goes on to within 0.05 under the default threshold, so small jitters
    // of the target do not start it again and again.
    if (!moving && dist2 < range * range)
        return;
    const float dist = std::sqrt(dist2);
    float wanted = m_dampSpeed.Get();
    const float threshold = m_dampDistThreshold.Get();
    if (dist < threshold) {
        if (dist <= 0.05f) {
            moving = false;
            m_lookAtSpeed = 0.0f;
            return;
        }
        // Within the threshold the wanted speed shrinks with the distance: with the defaults of 60
        // and 25, a distance of 10 asks for 60 * 10 / 25 = 24.
        wanted *= dist / threshold;
    }
    // The speed may change by at most 25 per second: a step of 0.04 s allows a change of 1, so a
    // point starting from rest does not jump to its wanted speed.
    const float limit = 25.0f * dt;
    float change = wanted - m_lookAtSpeed;
    change = change > limit ? limit : (change < -limit ? -limit : change);
    m_lookAtSpeed += change;
    // Dividing by the distance makes the difference a unit direction, so the move is step times
    // speed: 0.04 s at speed 24 covers 0.96 units.
    at += diff * (dt * m_lookAtSpeed / dist);
    moving = true;
}

// ---- projection -------------------------------------------------------------------------------

void XCamera::SetFieldOfView(float angle, bool force)
{
    // An unchanged angle costs no rebuild. Callers that changed something else the projection
    // depends on must pass 'force'.
    if (angle == m_currentFov && !force)
        return;
    m_currentFov = angle;
    m_fov.SetHorizontalAndDerive(angle, AspectRatio());
    BuildFrustum(true);
}

void XCamera::ResetFieldOfView() { SetFieldOfView(m_defaultFov, false); }

void XCamera::ApplyCinemaFieldOfView() { SetFieldOfView(m_defaultFov + m_cinemaFovOffset, false); }

// Chooses by cinema mode, so that a new default angle arriving during a cinema still gets the
// cinema offset added.
void XCamera::ApplyFieldOfView()
{
    if (m_cinemaOn)
        ApplyCinemaFieldOfView();
    else
        ResetFieldOfView();
}

void XCamera::SetOrthographic(bool orthographic, float width, float height)
{
    m_orthographic = orthographic;
    m_orthoWidth = width;
    m_orthoHeight = height;
    BuildFrustum(true);
}

// Takes a finished projection from the caller and builds the view matrix on the spot, without
// heading, shake or smoothing.
void XCamera::SetFixedView(const Vec3& eye, const Vec3& target, const Vec3& up, const Mat4& projection,
                           float nearClip, float farClip, bool orthographic)
{
    SCameraData& settings = m_settings.Get();
    settings.nearClip = nearClip;
    settings.farClip = farClip;
    m_orthographic = orthographic;
    CAMERA_VIEW& view = m_view.Get();
    view.center = eye;
    view.at = target;
    view.front = target - eye;
    view.front.Normalize();
    view.up = up;
    view.up.Normalize();
    // With 'up' taken from the caller, right is derived from front and up, the reverse of the
    // order in BuildBasis.
    view.right = Cross(view.front, view.up);
    view.right.Normalize();
    SetPosition(eye, false);
    m_projectionMatrix = projection;
    m_viewMatrix.MakeLookAtRH(eye, target, up);
    Mat4::Multiply(m_viewProjection, m_viewMatrix, m_projectionMatrix);
    m_viewProjectionTranspose.SetTranspose(m_viewProjection);
    Mat4 inverse;
    if (Mat4::Inverse(inverse, m_viewMatrix)) {
        m_cameraRotation = inverse;
        m_cameraRotation.SetTranslation(Vec3());
    }
    // False keeps the caller's projection, which a rebuild would overwrite.
    BuildFrustum(false);
}

// Fills the plane normals in one of two spaces. For an orthographic camera, normals and points are
// in the world and hold only for the current view; for a perspective one the normals and corner
// rays are in camera space, depend on the angle alone and are turned into the world by
// BuildFrustumPlanes. Normals point out of the frustum in both cases.
void XCamera::BuildFrustum(bool rebuildProjection)
{
    const float nearClip = GetNearClip(), farClip = GetFarClip();
    if (rebuildProjection) {
        if (m_orthographic)
            m_projectionMatrix.MakeOrthoRH(m_orthoWidth, m_orthoHeight, nearClip, farClip);
        else
            m_projectionMatrix.MakePerspectiveFovRH(m_fov.vertical.angle, AspectRatio(), nearClip, farClip);
    }
    const CAMERA_VIEW& view = m_view.Get();
    if (m_orthographic) {
        for (Vec3& ray : m_worldRays)
            ray = view.front;
        m_planeNormals[FRUSTUM_NEAR] = -view.front;
        m_planeNormals[FRUSTUM_LEFT] = -view.right;
        m_planeNormals[FRUSTUM_RIGHT] = view.right;
        m_planeNormals[FRUSTUM_TOP] = view.up;
        m_planeNormals[FRUSTUM_BOTTOM] = -view.up;
        m_planeNormals[FRUSTUM_FAR] = view.front;
        m_planePoints[FRUSTUM_NEAR] = view.center + view.front * nearClip;
        // The side planes lie half the size from the axis: a width of 10 puts the left and right
        // planes 5 units from the eye.
        m_planePoints[FRUSTUM_LEFT] = view.center - view.right * (m_orthoWidth * 0.5f);
        m_planePoints[FRUSTUM_RIGHT] = view.center + view.right * (m_orthoWidth * 0.5f);
        m_planePoints[FRUSTUM_TOP] = view.center + view.up * (m_orthoHeight * 0.5f);
        m_planePoints[FRUSTUM_BOTTOM] = view.center - view.up * (m_orthoHeight * 0.5f);
        m_planePoints[FRUSTUM_FAR] = view.center + view.front * farClip;
        return;
    }
    const float sa = m_fov.horizontal.sinHalf, ca = m_fov.horizontal.cosHalf;
    const float sb = m_fov.vertical.sinHalf, cb = m_fov.vertical.cosHalf;
    // right-bottom, right-top, left-bottom, left-top
    const float corners[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
    // The camera looks along -Z. The rays come out with unit length, as the squares of each sine
    // and cosine pair add up to 1.
    for (int i = 0; i < 4; ++i)
        m_cameraRays[i] = Vec3(corners[i][0] * sa, corners[i][1] * ca * sb, -ca * cb);
    // The dot product with a normal is positive outside. At a horizontal angle of 90 degrees the
    // right normal is about (0.707, 0, 0.707); the point (2, 0, -1) gives 1.414 - 0.707 = 0.707
    // and is outside, while (0, 0, -1) gives -0.707 and is inside.
    m_planeNormals[FRUSTUM_NEAR] = Vec3(0, 0, 1);
    m_planeNormals[FRUSTUM_LEFT] = Vec3(-ca, 0, sa);
    m_planeNormals[FRUSTUM_RIGHT] = Vec3(ca, 0, sa);
    m_planeNormals[FRUSTUM_TOP] = Vec3(0, cb, sb);
    m_planeNormals[FRUSTUM_BOTTOM] = Vec3(0, -cb, sb);
    m_planeNormals[FRUSTUM_FAR] = Vec3(0, 0, -1);
}

void XCamera::BuildFrustumPlanes()
{
    const CAMERA_VIEW& view = m_view.Get();
    // A reference into the object's own placement, so these rows move the camera object to the
    // view being drawn. The third row is minus front because the camera looks along its -Z axis.
    Mat4& placed = m_placement.Get().matrix;
    placed.SetRow(0, view.right);
    placed.SetRow(1, view.up);
    placed.SetRow(2, -view.front);
    placed.SetRow(3, view.center);
    if (m_orthographic) {
        // Orthographic normals and points are made from the view itself, so they are filled again
        // whenever it may have moved.
        BuildFrustum(false);
        for (int i = 0; i < kPlaneCount; ++i)
            m_planes[i] = Plane::FromPointNormal(m_planePoints[i], m_planeNormals[i]);
        return;
    }
    Vec3 world[kPlaneCount];
    // The stored normals stay in camera space for the next call; the turned ones go into m_planes
    // only.
    for (int i = 0; i < kPlaneCount; ++i)
        world[i] = Vec3TransformNormal(m_planeNormals[i], m_cameraRotation).Normalize();
    // The far normal is the camera's -Z, which in the world is the direction of view.
    const Vec3 forward = world[FRUSTUM_FAR];
    // The four side planes meet at the eye, so the eye serves as a point on each. The loop needs
    // the sides to stay next to each other in the enum, from left to bottom.
    for (int i = FRUSTUM_LEFT; i <= FRUSTUM_BOTTOM; ++i)
        m_planePoints[i] = view.center;
    m_planePoints[FRUSTUM_NEAR] = view.center + forward * GetNearClip();
    m_planePoints[FRUSTUM_FAR] = view.center + forward * GetFarClip();
    for (int i = 0; i < kPlaneCount; ++i)
        m_planes[i] = Plane::FromPointNormal(m_planePoints[i], world[i]);
    for (int i = 0; i < 4; ++i)
        m_worldRays[i] = Vec3TransformNormal(m_cameraRays[i], m_cameraRotation).Normalize();
}

// ---- visibility -------------------------------------------------------------------------------

bool XCamera::IsSphereInFrustum(float radius, const Vec3& centre) const
{
    // The sphere is out as soon as its centre lies more than the radius beyond one plane: 3 units
    // outside with radius 2 is out, with radius 4 it stays in. Uses the planes of the last
    // BuildFrustumPlanes.
    for (int i = 0; i < kPlaneCount; ++i) {
        const Vec3& normal = m_planes[i].normal;
        const float d = Dot(centre - m_planePoints[i], normal);
        if (d > 0.0f && d / normal.LengthSquared() > radius)
            return false;
    }
    return true;
}

bool XCamera::IsBoxInFrustum(const Vec3& min, const Vec3& max) const
{
    for (const Plane& plane : m_planes) {
        const Vec3& n = plane.normal;
        // Picks the corner that lies furthest inwards for this plane: a normal of (-1, 0, 0) takes
        // max.x. If even that corner is outside, the whole box is. A box that is beyond no single
        // plane counts as visible, even when it only passes near an edge of the frustum.
        const Vec3 corner(n.x < 0.0f ? max.x : min.x, n.y < 0.0f ? max.y : min.y, n.z < 0.0f ? max.z : min.z);
        if (Dot(n, corner) + plane.d > 0.0f)
            return false;
    }
    return true;
}

// ---- helpers ----------------------------------------------------------------------------------

void XCamera::TransformBasis(const Mat4& matrix)
{
    CAMERA_VIEW& view = m_view.Get();
    view.right = Vec3TransformNormal(view.right, matrix);
    view.up = Vec3TransformNormal(view.up, matrix);
    view.front = Vec3TransformNormal(view.front, matrix);
}

void XCamera::MakeRotationAboutPoint(const Vec3& axis, const Vec3& point, float angle, Mat4& out)
{
    Mat4 to, rotation, back;
    to.MakeTranslation(-point);
    rotation.MakeRotationAxis(axis, angle);
    back.MakeTranslation(point);
    // Matrices apply from left to right: the point goes to the origin, the turn happens there, and
    // the last step brings it back, so the point itself does not move.
    out = to * rotation * back;
}

float XCamera::Now() { return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f; }

// Without the engine clocks the step is 0, and DampLookAt then leaves the look-at point in place.
float XCamera::FrameStep() { return g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f; }

float XCamera::AspectRatio()
{
    // The perspective projection divides by this ratio, so a missing device or a ratio that is not
    // positive is replaced by 16:9.
    return g_pGraphics && g_pGraphics->GetAspectRatio() > 0.0f ? g_pGraphics->GetAspectRatio() : 16.0f / 9.0f;
}
