/*
 * Drives a placed camera that stands still, rides a spline or blends in from another camera's
 * view. OnTraitChanged turns the trait names into handles and, through ResolveSpline and
 * ApplyFollowMode, picks the mode. UpdateCamera then runs that mode's step, and the steps share
 * the eye and look-at point in m_view and the curve position in m_splineParameter and m_progress.
 * StartBlend puts a blend in front of the current mode, and FinishBlend brings that mode back. A
 * step that writes the eye or look-at point directly calls BuildBasis afterwards, so that front,
 * right and up agree with them.
 */
#include "camera/XCameraFixed.h"

#include "camera/XCameraMgr.h"
#include "camera/XSpline.h"
#include "core/HashNameNoCase.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "scene/XArea.h"
#include "scene/XScene.h"
#include "scene/XWaypointQueries.h"

#include <cmath>

namespace {

float Clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }

// Tests whether an address lies in the half-open byte range of a record, so a change to one
// component of a vector is recognised as a change of that vector.
bool PointsInto(const void* member, const void* record, size_t size)
{
    const char* p = static_cast<const char*>(member);
    const char* begin = static_cast<const char*>(record);
    return p >= begin && p < begin + size;
}

XObjectHandle HandleOf(const XSceneObject* object) { return object ? object->GetHandle() : XObjectHandle(); }

} // namespace

XCameraFixed::XCameraFixed()
{
    SetTraitDefaults();
    // Without a spline the camera is fixed; ApplyFollowMode changes this once a spline has been
    // resolved.
    m_mode = MODE_FIXED;
}

const XTraitAttributeLink& XCameraFixed::ClassTraits()
{
    using C = XCameraFixed;
    // The table is a function-local static: it is built on the first call, shared by the cameras
    // of this class and chained to the base class's table.
    static const TTraitTable traits{XCamera::ClassTraits(),
        TDefaultTraitAttributes{"CamF.Look At.Object", &C::m_lookAtName, nullptr},
        TDefaultTraitAttributes{"CamF.Attachment.Object", &C::m_attachmentName, nullptr},
        XVec3TraitAttribute{"CamF.Attachment.Offset", &C::m_attachmentOffset, Vec3(), Vec3(-15, -15, -15),
                            Vec3(15, 15, 15)},
        TDefaultTraitAttributes{"CamF.Spline.Follow.Closest Pt.Planar Target", &C::m_planarTargetName, nullptr},
        TDefaultTraitAttributes{"CamF.Spline.Follow.Closest Pt.Min Distance", &C::m_closestMinDistance, 0.0f},
        TDefaultTraitAttributes{"CamF.Spline.Spline", &C::m_splineName, nullptr},
        XEnumTraitAttribute{"CamF.Spline.Follow.Mode", &C::m_splineFollowMode, SPLINE_FOLLOW_CLOSEST_PT},
        XEnumTraitAttribute{"CamF.User Control.Off Spline.Type", &C::m_userControl, SPLINE_USER_CONTROL_FIXED},
        TDefaultTraitAttributes{"CamF.Spline.Interp Speed", &C::m_interpSpeed, 0.25f},
        TDefaultTraitAttributes{"CamF.Spline.Tangent Offset.Yaw", &C::m_tangentYaw, 0.0f},
        TDefaultTraitAttributes{"CamF.Spline.Tangent Offset.Pitch", &C::m_tangentPitch, 0.0f},
        TDefaultTraitAttributes{"CamF.Spline.Follow.Start Time", &C::m_startTime, 0.0f},
        TDefaultTraitAttributes{"CamF.User Control.Off Spline.Damp", &C::m_offSplineDamp, 2.0f},
        TDefaultTraitAttributes{"CamF.Spline.Damp.No Movement Range", &C::m_splineDampNoMovementRange, 0.1f},
        TDefaultTraitAttributes{"CamF.Spline.Damp.Dist Threshold", &C::m_splineDampDistThreshold, 0.1f},
        XboolTraitAttribute{"CamF.Spline.Damp.Enable", &C::m_splineDampEnable, true},
        TDefaultTraitAttributes{"CamF.Lerp.Accel Time", &C::m_lerpAccelTime, 0.5f},
        TDefaultTraitAttributes{"CamF.Lerp.Look Accel Time", &C::m_lerpLookAccelTime, 0.5f},
    };
    return traits.Link();
}

// ---- links ------------------------------------------------------------------------------------

XPlacedObject* XCameraFixed::FindLinkedObject(const char* name) const
{
    XSceneObject* found = FindObjectByName(name);
    // A camera standing outside any area looks in the managers it stands in.
    if (!found && name && *name && !FindParentOfType(TypeId::XAreaBase)) {
        if (XSceneObject* top = EnclosingObjects(*this))
            found = top->FindObject(name, 0, TypeId::XPlacedObject);
    }
    // The wider search above runs when nothing was found at all. An object of the wrong type ends
    // the search and is turned away by the cast here.
    return XCast<XPlacedObject>(found);
}

XSpline* XCameraFixed::GetSpline() const { return m_spline.ResolveAs<XSpline>(); }
XPlacedObject* XCameraFixed::GetAttachmentObject() const { return m_attachment.ResolveAs<XPlacedObject>(); }
XPlacedObject* XCameraFixed::GetPlanarTarget() const { return m_planarTarget.ResolveAs<XPlacedObject>(); }
XPlacedObject* XCameraFixed::GetLookAtPlacedObject() const { return m_lookAtObject.ResolveAs<XPlacedObject>(); }

void XCameraFixed::SetSpline(XSpline* spline) { m_spline = HandleOf(spline); }

// The spline is resolved last because ApplyFollowMode drops the attachment when it finds one, and
// that has to win over the attachment handle set just before.
void XCameraFixed::ResolveLinks()
{
    XCamera::ResolveLinks();
    m_attachment = HandleOf(FindLinkedObject(m_attachmentName.Get().GetText()));
    m_lookAtObject = HandleOf(FindLinkedObject(m_lookAtName.Get().GetText()));
    m_planarTarget = HandleOf(FindLinkedObject(m_planarTargetName.Get().GetText()));
    ResolveSpline(false);
}

void XCameraFixed::ResolveSpline(bool reset)
{
    // The old handle goes first, so a name that is empty or finds nothing leaves no link to the
    // previous spline.
    m_spline = XObjectHandle();
    const char* name = m_splineName.Get().GetText();
    if (name && *name && GetParentMgr()) {
        if (XSceneObject* area = EnclosingObjects(*this))
            m_spline = HandleOf(area->FindObject(name, 0, TypeId::XSpline));
    }
    // Runs after a failed lookup too, since that is what sends a camera that lost its spline back
    // to fixed mode.
    ApplyFollowMode(reset);
}

void XCameraFixed::ApplyFollowMode(bool reset)
{
    // A blend under way keeps running and ends in the mode chosen here.
    int32_t& mode = m_mode == MODE_BLEND ? m_modeAfterBlend : m_mode;
    if (!GetSpline()) {
        mode = MODE_FIXED;
        return;
    }
    // A spline and an attachment exclude each other, because both would place the eye. The name
    // goes with the handle, since ResolveLinks looks the object up by that name again.
    m_attachment = XObjectHandle();
    m_attachmentName = "";
    // The ride starts at the start time trait, also when the same spline is resolved a second
    // time.
    m_splineParameter = m_startTime.Get();
    mode = MODE_SPLINE;
    m_followMode = m_splineFollowMode.Get();
    if (reset) {
        ResetView();
        UpdateFrame();
    }
}

void XCameraFixed::CopyLinksFrom(const XSceneObject& source)
{
    // The base copies its links first. The handles are then taken over as they are, without a
    // lookup by name, so the copy refers to the same objects as the source.
    XCamera::CopyLinksFrom(source);
    if (const auto* other = XCast<XCameraFixed>(&source)) {
        m_attachment = other->m_attachment;
        m_lookAtObject = other->m_lookAtObject;
        m_spline = other->m_spline;
        m_planarTarget = other->m_planarTarget;
    }
}

void XCameraFixed::Deactivate()
{
    FinishBlend();
    XCamera::Deactivate();
}

void XCameraFixed::OnTraitChanged(void* member)
{
    XCamera::OnTraitChanged(member);
    // A null member stands for a change of the traits as a whole, so the links are looked up anew.
    // The view is placed here only if there is a spline and a current area.
    if (!member) {
        ResolveLinks();
        XScene* scene = XScene::Current();
        if (GetSpline() && scene && scene->GetCurrentArea()) {
            ResetView();
            UpdateFrame();
        }
        return;
    }
    const CAMERA_VIEW& view = m_view.Get();
    // Traits are told apart by the address of their value. A new spline or follow mode asks for a
    // reset, so the eye moves to its new place at once.
    if (member == &m_splineName.Get() || member == &m_splineFollowMode.Get())
        ResolveSpline(true);
    else if (member == &m_lookAtName.Get())
        m_lookAtObject = HandleOf(FindLinkedObject(m_lookAtName.Get().GetText()));
    else if (member == &m_planarTargetName.Get())
        m_planarTarget = HandleOf(FindLinkedObject(m_planarTargetName.Get().GetText()));
    else if (member == &m_attachmentName.Get())
        m_attachment = HandleOf(FindLinkedObject(m_attachmentName.Get().GetText()));
    else if (PointsInto(member, &view.center, sizeof(Vec3)) || PointsInto(member, &view.at, sizeof(Vec3)))
        BuildBasis();
}

// ---- the camera -------------------------------------------------------------------------------

Vec3 XCameraFixed::GetDesiredEyePosition() const
{
    // The offset is given in the object's own axes. Vec3TransformNormal turns it with the object
    // but leaves out the translation, which the position already supplies.
    if (const XPlacedObject* attachment = GetAttachmentObject())
        return attachment->GetPosition() + Vec3TransformNormal(m_attachmentOffset.Get(), attachment->GetWorldMatrix());
    // With no attachment the desired eye is the present one, so the camera stays where it is.
    return GetView().center;
}

void XCameraFixed::GetLookAtPoint(Vec3& out) const
{
    if (const XPlacedObject* target = GetLookAtPlacedObject()) {
        // The height is added along world z, whatever way the target is turned: with no offset, a
        // target at z 10 and of height 2 is looked at in z 12.
        out = target->GetPosition() + Vec3TransformNormal(m_lookAtOffset.Get(), target->GetWorldMatrix())
            + Vec3(0.0f, 0.0f, target->GetHeight());
        return;
    }
    out = m_lookAtPoint;
}

void XCameraFixed::ResetView()
{
    m_lookAtMoving = false;
    m_lookAtSpeed = 0.0f;
    CAMERA_VIEW& view = m_view.Get();
    // The look-at point comes before the eye, because the nearest-point search below starts from
    // it.
    GetLookAtPoint(view.at);
    if (XSpline* spline = GetSpline()) {
        // A Follow ride begins with the eye of the camera shown now, if that is another one, and
        // the first UpdateFollow step moves it onto the curve. Both parameters go back to the
        // start time.
        if (m_splineFollowMode.Get() == SPLINE_FOLLOW_FOLLOW) {
            const XCamera* current = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
            if (current && current != this)
                view.center = current->GetEyePosition();
            m_progress = m_splineParameter = m_startTime.Get();
        } else {
            float parameter = m_splineParameter;
            Vec3 point;
            const int span = spline->FindNearestPoint(view.at, m_closestMinDistance.Get(), parameter, &point);
            if (span >= 0) {
                // In Closest Pt mode the parameter counts spans: span 2 with a local parameter of
                // 0.25 is stored as 2.25. A negative span means that no point was found, and the
                // eye stays.
                m_splineParameter = static_cast<float>(span) + parameter;
                view.center = point;
            }
        }
    }
    BuildBasis();
    // A subject that rides a spline of its own starts its ride again.
    if (XPlacedObject* subject = GetLookAtPlacedObject(); subject && subject->GetFollowedSpline()) {
        subject->SetSplineEnabled(true, true);
        // Restarting the subject's ride can move it, so the look-at point and the basis are worked
        // out again.
        GetLookAtPoint(view.at);
        BuildBasis();
    }
    // Nudges and damping left over from before the reset would otherwise pull the new view away
    // from its place.
    m_userOffsetX = m_userOffsetY = 0.0f;
    m_dampingActive = false;
}

void XCameraFixed::AddFrameState(XFrameHasher& hasher) const
{
    XCamera::AddFrameState(hasher);
    // These values carry over from one frame to the next and decide the following step, so they
    // belong in the frame's state along with the damping flag.
    for (float value : {m_splineParameter, m_progress, m_userOffsetX, m_userOffsetY})
        hasher.AddFloat(value);
    hasher.AddBool(m_dampingActive);
}

void XCameraFixed::SetupView()
{
    XCamera::SetupView();
    // This has to follow the base call, which still needs the nudged point for the picture. Here
    // only the point is put back, and the basis keeps the nudged direction until it is next built.
    if (m_pendingLookAt) {
        m_view.Get().at = m_pendingLookAtPoint;
        m_pendingLookAt = false;
    }
    if (m_zoomActive)
        UpdateZoom();
}

void XCameraFixed::UpdateCamera()
{
    // The look-at point is updated before the mode's step, since the spline steps measure from
    // view.at.
    UpdateLookAt();
    UpdateFade();
    UpdateCinema();
    UpdateRoll();
    switch (m_mode) {
    case MODE_BLEND:
        UpdateBlend();
        break;
    case MODE_SPLINE:
        UpdateSpline();
        break;
    case MODE_FIXED:
        BuildBasis();
        break;
    default:
        break;
    }
}

// ---- blending ---------------------------------------------------------------------------------

float XCameraFixed::EaseFraction(float elapsed, float duration, float accelTime)
{
    // The comparisons are negated so that a NaN duration or elapsed time also ends the blend
    // instead of passing into the formulas.
    if (!(duration > 0.0f) || !(elapsed < duration))
        return 1.0f;
    if (!(elapsed > 0.0f))
        return 0.0f;
    // The ramps cannot be longer than half the blend each; without them the blend is linear.
    const float a = Clamp(std::isfinite(accelTime) ? accelTime : 0.0f, 0.0f, duration * 0.5f);
    const float e = elapsed, T = duration;
    // The speed rises for a seconds, holds at 1 / (T - a) and falls for a seconds, which covers
    // exactly 1. With T = 2 and a = 0.5, f is 3: the fraction is 0.167 at 0.5 s, 0.5 at 1 s and
    // 0.958 at 1.75 s. The three pieces meet at their borders, and a = 0 is taken first because
    // the ramps divide by a.
    const float f = 2.0f * (T - a);
    float g;
    if (a <= 0.0f)
        g = e / T;
    else if (e < a)
        g = e * e / (a * f);
    else if (e > T - a)
        g = (2.0f * e * T - e * e - T * T) / (a * f) + 1.0f;
    else
        g = (2.0f * e - a) / f;
    return std::isfinite(g) ? Clamp(g, 0.0f, 1.0f) : 1.0f;
}

void XCameraFixed::StartBlend(const XCamera& from, float duration, bool blendLookAt)
{
    const CAMERA_VIEW& own = GetView();
    // The camera's own eye and look-at point are the goal and must be saved before CopyViewFrom
    // overwrites them; 'own' is a reference to the same view.
    m_blendTargetEye = own.center;
    m_blendTargetAt = own.at;
    CopyViewFrom(from);
    m_blendTargetFov = GetFieldOfView();
    m_blendStartFov = from.GetFieldOfView();
    SetFieldOfView(m_blendStartFov, false);
    // Read after the copy, so the blend starts from the view taken over from the other camera.
    m_blendStartEye = GetView().center;
    m_blendStartAt = GetView().at;
    m_blendStart = Now();
    m_blendDuration = duration;
    m_blendLookAt = blendLookAt;
    // A blend started during a blend keeps the mode saved earlier. Saving MODE_BLEND here would
    // leave FinishBlend with no mode to go back to.
    if (m_mode != MODE_BLEND)
        m_modeAfterBlend = m_mode;
    m_mode = MODE_BLEND;
}

void XCameraFixed::FinishBlend()
{
    // Does nothing outside a blend, so it may be called at any time. The field of view is not
    // touched here: UpdateBlend and PutBackToStart set it before they call.
    if (m_mode != MODE_BLEND)
        return;
    CAMERA_VIEW& view = m_view.Get();
    if (m_blendLookAt) {
        view.at = m_blendTargetAt;
        // GetLookAtPoint returns m_lookAtPoint when there is no look-at object, so it has to end
        // at the same place as the view.
        m_lookAtPoint = m_blendTargetAt;
    }
    view.center = m_blendTargetEye;
    BuildBasis();
    m_mode = m_modeAfterBlend;
}

void XCameraFixed::PutBackToStart()
{
    if (m_mode != MODE_BLEND)
        return;
    SetFieldOfView(m_blendTargetFov, false);
    FinishBlend();
}

void XCameraFixed::UpdateBlend()
{
    const float elapsed = Now() - m_blendStart;
    if (elapsed >= m_blendDuration) {
        SetFieldOfView(m_blendTargetFov, false);
        FinishBlend();
        return;
    }
    // Each frame is worked out from the stored start and target rather than from the frame before,
    // so errors do not add up. The eye and field of view share one fraction, and the look-at point
    // has its own.
    const float g = EaseFraction(elapsed, m_blendDuration, m_lerpAccelTime.Get());
    SetFieldOfView(m_blendStartFov + (m_blendTargetFov - m_blendStartFov) * g, false);
    CAMERA_VIEW& view = m_view.Get();
    view.center = m_blendStartEye + (m_blendTargetEye - m_blendStartEye) * g;
    if (m_blendLookAt) {
        const float h = EaseFraction(elapsed, m_blendDuration, m_lerpLookAccelTime.Get());
        view.at = m_blendStartAt + (m_blendTargetAt - m_blendStartAt) * h;
        m_lookAtPoint = view.at;
    }
    BuildBasis();
}

// ---- the spline step --------------------------------------------------------------------------

void XCameraFixed::UpdateSpline()
{
    // The spline is held by handle and may be gone while the mode still says spline; the camera
    // then holds its view.
    if (!GetSpline())
        return;
    if (m_splineFollowMode.Get() == SPLINE_FOLLOW_FOLLOW)
        UpdateFollow();
    else
        UpdateClosestPoint();
    // m_progress is the result of the step, and m_splineParameter is where the next search starts.
    // The scale depends on the mode: 0..1 over the whole curve for Follow, span number plus
    // fraction for Closest Pt.
    m_splineParameter = m_progress;
}

void XCameraFixed::UpdateFollow()
{
    XSpline* spline = GetSpline();
    // A finished ride stops here, which keeps SplineEnd from being called again on the following
    // frames.
    if (m_progress >= 1.0f)
        return;
    // With a speed of 0.25 and a frame step of 0.02 the progress grows by 0.005, so a ride from 0
    // to 1 takes 200 steps.
    m_progress = Clamp(m_progress + m_interpSpeed.Get() * FrameStep(), 0.0f, 1.0f);
    CAMERA_VIEW& view = m_view.Get();
    if (GetLookAtPlacedObject()) {
        SetEyeAndLookAt(spline->Evaluate(m_progress), view.at);
        ApplyTangentOffset();
    } else {
        Vec3 tangent;
        const Vec3 point = spline->Evaluate(m_progress, &tangent);
        // Without a subject the camera looks 3 units ahead along the tangent. A zero tangent gives
        // no direction, so the view is left alone for that frame.
        if (!tangent.IsZero()) {
            SetEyeAndLookAt(point, point + tangent * 3.0f);
            ApplyTangentOffset();
        }
    }
    if (m_progress >= 1.0f) {
        SplineEnd();
        return;
    }
    if (m_userControl.Get() != SPLINE_USER_CONTROL_MOVE_LOOK_AT)
        return;
    ReadUserOffsets();
    if (m_userOffsetX == 0.0f && m_userOffsetY == 0.0f)
        return;
    // The offset lasts for this frame's picture: SetupView puts the look-at point back.
    const float d = (view.at - view.center).Length();
    // A full stick gives 60 degrees of yaw and 45 degrees of pitch. The sines and cosines below
    // keep the look-at point at distance d from the eye, and a positive y offset moves it down.
    const float yaw = m_userOffsetX * 1.0471976f, pitch = m_userOffsetY * 0.7853982f;
    m_pendingLookAtPoint = view.at;
    m_pendingLookAt = true;
    view.at = view.center + view.front * (d * std::cos(yaw) * std::cos(pitch))
        + view.right * (d * std::sin(yaw) * std::cos(pitch)) - view.up * (d * std::sin(pitch));
    BuildBasis();
}

void XCameraFixed::UpdateClosestPoint()
{
    XSpline* spline = GetSpline();
    CAMERA_VIEW& view = m_view.Get();
    float parameter = m_splineParameter;
    int span;
    if (const XPlacedObject* planar = GetPlanarTarget()) {
        const Vec3 p = planar->GetPosition();
        const Vec3 toAt = view.at - p;
        // The normal is level and at right angles to the line from the target to the look-at
        // point, so the plane stands upright through both. A line of (3, 4, 1) gives (-0.8, 0.6,
        // 0). Where the curve crosses that plane, the eye lines up with the two in plan.
        const Vec3 normal = Vec3(-toAt.y, toAt.x, 0.0f).Normalize();
        span = spline->IntersectPlane(p, normal, m_closestMinDistance.Get(), parameter);
    } else {
        span = spline->FindNearestPoint(view.at, m_closestMinDistance.Get(), parameter);
    }
    if (span < 0)
        return;
    const float target = static_cast<float>(span) + parameter;
    float u = m_splineParameter;
    if (m_splineDampEnable.Get()) {
        const float diff = target - u;
        const float distance = std::fabs(diff);
        // Damping has two limits: movement starts when the goal is at least the no-movement range
        // away, and then goes on until the distance falls below 0.001. This keeps small shifts of
        // the subject from setting the camera in motion.
        if (m_dampingActive || distance >= m_splineDampNoMovementRange.Get()) {
            m_dampingActive = true;
            float speed = m_interpSpeed.Get();
            const float threshold = m_splineDampDistThreshold.Get();
            if (distance < threshold) {
                if (distance < 0.001f)
                    m_dampingActive = false;
                // The speed fades near the goal: with speed 0.25, threshold 0.1 and distance 0.05
                // it is 0.125, or 0.0025 for a step of 0.02. A threshold of 0 does not get here,
                // so nothing is divided by it.
                speed *= distance / threshold;
            }
            const float limit = std::fabs(speed * FrameStep());
            u += Clamp(diff, -limit, limit);
        }
    } else {
        u = target;
    }
    // The end of the curve is the end of its last span.
    const int spans = spline->GetSpanCount();
    int piece = static_cast<int>(std::floor(u));
    // On a curve of 3 spans, u = 3 would name a fourth span; it becomes span 2 with a local
    // parameter of 1.
    piece = piece < 0 ? 0 : (piece >= spans ? spans - 1 : piece);
    view.center = spline->EvaluateSpan(u - static_cast<float>(piece), piece);
    BuildBasis();
    // Stored before the nudge, so the player's offset does not feed into the next frame's search.
    m_progress = u;

    if (m_userControl.Get() != SPLINE_USER_CONTROL_MOVE_CAMERA)
        return;
    ReadUserOffsets();
    if (m_userOffsetX == 0.0f && m_userOffsetY == 0.0f)
        return;
    const float d = (view.at - view.center).Length();
    const float yaw = m_userOffsetX * 1.0471976f;
    // Pulling the stick the other way does not lower the eye, since negative y offsets count as 0.
    const float pitch = m_userOffsetY > 0.0f ? m_userOffsetY * 1.0471976f : 0.0f;
    // With level input the eye circles the look-at point: at d = 10 and a full x offset it moves 5
    // forward and 8.66 to the right and is still 10 away. The upward part is halved.
    view.center += view.front * ((1.0f - std::cos(yaw) * std::cos(pitch)) * d)
        + view.right * (std::sin(yaw) * std::cos(pitch) * d) + view.up * (std::sin(pitch) * d * 0.5f);
    BuildBasis();
}

void XCameraFixed::ApplyTangentOffset()
{
    const float yaw = m_tangentYaw.Get(), pitch = m_tangentPitch.Get();
    if (std::fabs(yaw + pitch) <= 0.00001f)
        return;
    CAMERA_VIEW& view = m_view.Get();
    Mat4 turn, tilt;
    // Both rotations go through the eye, so the eye keeps its place. The look-at point and the
    // basis take the same rotation and therefore still agree.
    MakeRotationAboutPoint(view.up, view.center, yaw, turn);
    MakeRotationAboutPoint(view.right, view.center, pitch, tilt);
    const Mat4 rotation = turn * tilt;
    view.at = Vec3TransformCoord(view.at, rotation);
    TransformBasis(rotation);
}

void XCameraFixed::SplineEnd()
{
    const char* name = GetName();
    // The first intro camera cuts to the second with no blend time, and the second simply stays at
    // its end. Other cameras hand over to their script handler.
    if (name && NamesEqualNoCase(name, "intro_cam1")) {
        XScene* scene = XScene::Current();
        XArea* area = scene ? scene->GetCurrentArea() : nullptr;
        XCamera* next = area ? XCast<XCamera>(area->FindObject("intro_cam2", 0, TypeId::XCamera)) : nullptr;
        if (next && g_pCameraMgr)
            g_pCameraMgr->SetCamera(next, 0.0f, true, false);
        return;
    }
    if (name && NamesEqualNoCase(name, "intro_cam2"))
        return;
    XScene::Host().CallScriptHandler(*this, "handleGetOffSpline");
}

void XCameraFixed::ReadUserOffsets()
{
    float x = 0.0f, y = 0.0f;
    // The look axes are asked for without a player.
    if (g_pCameraMgr)
        g_pCameraMgr->GetHost().GetLookAxes(-1, x, y);
    // Without a camera manager the input is 0, so the offsets drift back to the middle.
    FilterUserOffsets(x, y);
}

void XCameraFixed::FilterUserOffsets(float x, float y)
{
    const float dt = FrameStep();
    auto step = [&](float& offset, float input) {
        const float diff = input - offset;
        const float distance = std::fabs(diff);
        // Snapping to the input lets an offset reach exactly 0 when the stick is released, and the
        // tests for 0 in UpdateFollow and UpdateClosestPoint rely on that.
        if (distance < 0.001f) {
            offset = input;
            return;
        }
        float limit = m_offSplineDamp.Get() * dt;
        // Within 0.3 of the input the step shrinks with the distance: a damp of 2 and a step of
        // 0.02 allow 0.04, but only 0.02 at a distance of 0.15.
        if (distance < 0.3f)
            limit *= distance / 0.3f;
        limit = std::fabs(limit);
        offset = Clamp(offset + Clamp(diff, -limit, limit), -1.0f, 1.0f);
    };
    step(m_userOffsetX, x);
    step(m_userOffsetY, y);
}
