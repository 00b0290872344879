#pragma once
// Block compression: one 4 x 4 block of DXT1, DXT3 or DXT5 to sixteen A8R8G8B8 pixels (row by
// row) and back. Decoding is exact to the format; encoding fits each block's colours to the
// ends of their bounding box, which is what textures made or resized at load time need.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

// False for a format that is not block compressed.
bool GfxDecodeDxtBlock(GfxFormat format, const uint8_t* block, uint32_t pixels[16]);
bool GfxEncodeDxtBlock(GfxFormat format, const uint32_t pixels[16], uint8_t* block);
