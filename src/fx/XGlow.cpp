/*
 * Draws the glowing items into a target of their own, blurs that picture twice and combines it
 * with the scene. Both entry points share the same order: the scene is captured first, the glow
 * target is then filled or left black, and the two blurs pass through targets A and B before the
 * usual targets come back for the combine.
 */
#include "fx/XGlow.h"

#include "core/XGlobalManagers.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XEffect.h"
#include "render/XRenderItem.h"
#include "scene/XScene.h"

bool XGlow::Init()
{
    const bool base = BaseGlow::Init();
    // Tried even when the base failed; the pass is ready only if both succeeded.
    const bool glow = CreateTarget(&m_glowTarget, &m_glowSurface, 1);
    m_ready = base && glow;
    return m_ready;
}

void XGlow::Release()
{
    GfxRelease(m_glowSurface);
    GfxRelease(m_glowTarget);
    BaseGlow::Release();
}

void XGlow::LoadEffect()
{
    LoadEffectFile("Glow");
    BaseGlow::LoadEffect();
}

void XGlow::RenderGlow(XScene& scene)
{
    if (!g_pGfxDevice)
        return;
    SetTarget(m_glowSurface);
    g_pGfxDevice->Clear(GFX_CLEAR_TARGET, 0, 1.0f, 0);
    float largest = 0.0f;
    for (const XRenderItem* item : scene.GetQueues().sortedOpaque)
        if (item && item->effect && item->effect->IsGlowEnabled() && item->depth > largest)
            largest = item->depth;
    // Depths are squared, so 100 (10 units away) becomes 110, about 10.5 units. With no glowing
    // opaque item it is 0.
    m_largestGlowDepth = largest * 1.1f;
    scene.RenderList(3, 1);
}

void XGlow::PreProcess(XScene& scene, float scale, float bloom, float ratio)
{
    if (!m_ready) {
        ReportNotReady("XGlow");
        return;
    }
    CaptureScene();
    RenderGlow(scene);
    SetFullScreenStates();
    BloomPass(scale, bloom, m_glowTarget, m_targetASurface);
    // Reads what the first blur wrote, so the order of the two calls matters.
    BloomPass(scale, bloom, m_targetA, m_targetBSurface);
    RestoreTargets();
    Combine(ratio);
}

void XGlow::PreProcessScreen(float scale, float bloom, float ratio)
{
    if (!m_ready) {
        ReportNotReady("XGlow");
        return;
    }
    if (!g_pGfxDevice)
        return;
    CaptureScene();
    SetTarget(m_glowSurface);
    g_pGfxDevice->Clear(GFX_CLEAR_TARGET, 0, 1.0f, 0);
    SetFullScreenStates();
    BloomPass(scale, bloom, m_glowTarget, m_targetASurface);
    BloomPass(scale, bloom, m_targetA, m_targetBSurface);
    RestoreTargets();
    Combine(ratio);
}

// Empty because the combine already happens in PreProcess.
void XGlow::PostProcess(XScene&, float, float, float) {}
