/*
 * Keeps the record of a body's last contact and derives its box, footprint, bottom and height from
 * the minimum and maximum that a subclass supplies through GetWorldBoundsMinMax. When that answers
 * false, the measures fall back to zero, or to m_height for the height.
 */
#include "physics/XCollidable.h"

#include "physics/XCollidableOwner.h"

#include <algorithm>

XPlacedObject* XCollidable::GetOwnerObject() const { return m_owner ? m_owner->GetPlacedObject() : nullptr; }

void XCollidable::RecordContact(const XRayHit& hit, const XCollidableOwner* touched)
{
    m_lastHit = hit;
    m_lastHit.m_object = nullptr;
    // Without an owner the handle stays null but the sub-mesh is kept, since the test below drops
    // it only for an owner whose handle is null.
    m_lastContactObject = touched ? touched->GetOwnerHandle() : XObjectHandle();
    // A sub-mesh of an owner that can never be checked for life is not kept.
    if (touched && m_lastContactObject.IsNull())
        m_lastHit.m_mesh = nullptr;
    m_hasContact = true;
}

void XCollidable::ClearContact()
{
    m_lastHit = XRayHit{1.0f};
    m_lastContactObject = XObjectHandle();
    m_hasContact = false;
}

Mat4 XCollidable::GetWorldBounds() const
{
    Mat4 box;
    Vec3 min, max;
    if (!GetWorldBoundsMinMax(min, max)) {
        box.SetRow(0, Vec3());
        box.SetRow(1, Vec3());
        box.SetRow(2, Vec3());
        return box;
    }
    // Bounds from (0, 0, 0) to (2, 4, 6) give half extents 1, 2 and 3 on the diagonal and the
    // centre (1, 2, 3).
    const Vec3 half = (max - min) * 0.5f;
    box.SetRow(0, Vec3(half.x, 0.0f, 0.0f));
    box.SetRow(1, Vec3(0.0f, half.y, 0.0f));
    box.SetRow(2, Vec3(0.0f, 0.0f, half.z));
    box.SetTranslation((min + max) * 0.5f);
    return box;
}

float XCollidable::GetRadius() const { return 0.0f; }

float XCollidable::GetBoundingRadius() const
{
    Vec3 min, max;
    if (!GetWorldBoundsMinMax(min, max))
        return 0.0f;
    return std::max(max.x - min.x, max.y - min.y) * 0.5f;
}

float XCollidable::GetBottom() const
{
    Vec3 min, max;
    return GetWorldBoundsMinMax(min, max) ? min.z : 0.0f;
}

float XCollidable::GetHeight() const
{
    Vec3 min, max;
    return GetWorldBoundsMinMax(min, max) ? max.z - min.z : m_height;
}
