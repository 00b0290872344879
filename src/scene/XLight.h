#pragma once
// XLight, a dynamic light placed in the world: a Direct3D-style light description
// ("Settings"), its diffuse colour and intensity, flicker and the shadow settings the
// rendering core's shadow passes read. So far it stores its members; the device light, the
// flicker and the fades come with the lighting work. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"
#include "scene/XPlacedObject.h"

class XLight : public XPlacedObject {
    QDV_DECLARE_TYPE(XLight, TypeId::XLight)

public:
    XLight();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetLightType() const { return m_settings.Get().type; }
    bool IsDirectional() const { return GetLightType() == D3DLIGHT_DIRECTIONAL; }
    bool CastsShadow() const { return m_shadowCaster; }

private:
    XTraitStruct<D3DLIGHT8EX> m_settings;
    XTraitColorFloat m_diffuse;
    XTraitFloat m_intensity;
    XTraitFloat m_flickerAmplitude;
    XTraitFloat m_flickerSpeed;
    XTraitFloat m_flickerSpeedRandomize;
    XTraitbool m_linearFalloff;
    XTraitbool m_shadowCaster;
    XTraitFloat m_shadowNearClip;
    XTraitFloat m_shadowFarClip;
    XTraitFloat m_directionalShadowArea;
    XTraitFloat m_shadowBias;
    XTraitFloat m_shadowSlopeBias;
    XTraitFloat m_shadowBlur;
    XTraitbool m_shadowDetailEnable;
    XTraitFloat m_shadowDetailZoom;
    XTraitFloat m_shadowDetailBlur;
    XTraitVec3 m_shadowDetailTargetOffset;
    XTraitFloat m_fadeClipNear;
    XTraitFloat m_fadeClipFar;
};
