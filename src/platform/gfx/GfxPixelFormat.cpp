/*
 * Gives the storage size of each pixel format and converts single pixels to and from 32-bit ARGB.
 * The sizes build on one another: unit bytes give row bytes, and row bytes times the row count
 * give a tightly packed surface. ARGB is the common middle form, so going from one format to
 * another takes one read and one write.
 */
#include "platform/gfx/GfxPixelFormat.h"

#include <cstring>

bool GfxIsCompressed(GfxFormat format)
{
    return format == GFX_FMT_DXT1 || format == GFX_FMT_DXT3 || format == GFX_FMT_DXT5;
}

// The unit is a 4 x 4 block for the DXT formats and a single pixel for the others. An unknown
// format gives 0, which makes its row and surface sizes 0 too.
uint32_t GfxFormatUnitBytes(GfxFormat format)
{
    switch (format) {
    case GFX_FMT_DXT1: return 8;
    case GFX_FMT_DXT3:
    case GFX_FMT_DXT5: return 16;
    case GFX_FMT_A8:
    case GFX_FMT_L8: return 1;
    case GFX_FMT_R5G6B5:
    case GFX_FMT_X1R5G5B5:
    case GFX_FMT_A1R5G5B5:
    case GFX_FMT_A4R4G4B4:
    case GFX_FMT_A8L8:
    case GFX_FMT_D16:
    case GFX_FMT_INDEX16: return 2;
    case GFX_FMT_R8G8B8: return 3;
    case GFX_FMT_A8R8G8B8:
    case GFX_FMT_X8R8G8B8:
    case GFX_FMT_A8B8G8R8:
    case GFX_FMT_D24S8:
    case GFX_FMT_D24X8:
    case GFX_FMT_INDEX32:
    case GFX_FMT_G16R16F:
    case GFX_FMT_R32F: return 4;
    case GFX_FMT_A16B16G16R16F: return 8;
    case GFX_FMT_A32B32G32R32F: return 16;
    default: return 0;
    }
}

size_t GfxRowBytes(GfxFormat format, uint32_t width)
{
    // Partial blocks are stored whole: a DXT1 row 5 pixels wide takes (5 + 3) / 4 = 2 blocks, or
    // 16 bytes.
    if (GfxIsCompressed(format))
        return static_cast<size_t>((width + 3) / 4) * GfxFormatUnitBytes(format);
    return static_cast<size_t>(width) * GfxFormatUnitBytes(format);
}

uint32_t GfxRowCount(GfxFormat format, uint32_t height)
{
    return GfxIsCompressed(format) ? (height + 3) / 4 : height;
}

size_t GfxSurfaceBytes(GfxFormat format, uint32_t width, uint32_t height)
{
    return GfxRowBytes(format, width) * GfxRowCount(format, height);
}

bool GfxFormatHasAlpha(GfxFormat format)
{
    switch (format) {
    case GFX_FMT_A8R8G8B8:
    case GFX_FMT_A1R5G5B5:
    case GFX_FMT_A4R4G4B4:
    case GFX_FMT_A8:
    case GFX_FMT_A8L8:
    case GFX_FMT_A8B8G8R8:
    case GFX_FMT_DXT3:
    case GFX_FMT_DXT5: return true;
    default: return false;
    }
}

// Counts halvings until both sides are 1, the first level included: 8 x 2 has 4 levels. A zero
// side counts as 1.
uint32_t GfxFullChainLength(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

// This list must match the cases of GfxReadPixelArgb and GfxWritePixelArgb: a format named only
// here would read as 0 and write nothing.
bool GfxCanConvertPixels(GfxFormat format)
{
    switch (format) {
    case GFX_FMT_A8R8G8B8:
    case GFX_FMT_X8R8G8B8:
    case GFX_FMT_R8G8B8:
    case GFX_FMT_R5G6B5:
    case GFX_FMT_X1R5G5B5:
    case GFX_FMT_A1R5G5B5:
    case GFX_FMT_A4R4G4B4:
    case GFX_FMT_A8:
    case GFX_FMT_L8:
    case GFX_FMT_A8L8:
    case GFX_FMT_A8B8G8R8: return true;
    default: return false;
    }
}

namespace {

// Scales to 0..255, with max / 2 added to round to nearest: the 5-bit value 16 gives 4095 / 31 =
// 132.
uint32_t Expand(uint32_t value, int bits)
{
    // Replicates the high bits into the low ones, so full scale maps to 255.
    const uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
}

// The inverse of Expand, also rounding to nearest: 132 in 5 bits gives 4219 / 255 = 16, so an
// expanded value returns unchanged.
uint32_t Reduce(uint32_t value8, int bits)
{
    const uint32_t max = (1u << bits) - 1;
    return (value8 * max + 127) / 255;
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

uint32_t GfxReadPixelArgb(GfxFormat format, const uint8_t* p)
{
    switch (format) {
    case GFX_FMT_A8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case GFX_FMT_X8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        // The fourth byte carries no alpha here, so whatever it holds is replaced by opaque.
        return v | 0xFF000000u;
    }
    case GFX_FMT_A8B8G8R8: return Argb(p[3], p[0], p[1], p[2]);
    case GFX_FMT_R8G8B8: return Argb(255, p[2], p[1], p[0]);
    case GFX_FMT_R5G6B5: {
        const uint32_t v = Load16(p);
        return Argb(255, Expand(v >> 11, 5), Expand(v >> 5 & 63, 6), Expand(v & 31, 5));
    }
    case GFX_FMT_X1R5G5B5:
    case GFX_FMT_A1R5G5B5: {
        const uint32_t v = Load16(p);
        // A single alpha bit can only mean 0 or 255; the X1 layout ignores the bit and is opaque.
        const uint32_t a = format == GFX_FMT_A1R5G5B5 ? (v >> 15 ? 255 : 0) : 255;
        return Argb(a, Expand(v >> 10 & 31, 5), Expand(v >> 5 & 31, 5), Expand(v & 31, 5));
    }
    case GFX_FMT_A4R4G4B4: {
        const uint32_t v = Load16(p);
        return Argb(Expand(v >> 12, 4), Expand(v >> 8 & 15, 4), Expand(v >> 4 & 15, 4), Expand(v & 15, 4));
    }
    case GFX_FMT_A8: return Argb(p[0], 0, 0, 0);
    case GFX_FMT_L8: return Argb(255, p[0], p[0], p[0]);
    case GFX_FMT_A8L8: return Argb(p[1], p[0], p[0], p[0]);
    default: return 0;
    }
}

// Channels the format lacks are dropped, and a format without a case leaves the target bytes
// untouched.
void GfxWritePixelArgb(GfxFormat format, uint8_t* p, uint32_t argb)
{
    const uint32_t a = argb >> 24, r = argb >> 16 & 255, g = argb >> 8 & 255, b = argb & 255;
    switch (format) {
    case GFX_FMT_A8R8G8B8: std::memcpy(p, &argb, 4); break;
    case GFX_FMT_X8R8G8B8: {
        const uint32_t v = argb | 0xFF000000u;
        std::memcpy(p, &v, 4);
        break;
    }
    case GFX_FMT_A8B8G8R8:
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
        p[3] = static_cast<uint8_t>(a);
        break;
    case GFX_FMT_R8G8B8:
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        break;
    case GFX_FMT_R5G6B5: Store16(p, Reduce(r, 5) << 11 | Reduce(g, 6) << 5 | Reduce(b, 5)); break;
    case GFX_FMT_X1R5G5B5:
    case GFX_FMT_A1R5G5B5: {
        // Alpha is cut at the midpoint: 127 stores 0 and 128 stores 1. The X1 layout stores 1
        // whatever the alpha.
        const uint32_t alphaBit = format == GFX_FMT_A1R5G5B5 ? (a >= 128 ? 1u : 0u) : 1u;
        Store16(p, alphaBit << 15 | Reduce(r, 5) << 10 | Reduce(g, 5) << 5 | Reduce(b, 5));
        break;
    }
    case GFX_FMT_A4R4G4B4:
        Store16(p, Reduce(a, 4) << 12 | Reduce(r, 4) << 8 | Reduce(g, 4) << 4 | Reduce(b, 4));
        break;
    case GFX_FMT_A8: p[0] = static_cast<uint8_t>(a); break;
    // The weights add up to 256, so the shift by 8 divides them out and 128 rounds: white stays
    // 255 and pure red becomes 77.
    case GFX_FMT_L8: p[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8); break;
    case GFX_FMT_A8L8:
        p[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
        p[1] = static_cast<uint8_t>(a);
        break;
    default: break;
    }
}
