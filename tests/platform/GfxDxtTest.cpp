/*
 * Checks the DXT block decoder against hand-made blocks, then runs the encoder and decoder back to
 * back. The fixed cases matter most, because the round trips rely on the same decoder to read what
 * the encoder wrote. Flat and two-tone colours must come back bit for bit, while an alpha gradient
 * only has to stay within a tolerance.
 */
#include "platform/gfx/GfxDxt.h"

#include <gtest/gtest.h>

namespace {

struct BlockCase {
    const char* name;
    GfxFormat format;
    // DXT1 uses the first 8 bytes and the rest stay zero; DXT3 and DXT5 put 8 bytes of alpha
    // before the colour. In the DXT5 case 0x50, 0x02 read from the low bit give the 3-bit indices
    // 0, 2, 1, 1, so ends 255 and 0 yield 255, 6*255/7 = 218 (0xDA), 0 and 0.
    uint8_t block[16];
    uint32_t pixel0, pixel1, pixel2, pixel3;  // pixels 0..3 of the first row
};

// Colour ends red (0xF800) and blue (0x001F); indices 0, 1, 2, 3 on the first row.
const BlockCase kCases[] = {
    {"four colours", GFX_FMT_DXT1, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0},
     0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA},
    {"three colours and transparent", GFX_FMT_DXT1, {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
     0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000},
    {"explicit alpha", GFX_FMT_DXT3, {0xF0, 0x5A, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0x00, 0, 0, 0},
     0x00FF0000, 0xFFFF0000, 0xAAFF0000, 0x55FF0000},
    {"interpolated alpha", GFX_FMT_DXT5, {255, 0, 0x50, 0x02, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0x00, 0, 0, 0},
     0xFFFF0000, 0xDAFF0000, 0x00FF0000, 0x00FF0000},
};

} // namespace

TEST(GfxDxt, DecodesKnownBlocks)
{
    for (const BlockCase& c : kCases) {
        uint32_t pixels[16];
        ASSERT_TRUE(GfxDecodeDxtBlock(c.format, c.block, pixels)) << c.name;
        EXPECT_EQ(pixels[0], c.pixel0) << c.name;
        EXPECT_EQ(pixels[1], c.pixel1) << c.name;
        EXPECT_EQ(pixels[2], c.pixel2) << c.name;
        EXPECT_EQ(pixels[3], c.pixel3) << c.name;
    }
}

TEST(GfxDxt, EncodesFlatAndTwoToneBlocksExactly)
{
    // Each channel is 0 or 255, which 5 and 6 bits hold without loss, so exact equality can be
    // asked for.
    const uint32_t colours[][2] = {{0xFFFF0000, 0xFFFF0000}, {0xFF000000, 0xFFFFFFFF}, {0xFF0000FF, 0xFF00FF00}};
    for (GfxFormat format : {GFX_FMT_DXT1, GFX_FMT_DXT3, GFX_FMT_DXT5})
        for (const auto& pair : colours) {
            uint32_t in[16], out[16];
            for (int i = 0; i < 16; ++i)
                in[i] = pair[i % 2];
            uint8_t block[16];
            ASSERT_TRUE(GfxEncodeDxtBlock(format, in, block));
            ASSERT_TRUE(GfxDecodeDxtBlock(format, block, out));
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(out[i], in[i]) << std::hex << format << " pixel " << i;
        }
}

TEST(GfxDxt, KeepsPunchThroughAndAlphaGradients)
{
    uint32_t in[16], out[16];
    for (int i = 0; i < 16; ++i)
        in[i] = i < 8 ? 0x00000000u : 0xFF808080u;
    uint8_t block[16];
    // Only alpha is compared afterwards, since grey 0x80 has no exact 5-bit form.
    GfxEncodeDxtBlock(GFX_FMT_DXT1, in, block);
    GfxDecodeDxtBlock(GFX_FMT_DXT1, block, out);
    EXPECT_EQ(out[0] >> 24, 0u);
    EXPECT_EQ(out[15] >> 24, 255u);

    for (int i = 0; i < 16; ++i)
        in[i] = static_cast<uint32_t>(i * 17) << 24;
    // Eight alpha levels from 0 to 255 lie about 36.4 apart, so the nearest is at most 18.2 away;
    // the tolerance of 19 leaves room for rounding.
    GfxEncodeDxtBlock(GFX_FMT_DXT5, in, block);
    GfxDecodeDxtBlock(GFX_FMT_DXT5, block, out);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(static_cast<int>(out[i] >> 24), i * 17, 19) << i;
}

TEST(GfxDxt, RefusesUncompressedFormats)
{
    uint32_t pixels[16];
    const uint8_t block[16] = {};
    EXPECT_FALSE(GfxDecodeDxtBlock(GFX_FMT_A8R8G8B8, block, pixels));
}
