#pragma once
// Textures made from image files in memory, and surface-to-surface copies with format
// conversion: the texture-loading half of the layer.
//
// Size rules: GFX_X_DEFAULT (or 0) rounds the image's size up to powers of two,
// GFX_X_DEFAULT_NONPOW2 keeps it, any other value is the size wanted. Level counts:
// GFX_X_DEFAULT or 0 is the whole chain, anything else is capped at it. GFX_FMT_UNKNOWN keeps
// the file's format (24-bit files become X8R8G8B8, which devices store). Levels the file holds
// at the right size are copied (converted when the format differs); the others are made by
// filtering the level above. A non-zero colour key turns pixels of exactly that colour into
// transparent black.

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxImageFile.h"

GfxResult GfxCreateTextureFromMemoryEx(GfxDevice* device, const void* data, size_t size, uint32_t width,
                                       uint32_t height, uint32_t mipLevels, uint32_t usage, GfxFormat format,
                                       GfxPool pool, uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                       GfxImageInfo* info, GfxTexture** out);
// Whole chain, the file's format, managed pool, default filters.
GfxResult GfxCreateTextureFromMemory(GfxDevice* device, const void* data, size_t size, GfxTexture** out);

// The file must hold a cube map.
GfxResult GfxCreateCubeTextureFromMemoryEx(GfxDevice* device, const void* data, size_t size, uint32_t edge,
                                           uint32_t mipLevels, uint32_t usage, GfxFormat format, GfxPool pool,
                                           uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                           GfxImageInfo* info, GfxCubeTexture** out);
GfxResult GfxCreateCubeTextureFromMemory(GfxDevice* device, const void* data, size_t size, GfxCubeTexture** out);

// Copies 'source' into 'target' (null rectangles: whole surfaces), converting the format and
// filtering to the target's size.
GfxResult GfxLoadSurfaceFromSurface(GfxSurface* target, const GfxRect* targetRect, GfxSurface* source,
                                    const GfxRect* sourceRect, uint32_t filter, uint32_t colorKey);
// Level 0 of the first face of an image file into 'target'.
GfxResult GfxLoadSurfaceFromMemory(GfxSurface* target, const void* data, size_t size, uint32_t filter,
                                   uint32_t colorKey);
