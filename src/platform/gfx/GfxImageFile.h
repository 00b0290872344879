#pragma once
// Readers of the two image files textures come from: DDS (DXT1, DXT3, DXT5 and the
// uncompressed RGB, luminance and alpha layouts, with mip chains and whole cube maps) and TGA
// (24- and 32-bit true colour, raw or run-length encoded, either origin). A file is decoded
// into levels in its own format with tightly packed rows, top row first. Every size and count
// in a header is checked against the bytes present; a file that does not hold what it claims
// is refused with GFX_E_INVALIDDATA and nothing else happens.

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class GfxImageFileFormat : uint32_t {
    Tga = 1,
    Dds = 4,
};

struct GfxImageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t mipLevels = 1;
    GfxFormat format = GFX_FMT_UNKNOWN;
    GfxResourceType resourceType = GFX_RTYPE_TEXTURE;
    GfxImageFileFormat fileFormat = GfxImageFileFormat::Dds;
};

struct GfxImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;  // GfxSurfaceBytes(format, width, height)
};

struct GfxImage {
    GfxImageInfo info;
    std::vector<GfxImageLevel> levels;  // face by face, each face's levels largest first

    uint32_t FaceCount() const { return info.resourceType == GFX_RTYPE_CUBETEXTURE ? 6 : 1; }
    const GfxImageLevel& Level(uint32_t face, uint32_t level) const { return levels[face * info.mipLevels + level]; }
};

// The largest width or height either reader accepts.
constexpr uint32_t kGfxMaxImageSize = 16384;

GfxResult GfxReadImageInfo(const void* data, size_t size, GfxImageInfo& out);
GfxResult GfxReadImage(const void* data, size_t size, GfxImage& out);

class GfxSurface;

// A surface of A8R8G8B8 or X8R8G8B8 texels as a 32-bit TGA file, top row first (the reader
// above gives the same texels back). GFX_E_INVALIDCALL for another format or a surface that
// cannot be read.
GfxResult GfxEncodeSurfaceAsTga(GfxSurface* surface, std::vector<uint8_t>& out);
