#pragma once
// XPostProcessMgr, the device's shadow maps and post-processing passes: three shadow maps
// (dynamic, static, detail), ambient occlusion (made without Init), depth of field, fake HDR
// and glow, made in that order when the device's effects are made (it is the effects'
// XDeviceEffectSet while installed) and released shadow maps first, then ambient occlusion,
// depth of field, fake HDR and glow. The world render reaches it through its host; the
// values the camera and the light give come in as arguments. Game thread only.

#include "core/TAutoPtr.h"
#include "fx/XDepthOfField.h"
#include "fx/XFakeHdr.h"
#include "fx/XGlow.h"
#include "fx/XScreenSpaceAmbientOcclusion.h"
#include "fx/XShadowMap.h"
#include "render/XEffect.h"
#include "render/XEffectView.h"
#include "scene/XSceneHost.h"

// What the world render's passes take from the current camera (its traits' defaults without
// one).
struct XPostProcessCamera {
    Vec3 position;
    float farClip = 3000.0f;
    float glowScale = 3.0f;       // "Cam.Glow.Scale"
    float glowBloom = 0.5f;       // "Cam.Glow.Bloom"
    float glowRatio = 0.0f;       // "Cam.Glow.Blend Ratio"
    float hdrBloomScale = 1.5f;   // "Cam.HDR.Bloom Scale"
    float hdrHotLevel = 0.5f;     // "Cam.HDR.Hot Level"
    float hdrRatio = 0.0f;        // "Cam.HDR.Blend Ratio"
};

class XPostProcessMgr final : public XDeviceEffectSet {
public:
    enum ShadowMapIndex { kDynamic, kStatic, kDetail, kShadowMapCount };

    XPostProcessMgr() = default;
    ~XPostProcessMgr() override;

    // Becomes the effects' device set (made now when the effects are loaded already).
    void Install();
    void Uninstall();
    void Create() override;
    void Release() override;
    bool IsCreated() const { return m_created; }

    // The shadow maps of the main light (null: none casts): the static one (mask 1), and the
    // dynamic one (mask 2) with the detail one from the light's copy aimed at
    // 'cameraPosition' when the light asks for it.
    void RenderStaticShadowMap(XScene& scene, const XLight* mainLight);
    void RenderDynamicShadowMaps(XScene& scene, const XLight* mainLight, const Vec3& cameraPosition);
    // What the effects sample while the dynamic map holds a picture; null otherwise.
    const XEffectShadowMaps* GetShadowMaps() const;
    // The range the glow mask is drawn to: the square root of the glow's largest glow depth.
    float GetGlowRange() const;

    // The glow pass of the world render with the camera's scale, bloom and ratio.
    void RunGlow(XScene& scene, float scale, float bloom, float ratio);
    // One of the world render's passes (the shadow maps of the scene's main light, ambient
    // occlusion, glow, depth of field, fake HDR); the refraction steps are not these.
    void RunPass(XScene& scene, XSceneHost::RenderPass pass, const XPostProcessCamera& camera);
    // A menu screen's passes over the interface picture: glow with its scale, range and
    // ratio, then fake HDR with its bloom scale, hot level and ratio.
    void RunScreenGlow(float scale, float range, float ratio);
    void RunScreenHdr(float bloomScale, float hotLevel, float ratio);

    XShadowMap* GetShadowMap(int index) const { return m_shadowMaps[index].Get(); }
    XScreenSpaceAmbientOcclusion* GetAmbientOcclusion() const { return m_ambientOcclusion.Get(); }
    XDepthOfField* GetDepthOfField() const { return m_depthOfField.Get(); }
    XFakeHdr* GetFakeHdr() const { return m_fakeHdr.Get(); }
    XGlow* GetGlow() const { return m_glow.Get(); }

    // The installed manager, or null.
    static XPostProcessMgr* Get() { return s_installed; }

private:
    TAutoPtr<XShadowMap> m_shadowMaps[kShadowMapCount];
    TAutoPtr<XScreenSpaceAmbientOcclusion> m_ambientOcclusion;
    TAutoPtr<XDepthOfField> m_depthOfField;
    TAutoPtr<XFakeHdr> m_fakeHdr;
    TAutoPtr<XGlow> m_glow;
    // Traces the first picture each map and the glow draw after being made.
    void TraceFirstDraws();

    XEffectShadowMaps m_maps;
    bool m_created = false;
    bool m_tracedMaps[kShadowMapCount] = {};
    bool m_tracedGlow = false;

    static XPostProcessMgr* s_installed;
};
