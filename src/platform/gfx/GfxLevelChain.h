#pragma once
// What every backend's textures share: the surfaces of a texture's levels (or of one cube
// face's), largest first, owned by the chain and handed out with a reference, and the checks
// of a lock's rectangle and a buffer lock's range.

#include "platform/gfx/GfxDevice.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// The byte offset of 'rect''s first pixel (or 4 x 4 block) in a surface of 'desc' with rows
// 'pitch' bytes apart; 0 for a null rectangle. False for a rectangle outside the surface or
// empty.
bool GfxLockOffset(const GfxSurfaceDesc& desc, size_t pitch, const GfxRect* rect, size_t& offset);
// Checks a buffer lock of 'size' bytes from 'offset' in a buffer of 'bufferSize' bytes; 0 and 0
// become the whole buffer.
bool GfxLockRange(uint32_t bufferSize, uint32_t offset, uint32_t& size);

template <class Surface>
class GfxLevelChain {
public:
    GfxLevelChain() = default;
    GfxLevelChain(const GfxLevelChain&) = delete;
    GfxLevelChain& operator=(const GfxLevelChain&) = delete;
    ~GfxLevelChain()
    {
        for (Surface* surface : m_levels)
            surface->Release();
    }

    // 'make(level, desc)' makes the surface of each level; 'desc' holds its size.
    template <class Make>
    void Build(uint32_t width, uint32_t height, uint32_t levels, GfxSurfaceDesc desc, Make&& make)
    {
        for (uint32_t level = 0; level < levels; ++level) {
            desc.width = width;
            desc.height = height;
            m_levels.push_back(make(level, desc));
            width = std::max(width / 2, 1u);
            height = std::max(height / 2, 1u);
        }
    }

    uint32_t Count() const { return static_cast<uint32_t>(m_levels.size()); }
    Surface* At(uint32_t level) const { return level < m_levels.size() ? m_levels[level] : nullptr; }

    GfxResult GetDesc(uint32_t level, GfxSurfaceDesc& out) const
    {
        if (!At(level))
            return GFX_E_INVALIDCALL;
        out = At(level)->GetDesc();
        return GFX_OK;
    }
    GfxResult GetSurface(uint32_t level, GfxSurface** out) const
    {
        *out = At(level);
        if (!*out)
            return GFX_E_INVALIDCALL;
        (*out)->AddRef();
        return GFX_OK;
    }
    GfxResult Lock(uint32_t level, GfxLockedRect& out, const GfxRect* rect, uint32_t flags) const
    {
        out = {};
        return At(level) ? At(level)->LockRect(out, rect, flags) : GFX_E_INVALIDCALL;
    }
    GfxResult Unlock(uint32_t level) const { return At(level) ? At(level)->UnlockRect() : GFX_E_INVALIDCALL; }

private:
    std::vector<Surface*> m_levels;
};

// The levels a texture gets when 'levels' are asked for: 0 is the whole chain, more than the
// chain is capped at it.
uint32_t GfxClampLevels(uint32_t width, uint32_t height, uint32_t levels);

// The description of a buffer: index buffers give their format, vertex buffers their
// flexible format.
inline GfxBufferDesc GfxMakeBufferDesc(uint32_t length, uint32_t usage, GfxPool pool, GfxFormat format, uint32_t fvf)
{
    GfxBufferDesc desc;
    desc.format = format;
    desc.usage = usage;
    desc.pool = pool;
    desc.size = length;
    desc.fvf = fvf;
    return desc;
}

// The description of one level of a texture.
inline GfxSurfaceDesc GfxLevelDesc(GfxFormat format, uint32_t usage, GfxPool pool)
{
    GfxSurfaceDesc desc;
    desc.format = format;
    desc.type = GFX_RTYPE_SURFACE;
    desc.usage = usage;
    desc.pool = pool;
    return desc;
}
