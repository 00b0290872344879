#pragma once
// XDepthOfField, the depth-of-field composite: the scene copy scaled down to a quarter, blurred
// with a 13-tap Gaussian, and mixed with the sharp picture by the depth the material effects
// wrote (their DOF_* parameters). Effect file "DepthOfField". Game thread only.

#include "fx/PostProcessEffect.h"

constexpr int kDepthOfFieldTaps = 13;

class XDepthOfField final : public PostProcessEffect {
public:
    void LoadEffect() override;
    int GetDownsampleFactor() const override { return 4; }
    // Nothing while not ready.
    void Process();

    // The taps (dx, dy) with |dx| + |dy| <= 2, dx outer and dy inner from -2 to 2, as offsets
    // of a w x h source, and their Gaussian weights normalised to sum 1 (four equal
    // components each).
    static void ComputeBlurTaps(uint32_t width, uint32_t height, float (&offsets)[kDepthOfFieldTaps][4],
                                float (&weights)[kDepthOfFieldTaps][4]);

private:
    GfxEffectHandle m_depthOfField = 0, m_gaussBlur = 0, m_downScale = 0;
    GfxEffectHandle m_pixelSizeLow = 0, m_pixelSizeHigh = 0, m_sampleOffsets = 0, m_sampleWeights = 0;
};
