#pragma once
// PostProcessEffect, the full-screen passes drawn over the rendered scene with their own effect
// files, and BaseGlow, the bloom chain glow and fake HDR share. Each pass owns its effect, a
// copy of the scene at full size and two work targets reduced by its downsample factor, all
// sized from the back buffer when Init runs. Init answers false when the effect loaded but a
// target could not be made (a back buffer too small for the reduced targets, or a device
// failure): the pass then stays off and draws nothing, and the first refusal is traced. A
// missing or bad effect file throws the effect loader's exception. Release frees everything;
// Init may run again afterwards (after a device reset). Game thread only.

#include "platform/gfx/GfxEffect.h"

#include <cstdint>

class GfxSurface;
class GfxTexture;

// Sampler filters of SetSamplerStates.
constexpr int kPostFilterPoint = 1;
constexpr int kPostFilterLinear = 2;

class PostProcessEffect {
public:
    PostProcessEffect() = default;
    PostProcessEffect(const PostProcessEffect&) = delete;
    PostProcessEffect& operator=(const PostProcessEffect&) = delete;
    virtual ~PostProcessEffect();

    virtual bool Init();
    virtual void Release();
    virtual void LoadEffect() {}
    virtual int GetDownsampleFactor() const { return 1; }

    // Whether Init made every target (the pass draws only then).
    bool IsReady() const { return m_ready; }
    GfxEffect* GetEffect() const { return m_effect; }
    GfxTexture* GetSceneCopy() const { return m_sceneCopy; }
    GfxTexture* GetTargetA() const { return m_targetA; }
    GfxTexture* GetTargetB() const { return m_targetB; }

    // One A8R8G8B8 render target of the back buffer's size divided by 'divisor', with its top
    // surface; false (and both null) when the size is zero or the device refuses.
    static bool CreateTarget(GfxTexture** texture, GfxSurface** surface, int divisor);
    // Saves render target 0 and the depth-stencil surface and copies the target into the
    // scene copy (point filtering).
    void CaptureScene();
    void RestoreTargets();
    static void SetTarget(GfxSurface* surface);
    static void SetFullScreenStates();
    static void SetSamplerStates(int stage, int filter);
    // Every pass of the technique over the full-screen quad, without saving device state.
    void RunTechnique(GfxEffectHandle technique);
    // 16 offsets, y outer and x inner from 0 to 3: ((x - 1.5 + 4) / width, (y - 1.5 + 4) / height).
    static void ComputeSampleOffsets4x4(uint32_t width, uint32_t height, float (&offsets)[16][4]);

    // The width and height of a texture's top level (0 without one).
    static void GetSize(GfxTexture* texture, uint32_t& width, uint32_t& height);
    // The width and height of render target 0; false without a device or target.
    static bool GetBackBufferSize(uint32_t& width, uint32_t& height);

protected:
    // Loads the named effect file (throws on failure).
    void LoadEffectFile(const char* name);
    GfxEffectHandle Parameter(const char* name) const;
    GfxEffectHandle Semantic(const char* semantic) const;
    GfxEffectHandle Technique(const char* name) const;
    // Traces that the pass is off, once per object.
    void ReportNotReady(const char* pass);

    GfxEffect* m_effect = nullptr;
    GfxTexture* m_sceneCopy = nullptr;
    GfxSurface* m_sceneCopySurface = nullptr;
    GfxTexture* m_targetA = nullptr;
    GfxSurface* m_targetASurface = nullptr;
    GfxTexture* m_targetB = nullptr;
    GfxSurface* m_targetBSurface = nullptr;
    GfxSurface* m_savedTarget = nullptr;
    GfxSurface* m_savedDepth = nullptr;
    bool m_ready = false;
    bool m_reported = false;
};

class BaseGlow : public PostProcessEffect {
public:
    void LoadEffect() override;
    int GetDownsampleFactor() const override { return 4; }
    // The scene copy and target B (linear) into the current target; "CombineParams" (0, 0, 0,
    // ratio) and "BloomParams" (0.5/W, 0.5/H, 1/w, 1/h).
    virtual void Combine(float ratio);
    virtual void DrawScreen(GfxTexture* texture);

    // "BloomParams" (1/w, 1/h, 0, a) of the source, "BloomRange" b, source on stage 0.
    void BloomPass(float a, float b, GfxTexture* source, GfxSurface* destination);
    // The bright pass into target B without "Luminance": "SampleOffsets" of the source's size.
    void BrightPass(GfxTexture* source, GfxSurface* destination);

protected:
    GfxEffectHandle m_drawScreen = 0, m_combine = 0, m_bright = 0, m_bloom = 0;
    GfxEffectHandle m_sampleOffsets = 0, m_bloomParams = 0, m_bloomRange = 0, m_combineParams = 0;
};
