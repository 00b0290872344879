/*
 * Detects objects crossing trigger volumes and reports each crossing to scripts and to the world.
 * RunTest filters the object and calls TestObject, which gets 1, -1 or 0 from the kind's TestMove
 * and passes it to Transition; that records the trigger on the object and calls OnEnter or
 * OnLeave. The solid kinds supply only ContainsPoint, the plane replaces TestMove, and the area
 * switch extends TestObject, reading m_lastResult after the base has run.
 */
#include "camera/XTrigger.h"

#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "core/TList.h"
#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>

namespace {

XCameraHost& Host() { return XCameraMgr::PublishedHost(); }

} // namespace

XTrigger::XTrigger()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XTrigger::ClassTraits()
{
    using C = XTrigger;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        XEnumTraitAttribute{"Trigger.In.Message", &C::m_inMessage, MESSAGE_STATE_NONE},
        TDefaultTraitAttributes{"Trigger.In.UserData", &C::m_inUserData, nullptr},
        XEnumTraitAttribute{"Trigger.Out.Message", &C::m_outMessage, MESSAGE_STATE_NONE},
        TDefaultTraitAttributes{"Trigger.Out.UserData", &C::m_outUserData, nullptr},
        XboolTraitAttribute{"Trigger.Player Only", &C::m_playerOnly, true},
    };
    return traits.Link();
}

void XTrigger::Activate()
{
    m_hasBehavior = true;
    InitScript(false);
    XPlacedObject::Activate();
}

bool XTrigger::SetVisible(bool visible)
{
    // Read before the base call, which changes the visibility; afterwards the difference could no
    // longer be seen.
    const bool changed = IsVisible() != visible;
    if (!XPlacedObject::SetVisible(visible))
        return false;
    // Rebuilding the list also stops a trigger pass that is running over it.
    if (changed && g_pScene)
        g_pScene->RefreshLists();
    return true;
}

void XTrigger::RunTest(XSceneObject& object)
{
    if (m_playerOnly.Get() && !DynamicCast(&object, TypeId::XPlayerUser))
        return;
    XPlacedObjectMesh* placed = XCast<XPlacedObjectMesh>(&object);
    if (!placed || !object.IsVisible())
        return;
    // A null handle is not compared, as it would match an object whose stored trigger handle is
    // null too and skip its test.
    const XObjectHandle own = GetHandle();
    if (!own.IsNull() && placed->GetLastTrigger() == own)
        return;
    TestObject(*placed);
}

int32_t XTrigger::TestMove(const Vec3& from, const Vec3& to) const
{
    // Only the two end points count: a move that starts and ends outside gives 0, even if its path
    // went through the volume.
    const bool before = ContainsPoint(from), now = ContainsPoint(to);
    if (before == now)
        return 0;
    return before ? -1 : 1;
}

void XTrigger::TestObject(XPlacedObjectMesh& object)
{
    Transition(object, TestMove(object.GetPreviousPosition(), object.GetPosition()));
}

void XTrigger::Transition(XPlacedObjectMesh& object, int32_t result)
{
    // Stored even when nothing happened, so that a caller reading m_lastResult after the test
    // never sees an older crossing.
    m_lastResult = result;
    if (result == 0)
        return;
    // Recorded before the handlers run, with the position of the crossing, from which the
    // hysteresis distance is measured.
    object.SetLastTrigger(GetHandle(), object.GetPosition());
    if (result == -1)
        OnLeave(object);
    else
        OnEnter(object);
}

void XTrigger::OnEnter(XSceneObject& object)
{
    Report(object, "handleTriggerEnter", m_inMessage.Get(), m_inUserData);
}

void XTrigger::OnLeave(XSceneObject& object)
{
    Report(object, "handleTriggerLeave", m_outMessage.Get(), m_outUserData);
}

// Callers hold pointers into the list's nodes, so entries must never be removed or changed. The
// search is linear, and the list grows only with new texts.
const XString* XTrigger::KeepUserData(const XString& text)
{
    // Never freed: reachable to the end, and free of any order of static destruction.
    static TList<XString>* const s_kept = new TList<XString>();
    for (const XString& kept : *s_kept) {
        if (kept.Compare(text.GetText()) == 0)
            return &kept;
    }
    return &s_kept->AddTail(text)->value;
}

// The script is called first and whatever the message is; MESSAGE_STATE_NONE silences only the
// broadcast. The kept text is shared by all messages with the same text, so a receiver must not
// modify it despite the const_cast.
void XTrigger::Report(XSceneObject& object, const char* handler, MESSAGE_ENUM message, const XTraitString& userData)
{
    if (XObjectScript* script = GetScript())
        script->CallHandlerWithObject(handler, &object);
    XSceneObject* world = GetBroadcastWorld();
    if (world && message != MESSAGE_STATE_NONE)
        BroadcastEvent(*world, message, this, const_cast<XString*>(KeepUserData(userData.Get())), false, nullptr,
                       0.0f);
}

XSceneObject* XTrigger::GetBroadcastWorld()
{
    return Host().GetWorld();
}

// The inverse matrix gives X and Y as fractions of the scaled axes, and the row lengths turn them
// back into world lengths: 2 units along an axis of length 4 is 0.5, then 2 again. A matrix
// without an inverse gives X and Y of 0.
Vec3 XTrigger::WorldToLocal(const Vec3& point) const
{
    const Mat4& world = GetPlacement().matrix;
    Mat4 inverse;
    if (!Mat4::Inverse(inverse, world))
        return Vec3(0.0f, 0.0f, point.z);
    Vec3 local = Vec3TransformCoord(point, inverse);
    local.x *= world.GetRow(0).Length();
    local.y *= world.GetRow(1).Length();
    local.z = point.z;
    return local;
}

// ---- plane ------------------------------------------------------------------------------------

void XTriggerPlane::ResetToPlacement(const XPlacement& placement)
{
    XTrigger::ResetToPlacement(placement);
    FaceCamera();
}

void XTriggerPlane::FaceCamera()
{
    XPlacement& placement = m_placement.Get();
    const XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
    // Without a current camera the heading is 0. The matrix must be updated afterwards, because
    // TestMove takes the axes from the matrix but the sizes from the scale.
    placement.rotation = Vec3(camera ? camera->GetHeading() : 0.0f, 1.5f * kPi, 0.0f);
    placement.scale = Vec3(15.0f, 15.0f, 15.0f);
    placement.UpdateMatrix();
}

int32_t XTriggerPlane::TestMove(const Vec3& from, const Vec3& to) const
{
    const XPlacement& placement = GetPlacement();
    const Mat4& m = placement.matrix;
    const Vec3 position = m.GetTranslation();
    const Vec3 normal = m.GetRow(2);
    const Vec3 d = to - from;
    // Zero means that the object did not move or moved parallel to the plane, and it would also
    // divide by zero below.
    const float g = Dot(normal, d);
    if (g == 0.0f)
        return 0;
    // The fraction of the move at which it meets the plane; the normal's length cancels out. From
    // 1 above to 3 below a unit normal, g = -4 and t = 0.25, which is an entry.
    const float t = -Dot(from - position, normal) / g;
    if (t < 0.0f || t > 1.0f)
        return 0;
    const Vec3 r = (from - position) + d * t;
    const Vec3& scale = placement.scale;
    // A cheap first rejection: no point of the rectangle is farther from its centre than the root
    // of 2 times the larger half-extent. A scale of 15 gives a squared limit of 450.
    const float s = std::max({scale.x, scale.y, scale.z});
    if (r.LengthSquared() > 2.0f * s * s)
        return 0;
    // The matrix rows carry the scale, so they are brought to unit length before the offsets are
    // compared with the half-extents in world units.
    Vec3 x = m.GetRow(0), y = m.GetRow(1);
    if (std::fabs(x.LengthSquared() - 1.0f) > 0.001f)
        x.Normalize();
    if (std::fabs(y.LengthSquared() - 1.0f) > 0.001f)
        y.Normalize();
    const float rx = Dot(r, x), ry = Dot(r, y);
    if (rx * rx > scale.x * scale.x || ry * ry > scale.y * scale.y)
        return 0;
    return g > 0.0f ? -1 : 1;
}

// ---- area switch ------------------------------------------------------------------------------

XTriggerArea::XTriggerArea()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XTriggerArea::ClassTraits()
{
    using C = XTriggerArea;
    static const TTraitTable traits{XTriggerPlane::ClassTraits(),
        TDefaultTraitAttributes{"Trigger.AreaName", &C::m_areaName, nullptr},
    };
    return traits.Link();
}

void XTriggerArea::TestObject(XPlacedObjectMesh& object)
{
    const char* area = GetAreaName();
    if (!area || !*area)
        return;
    XTriggerPlane::TestObject(object);
    // A crossing in either direction switches, after the enter or leave handlers have run.
    if (m_lastResult != 0 && Host().IsLocalPlayer(object))
        Host().SwitchArea(area, object);
}

// ---- box, cylinder, sphere --------------------------------------------------------------------

bool XTriggerCube::ContainsPoint(const Vec3& point) const
{
    const Mat4& m = GetPlacement().matrix;
    const Vec3 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2);
    const Vec3 corner = m.GetTranslation() - (r0 + r1 + r2);
    const Vec3 edges[3] = {r0 * 2.0f, r1 * 2.0f, r2 * 2.0f};
    const Vec3 far = corner + edges[0] + edges[1] + edges[2];
    for (int i = 0; i < 3; ++i) {
        // The normal of one pair of opposite faces; the point must lie between the two. For a box
        // of half-edge 1 around the origin and x = 0.5, n is (4, 0, 0), a = 6 and b = -2, so it is
        // inside. A mirrored matrix flips the sign of 'side', and both comparisons flip with it.
        const Vec3 n = Cross(edges[(i + 1) % 3], edges[(i + 2) % 3]);
        // The inner side of the face through the corner is where its own edge points.
        const float side = Dot(edges[i], n);
        if (side == 0.0f)
            return false;   // a flat box holds nothing
        const float a = Dot(point - corner, n), b = Dot(point - far, n);
        if (side > 0.0f ? (a < 0.0f || b > 0.0f) : (a > 0.0f || b < 0.0f))
            return false;
    }
    return true;
}

bool XTriggerCylinder::ContainsPoint(const Vec3& point) const
{
    const XPlacement& placement = GetPlacement();
    const Vec3 d = point - placement.GetPosition();
    // A scale of (2, 3, 5) gives radius 3 and reaches 5 up and 5 down from the position.
    const float radius = std::max(placement.scale.x, placement.scale.y);
    return d.x * d.x + d.y * d.y <= radius * radius && std::fabs(d.z) <= placement.scale.z;
}

bool XTriggerSphere::ContainsPoint(const Vec3& point) const
{
    const XPlacement& placement = GetPlacement();
    // The largest scale decides, so (2, 3, 5) gives radius 5; the comparison is made on squares
    // and needs no root.
    const float radius = std::max({placement.scale.x, placement.scale.y, placement.scale.z});
    return DistanceSquared(point, placement.GetPosition()) <= radius * radius;
}
