/*
 * Reads DDS and TGA files built in memory and checks the decoded levels, or the refusal of files
 * that are cut short or have altered headers. The builder fills DDS levels with LevelPattern,
 * whose bytes the tests ask for again with the same format, size, face and level and compare with
 * what was read. Altered files start as valid ones and have single header bytes overwritten, so
 * the byte offsets follow the two file formats. Header faults are tested through GfxReadImageInfo,
 * truncation through GfxReadImage.
 */
#include "platform/gfx/GfxImageFile.h"

#include "support/ImageFileBuilder.h"

#include <gtest/gtest.h>

namespace {

struct DdsCase {
    GfxFormat format;
    uint32_t width, height, levels;
    bool cube;
};

// The sizes are picked for their edges: 16 x 4 has five levels, and its height reaches 1 two
// levels before its width does; 5 x 3 doesn't fill whole 4 x 4 blocks, so DXT5 needs two blocks
// for its first level.
const DdsCase kDdsCases[] = {
    {GFX_FMT_DXT1, 8, 8, 4, false},     {GFX_FMT_DXT3, 16, 4, 5, false}, {GFX_FMT_DXT5, 5, 3, 3, false},
    {GFX_FMT_A8R8G8B8, 7, 3, 3, false}, {GFX_FMT_X8R8G8B8, 1, 1, 1, false}, {GFX_FMT_R5G6B5, 4, 2, 1, false},
    {GFX_FMT_L8, 3, 5, 1, false},       {GFX_FMT_DXT1, 8, 8, 4, true},   {GFX_FMT_A8R8G8B8, 4, 4, 1, true},
};

} // namespace

TEST(GfxImageFile, ReadsEveryDdsLayoutLevelByLevel)
{
    for (const DdsCase& c : kDdsCases) {
        const std::string file = imagefile::Dds(c.format, c.width, c.height, c.levels, c.cube);
        GfxImage image;
        ASSERT_EQ(GfxReadImage(file.data(), file.size(), image), GFX_OK) << c.format << " " << c.width;
        EXPECT_EQ(image.info.format, c.format);
        EXPECT_EQ(image.info.width, c.width);
        EXPECT_EQ(image.info.height, c.height);
        EXPECT_EQ(image.info.mipLevels, c.levels);
        EXPECT_EQ(image.info.resourceType, c.cube ? GFX_RTYPE_CUBETEXTURE : GFX_RTYPE_TEXTURE);
        EXPECT_EQ(image.info.fileFormat, GfxImageFileFormat::Dds);
        // Levels of all faces are in one vector, so the 8 x 8 cube with four levels holds 24
        // entries.
        ASSERT_EQ(image.levels.size(), (c.cube ? 6u : 1u) * c.levels);
        for (uint32_t face = 0; face < image.FaceCount(); ++face)
            for (uint32_t level = 0; level < c.levels; ++level) {
                const GfxImageLevel& l = image.Level(face, level);
                // Halving stops at 1: level 3 of the 16 x 4 image is 2 x 1, though 4 >> 3 alone
                // gives 0.
                EXPECT_EQ(l.width, std::max(c.width >> level, 1u));
                EXPECT_EQ(l.height, std::max(c.height >> level, 1u));
                // Comparing as strings checks the byte count along with the contents.
                EXPECT_EQ(std::string(l.bytes.begin(), l.bytes.end()),
                          imagefile::LevelPattern(c.format, l.width, l.height, face, level));
            }
    }
}

TEST(GfxImageFile, RefusesEveryTruncatedDds)
{
    for (const DdsCase& c : kDdsCases) {
        const std::string file = imagefile::Dds(c.format, c.width, c.height, c.levels, c.cube);
        // Cuts at each byte up to 130, which covers the 128 bytes of magic and header, then at
        // every seventh byte to keep the pixel part quick.
        for (size_t size = 0; size < file.size(); size += (size < 130 ? 1 : 7)) {
            GfxImage image;
            EXPECT_EQ(GfxReadImage(file.data(), size, image), GFX_E_INVALIDDATA) << size;
            // A refused read must not hand over the levels it had got to before the data ran out.
            EXPECT_TRUE(image.levels.empty());
        }
    }
}

TEST(GfxImageFile, RefusesDdsHeadersThatClaimTooMuch)
{
    struct Case {
        const char* name;
        std::string file;
    };
    std::string tooManyLevels = imagefile::Dds(GFX_FMT_A8R8G8B8, 4, 4, 3);
    tooManyLevels[28] = 4;  // a 4 x 4 chain has three levels
    std::string partialCube = imagefile::Dds(GFX_FMT_DXT1, 4, 4, 1, true);
    // This byte holds the cube flag 0x02 and six face bits from 0x04 to 0x80. 0x7E keeps the flag
    // and drops the last face.
    partialCube[113] = static_cast<char>(0x7E);  // five faces
    std::string huge = imagefile::Dds(GFX_FMT_DXT1, 4, 4);
    // The width is little-endian at offset 16, so bytes 00 00 10 00 read as 0x100000.
    huge[16] = 0;
    huge[17] = 0;
    huge[18] = 0x10;  // 1 Mi pixels wide
    std::string unknownFourCC = imagefile::Dds(GFX_FMT_DXT1, 4, 4);
    // Turns the four-character code DXT1 into DXT2.
    unknownFourCC[87] = '2';
    std::string zero = imagefile::Dds(GFX_FMT_DXT1, 4, 4);
    // The height is 4 and fits in its lowest byte, so clearing that byte makes it 0.
    zero[12] = 0;
    const Case cases[] = {{"level count above the chain", tooManyLevels},
                          {"partial cube", partialCube},
                          {"oversized", huge},
                          {"unknown format", unknownFourCC},
                          {"zero height", zero}};
    for (const Case& c : cases) {
        GfxImageInfo info;
        EXPECT_EQ(GfxReadImageInfo(c.file.data(), c.file.size(), info), GFX_E_INVALIDDATA) << c.name;
    }
}

TEST(GfxImageFile, ReadsTgaInEveryLayout)
{
    // Listed as ARGB, top row first. The alphas differ, one of them being 0, so that a lost or
    // forced alpha shows up in the 32-bit cases.
    const std::vector<uint32_t> pixels = {0x80102030, 0xFF405060, 0x00708090, 0xFFA0B0C0, 0x11223344, 0x55667788};
    for (int bits : {24, 32})
        for (bool rle : {false, true})
            for (bool topDown : {false, true}) {
                const std::string file = imagefile::Tga(3, 2, bits, pixels, rle, topDown);
                GfxImage image;
                ASSERT_EQ(GfxReadImage(file.data(), file.size(), image), GFX_OK) << bits << rle << topDown;
                EXPECT_EQ(image.info.format, bits == 24 ? GFX_FMT_R8G8B8 : GFX_FMT_A8R8G8B8);
                EXPECT_EQ(image.info.fileFormat, GfxImageFileFormat::Tga);
                const GfxImageLevel& level = image.Level(0, 0);
                for (size_t i = 0; i < pixels.size(); ++i) {
                    // The index is the same for both row orders, since the reader has to put the
                    // top row first whatever the file says. Rows follow each other without
                    // padding: 3 bytes a pixel at 24 bits, 4 at 32.
                    const uint32_t got = GfxReadPixelArgb(image.info.format, level.bytes.data() + i * (bits / 8));
                    // A 24-bit file has no alpha and reads as opaque: 0x80102030 is expected back
                    // as 0xFF102030.
                    EXPECT_EQ(got, bits == 24 ? pixels[i] | 0xFF000000u : pixels[i]) << i;
                }
            }
}

TEST(GfxImageFile, ReadsLongRleRuns)
{
    // A TGA run packet covers at most 128 pixels, so a row of 300 takes several packets. Checking
    // pixel 599, the last one, shows that none was dropped on the way.
    std::vector<uint32_t> pixels(300 * 2, 0xFF112233);
    const std::string file = imagefile::Tga(300, 2, 32, pixels, true);
    GfxImage image;
    ASSERT_EQ(GfxReadImage(file.data(), file.size(), image), GFX_OK);
    EXPECT_EQ(GfxReadPixelArgb(GFX_FMT_A8R8G8B8, image.Level(0, 0).bytes.data() + 599 * 4), 0xFF112233u);
}

TEST(GfxImageFile, RefusesTruncatedAndUnsupportedTga)
{
    const std::vector<uint32_t> pixels(16, 0xFF00FF00);
    for (bool rle : {false, true}) {
        const std::string file = imagefile::Tga(4, 4, 32, pixels, rle);
        for (size_t size = 0; size < file.size(); ++size) {
            GfxImage image;
            EXPECT_EQ(GfxReadImage(file.data(), size, image), GFX_E_INVALIDDATA) << rle << " " << size;
        }
    }
    std::string paletted = imagefile::Tga(4, 4, 32, pixels, false);
    // Byte 2 is the image type, where 1 means colour-mapped, and byte 16 below is the number of
    // bits per pixel.
    paletted[2] = 1;
    std::string sixteenBit = imagefile::Tga(4, 4, 32, pixels, false);
    sixteenBit[16] = 16;
    // A run-length header that claims 16384 x 16384 pixels from a few bytes.
    std::string bomb = imagefile::Tga(1, 1, 32, {0xFF000000}, true);
    // Width and height are little-endian at 12 and 14; low byte 0 and high byte 0x40 give 16384.
    bomb[12] = bomb[14] = 0;
    bomb[13] = bomb[15] = 0x40;
    for (const std::string& file : {paletted, sixteenBit, bomb}) {
        GfxImageInfo info;
        EXPECT_EQ(GfxReadImageInfo(file.data(), file.size(), info), GFX_E_INVALIDDATA);
    }
}
