#pragma once
// Sizes of the formats the layer stores, and conversion of single pixels between a format and
// 8-bit A8R8G8B8. Compressed formats are measured in 4 x 4 blocks; their pixels convert a
// block at a time through GfxDxt.

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>

bool GfxIsCompressed(GfxFormat format);
// Bytes a pixel (uncompressed) or a block (compressed) takes; 0 for a format not stored.
uint32_t GfxFormatUnitBytes(GfxFormat format);
// Bytes of one tightly packed row of pixels, or of 4 x 4 blocks.
size_t GfxRowBytes(GfxFormat format, uint32_t width);
// Rows of pixels, or of blocks.
uint32_t GfxRowCount(GfxFormat format, uint32_t height);
size_t GfxSurfaceBytes(GfxFormat format, uint32_t width, uint32_t height);
bool GfxFormatHasAlpha(GfxFormat format);
// Levels of a whole mip chain down to 1 x 1.
uint32_t GfxFullChainLength(uint32_t width, uint32_t height);

// Pixel conversion for the uncompressed colour formats (A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5,
// X1R5G5B5, A1R5G5B5, A4R4G4B4, A8, L8, A8L8, A8B8G8R8). False for any other format.
bool GfxCanConvertPixels(GfxFormat format);
uint32_t GfxReadPixelArgb(GfxFormat format, const uint8_t* pixel);
void GfxWritePixelArgb(GfxFormat format, uint8_t* pixel, uint32_t argb);
