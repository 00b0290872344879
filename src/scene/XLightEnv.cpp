/*
 * Offers a renderer an ambient colour and the lights found among a manager's children. Nothing is
 * cached: counting and lookup both walk the child list, so an index holds only while the children
 * stay the same.
 */
#include "scene/XLightEnv.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "scene/XLight.h"

XLightEnv::XLightEnv()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XLightEnv::ClassTraits()
{
    using C = XLightEnv;
    static const TTraitTable traits{XObjectMgr::ClassTraits(),
        TColorTraitAttributes{"Ambient", &C::m_ambient, XColorDWord(0u)},
        TDefaultTraitAttributes{"Ambient.Intensity", &C::m_ambientIntensity, 1.0f},
        TColorTraitAttributes{"QuadScreen.Ambient", &C::m_quadScreenAmbient, XColorDWord(0u)},
    };
    return traits.Link();
}

XColorFloat XLightEnv::GetAmbientColour(bool quarterScreen) const
{
    const uint32_t argb = quarterScreen ? m_quadScreenAmbient.Get().value : m_ambient.Get().value;
    const float k = 1.0f / 255.0f;
    // Unpacks ARGB bytes to 0..1: 0xFF804020 gives red 0.502, green 0.251, blue 0.125 and alpha 1.
    return XColorFloat(static_cast<float>(argb >> 16 & 0xFF) * k, static_cast<float>(argb >> 8 & 0xFF) * k,
                       static_cast<float>(argb & 0xFF) * k, static_cast<float>(argb >> 24 & 0xFF) * k);
}

int XLightEnv::GetLightCount() const
{
    int count = 0;
    for (const TAutoPtr<XSceneObject>& child : GetChildren())
        if (XCast<XLight>(child.Get()))
            ++count;
    return count;
}

const XRenderLight* XLightEnv::GetLight(int index) const
{
    // The index drops only on children that are lights, so other children do not use up positions.
    // A negative or too large index ends in null.
    for (const TAutoPtr<XSceneObject>& child : GetChildren())
        if (XLight* light = XCast<XLight>(child.Get()); light && index-- == 0)
            return light;
    return nullptr;
}
