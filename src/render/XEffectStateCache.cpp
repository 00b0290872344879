/*
 * Routes the render states and textures an effect sets through the graphics object, falling back
 * to the bare device, and drops them when neither exists.
 */
#include "render/XEffectStateCache.h"

#include "core/XGlobalManagers.h"
#include "render/XGraphics.h"

void XEffectStateCache::SetEffectRenderState(uint32_t state, uint32_t value)
{
    // A state the cache holds must go through it while graphics exists, or a later cached write
    // could be judged against a stale value.
    const int index = FindRenderStateIndex(state);
    if (index >= 0 && g_pGraphics)
        g_pGraphics->SetRenderState(index, value);
    else if (g_pGfxDevice)
        g_pGfxDevice->SetRenderState(static_cast<GfxRenderState>(state), value);
}

void XEffectStateCache::SetEffectTexture(uint32_t stage, GfxBaseTexture* texture)
{
    if (g_pGraphics)
        g_pGraphics->SetTexture(static_cast<int>(stage), texture);
    else if (g_pGfxDevice)
        g_pGfxDevice->SetTexture(stage, texture);
}

XEffectStateCache& XEffectStateCache::Get()
{
    static XEffectStateCache cache;
    return cache;
}

int XEffectStateCache::FindRenderStateIndex(uint32_t state)
{
    for (int i = 0; i < XRS_COUNT; ++i)
        if (g_renderStateTable[i].state == state)
            return i;
    return -1;
}
