#include "scene/XLight.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"

XLight::XLight()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XLight::ClassTraits()
{
    using C = XLight;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TStructTraitAttributes{"Settings", &C::m_settings},
        TColorTraitAttributes{"Settings.Diffuse", &C::m_diffuse, XColorFloat(1.0f, 1.0f, 1.0f, 1.0f)},
        TDefaultTraitAttributes{"Settings.Intensity", &C::m_intensity, 1.0f},
        TDefaultTraitAttributes{"Flicker.Amplitude", &C::m_flickerAmplitude, 0.0f},
        TDefaultTraitAttributes{"Flicker.Speed", &C::m_flickerSpeed, 4.0f},
        TDefaultTraitAttributes{"Flicker.Speed.Randomize", &C::m_flickerSpeedRandomize, 0.3f},
        XboolTraitAttribute{"Falloff Curve.Linear", &C::m_linearFalloff, false},
        XboolTraitAttribute{"Shadow.Shadow Caster", &C::m_shadowCaster, false},
        TDefaultTraitAttributes{"Shadow.Shadow Near Clip", &C::m_shadowNearClip, 0.1f},
        TDefaultTraitAttributes{"Shadow.Shadow Far Clip", &C::m_shadowFarClip, 100.0f},
        TDefaultTraitAttributes{"Shadow.Directional Shadow Area", &C::m_directionalShadowArea, 100.0f},
        TDefaultTraitAttributes{"Shadow.Shadow Bias", &C::m_shadowBias, 0.0001f},
        TDefaultTraitAttributes{"Shadow.Shadow Slope Bias", &C::m_shadowSlopeBias, 2.0f},
        TDefaultTraitAttributes{"Shadow.Shadow Blur", &C::m_shadowBlur, 1.0f},
        XboolTraitAttribute{"Shadow.Shadow Detail Enable", &C::m_shadowDetailEnable, true},
        TDefaultTraitAttributes{"Shadow.Shadow Detail Zoom", &C::m_shadowDetailZoom, 0.2f},
        TDefaultTraitAttributes{"Shadow.Shadow Detail Blur", &C::m_shadowDetailBlur, 1.0f},
        XVec3TraitAttribute{"Shadow.Shadow Detail Target Offset", &C::m_shadowDetailTargetOffset, Vec3(0.0f, 0.0f, 0.0f),
                            Vec3(-15.0f, -15.0f, -15.0f), Vec3(15.0f, 15.0f, 15.0f)},
        TDefaultTraitAttributes{"Shadow.Fade Clip Near", &C::m_fadeClipNear, 10.0f},
        TDefaultTraitAttributes{"Shadow.Fade Clip Far", &C::m_fadeClipFar, 100.0f},
    };
    return traits.Link();
}
