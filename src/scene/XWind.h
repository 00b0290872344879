#pragma once
// XWind, a placed source of wind for the particles and cloth near it: a strength vector that
// varies with a sine of the time, within its range. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitVector.h"
#include "scene/XPlacedObject.h"

class XWind : public XPlacedObject {
    QDV_DECLARE_TYPE(XWind, TypeId::XWind)

public:
    XWind();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Activate() override;

    // strength + sin(frequency x time) x variation x strength, component by component; turned
    // by the object's rotation (no translation) when 'toWorld'.
    Vec3 GetWindVector(float time, bool toWorld) const;
    float GetRange() const { return m_range; }

private:
    XTraitVec3 m_strength;
    XTraitFloat m_variation;
    XTraitFloat m_frequency;
    XTraitFloat m_range;
};
