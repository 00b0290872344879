/*
 * Provides the shared machinery of full-screen passes and the bloom steps built on it. Init loads
 * the effect and makes a full-size scene copy and two reduced targets; the pass may draw only if
 * all of that worked. In a frame, CaptureScene saves the current targets and copies the picture,
 * the steps draw quads between the work targets, and RestoreTargets puts the saved targets back.
 * Device, sampler and texture settings stay as the steps leave them. BaseGlow adds the bright,
 * bloom and combine steps, which pass their pictures on through these textures.
 */
#include "fx/PostProcessEffect.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XEffect.h"
#include "render/XGraphics.h"

// A subclass is already destroyed here, so its override of Release cannot run; whatever it adds
// must be freed in its own destructor.
PostProcessEffect::~PostProcessEffect()
{
    PostProcessEffect::Release();
}

bool PostProcessEffect::Init()
{
    LoadEffect();
    // The first failure stops the chain, and targets made before it are kept until Release.
    // CreateTarget overwrites the pointers without releasing them, so Release must come before
    // another Init.
    const bool made = CreateTarget(&m_sceneCopy, &m_sceneCopySurface, 1) &&
                      CreateTarget(&m_targetA, &m_targetASurface, GetDownsampleFactor()) &&
                      CreateTarget(&m_targetB, &m_targetBSurface, GetDownsampleFactor());
    m_ready = made && m_effect != nullptr;
    return m_ready;
}

void PostProcessEffect::Release()
{
    GfxRelease(m_effect);
    GfxRelease(m_sceneCopySurface);
    GfxRelease(m_sceneCopy);
    GfxRelease(m_targetASurface);
    GfxRelease(m_targetA);
    GfxRelease(m_targetBSurface);
    GfxRelease(m_targetB);
    GfxRelease(m_savedTarget);
    GfxRelease(m_savedDepth);
    m_ready = false;
}

// Measures whatever is bound as render target 0, so the back buffer has to be bound while Init
// runs. GetRenderTarget hands out a reference, which is given back once the description is copied.
bool PostProcessEffect::GetBackBufferSize(uint32_t& width, uint32_t& height)
{
    width = height = 0;
    GfxSurface* target = nullptr;
    if (!g_pGfxDevice || GfxFailed(g_pGfxDevice->GetRenderTarget(0, &target)) || !target)
        return false;
    const GfxSurfaceDesc desc = target->GetDesc();
    target->Release();
    width = desc.width;
    height = desc.height;
    return true;
}

void PostProcessEffect::GetSize(GfxTexture* texture, uint32_t& width, uint32_t& height)
{
    width = height = 0;
    GfxSurfaceDesc desc;
    if (texture && GfxSucceeded(texture->GetLevelDesc(0, desc))) {
        width = desc.width;
        height = desc.height;
    }
}

bool PostProcessEffect::CreateTarget(GfxTexture** texture, GfxSurface** surface, int divisor)
{
    *texture = nullptr;
    *surface = nullptr;
    uint32_t width = 0, height = 0;
    if (divisor <= 0 || !GetBackBufferSize(width, height))
        return false;
    // Whole-number division: 1280 x 720 by 4 gives 320 x 180, while a side under 4 gives 0 and is
    // refused below.
    width /= static_cast<uint32_t>(divisor);
    height /= static_cast<uint32_t>(divisor);
    if (width == 0 || height == 0)
        return false;
    if (GfxFailed(g_pGfxDevice->CreateTexture(width, height, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8,
                                              GFX_POOL_DEFAULT, texture)) || !*texture) {
        *texture = nullptr;
        return false;
    }
    if (GfxFailed((*texture)->GetSurfaceLevel(0, surface)) || !*surface) {
        *surface = nullptr;
        // A texture without its surface is of no use to the passes, so it is given back and the
        // caller sees both pointers null.
        GfxRelease(*texture);
        return false;
    }
    return true;
}

void PostProcessEffect::CaptureScene()
{
    if (!g_pGfxDevice)
        return;
    // Drops what an earlier capture saved if no RestoreTargets followed it; the calls below
    // overwrite both pointers.
    GfxRelease(m_savedTarget);
    GfxRelease(m_savedDepth);
    if (GfxFailed(g_pGfxDevice->GetRenderTarget(0, &m_savedTarget)))
        m_savedTarget = nullptr;
    if (GfxFailed(g_pGfxDevice->GetDepthStencilSurface(&m_savedDepth)))
        m_savedDepth = nullptr;
    // Null rectangles mean the whole surfaces. Both have the same size as long as the target
    // matches the one Init measured, so point filtering copies pixel for pixel.
    if (m_savedTarget && m_sceneCopySurface)
        g_pGfxDevice->StretchRect(m_savedTarget, nullptr, m_sceneCopySurface, nullptr, GFX_TEXF_POINT);
}

void PostProcessEffect::RestoreTargets()
{
    if (!g_pGfxDevice)
        return;
    if (m_savedTarget)
        g_pGfxDevice->SetRenderTarget(0, m_savedTarget);
    // Set even when null, which is what CaptureScene leaves when the device gave no depth surface.
    g_pGfxDevice->SetDepthStencilSurface(m_savedDepth);
    GfxRelease(m_savedTarget);
    GfxRelease(m_savedDepth);
}

void PostProcessEffect::SetTarget(GfxSurface* surface)
{
    if (g_pGfxDevice && surface)
        g_pGfxDevice->SetRenderTarget(0, surface);
}

// Without depth test and culling the quad covers every pixel, whatever its depth or winding.
// Nothing here restores the old states, so later drawing has to set its own.
void PostProcessEffect::SetFullScreenStates()
{
    XGraphics* graphics = g_pGraphics;
    if (!graphics)
        return;
    graphics->SetBlendMode(-1, false);
    graphics->SetRenderState(XRS_ZENABLE, 0);
    graphics->SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
}

void PostProcessEffect::SetSamplerStates(int stage, int filter)
{
    if (!g_pGfxDevice)
        return;
    // Any value other than kPostFilterPoint selects linear filtering.
    const uint32_t mode = filter == kPostFilterPoint ? GFX_TEXF_POINT : GFX_TEXF_LINEAR;
    const uint32_t sampler = static_cast<uint32_t>(stage);
    g_pGfxDevice->SetSamplerState(sampler, GFX_SAMP_MINFILTER, mode);
    g_pGfxDevice->SetSamplerState(sampler, GFX_SAMP_MAGFILTER, mode);
    // Clamping makes taps that fall outside the picture repeat its edge instead of wrapping to the
    // opposite side.
    g_pGfxDevice->SetSamplerState(sampler, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    g_pGfxDevice->SetSamplerState(sampler, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
}

// Targets, textures and parameters must be set beforehand. A handle of 0, which Technique returns
// for want of an effect, draws nothing.
void PostProcessEffect::RunTechnique(GfxEffectHandle technique)
{
    if (!m_effect || !technique)
        return;
    m_effect->SetTechnique(technique);
    uint32_t passes = 0;
    if (GfxFailed(m_effect->Begin(&passes, GFX_FX_DONOTSAVESTATE)))
        return;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        // EndPass belongs only to a pass that began, so a failed one is skipped whole and the rest
        // still run.
        if (GfxFailed(m_effect->BeginPass(pass)))
            continue;
        XEffect::DrawFullScreenQuad();
        m_effect->EndPass();
    }
    m_effect->End();
}

void PostProcessEffect::ComputeSampleOffsets4x4(uint32_t width, uint32_t height, float (&offsets)[16][4])
{
    // A size of 0 counts as 1 to avoid dividing by zero. At width 1280 the x offsets run from 2.5
    // / 1280 to 5.5 / 1280.
    const float w = width ? static_cast<float>(width) : 1.0f;
    const float h = height ? static_cast<float>(height) : 1.0f;
    int index = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x, ++index) {
            offsets[index][0] = (static_cast<float>(x) - 1.5f + 4.0f) / w;
            offsets[index][1] = (static_cast<float>(y) - 1.5f + 4.0f) / h;
            offsets[index][2] = 0.0f;
            offsets[index][3] = 0.0f;
        }
    }
}

void PostProcessEffect::LoadEffectFile(const char* name)
{
    GfxRelease(m_effect);
    m_effect = XEffect::LoadEffectFile(name);
}

// Handles belong to the loaded effect, so they have to be looked up again after each
// LoadEffectFile.
GfxEffectHandle PostProcessEffect::Parameter(const char* name) const
{
    return m_effect ? m_effect->GetParameterByName(0, name) : 0;
}

GfxEffectHandle PostProcessEffect::Semantic(const char* semantic) const
{
    return m_effect ? m_effect->GetParameterBySemantic(0, semantic) : 0;
}

GfxEffectHandle PostProcessEffect::Technique(const char* name) const
{
    return m_effect ? m_effect->GetTechniqueByName(name) : 0;
}

// The flag outlives Release, so an object that fails again after another Init stays silent.
void PostProcessEffect::ReportNotReady(const char* pass)
{
    if (m_reported)
        return;
    m_reported = true;
    TraceMessage("%s is off: its render targets could not be made", pass);
}

// ---- the bloom chain --------------------------------------------------------------------------

void BaseGlow::LoadEffect()
{
    m_drawScreen = Technique("DrawScreen");
    m_combine = Technique("Combine");
    m_bright = Technique("Bright");
    m_bloom = Technique("Bloom");
    m_sampleOffsets = Parameter("SampleOffsets");
    m_bloomParams = Parameter("BloomParams");
    m_bloomRange = Parameter("BloomRange");
    m_combineParams = Parameter("CombineParams");
}

// A null destination leaves the current target in place, because SetTarget ignores it.
void BaseGlow::BloomPass(float a, float b, GfxTexture* source, GfxSurface* destination)
{
    if (!m_effect)
        return;
    SetTarget(destination);
    uint32_t w = 0, h = 0;
    GetSize(source, w, h);
    const float params[4] = {w ? 1.0f / static_cast<float>(w) : 0.0f, h ? 1.0f / static_cast<float>(h) : 0.0f,
                             0.0f, a};
    m_effect->SetVector(m_bloomParams, params);
    m_effect->SetFloat(m_bloomRange, b);
    if (g_pGraphics)
        g_pGraphics->SetTexture(0, source);
    SetSamplerStates(0, kPostFilterLinear);
    RunTechnique(m_bloom);
}

void BaseGlow::BrightPass(GfxTexture* source, GfxSurface* destination)
{
    if (!m_effect)
        return;
    SetTarget(destination);
    uint32_t w = 0, h = 0;
    GetSize(source, w, h);
    float offsets[16][4];
    ComputeSampleOffsets4x4(w, h, offsets);
    // 64 floats are the 16 offsets of four components each.
    m_effect->SetFloatArray(m_sampleOffsets, &offsets[0][0], 64);
    if (g_pGraphics)
        g_pGraphics->SetTexture(0, source);
    SetSamplerStates(0, kPostFilterPoint);
    RunTechnique(m_bright);
}

// Draws into whatever target is bound, so the caller sets it first. The scene copy and target B
// must already hold their pictures.
void BaseGlow::Combine(float ratio)
{
    if (!m_effect)
        return;
    if (g_pGraphics) {
        g_pGraphics->SetTexture(0, m_sceneCopy);
        g_pGraphics->SetTexture(1, m_targetB);
    }
    SetSamplerStates(0, kPostFilterLinear);
    SetSamplerStates(1, kPostFilterLinear);
    const float combine[4] = {0.0f, 0.0f, 0.0f, ratio};
    m_effect->SetVector(m_combineParams, combine);
    uint32_t sw = 0, sh = 0, w = 0, h = 0;
    GetSize(m_sceneCopy, sw, sh);
    GetSize(m_targetB, w, h);
    auto inverse = [](uint32_t v, float k) { return v ? k / static_cast<float>(v) : 0.0f; };
    // Half a texel of the scene and a whole texel of target B: for 1280 x 720 and 320 x 180 the x
    // values are 0.5 / 1280 and 1 / 320.
    const float params[4] = {inverse(sw, 0.5f), inverse(sh, 0.5f), inverse(w, 1.0f), inverse(h, 1.0f)};
    m_effect->SetVector(m_bloomParams, params);
    RunTechnique(m_combine);
    // Unbinds both textures so that they are not still being sampled when they are next drawn
    // into.
    if (g_pGraphics) {
        g_pGraphics->SetTexture(0, nullptr);
        g_pGraphics->SetTexture(1, nullptr);
    }
}

void BaseGlow::DrawScreen(GfxTexture* texture)
{
    if (!m_effect)
        return;
    if (g_pGraphics)
        g_pGraphics->SetTexture(0, texture);
    SetSamplerStates(0, kPostFilterLinear);
    RunTechnique(m_drawScreen);
}
