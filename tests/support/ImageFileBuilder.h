#pragma once
// Builds DDS and TGA files in memory for tests and fuzz seeds: a header for the layout asked
// for, then the level bytes the caller gives (or a pattern that tells levels and faces apart).

#include "platform/gfx/GfxPixelFormat.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace imagefile {

inline void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void Put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

// The header of a DDS file of the given format (DXT1/3/5, A8R8G8B8, X8R8G8B8, R5G6B5, L8).
inline std::string DdsHeader(GfxFormat format, uint32_t width, uint32_t height, uint32_t mipLevels, bool cube)
{
    std::string out;
    Put32(out, 0x20534444);
    Put32(out, 124);
    Put32(out, 0x1007 | (mipLevels > 1 ? 0x20000u : 0u));
    Put32(out, height);
    Put32(out, width);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, mipLevels);
    for (int i = 0; i < 11; ++i)
        Put32(out, 0);
    Put32(out, 32);
    uint32_t flags = 0, fourCC = 0, bits = 0, r = 0, g = 0, b = 0, a = 0;
    switch (format) {
    case GFX_FMT_DXT1:
    case GFX_FMT_DXT3:
    case GFX_FMT_DXT5: flags = 0x4; fourCC = format; break;
    case GFX_FMT_A8R8G8B8: flags = 0x41; bits = 32; r = 0xFF0000; g = 0xFF00; b = 0xFF; a = 0xFF000000; break;
    case GFX_FMT_X8R8G8B8: flags = 0x40; bits = 32; r = 0xFF0000; g = 0xFF00; b = 0xFF; break;
    case GFX_FMT_R5G6B5: flags = 0x40; bits = 16; r = 0xF800; g = 0x7E0; b = 0x1F; break;
    case GFX_FMT_L8: flags = 0x20000; bits = 8; r = 0xFF; break;
    default: break;
    }
    for (uint32_t v : {flags, fourCC, bits, r, g, b, a})
        Put32(out, v);
    Put32(out, 0x1000 | (mipLevels > 1 ? 0x400008u : 0u) | (cube ? 0x8u : 0u));
    Put32(out, cube ? 0xFE00u : 0u);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    return out;
}

// A byte pattern for one level: each byte names its face and level so mixing them up shows.
inline std::string LevelPattern(GfxFormat format, uint32_t width, uint32_t height, uint32_t face, uint32_t level)
{
    const size_t size = GfxSurfaceBytes(format, width, height);
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(face * 40 + level * 7 + i);
    return out;
}

inline std::string Dds(GfxFormat format, uint32_t width, uint32_t height, uint32_t mipLevels = 1, bool cube = false)
{
    std::string out = DdsHeader(format, width, height, mipLevels, cube);
    for (uint32_t face = 0; face < (cube ? 6u : 1u); ++face) {
        uint32_t w = width, h = height;
        for (uint32_t level = 0; level < mipLevels; ++level) {
            out += LevelPattern(format, w, h, face, level);
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    return out;
}

// A 32-bit DDS whose single level holds the given A8R8G8B8 pixels, row by row.
inline std::string DdsArgb(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
{
    std::string out = DdsHeader(GFX_FMT_A8R8G8B8, width, height, 1, false);
    for (uint32_t pixel : pixels)
        Put32(out, pixel);
    return out;
}

// A TGA of 24 or 32 bits from A8R8G8B8 pixels given top row first; written bottom-up unless
// 'topDown', run-length encoded (every row one run packet when its pixels are equal, raw
// packets otherwise) when 'rle'.
inline std::string Tga(uint32_t width, uint32_t height, int bits, const std::vector<uint32_t>& pixels, bool rle,
                       bool topDown = false)
{
    std::string out;
    out.push_back(0);
    out.push_back(0);
    out.push_back(static_cast<char>(rle ? 10 : 2));
    for (int i = 0; i < 5; ++i)
        out.push_back(0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out.push_back(static_cast<char>(bits));
    out.push_back(static_cast<char>((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0)));
    auto pixelBytes = [&](uint32_t argb) {
        std::string p;
        p.push_back(static_cast<char>(argb));
        p.push_back(static_cast<char>(argb >> 8));
        p.push_back(static_cast<char>(argb >> 16));
        if (bits == 32)
            p.push_back(static_cast<char>(argb >> 24));
        return p;
    };
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t y = topDown ? row : height - 1 - row;
        const uint32_t* line = pixels.data() + y * width;
        if (!rle) {
            for (uint32_t x = 0; x < width; ++x)
                out += pixelBytes(line[x]);
            continue;
        }
        bool same = true;
        for (uint32_t x = 1; x < width; ++x)
            same = same && line[x] == line[0];
        if (same && width <= 128) {
            out.push_back(static_cast<char>(0x80 | (width - 1)));
            out += pixelBytes(line[0]);
        } else {
            for (uint32_t x = 0; x < width; x += 128) {
                const uint32_t n = std::min<uint32_t>(128, width - x);
                out.push_back(static_cast<char>(n - 1));
                for (uint32_t i = 0; i < n; ++i)
                    out += pixelBytes(line[x + i]);
            }
        }
    }
    return out;
}

} // namespace imagefile
