#pragma once
// XLightEnv, a light environment: a manager whose children are the lights that light the
// objects assigned to it, with an ambient colour. Game thread only.

#include "objects/XObjectMgr.h"
#include "objects/XTraitVector.h"

class XLightEnv : public XObjectMgr {
    QDV_DECLARE_TYPE(XLightEnv, TypeId::XLightEnv)

public:
    XLightEnv();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XColorDWord GetAmbient() const { return m_ambient; }
    XColorDWord GetQuadScreenAmbient() const { return m_quadScreenAmbient; }
    float GetAmbientIntensity() const { return m_ambientIntensity; }
    // The ambient colour lit objects take, as RGBA floats times "Ambient.Intensity": the
    // quarter-screen one while the screen is split into quarters.
    XColorFloat GetAmbientColour(bool quarterScreen) const;

private:
    XTraitColorDWord m_ambient;
    XTraitFloat m_ambientIntensity;
    XTraitColorDWord m_quadScreenAmbient;
};
