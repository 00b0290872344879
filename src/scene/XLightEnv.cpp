#include "scene/XLightEnv.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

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
