/*
 * Creates textures from image files built in memory, on a device of the Null backend, and reads
 * the result back by locking levels. The fixture makes a new system and device for each test; what
 * a test creates from them it releases itself before TearDown. Images go through the loader, which
 * settles size, level count and format, copies levels that match and converts or filters the
 * others. Compressed and plain formats are both read through PixelAt when colours matter, while
 * bit-for-bit copies are compared in the locked memory.
 */
#include "platform/gfx/GfxTextureLoader.h"

#include "platform/gfx/GfxDeviceNull.h"
#include "platform/gfx/GfxDxt.h"
#include "support/ImageFileBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GfxTextureLoaderTest : public ::testing::Test {
protected:
    // The assertion ends the setup on failure, and the test body is then skipped, so tests can use
    // m_device without checking it.
    void SetUp() override
    {
        m_system = GfxSystem::Create(GfxBackend::Null, GfxBackendOptions{});
        ASSERT_EQ(m_system->CreateDevice(0, GFX_DEVTYPE_HAL, 0, {}, &m_device), GFX_OK);
    }
    void TearDown() override
    {
        // The device came from the system, so it is released before the system is deleted.
        GfxRelease(m_device);
        delete m_system;
    }

    // Returns one pixel as ARGB whatever the texture's format. The level must exist, must not be
    // locked by the caller, and x and y must lie inside it, as nothing here checks them.
    uint32_t PixelAt(GfxTexture* texture, uint32_t level, uint32_t x, uint32_t y)
    {
        GfxSurfaceDesc desc;
        texture->GetLevelDesc(level, desc);
        GfxLockedRect rect;
        EXPECT_EQ(texture->LockRect(level, rect, nullptr, GFX_LOCK_READONLY), GFX_OK);
        const uint8_t* bits = static_cast<const uint8_t*>(rect.bits);
        uint32_t pixel = 0;
        if (GfxIsCompressed(desc.format)) {
            uint32_t block[16];
            // For a compressed format the pitch covers a row of blocks, so both coordinates are
            // divided by 4 first. Pixel (5, 6) lies in block (1, 1) at index 2 * 4 + 1 = 9 of the
            // sixteen decoded pixels.
            GfxDecodeDxtBlock(desc.format, bits + (y / 4) * rect.pitch + (x / 4) * GfxFormatUnitBytes(desc.format), block);
            pixel = block[(y % 4) * 4 + x % 4];
        } else {
            // Rows are found through the pitch and not the width, because a locked surface may
            // have padding at the end of its rows.
            pixel = GfxReadPixelArgb(desc.format, bits + y * rect.pitch + x * GfxFormatUnitBytes(desc.format));
        }
        texture->UnlockRect(level);
        return pixel;
    }

    GfxSystem* m_system = nullptr;
    GfxDevice* m_device = nullptr;
};

// One request to the loader: the size and levels of the DXT5 file, what the caller asks for, and
// the texture that has to come out.
struct SizeCase {
    const char* name;
    uint32_t fileWidth, fileHeight, fileLevels;
    uint32_t width, height, levels;  // requested
    GfxFormat format;                // requested
    uint32_t wantWidth, wantHeight, wantLevels;
    GfxFormat wantFormat;
};

// With the default size 5 x 3 grows to 8 x 4, whose full chain of 8, 4, 2 and 1 wide has four
// levels; the NONPOW2 default leaves it at 5 x 3. Asking for nine levels of a 2 x 2 image gives
// the two that exist. GFX_FMT_UNKNOWN takes the format of the file.
const SizeCase kSizeCases[] = {
    {"rounds up to powers of two", 5, 3, 1, GFX_X_DEFAULT, GFX_X_DEFAULT, GFX_X_DEFAULT, GFX_FMT_UNKNOWN, 8, 4, 4, GFX_FMT_DXT5},
    {"keeps the size", 5, 3, 1, GFX_X_DEFAULT_NONPOW2, GFX_X_DEFAULT_NONPOW2, 1, GFX_FMT_UNKNOWN, 5, 3, 1, GFX_FMT_DXT5},
    {"caps the level count", 16, 16, 5, GFX_X_DEFAULT, GFX_X_DEFAULT, 4, GFX_FMT_UNKNOWN, 16, 16, 4, GFX_FMT_DXT5},
    {"levels past the chain", 2, 2, 1, GFX_X_DEFAULT, GFX_X_DEFAULT, 9, GFX_FMT_A8R8G8B8, 2, 2, 2, GFX_FMT_A8R8G8B8},
    {"explicit size", 8, 8, 1, 4, 2, 1, GFX_FMT_X8R8G8B8, 4, 2, 1, GFX_FMT_X8R8G8B8},
};

} // namespace

TEST_F(GfxTextureLoaderTest, FollowsTheSizeLevelAndFormatRules)
{
    for (const SizeCase& c : kSizeCases) {
        const std::string file = imagefile::Dds(GFX_FMT_DXT5, c.fileWidth, c.fileHeight, c.fileLevels);
        GfxTexture* texture = nullptr;
        GfxImageInfo info;
        ASSERT_EQ(GfxCreateTextureFromMemoryEx(m_device, file.data(), file.size(), c.width, c.height, c.levels, 0,
                                               c.format, GFX_POOL_DEFAULT, GFX_X_DEFAULT, GFX_X_DEFAULT, 0, &info,
                                               &texture),
                  GFX_OK)
            << c.name;
        GfxSurfaceDesc desc;
        texture->GetLevelDesc(0, desc);
        EXPECT_EQ(desc.width, c.wantWidth) << c.name;
        EXPECT_EQ(desc.height, c.wantHeight) << c.name;
        EXPECT_EQ(desc.format, c.wantFormat) << c.name;
        EXPECT_EQ(texture->GetLevelCount(), c.wantLevels) << c.name;
        // The info describes the file and not the texture, so it stays 5 wide where the texture
        // became 8.
        EXPECT_EQ(info.width, c.fileWidth) << c.name;
        texture->Release();
    }
}

TEST_F(GfxTextureLoaderTest, CopiesMatchingLevelsBitForBit)
{
    const std::string file = imagefile::Dds(GFX_FMT_DXT1, 8, 8, 4);
    GfxTexture* texture = nullptr;
    ASSERT_EQ(GfxCreateTextureFromMemory(m_device, file.data(), file.size(), &texture), GFX_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    GfxLockedRect rect;
    texture->LockRect(2, rect, nullptr, 0);
    // Level 2 of an 8 x 8 image is 2 x 2, which still takes a whole DXT1 block of 8 bytes.
    EXPECT_EQ(std::memcmp(rect.bits, imagefile::LevelPattern(GFX_FMT_DXT1, 2, 2, 0, 2).data(), 8), 0);
    texture->UnlockRect(2);
    texture->Release();
}

TEST_F(GfxTextureLoaderTest, ConvertsAndFiltersWhatTheFileLacks)
{
    // 2 x 2 TGA of black and white pixels; 24-bit files become X8R8G8B8 with a box-filtered 1 x 1.
    const std::string file = imagefile::Tga(2, 2, 24, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}, false);
    GfxTexture* texture = nullptr;
    ASSERT_EQ(GfxCreateTextureFromMemory(m_device, file.data(), file.size(), &texture), GFX_OK);
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.format, GFX_FMT_X8R8G8B8);
    // The pixel at (1, 0) is the second one in the list, a white one, so swapped columns or rows
    // would show as black.
    EXPECT_EQ(PixelAt(texture, 0, 1, 0), 0xFFFFFFFFu);
    // Two black and two white pixels average to 127.5, rounded up to 0x80. The alpha stays opaque.
    EXPECT_EQ(PixelAt(texture, 1, 0, 0), 0xFF808080u);
    texture->Release();

    // DXT to 32 bits decodes.
    const std::string dxt = imagefile::Dds(GFX_FMT_DXT1, 4, 4);
    // One level at the file's own size leaves nothing to filter, so the test sees the decoding
    // alone.
    ASSERT_EQ(GfxCreateTextureFromMemoryEx(m_device, dxt.data(), dxt.size(), GFX_X_DEFAULT, GFX_X_DEFAULT, 1, 0,
                                           GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, GFX_X_DEFAULT, GFX_X_DEFAULT, 0,
                                           nullptr, &texture),
              GFX_OK);
    uint32_t block[16];
    // The pixel data of a DDS file starts after 4 bytes of magic and a header of 124. The same
    // block is decoded here by hand to get the expected colour.
    GfxDecodeDxtBlock(GFX_FMT_DXT1, reinterpret_cast<const uint8_t*>(dxt.data()) + 128, block);
    // Column 3 of row 2 in the 4 x 4 block is index 2 * 4 + 3 = 11.
    EXPECT_EQ(PixelAt(texture, 0, 3, 2), block[11]);
    texture->Release();
}

TEST_F(GfxTextureLoaderTest, MakesCubeMapsFaceByFace)
{
    const std::string file = imagefile::Dds(GFX_FMT_A8R8G8B8, 4, 4, 3, true);
    GfxCubeTexture* cube = nullptr;
    ASSERT_EQ(GfxCreateCubeTextureFromMemory(m_device, file.data(), file.size(), &cube), GFX_OK);
    EXPECT_EQ(cube->GetLevelCount(), 3u);
    for (uint32_t face = 0; face < 6; ++face) {
        GfxLockedRect rect;
        ASSERT_EQ(cube->LockRect(static_cast<GfxCubeFace>(face), 1, rect, nullptr, 0), GFX_OK);
        // Level 1 is 2 x 2 pixels of 4 bytes. Comparing all 16 bytes at once relies on the rows
        // being packed, with a pitch of 8; with a wider pitch each row would need its own
        // comparison.
        EXPECT_EQ(std::memcmp(rect.bits, imagefile::LevelPattern(GFX_FMT_A8R8G8B8, 2, 2, face, 1).data(), 16), 0);
        cube->UnlockRect(static_cast<GfxCubeFace>(face), 1);
    }
    cube->Release();
    const std::string flat = imagefile::Dds(GFX_FMT_A8R8G8B8, 4, 4);
    // An ordinary image has no six faces to offer. The pointer still holds the cube released
    // above, so finding it null shows that the failed call cleared it.
    EXPECT_EQ(GfxCreateCubeTextureFromMemory(m_device, flat.data(), flat.size(), &cube), GFX_E_INVALIDDATA);
    EXPECT_EQ(cube, nullptr);
}

TEST_F(GfxTextureLoaderTest, CopiesSurfacesAcrossFormats)
{
    const std::string file = imagefile::DdsArgb(2, 1, {0x80FF0000, 0xFF00FF00});
    GfxTexture* source = nullptr;
    GfxTexture* target = nullptr;
    ASSERT_EQ(GfxCreateTextureFromMemory(m_device, file.data(), file.size(), &source), GFX_OK);
    ASSERT_EQ(m_device->CreateTexture(2, 1, 1, 0, GFX_FMT_A4R4G4B4, GFX_POOL_DEFAULT, &target), GFX_OK);
    GfxSurface* from = nullptr;
    GfxSurface* to = nullptr;
    source->GetSurfaceLevel(0, &from);
    target->GetSurfaceLevel(0, &to);
    // With no rectangles given, both pixels are carried over, and the device formats differ, so
    // each one is converted.
    EXPECT_EQ(GfxLoadSurfaceFromSurface(to, nullptr, from, nullptr, GFX_X_FILTER_NONE, 0), GFX_OK);
    // Four bits a channel turn 0x80 into 8, which widens to 0x88 when read back; 0xFF and 0 come
    // through unchanged.
    EXPECT_EQ(PixelAt(target, 0, 0, 0), 0x88FF0000u);
    EXPECT_EQ(PixelAt(target, 0, 1, 0), 0xFF00FF00u);
    // The surfaces are references of their own and are released in addition to the textures they
    // belong to.
    from->Release();
    to->Release();
    source->Release();
    target->Release();
}

TEST_F(GfxTextureLoaderTest, RefusesUnreadableBytes)
{
    const char junk[40] = {1, 2, 3};
    GfxTexture* texture = nullptr;
    // The checks ask for a failure of any kind, so the exact error code may change without
    // breaking them.
    EXPECT_TRUE(GfxFailed(GfxCreateTextureFromMemory(m_device, junk, sizeof(junk), &texture)));
    EXPECT_EQ(texture, nullptr);
    EXPECT_TRUE(GfxFailed(GfxCreateTextureFromMemory(nullptr, junk, sizeof(junk), &texture)));
}

TEST_F(GfxTextureLoaderTest, RefusesImagesLargerThanTheDeviceBeforeDecodingThem)
{
    GfxCaps caps;
    ASSERT_EQ(m_device->GetDeviceCaps(caps), GFX_OK);
    // The widths 4096 and 4097 in the table rest on this limit. If the Null device changes it,
    // this line fails first and tells why the table no longer fits.
    ASSERT_EQ(caps.maxTextureWidth, 4096u);
    // A run-length TGA whose 10 MB of run packets stand for 16384 x 16384 pixels: decoding it
    // would take a gigabyte before anything could refuse it.
    std::string huge = imagefile::Tga(1, 1, 32, {0xFF000000}, true);
    // Keeps the 18-byte header and drops the builder's single packet, to be replaced by the
    // packets below.
    huge.resize(18);
    huge[12] = 0x00;
    huge[13] = 0x40;  // width 16384
    huge[14] = 0x00;
    huge[15] = 0x40;  // height 16384
    // 0xFF marks a run of 127 + 1 = 128 pixels, followed by one 4-byte pixel. 2097152 such packets
    // give 268435456 pixels, exactly 16384 x 16384, so the file is complete and can't be turned
    // down as truncated.
    const std::string packet = std::string(1, '\xFF') + std::string(4, '\0');
    huge.reserve(18 + 2097152 * packet.size());
    for (int i = 0; i < 2097152; ++i)
        huge += packet;
    struct Case {
        const char* name;
        std::string file;
        bool loads;
    };
    const Case cases[] = {
        {"16384 x 16384 run-length TGA", huge, false},
        {"one pixel wider than the device", imagefile::Tga(4097, 1, 24, std::vector<uint32_t>(4097, 0xFF000000), false), false},
        {"as wide as the device", imagefile::Tga(4096, 1, 24, std::vector<uint32_t>(4096, 0xFF000000), false), true},
    };
    for (const Case& c : cases) {
        GfxTexture* texture = nullptr;
        // The size is kept as it is in the file: rounding to powers of two would turn 4097 into
        // 8192 and blur the edge between the last two rows of the table.
        const GfxResult result = GfxCreateTextureFromMemoryEx(m_device, c.file.data(), c.file.size(), GFX_X_DEFAULT_NONPOW2,
                                                              GFX_X_DEFAULT_NONPOW2, 1, 0, GFX_FMT_UNKNOWN, GFX_POOL_MANAGED,
                                                              GFX_X_DEFAULT, GFX_X_DEFAULT, 0, nullptr, &texture);
        EXPECT_EQ(GfxSucceeded(result), c.loads) << c.name;
        // A failed load has to leave the pointer null, and a successful one has to set it, so the
        // result and the pointer must agree.
        EXPECT_EQ(texture != nullptr, c.loads) << c.name;
        if (texture)
            texture->Release();
    }
    GfxTexture* direct = nullptr;
    // The same limit holds for a texture asked for directly, without a file; here the device
    // itself reports an invalid call.
    EXPECT_EQ(m_device->CreateTexture(8192, 8, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &direct), GFX_E_INVALIDCALL);
    EXPECT_EQ(direct, nullptr);
}
