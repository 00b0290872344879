/*
 * Resolves what a lock asks for, a rectangle in a surface or a byte range in a buffer, and limits
 * a texture's level count.
 */
#include "platform/gfx/GfxLevelChain.h"

#include "platform/gfx/GfxPixelFormat.h"

bool GfxLockOffset(const GfxSurfaceDesc& desc, size_t pitch, const GfxRect* rect, size_t& offset)
{
    offset = 0;
    if (!rect)
        return true;
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(desc.width) ||
        rect->bottom > static_cast<int32_t>(desc.height) || rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    const bool blocks = GfxIsCompressed(desc.format);
    const uint32_t x = blocks ? rect->left / 4 : rect->left, y = blocks ? rect->top / 4 : rect->top;
    // For DXT1 with a pitch of 64, left 8 and top 4 give 1 * 64 + 2 * 8 = 80.
    offset = y * pitch + x * GfxFormatUnitBytes(desc.format);
    return true;
}

bool GfxLockRange(uint32_t bufferSize, uint32_t offset, uint32_t& size)
{
    if (offset == 0 && size == 0)
        size = bufferSize;
    // Testing the offset first keeps the subtraction from wrapping; offset + size could overflow.
    return offset <= bufferSize && size <= bufferSize - offset;
}

uint32_t GfxClampLevels(uint32_t width, uint32_t height, uint32_t levels)
{
    const uint32_t full = GfxFullChainLength(width, height);
    return levels == 0 ? full : std::min(levels, full);
}
