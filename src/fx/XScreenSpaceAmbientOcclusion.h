#pragma once
// XScreenSpaceAmbientOcclusion, the ambient-occlusion pass: the scene's depth drawn at full and
// half size, the occlusion computed from it with a noise texture and blurred over the picture.
// The graphics device makes the object without Init, so both passes draw nothing until an
// engine setting initialises it. Init makes, after the base targets, the two R32F depth
// targets, a D24S8 depth surface, the occlusion target and the "noise" texture; a failure
// leaves the object uninitialised. While its depth pass runs it is the part renderer the
// effects hand render kind 2 to (RenderObjectDepth). Game thread only.

#include "core/XMatrix.h"
#include "fx/PostProcessEffect.h"
#include "render/XRenderableMesh.h"

class XScene;
class XTextureBase;

class XScreenSpaceAmbientOcclusion final : public PostProcessEffect, public XEffectPartRenderer {
public:
    bool Init() override;
    void Release() override;
    void LoadEffect() override;
    int GetDownsampleFactor() const override { return 1; }

    bool IsInitialised() const { return m_initialised; }
    // The camera's far distance the depth pass writes against ("FARZ").
    void SetFarDistance(float farDistance) { m_farDistance = farDistance; }

    void RenderDepthBuffer(XScene& scene);
    void Composite();
    void RenderObjectDepth(const Mat4& world, XRenderableMesh& mesh, int part);
    void RenderPart(const Mat4& world, XRenderableMesh& mesh, int part) override
    {
        RenderObjectDepth(world, mesh, part);
    }

    GfxTexture* GetDepthTarget() const { return m_depth; }
    GfxTexture* GetOcclusionTarget() const { return m_occlusion; }

    static constexpr float kBlurScale = 0.0025f;

private:
    void ReleaseOwn();
    // One pass of the scene's depth into 'surface' with the object's depth surface.
    void DrawDepth(XScene& scene, GfxSurface* surface);

    GfxEffectHandle m_ssao = 0, m_blur = 0, m_backProject = 0, m_depthRender = 0;
    GfxEffectHandle m_screenTexture = 0, m_depthTexture = 0, m_linearDepthTexture = 0, m_noiseTexture = 0;
    GfxEffectHandle m_occluderRadius = 0, m_falloffRadius = 0;
    GfxEffectHandle m_inverseProjection = 0, m_projection = 0, m_view = 0, m_world = 0, m_worldViewProj = 0,
                    m_occluders = 0, m_blurScale = 0, m_screenWidth = 0, m_screenHeight = 0, m_farZ = 0;
    GfxTexture* m_depth = nullptr;
    GfxSurface* m_depthSurface = nullptr;
    GfxTexture* m_halfDepth = nullptr;
    GfxSurface* m_halfDepthSurface = nullptr;
    GfxSurface* m_depthStencil = nullptr;
    GfxTexture* m_occlusion = nullptr;
    GfxSurface* m_occlusionSurface = nullptr;
    XTextureBase* m_noise = nullptr;
    float m_farDistance = 3000.0f;
    bool m_initialised = false;
};
