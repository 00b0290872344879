/*
 * Runs the bright pass, one blur and the combine in a fixed order, each step working on what the
 * step before it drew.
 */
#include "fx/XFakeHdr.h"

void XFakeHdr::LoadEffect()
{
    LoadEffectFile("FakeHdr");
    BaseGlow::LoadEffect();
    m_luminance = Parameter("Luminance");
}

void XFakeHdr::Process(float bloomScale, float bloomRange, float hotLevel, float blendRatio)
{
    if (!m_ready) {
        ReportNotReady("XFakeHdr");
        return;
    }
    CaptureScene();
    SetFullScreenStates();
    // A hot level of 5 reaches the effect as 0.5.
    const float luminance[4] = {hotLevel / 10.0f, 0.0f, 0.0f, 0.0f};
    m_effect->SetVector(m_luminance, luminance);
    BrightPass(m_sceneCopy, m_targetASurface);
    BloomPass(bloomScale, bloomRange, m_targetA, m_targetBSurface);
    RestoreTargets();
    Combine(blendRatio);
}
