#include "scene/XTargetObject.h"

#include "objects/TTraitTable.h"
#include "objects/XSceneStates.h"
#include "objects/XTraitObjectAttributes.h"

namespace {

constexpr RANGE_DATA kSightDefault = {100.0f, 0.0f, 1.5707964f};

}  // namespace

XTargetObject::XTargetObject()
{
    m_ranges.SetOwner(this);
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
    m_ranges.GetObjectList().Clear();
    m_ranges.GetObjectList().Reserve(kRangeListCapacity);
}

void XTargetObject::Deactivate()
{
    XPlacedObjectMesh::Deactivate();
    m_ranges.GetObjectList().RemoveAll();
}

bool XTargetObject::SetVisible(bool visible)
{
    const bool changed = XPlacedObjectMesh::SetVisible(visible);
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
    Vec3 point = GetPosition();
    point.z += 0.4f * GetHeight();
    return point;
}
