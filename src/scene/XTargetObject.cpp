/*
 * Gives a placed mesh its detection ranges and the queries used for aiming at it. The ranges
 * member follows its owner: defaults, trait changes, activation and deactivation all run the
 * mesh's step first and then the ranges' own. Targets are left to derived classes through the
 * ClearTarget hook.
 */
#include "scene/XTargetObject.h"

#include "objects/TTraitTable.h"
#include "objects/XSceneStates.h"
#include "objects/XTraitObjectAttributes.h"
#include "physics/XCollidable.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"

namespace {

// The last value is pi / 2 radians, the 90-degree cone.
constexpr RANGE_DATA kSightDefault = {100.0f, 0.0f, 1.5707964f};

}  // namespace

XTargetObject::XTargetObject()
{
    m_ranges.SetOwner(this);
    // A virtual call in a constructor stops at this class, so a derived class's SetTraitDefaults
    // does not run here.
    SetTraitDefaults();
}

const XTraitAttributeLink& XTargetObject::ClassTraits()
{
    using C = XTargetObject;
    static const TTraitTable traits{XPlacedObjectMesh::ClassTraits(),
        XTraitRangesAttributes{"Ranges", &C::m_ranges},
    };
    return traits.Link();
}

void XTargetObject::SetTraitDefaults()
{
    XPlacedObjectMesh::SetTraitDefaults();
    m_ranges.SetRange(XRanges::RANGE_SIGHT, kSightDefault);
}

void XTargetObject::OnTraitChanged(void* member)
{
    XPlacedObjectMesh::OnTraitChanged(member);
    m_ranges.OnTraitChanged(member);
}

void XTargetObject::Activate()
{
    XPlacedObjectMesh::Activate();
    // Each activation starts with an empty list, with room reserved for kRangeListCapacity
    // entries.
    m_ranges.GetObjectList().Clear();
    m_ranges.GetObjectList().Reserve(kRangeListCapacity);
}

void XTargetObject::Deactivate()
{
    XPlacedObjectMesh::Deactivate();
    m_ranges.GetObjectList().RemoveAll();
}

bool XTargetObject::SetVisible(bool visible, bool force)
{
    const bool changed = XPlacedObjectMesh::SetVisible(visible, force);
    // Runs even when the base reports no change, so hiding an already hidden object still drops
    // its target.
    if (!visible)
        ClearTarget();
    return changed;
}

bool XTargetObject::IsDead() const
{
    return GetCurrentState() == STATE_DEATH;
}

Vec3 XTargetObject::GetTargetPoint() const
{
    // With height 2 and a placement 0.1 above the origin, the point rises by 0.8 + 0.1 = 0.9.
    // Without a collidable, or with neither a shape nor a mesh, only the height term counts.
    Vec3 point = GetPosition();
    float offset = 0.0f;
    if (GetCollidable()) {
        if (GetCollidableShape() != SHAPE_TYPE_NO_SHAPE) {
            offset = GetCollidablePlacement().GetPosition().z;
        } else if (const XMeshObject* mesh = GetMeshObject()) {
            offset = mesh->GetShared().GetCollidablePlacement().GetPosition().z;
        }
    }
    point.z += 0.4f * GetHeight() + offset;
    return point;
}

float XTargetObject::GetCollidableRadius() const
{
    const XCollidable* collidable = GetCollidable();
    return collidable ? collidable->GetBoundingRadius() : 0.0f;
}
