#pragma once
// XEffectStateCache, the state manager every effect is given when it is loaded: a pass's render
// states go through the graphics object's render-state cache (XGraphics.h), so they reach the
// device only when they change and the cache stays true to the device. States the cache does
// not hold go straight to the device; so do the textures a backend binds for the effect's
// samplers, through the graphics object's texture cache. Game thread only.

#include "platform/gfx/GfxEffect.h"

class XEffectStateCache final : public GfxEffectStateManager {
public:
    void SetEffectRenderState(uint32_t state, uint32_t value) override;
    void SetEffectTexture(uint32_t stage, GfxBaseTexture* texture) override;

    // The one instance the effects share.
    static XEffectStateCache& Get();
    // The cache index of a device render state, -1 for one the cache does not hold.
    static int FindRenderStateIndex(uint32_t state);
};
