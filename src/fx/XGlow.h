#pragma once
// XGlow, the glow pass: the glowing parts of the scene drawn into a target of their own,
// blurred twice at a quarter of the screen and laid over the picture. Its effect file is
// "Glow" (PostProcessEffect.h says what Init and Release do). Game thread only.

#include "fx/PostProcessEffect.h"

class XScene;

class XGlow final : public BaseGlow {
public:
    bool Init() override;
    void Release() override;
    void LoadEffect() override;

    // Captures the scene, draws the glow target, blurs it (scale, bloom) and combines it with
    // the ratio; nothing while the pass is not ready.
    void PreProcess(XScene& scene, float scale, float bloom, float ratio);
    // The same over an interface picture: no world items glow there, so the glow target stays
    // black (the scene's lists may still hold the last world frame's items).
    void PreProcessScreen(float scale, float bloom, float ratio);
    void PostProcess(XScene& scene, float scale, float bloom, float ratio);
    // The glow target cleared to black, the largest glow depth measured, and the scene's
    // lists drawn in the glow pass into it.
    void RenderGlow(XScene& scene);

    // 1.1 x the largest squared camera distance of an opaque glowing item this frame.
    float GetLargestGlowDepth() const { return m_largestGlowDepth; }
    GfxTexture* GetGlowTarget() const { return m_glowTarget; }

private:
    GfxTexture* m_glowTarget = nullptr;
    GfxSurface* m_glowSurface = nullptr;
    float m_largestGlowDepth = 0.0f;
};
