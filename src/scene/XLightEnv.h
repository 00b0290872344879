#pragma once
// XLightEnv, a light environment: a manager whose children are the lights that light the
// objects assigned to it, with an ambient colour. The rendering core reads it through
// XRenderLightEnv: its XLight children in order, and the ambient colour before its intensity.
// Game thread only.

#include "objects/XObjectMgr.h"
#include "objects/XTraitVector.h"
#include "render/XRenderLight.h"

class XLightEnv : public XObjectMgr, public XRenderLightEnv {
    QDV_DECLARE_TYPE(XLightEnv, TypeId::XLightEnv)

public:
    XLightEnv();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XColorDWord GetAmbient() const { return m_ambient; }
    XColorDWord GetQuadScreenAmbient() const { return m_quadScreenAmbient; }
    float GetAmbientIntensity() const override { return m_ambientIntensity; }
    // "QuadScreen.Ambient" while the screen is split into quarters, otherwise "Ambient", as
    // RGBA floats; lit objects take it times GetAmbientIntensity.
    XColorFloat GetAmbientColour(bool quarterScreen) const override;

    // the children that are lights
    int GetLightCount() const override;
    const XRenderLight* GetLight(int index) const override;

private:
    XTraitColorDWord m_ambient;
    XTraitFloat m_ambientIntensity;
    XTraitColorDWord m_quadScreenAmbient;
};
