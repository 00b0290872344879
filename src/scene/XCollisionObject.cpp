/*
 * Keeps a kinematic physics body in step with a placed primitive shape. BuildCollidable is the one
 * place that creates the body, called from Activate and from a forced show; Deactivate, a forced
 * hide and the destructor release it. While it exists, transform changes push the object's pose
 * into the body, and PostUpdate can carry the body's pose back to the object.
 */
#include "scene/XCollisionObject.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "physics/XCollidablePhysX.h"
#include "scene/XAttachmentPoint.h"

XCollisionObject::XCollisionObject()
{
    SetTraitDefaults();
}

XCollisionObject::~XCollisionObject()
{
    m_collidable.Release();
}

const XTraitAttributeLink& XCollisionObject::ClassTraits()
{
    using C = XCollisionObject;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        XEnumTraitAttribute{"Collision.Shape", &C::m_shape, EShapeType(2)},
        XEnumTraitAttribute{"Collision.Behavior", &C::m_behavior, COLLISION_BEHAVIOR(0)},
        XEnumTraitAttribute{"Material Type", &C::m_material, MATERIAL_TYPE(0)},
        XboolTraitAttribute{"Collision.Allow Decals", &C::m_allowDecals, false},
        XboolTraitAttribute{"Collision.Does Not Create Waypoints", &C::m_noWaypoints, false},
    };
    return traits.Link();
}

uint32_t XCollisionObject::GroupOfBehavior(int behavior)
{
    switch (behavior) {
    case 1: return 10;   // obstruction only
    case 2: return 11;   // non-obstruction
    case 3: return 6;    // footprint
    case 4: return 12;   // aim-assist
    // Behaviour 0, the trait's default, and unknown values land here.
    default: return 5;
    }
}

void XCollisionObject::Activate()
{
    XPlacedObject::Activate();
    BuildCollidable();
}

void XCollisionObject::Deactivate()
{
    XPlacedObject::Deactivate();
    ReleaseCollidable();
}

void XCollisionObject::BuildCollidable()
{
    // Releasing first makes repeated calls harmless, and leaves no old body behind when the shape
    // turns out to make none.
    ReleaseCollidable();
    const int shape = m_shape.Get();
    if (shape == XCollidable::SHAPE_NONE || shape == XCollidable::SHAPE_TRIANGLE_MESH ||
        shape == XCollidable::SHAPE_CONVEX_MESH)
        return;
    Mat4 pose = GetWorldMatrix();
    Vec3 extents = GetPlacement().scale;
    const XAttachmentPoint* point = GetAttachmentPoint();
    // The scale is multiplied per axis by the world matrix's row lengths: scale (2, 1, 1) with
    // lengths (3, 3, 3) gives (6, 3, 3).
    if (point && point->ScalesWithParent()) {
        const Vec3 lengths = AxisRowLengths(GetWorldMatrix());
        extents = Vec3{extents.x * lengths.x, extents.y * lengths.y, extents.z * lengths.z};
    }
    // When attached, the pose is composed afresh, offset first and then the parent's world matrix,
    // instead of using this object's own.
    if (GetParent() && GetLocalOffset())
        pose = *GetLocalOffset() * GetParent()->GetWorldMatrix();

    XCollidablePhysX::CreateParams params;
    params.owner = this;
    params.shapeType = shape;
    // The pose carries only rotation and position; the size travels separately in params.size, so
    // scale left in the rows would count twice.
    params.pose = NormalizeAxisRows(pose);
    params.size = extents;
    params.bodyKind = XCollidable::BODY_KINEMATIC;
    // An object hidden by itself or by a parent still gets a body, with collision off.
    params.enableCollision = IsVisible() && AreParentsVisible();
    params.group = GroupOfBehavior(m_behavior.Get());
    m_collidable.Create(params, nullptr);
}

bool XCollisionObject::SetVisible(bool visible, bool force)
{
    // Remembered so that a forced call which changes nothing neither rebuilds nor releases the
    // body.
    const bool was = IsVisible();
    XPlacedObject::SetVisible(visible, force);
    if (force && was != IsVisible()) {
        if (IsVisible())
            BuildCollidable();
        else
            ReleaseCollidable();
    }
    return true;
}

void XCollisionObject::OnTransformChanged(bool flag)
{
    if (m_collidable && m_collidable.GetPhysX()->GetActor())
        UpdateCollidablePose(flag);
}

void XCollisionObject::UpdateCollidablePose(bool)
{
    // Moves and resizes the existing body instead of building a new one; the flag is not read.
    if (m_collidable)
        m_collidable->SetPoseAndSize(NormalizeAxisRows(GetWorldMatrix()), GetPlacement().scale);
}

// Exactly one branch runs. An attached object takes the base path, as its pose comes from the
// parent. The body's pose was built without scale, so the object's own scale has to be kept.
void XCollisionObject::PostUpdate()
{
    // A moveable object on its own goes where its body is; nothing else of the post-update.
    if (IsMoveable() && !GetParent() && m_collidable && m_collidable.GetPhysX()->GetActor())
        SetTransformKeepScale(m_collidable->GetGlobalPose());
    else
        XPlacedObject::PostUpdate();
}

bool XCollisionObject::TestCollision(const Vec3& origin, const Vec3& delta, Vec3& point) const
{
    if (!m_collidable || !m_collidable.GetPhysX()->GetActor())
        return false;
    float distance = 0.0f;
    // Only the hit point goes back to the caller; the distance is dropped.
    return m_collidable->IntersectSegment(origin, delta, distance, point);
}
