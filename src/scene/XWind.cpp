/*
 * Gives a wind vector that rises and falls with time around a set strength. GetWindVector scales
 * the strength by a sine and, on request, turns the result by the object's world matrix.
 */
#include "scene/XWind.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

#include <cmath>

XWind::XWind()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XWind::ClassTraits()
{
    using C = XWind;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        XVec3TraitAttribute{"Wind.Strength", &C::m_strength, Vec3{0.5f, 0.0f, 0.0f}, Vec3{-2, -2, -2}, Vec3{2, 2, 2}},
        TDefaultTraitAttributes{"Wind.Variation", &C::m_variation, 0.5f},
        TDefaultTraitAttributes{"Wind.Frequency", &C::m_frequency, 0.25f},
        TDefaultTraitAttributes{"Wind.Range", &C::m_range, 10.0f},
    };
    return traits.Link();
}

void XWind::Activate()
{
    InitScript(false);
    XPlacedObject::Activate();
}

Vec3 XWind::GetWindVector(float time, bool toWorld) const
{
    const float s = std::sin(m_frequency * time);
    const Vec3& strength = m_strength.Get();
    // With the default strength 0.5 along x and variation 0.5, x swings between 0.25 and 0.75.
    // Frequency is in radians per time unit, so 0.25 repeats about every 25.
    const Vec3 wind = strength + strength * (s * m_variation);
    if (!toWorld)
        return wind;
    const Mat4& m = GetWorldMatrix();
    return Vec3{wind.x * m.m[0][0] + wind.y * m.m[1][0] + wind.z * m.m[2][0],
                wind.x * m.m[0][1] + wind.y * m.m[1][1] + wind.z * m.m[2][1],
                wind.x * m.m[0][2] + wind.y * m.m[1][2] + wind.z * m.m[2][2]};
}
