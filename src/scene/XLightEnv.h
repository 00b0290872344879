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

private:
    XTraitColorDWord m_ambient;
    XTraitFloat m_ambientIntensity;
    XTraitColorDWord m_quadScreenAmbient;
};
