/*
 * Blurs a reduced copy of the scene and mixes it with the sharp picture. Process captures the
 * scene, scales it into target A, blurs A into target B, restores the saved targets and composites
 * the scene copy with B. Each step reads what the one before wrote, so their order is fixed. The
 * scene must be finished and bound as render target 0 when Process is called.
 */
#include "fx/XDepthOfField.h"

#include "core/XGlobalManagers.h"
#include "render/XGraphics.h"

#include <cmath>
#include <cstdlib>

void XDepthOfField::LoadEffect()
{
    // Comes first because the lookups below ask the effect it loads.
    LoadEffectFile("DepthOfField");
    m_depthOfField = Technique("DepthOfField");
    m_gaussBlur = Technique("GaussBlur5x5");
    m_downScale = Technique("DownScale4x4");
    m_pixelSizeLow = Parameter("g_vPixelSizeLow");
    m_pixelSizeHigh = Parameter("g_vPixelSizeHigh");
    m_sampleOffsets = Parameter("g_avSampleOffsets");
    m_sampleWeights = Parameter("g_avSampleWeights");
}

// The diamond keeps 13 of the 25 grid points (1 centre, 4 at distance 1, 8 further out), which
// must equal kDepthOfFieldTaps or the arrays overrun.
void XDepthOfField::ComputeBlurTaps(uint32_t width, uint32_t height, float (&offsets)[kDepthOfFieldTaps][4],
                                    float (&weights)[kDepthOfFieldTaps][4])
{
    const float w = width ? static_cast<float>(width) : 1.0f;
    const float h = height ? static_cast<float>(height) : 1.0f;
    const float norm = 1.0f / std::sqrt(2.0f * 3.14159265358979f);
    int index = 0;
    float total = 0.0f;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            if (std::abs(dx) + std::abs(dy) > 2)
                continue;
            offsets[index][0] = static_cast<float>(dx) / w;
            offsets[index][1] = static_cast<float>(dy) / h;
            offsets[index][2] = offsets[index][3] = 0.0f;
            const float weight = norm * std::exp(-static_cast<float>(dx * dx + dy * dy) / 2.0f);
            for (float& c : weights[index])
                c = weight;
            total += weight;
            ++index;
        }
    }
    // Dividing by the sum keeps the brightness unchanged and cancels norm. The centre ends near
    // 0.184, its direct neighbours near 0.112, the diagonals near 0.068 and the outer tips near
    // 0.025.
    for (auto& weight : weights)
        for (float& c : weight)
            c = c / total * 1.0f;
}

void XDepthOfField::Process()
{
    // m_ready also guarantees a loaded effect, which is why m_effect is used below without a test.
    if (!m_ready) {
        ReportNotReady("XDepthOfField");
        return;
    }
    XGraphics* graphics = g_pGraphics;
    CaptureScene();
    SetFullScreenStates();

    SetTarget(m_targetASurface);
    uint32_t sw = 0, sh = 0;
    GetSize(m_sceneCopy, sw, sh);
    float offsets4x4[16][4];
    ComputeSampleOffsets4x4(sw, sh, offsets4x4);
    m_effect->SetFloatArray(m_sampleOffsets, &offsets4x4[0][0], 64);
    if (graphics)
        graphics->SetTexture(0, m_sceneCopy);
    SetSamplerStates(0, kPostFilterPoint);
    RunTechnique(m_downScale);

    // Target A has to be replaced as render target before it is bound as a texture.
    SetTarget(m_targetBSurface);
    uint32_t w = 0, h = 0;
    GetSize(m_targetA, w, h);
    float offsets[kDepthOfFieldTaps][4];
    float weights[kDepthOfFieldTaps][4];
    ComputeBlurTaps(w, h, offsets, weights);
    // Both techniques share this parameter, so the offsets of the downscale are overwritten here
    // and must be set again each frame.
    m_effect->SetFloatArray(m_sampleOffsets, &offsets[0][0], kDepthOfFieldTaps * 4);
    m_effect->SetFloatArray(m_sampleWeights, &weights[0][0], kDepthOfFieldTaps * 4);
    if (graphics)
        graphics->SetTexture(0, m_targetA);
    SetSamplerStates(0, kPostFilterLinear);
    RunTechnique(m_gaussBlur);

    // Brings back the caller's target, so the composite lands in the picture that was captured.
    RestoreTargets();
    const float width = sw ? static_cast<float>(sw) : 1.0f;
    const float height = sh ? static_cast<float>(sh) : 1.0f;
    const float low[4] = {0.25f / width, 0.25f / height, 0.0f, 0.0f};
    const float high[3] = {1.0f / width, 1.0f / height, 0.0f};
    m_effect->SetVector(m_pixelSizeLow, low);
    m_effect->SetFloatArray(m_pixelSizeHigh, high, 3);
    if (graphics) {
        graphics->SetTexture(0, m_sceneCopy);
        graphics->SetTexture(1, m_targetB);
    }
    SetSamplerStates(0, kPostFilterPoint);
    SetSamplerStates(1, kPostFilterPoint);
    RunTechnique(m_depthOfField);
    if (graphics) {
        graphics->SetTexture(0, nullptr);
        graphics->SetTexture(1, nullptr);
    }
}
