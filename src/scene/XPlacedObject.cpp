/*
 * Moves an object through the world and keeps what is attached to it in step. The world matrix in
 * the placement is the shared state: attachment, waypoint walks, turning and splines write it, and
 * UpdateVelocity measures the result. Update takes the parent's transform first, then walks and
 * turns, then follows the spline, and measures velocity last. Children sit in the parent's list
 * and are updated after it by UpdateAttachments. Waypoint sets and the spline are found by name in
 * the enclosing area, so ResolveLinks and Activate must run before either can be followed.
 */
#include "scene/XPlacedObject.h"

#include "anim/XAnimArgs.h"
#include "anim/XAnimId.h"
#include "anim/XSkeleton.h"
#include "core/XEngineClocks.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectMgr.h"
#include "physics/XCollidable.h"
#include "physics/XSceneGraph.h"
#include "render/XDecalMgr.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "scene/XAttachment.h"
#include "scene/XAttachmentPoint.h"
#include "scene/XSceneWin32.h"
#include "scene/XSceneCamera.h"
#include "scene/XSceneHost.h"
#include "scene/XSceneRenderScene.h"
#include "scene/XWaypointQueries.h"
#include "scene/XWaypointsSimple.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr float kHalfTurn = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// A change may be reported by the address of the trait or of the value inside it; both count as
// the same member.
bool IsMember(const void* member, const void* trait, const void* value)
{
    return member == trait || member == value;
}

float SquaredLength(const Vec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

}  // namespace

XPlacedObject::XPlacedObject()
{
    SetTraitDefaults();
    // Copied after the defaults are set, so the working lock state starts from the trait's value.
    // DropToGround changes the copy and leaves the trait alone.
    m_terrainLockState = m_terrainLock;
}

// Children outlive their parent on this path: they are unlinked and not deleted, unlike in
// RemoveAttachedObjects.
XPlacedObject::~XPlacedObject()
{
    if (g_pDecalMgr)
        g_pDecalMgr->RemoveObjectDecals(this);
    // Nothing attached may keep pointing at this object, nor the parent at it.
    for (XPlacedObject* child : m_attached) {
        child->m_parent = nullptr;
        child->m_attachmentPoint = nullptr;
    }
    m_attached.RemoveAll();
    Detach();
}

bool XPlacedObject::RayCastBetween(const Vec3& from, const Vec3& to, XPlacedObject* target, XCollidable** blocker)
{
    // Cleared before the early return, so a caller sees null and not an old pointer when there is
    // no scene graph. In that case the result is true.
    if (blocker)
        *blocker = nullptr;
    XSceneGraph* graph = g_pScene ? g_pScene->GetSceneGraph() : nullptr;
    if (!graph)
        return true;
    XLineOfSightFilter filter;
    filter.target = target;
    filter.ignored = this;
    filter.groupMask = kSightLineMask;
    return graph->RayCastBetween(from, to, filter, blocker);
}

const XTraitAttributeLink& XPlacedObject::ClassTraits()
{
    using C = XPlacedObject;
    // Built once, on the first call, and chained to the base class's traits. The default waypoint
    // turn rate is in radians a second, as TurnTowardsPoint uses it: 2.6179938 is 150 degrees.
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        XboolTraitAttribute{"Visibility.Visible At Start", &C::m_visible, true},
        XboolTraitAttribute{"Position.Terrain Lock", &C::m_terrainLock, false},
        TDefaultTraitAttributes{"Position.Screen.X", &C::m_screenX, 0.0f},
        TDefaultTraitAttributes{"Position.Screen.Y", &C::m_screenY, 0.0f},
        XboolTraitAttribute{"Collision.Terrain.Collide", &C::m_collideWithTerrain, false},
        XboolTraitAttribute{"Animation.Object.Moveable", &C::m_moveable, false},
        XboolTraitAttribute{"Animation.Allow LOD", &C::m_allowLod, true},
        TDefaultTraitAttributes{"Animation.LOD.Allowed Pixel Error Override", &C::m_lodPixelErrorOverride, 0.0f},
        XPlacementTraitAttribute{"Position.Placement", &C::m_placement},
        TDefaultTraitAttributes{"Waypoint.Object.Waypoints", &C::m_waypoints, nullptr},
        TDefaultTraitAttributes{"Waypoint.Object.Path", &C::m_waypointPath, nullptr},
        XEnumTraitAttribute{"Waypoint.Follow", &C::m_follow, WAYPOINT_FOLLOW_TYPE(0)},
        XEnumTraitAttribute{"Waypoint.Follow Behavior", &C::m_followBehavior, WAYPOINT_BEHAVIOR_TYPE(0)},
        TDefaultTraitAttributes{"Waypoint.Turn Degrees Sec", &C::m_waypointTurnRate, 2.6179938f},
        TDefaultTraitAttributes{"Waypoint.Velocity Units Sec", &C::m_waypointVelocity, 10.0f},
        TDefaultTraitAttributes{"Waypoint.Distance Threshold", &C::m_waypointDistanceThreshold, 1.0f},
        TRangeTraitAttributes{"Waypoint.Pause.Chance", &C::m_pauseChance, 0.0f, 0.0f, 1.0f},
        TDefaultTraitAttributes{"Waypoint.Pause.Length", &C::m_pauseLength, 0.0f},
        XboolTraitAttribute{"Waypoint.3D Turn", &C::m_turn3D, false},
        XboolTraitAttribute{"Waypoint.2D Threshold", &C::m_threshold2D, true},
        XboolTraitAttribute{"Gadgets.Draw Override", &C::m_drawGadgets, false},
        TDefaultTraitAttributes{"Spline.Spline", &C::m_spline, nullptr},
        TDefaultTraitAttributes{"Spline.Interpolation.Scale", &C::m_splineInterpolationScale, 0.1f},
        XboolTraitAttribute{"Spline.OrientToSpline", &C::m_orientToSpline, false},
        XboolTraitAttribute{"Spline.IgnorePitch", &C::m_splineIgnoresPitch, true},
        TDefaultTraitAttributes{"Spline.Turn Degrees Sec", &C::m_splineTurnRate, 2.6179938f},
        TDefaultTraitAttributes{"Spline.Turn Rate Collapse Radius", &C::m_splineTurnCollapseRadius, 5.0f},
        XboolTraitAttribute{"Shadows.Shadow Caster", &C::m_castsShadows, true},
        XboolTraitAttribute{"Shadows.Shadow Receiver", &C::m_receivesShadows, true},
    };
    return traits.Link();
}

QDV_EVENT_TABLE(XPlacedObject, XSceneObject,
    QDV_ON_STATE(STATE_ANY_STATE, &XPlacedObject::OnMessage))

void XPlacedObject::AddFrameState(XFrameHasher& hasher) const
{
    XSceneObject::AddFrameState(hasher);
    const XPlacement& placement = m_placement.Get();
    for (const auto& row : placement.matrix.m)
        for (float value : row)
            hasher.AddFloat(value);
    for (float value : {placement.scale.x, placement.scale.y, placement.scale.z, placement.rotation.x,
                        placement.rotation.y, placement.rotation.z})
        hasher.AddFloat(value);
    hasher.AddI32(m_currentWaypoint);
    hasher.AddI32(m_arrived ? 1 : 0);
}

// Without clocks the step is 0: walks and turns then have no length, and UpdateVelocity leaves the
// last velocity as it is.
float XPlacedObject::FrameTime()
{
    return g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f;
}

// --- spawning and the object model ---

void XPlacedObject::ResetToPlacement(const XPlacement& placement)
{
    // The defaults go first, because the placement is a trait too and has to end with the given
    // value.
    RestoreDefaults();
    m_placement = placement;
}

void XPlacedObject::SetPlacementOrDefault(const XPlacement* placement)
{
    ResetToPlacement(placement ? *placement : XPlacement());
}

// Records the state Reset goes back to, so it has to run once the traits are loaded. The start
// matrix is taken for moveable objects alone, and Reset restores it under the same condition.
// m_initialVisibleTaken keeps Reset from using a visibility that was not recorded.
void XPlacedObject::PostLoad()
{
    m_initialVisible = m_visible;
    m_initialVisibleTaken = true;
    if (m_moveable)
        m_startMatrix = GetWorldMatrix();
    XSceneObject::PostLoad();
}

// Renews what was derived from the changed trait: a waypoint set, the matrix or the spline handle.
// The null names make the setters look their set up again without touching the trait's text.
void XPlacedObject::OnTraitChanged(void* member)
{
    if (!member)
        return;
    if (IsMember(member, &m_waypoints, &m_waypoints.Get()))
        SetWaypoints(nullptr);
    else if (IsMember(member, &m_waypointPath, &m_waypointPath.Get()))
        SetPathWaypoints(nullptr);
    else if (IsMember(member, &m_placement, &m_placement.Get()))
        UpdatePlacement(false);
    else if (IsMember(member, &m_spline, &m_spline.Get()))
        ResolveSpline();
    OnTransformChanged(false);
}

void XPlacedObject::Activate()
{
    XSceneObject::Activate();
    ResolveSpline();
}

// --- splines ---

void XPlacedObject::ResolveSpline()
{
    // Cleared first, so an empty name or a failed search leaves no earlier spline behind. The
    // spline is held by handle, and SplineStep resolves it anew on each step.
    m_splineObject = XObjectHandle();
    const char* name = m_spline.Get().GetText();
    if (!name || !*name || !GetParentMgr())
        return;
    if (XSceneObject* area = FindParentOfType(TypeId::XAreaBase)) {
        if (XSceneObject* spline = area->FindObject(name, 0, TypeId::XSpline))
            m_splineObject = spline->GetHandle();
    }
}

XPlacedObject* XPlacedObject::GetFollowedSpline() const { return m_splineObject.ResolveAs<XPlacedObject>(); }

// With restart, one step is taken at once to bring the object onto the spline, and the progress is
// then put back so that the ride still begins at 0. Enabling without restart goes on from the
// progress reached before.
void XPlacedObject::SetSplineEnabled(bool enable, bool restart)
{
    m_splineEnabled = enable;
    if (enable && restart) {
        m_splineProgress = 0.0f;
        SplineStep();
        m_splineProgress = 0.0f;
    }
}

void XPlacedObject::SplineStep()
{
    XPlacedObject* spline = GetFollowedSpline();
    if (!spline || m_splineProgress >= 1.0f)
        return;
    // Progress runs from 0 to 1 and stops there. The default scale of 0.1 a second takes 10
    // seconds for the whole spline, whatever its length; a frame of 0.02 seconds adds 0.002.
    m_splineProgress = std::fmax(0.0f, std::fmin(1.0f, m_splineProgress + m_splineInterpolationScale * FrameTime()));
    Vec3 q;
    if (!spline->EvaluatePath(m_splineProgress, q))
        return;
    const Vec3 old = GetPosition();
    const Vec3 delta = q - old;
    // FLT_MIN keeps the division defined when the object has not moved. The direction is then
    // zero, and the test below skips the turn, which would have nothing to aim at.
    const Vec3 d = delta * (1.0f / (delta.Length() + FLT_MIN));
    SetPosition(q, false);
    if ((std::fabs(d.x) < 0.0001f && std::fabs(d.y) < 0.0001f && std::fabs(d.z) < 0.0001f) || !m_orientToSpline)
        return;
    m_placement.Get().matrix.OrientTowards(old + d * 3.0f, 0.0f, m_splineIgnoresPitch);
}

void XPlacedObject::CreateMeshAttachments()
{
    // Made anew each time: the ones there go first, so a second call makes no second set.
    RemoveAttachedObjects();
    const XMeshObject* mesh = GetMeshObject();
    if (!mesh)
        return;
    for (XFileObjectTyped* object : mesh->GetAttachments())
        if (XAttachment* attachment = XCast<XAttachment>(object))
            attachment->CreateOn(*this);
}

void XPlacedObject::Deactivate()
{
    XSceneObject::Deactivate();
    RemoveAttachedObjects();
}

void XPlacedObject::ResolveLinks()
{
    SetWaypoints(nullptr);
    SetPathWaypoints(nullptr);
}

// An attached object answers with the manager of its topmost parent, as the call climbs through
// the parents.
XObjectMgr* XPlacedObject::GetParentMgr() const
{
    return m_parent ? m_parent->GetParentMgr() : XSceneObject::GetParentMgr();
}

void XPlacedObject::Reset(bool keepVisibility)
{
    XSceneObject::Reset(keepVisibility);
    // Not forced, so an attachment point that ignores SetVisible still keeps its object's state.
    if (!keepVisibility && m_initialVisibleTaken)
        SetVisible(m_initialVisible, false);
    if (m_moveable)
        m_placement.Get().matrix = m_startMatrix;
    m_previousPosition = Vec3{};
    ClearVelocity();
    m_motionMode = MOTION_NONE;
    m_currentWaypoint = -1;
    // Counts as arrived, so Update does not chase the old target point after a reset.
    m_arrived = true;
    m_pendingEvent = "";
    m_terrainLockState = m_terrainLock;
    // After SetVisible, which hands the parent's visibility down; here the children get back the
    // visibility their attachment points ask for.
    ResetAttachedObjects();
}

void XPlacedObject::ResetAttachedObjects()
{
    for (XPlacedObject* child : m_attached) {
        const XAttachmentPoint* point = child->m_attachmentPoint;
        const bool visible = !point || point->GetVisibility() == XAttachmentPoint::VISIBILITY_VISIBLE;
        // Forced, because a point may refuse plain SetVisible calls. It also passes down to the
        // grandchildren, so the recursion has to follow it to set those by their own points.
        child->SetVisible(visible, true);
        child->ResetAttachedObjects();
    }
}

// --- placement ---

void XPlacedObject::SetPosition(const Vec3& position, bool flag)
{
    m_placement.Get().matrix.SetTranslation(position);
    OnTransformChanged(flag);
}

void XPlacedObject::SetTransform(const Mat4& transform, bool flag)
{
    // Writes the matrix alone. The placement's scale and rotation fields keep their values, and
    // SetTransformKeepScale takes the scale from there.
    m_placement.Get().matrix = transform;
    OnTransformChanged(flag);
}

void XPlacedObject::Teleport(const Mat4& matrix)
{
    SetTransform(matrix, false);
    ResetMotion();
}

void XPlacedObject::UpdatePlacement(bool keepQuiet)
{
    m_placement.Get().UpdateMatrix();
    if (!keepQuiet)
        OnTransformChanged(false);
}

// Takes position and facing from the matrix but size from the object. Normalizing the three axis
// rows strips the given scale, and multiplying by the own scaling from the left stretches them
// again: a row (2, 0, 0) with own scale 3 becomes (3, 0, 0). The translation row is not touched.
void XPlacedObject::SetTransformKeepScale(const Mat4& matrix)
{
    Mat4 m = matrix;
    for (int row = 0; row < 3; ++row)
        m.SetRow(row, m.GetRow(row).Normalized());
    Mat4 scaling;
    scaling.MakeScaling(m_placement.Get().scale);
    Teleport(scaling * m);
}

void XPlacedObject::GetInverseMatrix(Mat4& out) const
{
    Mat4::Inverse(out, GetWorldMatrix());
}

Vec3 XPlacedObject::GetForwardVectorNormalized() const
{
    return GetForwardVector().Normalized();
}

Vec3 XPlacedObject::GetForwardVector2D() const
{
    Vec3 forward = GetForwardVector();
    forward.z = 0.0f;
    return forward.Normalized();
}

Vec3 XPlacedObject::GetSideVectorNormalized() const
{
    return GetWorldMatrix().GetRow(0).Normalized();
}

Vec3 XPlacedObject::GetUpVectorNormalized() const
{
    return GetWorldMatrix().GetRow(2).Normalized();
}

float XPlacedObject::GetMaxScale() const
{
    const Vec3& s = m_placement.Get().scale;
    return std::fmax(s.x, std::fmax(s.y, s.z));
}

float XPlacedObject::GetHeading() const
{
    const Vec3 forward = GetForwardVector();
    // Local -Y is ahead, so a forward vector of (0, -1, 0) has heading 0 and (1, 0, 0) has a
    // quarter turn, about 1.57.
    float heading = std::atan2(forward.x, -forward.y);
    if (heading < 0.0f)
        heading += kTwoPi;
    // A tiny negative angle plus kTwoPi can round up to kTwoPi itself; this keeps the result below
    // it.
    return heading >= kTwoPi ? heading - kTwoPi : heading;
}

Vec3 XPlacedObject::GetPointAheadOrBehind(bool ahead) const
{
    // One local unit, so the object's scale stretches it: at scale 2 the point lies 2 world units
    // away.
    return Vec3TransformCoord(Vec3{0.0f, ahead ? -1.0f : 1.0f, 0.0f}, GetWorldMatrix());
}

// --- visibility ---

bool XPlacedObject::SetVisible(bool visible, bool force)
{
    // An object already in the wanted state is left alone, and so are its children, even if theirs
    // differs. True means that a change was asked for; ApplyVisibility may still refuse it.
    if (m_visible == visible)
        return false;
    ApplyVisibility(visible, force);
    return true;
}

void XPlacedObject::ApplyVisibility(bool visible, bool force)
{
    // A point that ignores SetVisible blocks plain calls for its object and thereby for everything
    // below it; force gets through, and is handed on to the children.
    if (!force && m_attachmentPoint && m_attachmentPoint->IgnoresSetVisible())
        return;
    m_visible = visible;
    for (XPlacedObject* child : m_attached)
        child->SetVisible(visible, force);
}

// --- attachments ---

void XPlacedObject::LinkToParent(XPlacedObject* parent)
{
    // Allocated on the first attachment and kept over Detach for the next one. The object must
    // have no parent on entry, since this appends to the new list without leaving an old one.
    if (!m_localOffset)
        m_localOffset.Reset(new Mat4);
    parent->m_attached.AddTail(this);
    m_parent = parent;
}

void XPlacedObject::SetLocalOffset(const Mat4& offset)
{
    if (!m_localOffset)
        m_localOffset.Reset(new Mat4);
    *m_localOffset = offset;
}

void XPlacedObject::AttachTo(XPlacedObject* parent, const XAttachmentPoint* point)
{
    // Attaching again to the present parent changes nothing, not even the point or the offset;
    // Detach first to move to another point of the same parent.
    if (!parent || parent == m_parent || parent == this)
        return;
    Detach();
    LinkToParent(parent);
    m_attachmentPoint = point;
    // Starts at the parent's place, which is where the object stays if RefreshAttachedTransform
    // skips it or the bone is not found.
    m_placement.Get().matrix = parent->GetWorldMatrix();
    if (point) {
        const XPlacement& at = point->GetAttachPlacement();
        *m_localOffset = at.matrix;
        Vec3& scale = m_placement.Get().scale;
        // The point's scale multiplies the object's own, axis by axis: 2 at a point of 1.5 gives
        // 3.
        scale = Vec3{scale.x * at.scale.x, scale.y * at.scale.y, scale.z * at.scale.z};
        m_boneIndex = point->GetBoneIndex();
    } else {
        m_localOffset->SetIdentity();
        m_boneIndex = -1;
    }
    RefreshAttachedTransform();
}

// The object's present matrix is taken as its offset from the bone, not as a place in the world: a
// translation of (0, 0, 2) becomes 2 units along the bone's third axis. Use AttachToBoneInPlace to
// keep the object where it stands.
void XPlacedObject::AttachToBone(XPlacedObject* parent, int boneIndex)
{
    if (!parent || parent == m_parent || parent == this)
        return;
    Detach();
    LinkToParent(parent);
    m_boneIndex = boneIndex;
    *m_localOffset = GetWorldMatrix();
}

void XPlacedObject::AttachToBoneInPlace(XPlacedObject* parent, int boneIndex)
{
    // Read before AttachToBone, as the offset is worked out from where the object stood.
    const Mat4 world = GetWorldMatrix();
    AttachToBone(parent, boneIndex);
    if (m_parent != parent || !m_localOffset)
        return;
    Mat4 frame = parent->GetWorldMatrix();
    if (boneIndex >= 0) {
        const XMeshObject* mesh = parent->GetMeshObject();
        if (!mesh || !mesh->GetSkeleton() || !mesh->GetSkeleton()->GetBoneWorldMatrix(boneIndex, frame))
            return;   // no bone to follow: the object is not moved by it either
    }
    Mat4 inverse;
    // UpdateAttachedTransform computes offset * frame, so world * inverse gives the same world
    // back. Without rotation, an object at x = 7 on a frame at x = 5 gets the offset 2, and 2 + 5
    // is 7 again. If the frame has no inverse, the offset from AttachToBone stays.
    if (Mat4::Inverse(inverse, frame))
        *m_localOffset = world * inverse;
}

// The world matrix is not touched, so the object stays where it last was. The bone index and the
// offset remain too, but have no effect while there is no parent.
void XPlacedObject::Detach()
{
    if (!m_parent)
        return;
    for (auto* node = m_parent->m_attached.GetHead(); node; node = node->next) {
        if (node->value == this) {
            m_parent->m_attached.RemoveNode(node);
            break;
        }
    }
    m_parent = nullptr;
    m_attachmentPoint = nullptr;
}

XPlacedObject* XPlacedObject::GetRootParent()
{
    XPlacedObject* object = this;
    while (object->m_parent)
        object = object->m_parent;
    return object;
}

XPlacedObject* XPlacedObject::FindAttachment(const char* name) const
{
    if (!name)
        return nullptr;
    for (XPlacedObject* child : m_attached) {
        if (strcasecmp(child->GetName(), name) == 0)
            return child;
    }
    return nullptr;
}

// Searches depth first and without regard to case: a child's own attachments come before its next
// sibling. FindAttachment looks at the direct children alone.
XPlacedObject* XPlacedObject::FindAttachedObject(const char* name) const
{
    if (!name)
        return nullptr;
    for (XPlacedObject* child : m_attached) {
        if (strcasecmp(child->GetName(), name) == 0)
            return child;
        if (XPlacedObject* found = child->FindAttachedObject(name))
            return found;
    }
    return nullptr;
}

XPlacedObject* XPlacedObject::FindAttachedByPoint(const XAttachmentPoint* point) const
{
    for (XPlacedObject* child : m_attached) {
        if (child->m_attachmentPoint == point)
            return child;
    }
    return nullptr;
}

void XPlacedObject::UpdateAttachedTransform()
{
    if (!m_parent || !m_localOffset)
        return;
    Mat4& world = m_placement.Get().matrix;
    if (m_boneIndex < 0) {
        // Vectors are rows here, so the local offset stands on the left and the parent's frame on
        // the right.
        world = *m_localOffset * m_parent->GetWorldMatrix();
    } else {
        const XMeshObject* mesh = m_parent->GetMeshObject();
        Mat4 bone;
        // With no mesh, skeleton or bone the last world matrix is kept.
        if (mesh && mesh->GetSkeleton() && mesh->GetSkeleton()->GetBoneWorldMatrix(m_boneIndex, bone))
            world = *m_localOffset * bone;
    }
    if (m_attachmentPoint && m_attachmentPoint->ScalesWithParent()) {
        // MakeScaling replaces the matrix, so the position is saved and put back. The rotation is
        // dropped: with a parent scale of 2 the axes become (2, 0, 0), (0, 2, 0) and (0, 0, 2).
        const Vec3 position = world.GetTranslation();
        world.MakeScaling(m_parent->GetPlacement().scale);
        world.SetTranslation(position);
    }
}

// Objects on an INVISIBLE_DETACHED point do not follow the parent from frame to frame;
// EnableAttachment places them once, by calling UpdateAttachedTransform directly.
void XPlacedObject::RefreshAttachedTransform()
{
    if (m_attachmentPoint && m_attachmentPoint->GetVisibility() == XAttachmentPoint::VISIBILITY_INVISIBLE_DETACHED)
        return;
    UpdateAttachedTransform();
}

void XPlacedObject::RemoveAttachedObjects()
{
    // The loop ends because Detach takes the child out of this list; DeleteSelf alone must not be
    // relied on for that. The child's own attachments go first, so none is left with a deleted
    // parent.
    while (!m_attached.IsEmpty()) {
        XPlacedObject* child = m_attached.GetHead()->value;
        child->RemoveAttachedObjects();
        child->Detach();
        child->DeleteSelf();
    }
}

void XPlacedObject::RemoveAttachedMeshes()
{
    for (auto* node = m_attached.GetHead(); node;) {
        XPlacedObject* child = node->value;
        // Advanced before the child is detached, since Detach removes the node from the list.
        node = node->next;
        if (!DynamicCast(child, TypeId::XPlacedObjectMesh))
            continue;
        child->RemoveAttachedObjects();
        child->Detach();
        child->DeleteSelf();
    }
}

void XPlacedObject::EnableAttachment(const char* name, bool enable, const char* animName)
{
    XPlacedObject* child = FindAttachedObject(name);
    if (!child) {
        // The sub-mesh of that name; the render sub-meshes own their visibility.
        return;
    }
    // Forced, so that a point which ignores SetVisible does not block an explicit request.
    child->SetVisible(enable, true);
    if (!enable)
        return;
    const XAttachmentPoint* point = child->m_attachmentPoint;
    if (point && point->GetVisibility() == XAttachmentPoint::VISIBILITY_INVISIBLE_DETACHED)
        child->UpdateAttachedTransform();
    if (!animName || !*animName)
        child->PlayIdleAnimation();
    else
        child->PlayAnimation(animName);
}

// --- skeleton and animation ---

bool XPlacedObject::HasSkeleton() const
{
    const XMeshObject* mesh = GetMeshObject();
    // A single bone does not count: such a mesh is moved along waypoints by StepTowardsTarget,
    // like one with no skeleton.
    return mesh && mesh->GetSkeleton() && mesh->GetSkeleton()->GetBoneCount() > 1;
}

const XAnimSequence* XPlacedObject::FindAnimation(const XAnimId& request) const
{
    const XMeshObject* mesh = GetMeshObject();
    return mesh ? mesh->GetShared().FindAnimSequence(request) : nullptr;
}

const XAnimSequence* XPlacedObject::FindAnimationByName(const char* name) const
{
    return FindAnimation(XAnimId(name));
}

bool XPlacedObject::PlayAnimation(const char*)
{
    return false;
}

bool XPlacedObject::PlayIdleAnimation()
{
    return false;
}

bool XPlacedObject::PlayAnimationId(XAnimId id)
{
    return PlayAnimationArgs(XAnimArgs(id));
}

void XPlacedObject::DropToGround()
{
    ResetMotion();
    const bool locked = m_terrainLockState;
    // The lock is on for the length of the probe, then the former state returns, so an object that
    // was not locked does not stay locked.
    m_terrainLockState = true;
    if (XSceneGraph* graph = g_pScene ? g_pScene->GetSceneGraph() : nullptr)
        graph->ProbeObject(this);
    m_terrainLockState = locked;
}

void XPlacedObject::MoveCollidableBy(const Vec3& offset)
{
    if (XCollidable* collidable = GetCollidable())
        collidable->Translate(offset);
}

float XPlacedObject::GetDistanceToCamera() const
{
    const XSceneCamera* camera = XScene::Host().GetCurrentCamera();
    // Without a camera the distance is 0.
    return camera ? (GetPosition() - camera->GetEyePosition()).Length() : 0.0f;
}

// --- update ---

void XPlacedObject::Update()
{
    // Comes first, so that the movement below starts from the parent's current place. If the
    // parent is about to be deleted, nothing is updated, the velocity included.
    if (m_parent) {
        if (m_parent->IsDeletePending())
            return;
        RefreshAttachedTransform();
    }
    UpdateFacing();
    const bool skeleton = HasSkeleton();
    // Objects with a skeleton do not pick their next waypoint here, though they still turn and
    // arrive below.
    if (!skeleton && m_waypointSet)
        AdvanceWaypoint();
    if (!m_arrived) {
        const float d2 = UpdateWaypointTarget();
        // Tested again because UpdateWaypointTarget may just have set it; the waypoint's script
        // then runs instead of a further step.
        if (m_arrived) {
            FireWaypointEvent();
        } else {
            // The turn is a full 3D one when m_turn3D is set and the object is not locked to the
            // terrain; in the other cases it stays flat, about the vertical axis.
            TurnTowardsPoint(m_targetPoint, m_waypointTurnRate, !(m_turn3D && !m_terrainLockState),
                             kTurnCollapseRadius);
            if (!skeleton) {
                StepTowardsTarget(d2);
            } else if (!m_terrainLockState && !m_turn3D) {
                // For a skeleton this sets the height alone and leaves x and y as they are. The
                // height follows the share of the leg covered: with 4 of 10 units left, t is 0.6,
                // and a climb from 0 to 5 stands at 3.
                const Vec3 position = GetPosition();
                float leg = std::sqrt(SquaredLength(m_targetPoint - m_legStart));
                // A leg of no length would divide by zero.
                if (leg == 0.0f)
                    leg = 0.001f;
                float t = 1.0f - std::sqrt(SquaredLength(m_targetPoint - position)) / leg;
                t = std::fmin(1.0f, std::fmax(0.0f, t));
                SetPosition(Vec3{position.x, position.y, m_legStart.z + (m_targetPoint.z - m_legStart.z) * t}, false);
            }
        }
    }
    if (m_splineEnabled)
        SplineStep();
    if (m_moveable && !DynamicCast(this, TypeId::XPlacedObjectMesh))
        OnTransformChanged(true);
    // Last, so that the velocity covers the steps made above.
    UpdateVelocity();
}

void XPlacedObject::StepTowardsTarget(float squaredDistance)
{
    const float step = m_waypointVelocity * FrameTime();
    // Landing on the target when it is within one step keeps the object from overshooting and
    // turning back. At 10 units a second and a frame of 0.05 seconds the step is 0.5, so a squared
    // distance of 0.2 lands (limit 0.25).
    if (squaredDistance <= step * step) {
        SetPosition(m_targetPoint, false);
        return;
    }
    const Vec3 position = GetPosition();
    const Vec3 direction = (m_targetPoint - position).Normalized();
    SetPosition(position + direction * step, false);
}

void XPlacedObject::UpdateVelocity()
{
    const float dt = FrameTime();
    // A frame of no length keeps the velocity and the saved position, and avoids the division
    // below.
    if (dt <= 0.0f)
        return;
    const Vec3 position = GetPosition();
    if (m_previousKnown) {
        const Vec3 moved = position - m_previousPosition;
        // Small shifts count as standing still: at 0.02 seconds a frame, movement up to 0.5 units
        // a second on each axis reads as zero. A shift of 0.5 in 0.05 seconds gives 10.
        if (std::fabs(moved.x) <= 0.01f && std::fabs(moved.y) <= 0.01f && std::fabs(moved.z) <= 0.01f)
            m_velocity = Vec3{};
        else
            m_velocity = moved * (1.0f / dt);
    }
    SavePreviousPosition();
}

void XPlacedObject::PostUpdate()
{
    // Attached objects are updated by their parent's UpdateAttachments, so starting from here as
    // well would update their children twice. Humanoids are left out too.
    if (m_parent || DynamicCast(this, TypeId::XHumanoid))
        return;
    UpdateAttachments();
}

void XPlacedObject::UpdateAttachments()
{
    for (auto* node = m_attached.GetHead(); node;) {
        XPlacedObject* child = node->value;
        node = node->next;   // an update may take the child out of the list
        child->DoUpdate();
        child->DoPostUpdate();
        // A hidden child is still updated itself, but what hangs on it is not. A child's own
        // PostUpdate stops at its parent test, so this recursion is what reaches the deeper
        // levels.
        if (child->IsVisible())
            child->UpdateAttachments();
    }
}

// --- waypoints ---

XWaypointsSimple* XPlacedObject::LookUpWaypointSet(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    XSceneObject* area = EnclosingObjects(*this);
    if (!area)
        return nullptr;
    return XCast<XWaypointsSimple>(area->FindObject(name, 0, TypeId::XWaypointsSimple));
}

// A null name keeps the trait and the current waypoint and just looks the set up again; a new name
// also forgets the waypoint, whose index belonged to the former set.
void XPlacedObject::SetWaypoints(const char* name)
{
    if (name) {
        m_waypoints = name;
        m_currentWaypoint = -1;
    }
    // A path that shared the set being replaced is let go with it. SetPathWaypoints finds the path
    // again, which is why ResolveLinks calls it second.
    if (m_pathSet == m_waypointSet)
        m_pathSet = nullptr;
    m_waypointSet = LookUpWaypointSet(m_waypoints.Get().GetText());
}

void XPlacedObject::SetPathWaypoints(const char* name)
{
    if (name)
        m_waypointPath = name;
    // An actor with no path name gets "path", written into the trait itself and so kept for later
    // lookups.
    if (m_waypointPath.Get().IsEmpty() && DynamicCast(this, TypeId::XActorObject))
        m_waypointPath = "path";
    m_pathSet = LookUpWaypointSet(m_waypointPath.Get().GetText());
}

void XPlacedObject::ClearWaypoints()
{
    m_currentWaypoint = -1;
    m_motionMode = MOTION_WAYPOINTS;
    // Not arrived and without a set, the object is taken as arrived by the next
    // UpdateWaypointTarget, so the walk ends in the following Update and an event still pending
    // fires there.
    m_arrived = false;
    m_waypoints = "";
    m_waypointSet = nullptr;
}

void XPlacedObject::ClearPathWaypoints()
{
    m_currentWaypoint = -1;
    m_motionMode = MOTION_WAYPOINTS;
    m_arrived = false;
    m_waypointPath = "";
    m_pathSet = nullptr;
}

// Starts a walk to the waypoint; -1 ends it at the next Update. In a set of 3 the valid range is
// -1 to 2, and 3 becomes -1.
void XPlacedObject::SetTargetWaypoint(int index)
{
    m_motionMode = MOTION_WAYPOINTS;
    m_arrived = false;
    if (m_waypointSet && (index < -1 || index >= m_waypointSet->GetCount()))
        index = -1;   // an index from data that names no waypoint ends the walk
    // Naming the waypoint already current keeps the start of the leg and does not arm its script
    // again.
    if (index != -1 && m_waypointSet && index != m_currentWaypoint) {
        m_legStart = GetPosition();
        m_pendingEvent = m_waypointSet->GetWaypoint(index).script;
    }
    m_currentWaypoint = index;
}

// Sets the index without starting a walk or arming a script; an index outside the set becomes -1.
void XPlacedObject::SetCurrentWaypoint(int index)
{
    m_currentWaypoint = (m_waypointSet && index >= 0 && index < m_waypointSet->GetCount()) ? index : -1;
}

void XPlacedObject::SelectNextWaypoint()
{
    if (!m_waypointSet || m_waypointSet->GetCount() == 0)
        return;
    const int n = m_waypointSet->GetCount();
    int next = -1;
    switch (m_follow.Get()) {
    case WAYPOINT_FOLLOW_TYPE(1):   // "Sequential"
        // In a set of 3, waypoint 2 is followed by 0, and with no current waypoint (-1) the first
        // is taken.
        next = (m_currentWaypoint + 1) % n;
        if (next < 0)
            next = 0;
        break;
    case WAYPOINT_FOLLOW_TYPE(2):   // "Random"
        // From waypoint 1 on, a random link of the waypoint is followed; a waypoint with no links
        // gives -1, which ends the walk.
        if (m_currentWaypoint >= 1) {
            const int links = m_waypointSet->GetLinkCount(m_currentWaypoint);
            next = links > 0 ? m_waypointSet->GetLink(m_currentWaypoint, static_cast<int>(NextRandom() % links)) : -1;
        } else if (n == 1) {
            next = 0;
        } else {
            // The added 1 skips the current waypoint: from 0 in a set of 4 the random part is 0 to
            // 2 and the result 1 to 3.
            next = (m_currentWaypoint + 1 + static_cast<int>(NextRandom() % static_cast<uint32_t>(n - 1))) % n;
        }
        break;
    default:
        return;
    }
    SetTargetWaypoint(next);
}

// Reads the target's position anew at each call, so a target that moves is followed. Without a
// set, a waypoint or a target the object counts as arrived and the result is 0; otherwise it is
// the squared distance that StepTowardsTarget needs.
float XPlacedObject::UpdateWaypointTarget()
{
    if (m_motionMode == MOTION_WAYPOINTS && m_waypointSet) {
        if (m_currentWaypoint == -1)
            m_arrived = true;
        else
            m_targetPoint = m_waypointSet->GetWorldPosition(m_currentWaypoint);
    } else if (m_motionMode == MOTION_TARGET && GetTarget()) {
        m_targetPoint = GetTarget()->GetPosition();
    } else {
        m_arrived = true;
    }
    float d2 = 0.0f;
    if (!m_arrived && IsNearPoint(m_targetPoint, &d2))
        m_arrived = true;
    return d2;
}

// Decides what follows an arrival. While a pause runs it just waits, and when the pause is over
// the next waypoint is chosen without a second roll for a pause.
void XPlacedObject::AdvanceWaypoint()
{
    if (!m_arrived)
        return;
    if (m_pauseTimer.IsRunning()) {
        if (m_pauseTimer.HasElapsed(m_pauseLength)) {
            m_pauseTimer.Reset();
            SelectNextWaypoint();
        }
        return;
    }
    if (!m_waypointSet)
        return;
    const float u = FastRandom::Random01();
    // A chance of 0.25 pauses for a draw of 0.1 and walks on for 0.6.
    if (m_pauseChance >= u)
        m_pauseTimer.Start();
    else
        SelectNextWaypoint();
}

void XPlacedObject::FireWaypointEvent()
{
    if (m_pendingEvent.IsEmpty())
        return;
    // The event is cleared below whether or not there is a script, so it does not fire again on a
    // later arrival.
    if (GetScript())
        GetScript()->CallHandler(m_pendingEvent.GetText());
    m_pendingEvent = "";
}

bool XPlacedObject::WarpToWaypoint(const char* nameOrNumber, const char* setName)
{
    XWaypointsSimple* set = setName ? LookUpWaypointSet(setName) : m_waypointSet;
    if (!set)
        return false;
    const int index = set->FindWaypoint(nameOrNumber);
    if (index < 0)
        return false;
    // Takes position and facing from the waypoint but keeps the object's own scale. The index is
    // then set directly, so the waypoint's script is not armed as it would be by
    // SetTargetWaypoint.
    SetTransformKeepScale(set->GetWorldMatrix(index));
    m_currentWaypoint = index;
    return true;
}

bool XPlacedObject::IsNearPoint(const Vec3& point, float* outSquaredDistance) const
{
    Vec3 d = point - GetPosition();
    // With the flat threshold, height does not count: a point (0.6, 0.6, 5) away has 0.72, which
    // is near for a threshold of 1; in three dimensions it has 25.72 and is not. The squared
    // distance handed out is flat as well.
    if (m_threshold2D)
        d.z = 0.0f;
    const float d2 = SquaredLength(d);
    if (outSquaredDistance)
        *outSquaredDistance = d2;
    const float threshold = m_waypointDistanceThreshold;
    return d2 <= threshold * threshold;
}

void XPlacedObject::TurnTowardsPoint(const Vec3& target, float rate, bool flatten, float collapseRadius)
{
    Vec3 p = GetPosition();
    Vec3 t = target;
    if (flatten)
        p.z = t.z = 0.0f;
    const Vec3 d = t - p;
    const float d2 = SquaredLength(d);
    // Closer than 0.01 units there is no usable direction.
    if (d2 <= 0.0001f)
        return;
    const float distance = std::sqrt(d2);
    float r = rate;
    // Close to the target the turn rate grows, so that the object does not circle a point it
    // cannot turn towards in time. With a radius of 5 and a distance of 2.5, half of 12.566371 is
    // added: 2.6179938 becomes about 8.9 radians a second.
    if (collapseRadius > 0.0f && distance < collapseRadius)
        r = (1.0f - distance / collapseRadius) * 12.566371f + rate;
    r *= FrameTime();
    Mat4& world = m_placement.Get().matrix;
    if (!flatten) {
        world.OrientTowards(target, r, false);
        return;
    }
    Mat4 inverse;
    Mat4::Inverse(inverse, world);
    // Brings the world direction into the object's own frame. The translation is left out, as this
    // is a direction and not a point.
    const float lx = d.x * inverse.m[0][0] + d.y * inverse.m[1][0] + d.z * inverse.m[2][0];
    const float ly = d.x * inverse.m[0][1] + d.y * inverse.m[1][1] + d.z * inverse.m[2][1];
    // Already facing the target: no sideways part worth turning for, and the target is on the -Y
    // side, ahead.
    if (std::fabs(lx) <= 0.01f && ly < 0.0f)
        return;
    float a = std::atan2(lx, -ly);
    // Limited to this frame's share: a local direction of (1, -1) asks for 0.785, but at a rate of
    // 2.6179938 and 0.02 seconds the turn is 0.052.
    a = std::fmax(-r, std::fmin(r, a));
    a = std::fmax(-kHalfTurn, std::fmin(kHalfTurn, a));
    Mat4 rotation;
    rotation.MakeRotationZ(a);
    // Multiplied from the left, the rotation acts in the object's own frame, so its position does
    // not change.
    world = rotation * world;
}

bool XPlacedObject::GetWaypointPosition(const char* name, Vec3& out) const
{
    if (!m_waypointSet)
        return false;
    const int index = m_waypointSet->FindWaypoint(name);
    if (index < 0)
        return false;
    out = m_waypointSet->GetWorldPosition(index);
    return true;
}

// --- messages ---

namespace {

// Reads the argument as an XString without a check, so the caller has to ask CarriesText first, as
// OnMessage does. A null argument becomes empty text.
const char* PayloadOf(const XSceneEvent& event)
{
    const auto* text = static_cast<const XString*>(event.argument);
    return text ? text->GetText() : "";
}

// Empty text and signs are refused: "17" passes, "-1" does not. The cast is needed because isdigit
// is undefined for negative char values.
bool AllDigits(const char* text)
{
    if (!*text)
        return false;
    for (const char* c = text; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    }
    return true;
}

// The messages whose argument is text; others carry a number or nothing (a popped state's
// number, say), which must never be read as a string.
bool CarriesText(int message)
{
    switch (message) {
    case MESSAGE_OBJ_SET_TRAIT:
    case MESSAGE_ATTACHMENT_ENABLE:
    case MESSAGE_ATTACHMENT_DISABLE:
    case MESSAGE_VISABILITY_ON:
    case MESSAGE_VISABILITY_OFF:
    case MESSAGE_POST_HUD_EVENT:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool XPlacedObject::OnMessage(XSceneEvent& event)
{
    const char* payload = CarriesText(event.message) ? PayloadOf(event) : "";
    switch (event.message) {
    case MESSAGE_OBJ_SET_TRAIT: {
        // Only a declared trait with a text form takes the value: a key that names nothing of
        // the object's trait chain changes nothing.
        const char* comma = std::strchr(payload, ',');
        // Split at the first comma, so the value may hold more of them: "Position.Screen.X,5" sets
        // that trait to 5. Text with no comma or an empty key is ignored.
        if (comma && comma != payload) {
            XString key;
            key.AssignBuffer(payload, static_cast<int>(comma - payload));
            SetTraitText(key.GetText(), comma + 1);
        }
        return true;
    }
    case MESSAGE_WAYPOINTS_START:
        if (m_waypointSet && m_followBehavior == WAYPOINT_BEHAVIOR_TYPE(2) && m_follow != WAYPOINT_FOLLOW_TYPE(0))
            SetState(STATE_WAYPOINTS, false);
        return true;
    case MESSAGE_WAYPOINTS_END:
        // Goes idle just from the waypoint state, so an end message does not break off another
        // state.
        if (m_waypointSet && m_followBehavior == WAYPOINT_BEHAVIOR_TYPE(2) && GetCurrentState() == STATE_WAYPOINTS)
            SetState(STATE_IDLE, false);
        return true;
    case MESSAGE_ATTACHMENT_ENABLE:
    case MESSAGE_ATTACHMENT_DISABLE: {
        // The text is a name with an optional animation: "lamp,swing" shows lamp and plays swing,
        // while "lamp" alone plays its idle animation.
        const char* comma = std::strchr(payload, ',');
        XString name;
        if (comma)
            name.AssignBuffer(payload, static_cast<int>(comma - payload));
        else
            name = payload;
        EnableAttachment(name.GetText(), event.message == MESSAGE_ATTACHMENT_ENABLE, comma ? comma + 1 : nullptr);
        return false;
    }
    case MESSAGE_VISABILITY_ON:
    case MESSAGE_VISABILITY_OFF:
        // Acts on this object when the text is empty; a message that carries a name changes
        // nothing here.
        if (!*payload)
            SetVisible(event.message == MESSAGE_VISABILITY_ON, false);
        return false;
    case MESSAGE_POST_HUD_EVENT:
        // Through the interface manager, which routes it to every active HUD manager's
        // elements; digits beyond the 32-bit range post nothing.
        if (AllDigits(payload)) {
            // strtoll stops at its largest value on overflow, so a number of any length still
            // fails the range test below; 2147483648 is the first one refused.
            const long long argument = std::strtoll(payload, nullptr, 10);
            if (argument <= INT32_MAX)
                XScene::Host().PostHudEvent(kHudEventCustomScript, static_cast<int>(argument));
        }
        return true;
    default:
        return false;
    }
}

void XPlacedObject::SetOwnerPosition(const Vec3& position)
{
    // A copy of the whole matrix, so that rotation and scale stay as they are while the
    // translation changes.
    Mat4 matrix = GetWorldMatrix();
    matrix.SetTranslation(position);
    SetTransform(matrix, false);
}

void XPlacedObject::Render(XRenderItem* item, int pass) { DrawRecordMaterials(item, pass); }
