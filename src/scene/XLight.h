#pragma once
// XLight, a dynamic light placed in the world: a Direct3D-style light description
// ("Settings") that the rendering core reads as the device light, its diffuse colour and
// intensity, flicker, fades in and out, and the shadow settings the rendering core's shadow
// passes read. The device light follows the object: its position, and its direction along the
// object's local -Z. Colours sent to the device never go below 0. The rendering core reads the
// light through XRenderLight: enabled while visible and not marked for deletion, with the
// device light as its description. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"
#include "render/XRenderLight.h"
#include "scene/XPlacedObject.h"

class XLight : public XPlacedObject, public XRenderLight {
    QDV_DECLARE_TYPE(XLight, TypeId::XLight)

public:
    XLight();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetLightType() const { return m_settings.Get().type; }
    bool IsDirectional() const { return GetLightType() == D3DLIGHT_DIRECTIONAL; }
    bool CastsShadow() const { return m_shadowCaster; }
    // what the shadow maps read
    float GetShadowNearClip() const { return m_shadowNearClip; }
    float GetShadowFarClip() const { return m_shadowFarClip; }
    float GetDirectionalShadowArea() const { return m_directionalShadowArea; }
    float GetShadowSlopeBias() const { return m_shadowSlopeBias; }
    bool IsShadowDetailEnabled() const { return m_shadowDetailEnable; }
    float GetShadowDetailZoom() const { return m_shadowDetailZoom; }
    Vec3 GetShadowDetailTargetOffset() const { return m_shadowDetailTargetOffset.Get(); }
    bool HasLinearFalloff() const { return m_linearFalloff; }
    // The device light: the description with the current diffuse, specular and placement.
    const D3DLIGHT8EX& GetDeviceLight() const { return m_settings.Get(); }
    const XColorFloat& GetCurrentColour() const { return m_currentColour; }
    const XColorFloat& GetCurrentSpecular() const { return m_currentSpecular; }
    bool IsFading() const { return m_fade.active; }

    void OnTraitChanged(void* member) override;
    void CopyLinksFrom(const XSceneObject& source) override;
    // The fade, then the flicker, then the device light's placement.
    void Update() override;
    void AddFrameState(XFrameHasher& hasher) const override;

    // what the rendering core reads
    bool IsLightEnabled() const override;
    // The device light, its colours clamped at 0.
    const XRenderLightDesc& GetLightDesc() const override;
    Vec3 GetLightPosition() const override { return m_settings.Get().position; }
    bool IsShadowCaster() const override { return m_shadowCaster; }
    XRenderShadowSettings GetShadowSettings() const override;

    // Back to 'placement' with every member at its default, as a light of 'lightType'.
    void Setup(const XPlacement& placement, int lightType);
    // A fade of 'duration' seconds of game time, in (made visible) or out. A fade-out ends
    // hidden, or marked for deletion with 'removeWhenDone'; 'instantOff' darkens the light
    // for the first frame.
    void StartFade(float duration, bool fadeIn, bool removeWhenDone, bool instantOff);
    // What an impact light takes from its ammunition: the description, the flicker amplitude and
    // speed, the intensity and the shadow flag. The caller applies the traits after.
    void SetImpactSettings(const D3DLIGHT8EX& settings, float flicker, float flickerSpeed, float intensity,
                           bool shadowCaster);
    // Current colour from "Settings.Diffuse", device diffuse from it and the intensity,
    // specular from the description.
    void ApplySettings();
    void UpdateDeviceLight();
    void SetDeviceDiffuse(const XColorFloat& colour);

private:
    struct Fade {
        bool active = false;
        bool removeWhenDone = false;
        bool instantOff = false;
        float duration = 0.0f;  // positive fades in, negative fades out
        float start = 0.0f;
    };

    void UpdateFade(bool& endsFrame);
    void UpdateFlicker();

    mutable XRenderLightDesc m_renderDesc;
    XColorFloat m_currentColour{1.0f, 1.0f, 1.0f, 1.0f};
    XColorFloat m_baseSpecular{0.5f, 0.5f, 0.5f, 1.0f};
    XColorFloat m_currentSpecular{0.5f, 0.5f, 0.5f, 1.0f};
    float m_flickerPhase = 0.0f;
    float m_flickerFactor = 1.0f;
    Fade m_fade;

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
