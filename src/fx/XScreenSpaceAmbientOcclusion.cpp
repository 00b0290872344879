/*
 * Turns scene depth into an occlusion picture in two steps that the caller runs in order:
 * RenderDepthBuffer fills the full and half-size depth targets, then Composite reads them, writes
 * the occlusion target and blurs it over the picture. During the depth step the scene calls back
 * into RenderObjectDepth for its meshes, because the object installs itself as XEffect's depth
 * renderer. Both steps share one effect and one depth surface, and do nothing until Init has set
 * m_initialised.
 */
#include "fx/XScreenSpaceAmbientOcclusion.h"

#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XEffect.h"
#include "render/XEffectSteps.h"
#include "render/XEffectView.h"
#include "render/XGraphics.h"
#include "render/XRenderTexture.h"
#include "render/XTexture.h"
#include "scene/XScene.h"

namespace {

// A texture whose surface cannot be had is given back as well, so the caller gets a full pair or
// false.
bool CreateFloatTarget(uint32_t width, uint32_t height, GfxTexture** texture, GfxSurface** surface)
{
    *texture = nullptr;
    *surface = nullptr;
    // A zero side is refused before the device is asked; Init can pass one, since a back buffer 1
    // pixel wide halves to 0.
    if (width == 0 || height == 0 ||
        GfxFailed(g_pGfxDevice->CreateTexture(width, height, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_R32F,
                                              GFX_POOL_DEFAULT, texture)) || !*texture) {
        *texture = nullptr;
        return false;
    }
    if (GfxFailed((*texture)->GetSurfaceLevel(0, surface)) || !*surface) {
        *surface = nullptr;
        GfxRelease(*texture);
        return false;
    }
    return true;
}

} // namespace

void XScreenSpaceAmbientOcclusion::LoadEffect()
{
    // Handles are looked up once here, so the drawing code sets values without searching by name.
    LoadEffectFile("ScreenSpaceAmbientOcclusion");
    m_ssao = Technique("ScreenSpaceAmbientOcclusion");
    m_blur = Technique("ScreenSpaceAmbientOcclusionBlur");
    m_backProject = Technique("BackProjectDepthToCameraSpace");
    m_depthRender = Technique("DepthRender");
    m_screenTexture = Parameter("ScreenTexture");
    m_depthTexture = Parameter("DepthTexture");
    m_linearDepthTexture = Parameter("LinearDepthTexture");
    m_noiseTexture = Parameter("NoiseTexture");
    m_occluderRadius = Parameter("fOccluderRadius");
    m_falloffRadius = Parameter("fFalloffRadius");
    m_inverseProjection = Semantic("INVERSEPROJECTION");
    m_projection = Semantic("PROJECTION");
    m_view = Semantic("VIEW");
    m_world = Semantic("WORLD");
    m_worldViewProj = Semantic("WORLDVIEWPROJ");
    m_occluders = Semantic("OCCLUDERS");
    m_blurScale = Semantic("BLURSCALE");
    m_screenWidth = Semantic("SCREENWIDTH");
    m_screenHeight = Semantic("SCREENHEIGHT");
    m_farZ = Semantic("FARZ");
}

bool XScreenSpaceAmbientOcclusion::Init()
{
    // Targets of an earlier Init go first, because the calls below overwrite their pointers.
    ReleaseOwn();
    if (!PostProcessEffect::Init())
        return false;
    uint32_t width = 0, height = 0;
    GetBackBufferSize(width, height);
    if (!CreateFloatTarget(width, height, &m_depth, &m_depthSurface)) {
        ReleaseOwn();
        return false;
    }
    // The result is not tested here but through m_halfDepth below. A 1920 x 1080 back buffer gives
    // 960 x 540.
    CreateFloatTarget(width / 2, height / 2, &m_halfDepth, &m_halfDepthSurface);
    // One full-size depth surface is bound with both depth targets and the occlusion target; being
    // larger, it also fits the half-size one.
    if (GfxFailed(g_pGfxDevice->CreateDepthStencilSurface(width, height, GFX_FMT_D24S8, &m_depthStencil)))
        m_depthStencil = nullptr;
    XEffect::LoadTexture(&m_noise, "noise", RESOURCE_PATH_TEXTURES);
    CreateTarget(&m_occlusion, &m_occlusionSurface, 1);
    // The noise texture is not required: without it Composite binds null and still draws.
    m_initialised = m_halfDepth && m_depthStencil && m_occlusion;
    if (!m_initialised)
        ReleaseOwn();
    return m_initialised;
}

void XScreenSpaceAmbientOcclusion::ReleaseOwn()
{
    GfxRelease(m_depthSurface);
    GfxRelease(m_depth);
    GfxRelease(m_halfDepthSurface);
    GfxRelease(m_halfDepth);
    GfxRelease(m_depthStencil);
    GfxRelease(m_occlusionSurface);
    GfxRelease(m_occlusion);
    m_noise = nullptr;  // the resource manager's
    m_initialised = false;
}

void XScreenSpaceAmbientOcclusion::Release()
{
    ReleaseOwn();
    PostProcessEffect::Release();
}

void XScreenSpaceAmbientOcclusion::DrawDepth(XScene& scene, GfxSurface* surface)
{
    XRenderTargetBinding binding;
    binding.Bind(surface, m_depthStencil);
    // All bits set clears the R32F target to 1.0, so pixels that no mesh covers read as the
    // farthest depth.
    g_pGfxDevice->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFFFFFFFFu, 1.0f, 0);
    m_effect->SetTechnique(m_depthRender);
    g_pGfxDevice->BeginScene();
    // The previous renderer is put back after the pass, otherwise later depth draws would still
    // come to this object.
    XEffectPartRenderer* previous = XEffect::s_pDepthRenderer;
    XEffect::s_pDepthRenderer = this;
    scene.RenderPass(3, 2);
    XEffect::s_pDepthRenderer = previous;
    g_pGfxDevice->EndScene();
    binding.Restore();
}

void XScreenSpaceAmbientOcclusion::RenderDepthBuffer(XScene& scene)
{
    if (!m_initialised || !g_pGfxDevice)
        return;
    // The half-size picture is a second drawing of the scene, not a reduction of the first, so the
    // meshes are submitted twice.
    DrawDepth(scene, m_depthSurface);
    DrawDepth(scene, m_halfDepthSurface);
}

void XScreenSpaceAmbientOcclusion::RenderObjectDepth(const Mat4& world, XRenderableMesh& mesh, int part)
{
    if (!m_effect)
        return;
    (void)part;
    const Mat4 worldViewProj = world * XEffectSteps::View().GetViewProjection();
    m_effect->SetMatrix(m_worldViewProj, &worldViewProj.m[0][0]);
    uint32_t width = 0, height = 0;
    // The size is that of the scene copy, so the shader gets the same width and height in the full
    // and the half-size pass.
    GetSize(m_sceneCopy, width, height);
    m_effect->SetFloat(m_screenWidth, static_cast<float>(width));
    m_effect->SetFloat(m_screenHeight, static_cast<float>(height));
    m_effect->SetFloat(m_farZ, m_farDistance);
    if (XGraphics* graphics = g_pGraphics) {
        graphics->SetRenderStateBlock(0);
        graphics->SetBlendMode(-1, true);
        graphics->SetRenderState(XRS_CULLMODE, GFX_CULL_CCW);
    }
    uint32_t passes = 0;
    // With DONOTSAVESTATE the effect does not put device states back at End, so whatever draws
    // next has to set its own.
    if (GfxSucceeded(m_effect->Begin(&passes, GFX_FX_DONOTSAVESTATE))) {
        for (uint32_t pass = 0; pass < passes; ++pass)
            XEffectSteps::DrawPass(m_effect, static_cast<int>(pass), mesh);
        m_effect->End();
    }
    for (GfxEffectHandle texture : {m_screenTexture, m_depthTexture, m_linearDepthTexture, m_noiseTexture})
        m_effect->SetTexture(texture, nullptr);
}

void XScreenSpaceAmbientOcclusion::Composite()
{
    if (!m_initialised || !g_pGfxDevice)
        return;
    CaptureScene();
    SetFullScreenStates();
    RestoreTargets();
    XRenderTargetBinding binding;
    binding.Bind(m_occlusionSurface, m_depthStencil);
    g_pGfxDevice->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFFFFFFFFu, 1.0f, 0);

    m_effect->SetTexture(m_screenTexture, m_sceneCopy);
    m_effect->SetTexture(m_depthTexture, m_depth);
    m_effect->SetTexture(m_linearDepthTexture, m_halfDepth);
    m_effect->SetTexture(m_noiseTexture, m_noise ? m_noise->GetD3DTexture(0) : nullptr);
    // Clamping keeps samples taken past the screen edge from wrapping round to the opposite side.
    for (int stage = 0; stage < 4; ++stage) {
        g_pGfxDevice->SetSamplerState(static_cast<uint32_t>(stage), GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
        g_pGfxDevice->SetSamplerState(static_cast<uint32_t>(stage), GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    }
    RunTechnique(m_ssao);
    // The inputs are unbound before the targets change back, so no stage still holds a depth
    // texture when it is next drawn into.
    for (int stage = 0; stage < 4; ++stage)
        g_pGfxDevice->SetTexture(static_cast<uint32_t>(stage), nullptr);
    binding.Restore();

    // The blur runs only after Restore, because m_occlusion cannot be read while it is still the
    // bound target.
    m_effect->SetFloat(m_blurScale, kBlurScale);
    m_effect->SetTexture(m_screenTexture, m_occlusion);
    g_pGfxDevice->SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    g_pGfxDevice->SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    RunTechnique(m_blur);
    m_effect->SetTexture(m_screenTexture, nullptr);
}
