/*
 * Decides which detection ranges are on and whether another object lies inside one. Each change to
 * a range or to an enable choice ends in Recompute, which derives the enable mask and the largest
 * range that the queries read. XClosestSearch feeds candidates through TestRange and remembers the
 * nearest.
 */
#include "scene/XRanges.h"

#include "core/HashNameNoCase.h"
#include "objects/TTraitTable.h"
#include "physics/XCollidable.h"
#include "scene/XPlacedObject.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr const char* kRangeNames[XRanges::kRangeCount] = {"Sight", "Interact"};

}  // namespace

XRanges::XRanges()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XRanges::ClassTraits()
{
    using C = XRanges;
    static const TTraitTable traits{XFileObject::ClassTraits(),
        XRangesTraitAttrib{"Range", &C::m_range},
    };
    return traits.Link();
}

void XRanges::Recompute()
{
    // Bit i stands for range i. With Sight at 50 and Interact at 0 the mask starts as 1; forcing
    // Interact on makes it 3, and the largest range stays 50.
    m_enableMask = 0;
    for (int i = 0; i < kRangeCount; ++i) {
        if (m_range[i].rangeMax != 0.0f)
            m_enableMask |= 1 << i;
    }
    m_enableMask = (m_enableMask | m_forcedOn) & ~m_forcedOff;
    m_largestRange = 0.0f;
    for (int i = 0; i < kRangeCount; ++i) {
        if ((m_enableMask & (1 << i)) && m_range[i].rangeMax > m_largestRange)
            m_largestRange = m_range[i].rangeMax;
    }
}

void XRanges::OnTraitChanged(void*)
{
    Recompute();
}

void XRanges::SetRange(int index, const RANGE_DATA& range)
{
    if (index < 0 || index >= kRangeCount)
        return;
    m_range[index] = range;
    Recompute();
}

void XRanges::EnableRange(const char* name, bool enable)
{
    for (int i = 0; i < kRangeCount; ++i) {
        if (name && NamesEqualNoCase(name, kRangeNames[i])) {
            const int bit = 1 << i;
            // Setting one choice clears the opposite one, so a range is not forced on and off at
            // once and the latest call wins.
            m_forcedOn = enable ? m_forcedOn | bit : m_forcedOn & ~bit;
            m_forcedOff = enable ? m_forcedOff & ~bit : m_forcedOff | bit;
            Recompute();
            return;
        }
    }
}

float XRanges::GetRangeMax(int index) const
{
    if (index < 0 || index >= kRangeCount || !(m_enableMask & (1 << index)))
        return 0.0f;
    return m_range[index].rangeMax;
}

void XRanges::ClearRuntimeState()
{
    m_enableMask = 0;
    m_forcedOn = 0;
    m_forcedOff = 0;
    m_largestRange = 0.0f;
}

int XRanges::TestRange(int index, const XPlacedObject& other, float& outDistance, float extra) const
{
    outDistance = FLT_MAX;
    if (index < 0 || index >= kRangeCount || !(m_enableMask & (1 << index)) || !m_owner)
        return OUT_OF_RANGE;
    const RANGE_DATA& range = m_range[index];
    // A range forced on with a maximum of 0 still reaches 1 unit beyond the other's radius.
    const float reach = std::fmax(range.rangeMax + extra, 1.0f);
    // Centres are the collidables' where there are any; the other's bounding sphere counts.
    const XCollidable* ownCollidable = m_owner->GetCollidable();
    const XCollidable* otherCollidable = other.GetCollidable();
    const Vec3 centre = ownCollidable ? ownCollidable->GetPosition() : m_owner->GetPosition();
    const Vec3 otherCentre = otherCollidable ? otherCollidable->GetPosition() : other.GetPosition();
    const float radius = otherCollidable ? otherCollidable->GetBoundingRadius() : 0.0f;
    const float dist = (otherCentre - centre).Length();
    // With radius 1, minimum 2 and maximum 10, distances from 3 to 11 pass both tests; a distance
    // of 8 is reported as 7.
    if (dist > radius + reach)
        return OUT_OF_RANGE;
    if (dist < radius + range.rangeMin)
        return TOO_CLOSE;
    // Height is dropped for the facing test only; the distance above is measured in three
    // dimensions. The angle is the full width of the cone, so half of it lies on either side.
    Vec3 toOther = otherCentre - centre;
    toOther.z = 0.0f;
    toOther.Normalize();
    if (Dot(toOther, m_owner->GetForwardVector2D()) < std::cos(range.angle * 0.5f))
        return OUT_OF_RANGE;
    outDistance = dist - radius;
    return IN_RANGE;
}

void XClosestSearch::Reset()
{
    m_best = nullptr;
    m_bestDistance = FLT_MAX;
}

void XClosestSearch::Track(const XRanges& ranges, int index, XPlacedObject& other, float extra)
{
    float distance = FLT_MAX;
    // TOO_CLOSE passes the first test but leaves the distance at FLT_MAX, so the strict comparison
    // rejects it. On equal distances the object tracked first stays.
    if (ranges.TestRange(index, other, distance, extra) != XRanges::OUT_OF_RANGE && distance < m_bestDistance) {
        m_best = &other;
        m_bestDistance = distance;
    }
}
