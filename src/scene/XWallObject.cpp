/*
 * Builds a boundary from a mesh: the trait table supplies the two flags with their defaults,
 * activation turns off waypoint generation, and collision is created as a static triangle body.
 * Drawing primitives are set up only when the visibility flag is on, so the wall can collide
 * without being seen.
 */
#include "scene/XWallObject.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

XWallObject::XWallObject()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XWallObject::ClassTraits()
{
    using C = XWallObject;
    static const TTraitTable traits{XPlacedObjectMesh::ClassTraits(),
        XboolTraitAttribute{"Wall.Force Visible", &C::m_forceVisible, false},
        XboolTraitAttribute{"Wall.Play Boundary Effect", &C::m_playBoundaryEffect, true},
    };
    return traits.Link();
}

void XWallObject::Activate()
{
    XPlacedObjectMesh::Activate();
    SetDoesNotGenerateWaypoints(true);
}

void XWallObject::SetupPrimitives()
{
    if (m_forceVisible)
        XPlacedObjectMesh::SetupPrimitives();
}

void XWallObject::CreateCollidable(uint32_t, bool, const Vec3* initialVelocity)
{
    if (!GetMeshObject())
        return;
    // Released before the collision trait is read, so a wall whose collision was switched off ends
    // up with no body rather than the old one.
    ReleaseCollidable();
    if (!IsCollisionEnabledTrait())
        return;
    RemoveAttachedMeshes();
    const XMaterialTriple material = GetMaterial();
    XCollidablePhysX::CreateParams params;
    params.owner = this;
    params.shapeType = XCollidable::SHAPE_TRIANGLE_MESH;
    params.pose = GetWorldMatrix();
    params.localPose = GetCollidablePlacement().matrix;
    params.size = AxisRowLengths(GetCollidablePlacement().matrix);
    params.bodyKind = XCollidable::BODY_STATIC;
    params.enableCollision = true;
    params.group = kWallGroup;
    params.material = &material;
    params.velocity = initialVelocity;
    CollidableSlot().Create(params, GetMeshObject());
}
