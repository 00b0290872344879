/*
 * Tests the texture classes themselves: loading from disk, counting animation frames, the factory
 * that picks a class for a name and kind, sky box faces, mip generation and unfiltered loading.
 * Load and the factory take no path state, so the fixture registers its own with the global
 * XResourceMgr and removes it afterwards. Tests that need files write them first under the design
 * subfolder and then load them by name. The mip tests skip files and fill device textures by
 * locking them.
 */
#include "render/XTexture.h"

#include "core/XResourcePaths.h"
#include "resources/XResourceMgr.h"
#include "support/ImageFileBuilder.h"
#include "support/NullGraphics.h"
#include "support/ResourceFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Textures under a temporary data root, on a null device.
class XTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_null.Created());
        m_paths.m_strRootPath = m_folder.Path().c_str();
        XResourceMgr::GetInstance().SetPathState(&m_paths);
    }
    // The global manager outlives the fixture, so its pointer to m_paths must be cleared before
    // that member is destroyed.
    void TearDown() override { XResourceMgr::GetInstance().SetPathState(nullptr); }

    // Writes 'bytes' where the textures folder resolves 'name'.
    void WriteTexture(const char* name, const std::string& bytes, int pathKind = RESOURCE_PATH_TEXTURES)
    {
        WriteResourceFile(m_paths, pathKind, RESOURCE_SUBFOLDER_DESIGN, name, bytes);
    }

    TempFolder m_folder;
    NullGraphics m_null;
    XResourcePathState m_paths;
};

// Reads the format of the top level, which shows what image the texture holds at the moment.
GfxFormat FormatOf(const XTexture& texture)
{
    GfxSurfaceDesc desc;
    texture.GetTexture()->GetLevelDesc(0, desc);
    return desc.format;
}

} // namespace

TEST_F(XTextureTest, LoadsFilesAndDetectsAlpha)
{
    struct Case {
        const char* name;
        std::string file;
        bool alpha;
    };
    // Alpha is judged by format and not by pixels: DXT3 and DXT5 count, while DXT1 does not,
    // although it is a block format too. The 32-bit TGA has pixel values 1 to 4, so its alpha
    // bytes are all zero, and it still reports none.
    const Case cases[] = {
        {"plain.dds", imagefile::Dds(GFX_FMT_DXT1, 8, 8, 4), false},
        {"explicit.dds", imagefile::Dds(GFX_FMT_DXT3, 8, 8), true},
        {"smooth.dds", imagefile::Dds(GFX_FMT_DXT5, 4, 4), true},
        {"argb.dds", imagefile::Dds(GFX_FMT_A8R8G8B8, 4, 4), false},  // only block formats count
        {"photo.tga", imagefile::Tga(2, 2, 32, {1, 2, 3, 4}, true), false},
    };
    for (const Case& c : cases) {
        WriteTexture(c.name, c.file);
        XTexture texture;
        ASSERT_TRUE(texture.Load(c.name, RESOURCE_PATH_TEXTURES)) << c.name;
        EXPECT_EQ(texture.HasAlpha(), c.alpha) << c.name;
        // A plain texture holds one image and returns it for an index such as 3 as well.
        EXPECT_EQ(texture.GetD3DTexture(3), texture.GetTexture());
    }
    XTexture missing;
    EXPECT_FALSE(missing.Load("absent.dds", RESOURCE_PATH_TEXTURES));
    // A DDS header takes 128 bytes and an 8x8 DXT5 level 64, so cutting the file at 140 leaves 12
    // bytes of pixels behind a valid header.
    WriteTexture("broken.dds", imagefile::Dds(GFX_FMT_DXT5, 8, 8).substr(0, 140));
    EXPECT_FALSE(missing.Load("broken.dds", RESOURCE_PATH_TEXTURES));
    EXPECT_FALSE(missing.Load("..\\outside.dds", RESOURCE_PATH_TEXTURES));
}

TEST_F(XTextureTest, AlphaIsNeverCleared)
{
    // The order matters: the image with alpha is loaded first, so that the second load has a set
    // flag it could clear.
    WriteTexture("a.dds", imagefile::Dds(GFX_FMT_DXT5, 4, 4));
    WriteTexture("b.dds", imagefile::Dds(GFX_FMT_DXT1, 4, 4));
    XTexture texture;
    ASSERT_TRUE(texture.Load("a.dds", RESOURCE_PATH_TEXTURES));
    ASSERT_TRUE(texture.Load("b.dds", RESOURCE_PATH_TEXTURES));
    // Shows that the second image really replaced the first, so the flag checked next is left over
    // from the earlier load.
    EXPECT_EQ(FormatOf(texture), GFX_FMT_DXT1);
    EXPECT_TRUE(texture.HasAlpha());
}

TEST_F(XTextureTest, CountsNumberedFrames)
{
    // The smoke series has a gap at 001, and the last series has two groups of digits in its
    // names.
    for (const char* name : {"fire001.dds", "fire002.dds", "fire003.dds", "smoke000.dds", "smoke002.dds",
                             "both000_001.dds", "both000_002.dds"})
        WriteTexture(name, imagefile::Dds(GFX_FMT_DXT1, 4, 4));
    struct Case {
        const char* name;
        int frames;
    };
    // Counting runs upward until a file is missing: fire001 finds 001 to 003 and gives 3, while
    // smoke000 stops at the gap and gives 1 although 002 exists. For both000_001 it is the last
    // group that is stepped; stepping the first would look for both001_001.dds and end at 1. A
    // name without a frame number gives 0, as does a numbered one with no file.
    const Case cases[] = {{"fire001.dds", 3}, {"smoke000.dds", 1}, {"plain.dds", 0},
                          {"both000_001.dds", 2}, {"absent001.dds", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CountAnimationFrames(c.name, RESOURCE_PATH_TEXTURES), c.frames) << c.name;
}

TEST_F(XTextureTest, FactoryMakesEachKind)
{
    WriteTexture("flame001.dds", imagefile::Dds(GFX_FMT_DXT1, 4, 4));
    WriteTexture("flame002.dds", imagefile::Dds(GFX_FMT_DXT5, 4, 4));
    WriteTexture("wall.dds", imagefile::Dds(GFX_FMT_DXT1, 4, 4));
    WriteTexture("room.dds", imagefile::Dds(GFX_FMT_A8R8G8B8, 4, 4, 1, true));

    // The plain kind is asked for, but the numbered name with existing frames makes the factory
    // return an animation.
    XTextureBase* anim = CreateTextureOfKind("flame001.dds", TEXTURE_KIND_PLAIN, RESOURCE_PATH_TEXTURES);
    ASSERT_NE(anim, nullptr);
    auto* frames = dynamic_cast<XTextureAnim*>(anim);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->GetFrameCount(), 2);
    EXPECT_TRUE(anim->HasAlpha());  // the second frame has it
    EXPECT_NE(anim->GetD3DTexture(1), anim->GetD3DTexture(0));
    // Unlike a plain texture, an animation checks the index: with two frames, 2 is past the end
    // and gives null.
    EXPECT_EQ(anim->GetD3DTexture(2), nullptr);
    // The caller owns what the factory returns and deletes it through the base class.
    delete anim;

    XTextureBase* plain = CreateTextureOfKind("wall.dds", TEXTURE_KIND_PLAIN, RESOURCE_PATH_TEXTURES);
    ASSERT_NE(dynamic_cast<XTexture*>(plain), nullptr);
    delete plain;

    XTextureBase* cube = CreateTextureOfKind("room.dds", TEXTURE_KIND_CUBEMAP, RESOURCE_PATH_TEXTURES);
    ASSERT_NE(cube, nullptr);
    auto* cubeMap = static_cast<XTextureCubeMap*>(cube);
    // A cube map has a single texture to bind, so index 4 gives the whole cube and not one face.
    EXPECT_EQ(cube->GetD3DTexture(4), cubeMap->GetCubeTexture());
    // Loading by this route fills the face members, which the resource handler leaves empty.
    for (int face = 0; face < 6; ++face)
        EXPECT_NE(cubeMap->GetFace(face), nullptr) << face;
    delete cube;

    // No file of this name exists, so the factory must return a sky box without reading one; its
    // faces are set separately through SetFace.
    XTextureBase* sky = CreateTextureOfKind("anything", TEXTURE_KIND_SKYBOX, RESOURCE_PATH_TEXTURES);
    ASSERT_NE(dynamic_cast<XTextureSkyBox*>(sky), nullptr);
    delete sky;

    // The file exists, so it is the kind that is refused here. Below, an absent file and a flat
    // image requested as a cube give null as well.
    EXPECT_EQ(CreateTextureOfKind("wall.dds", 3, RESOURCE_PATH_TEXTURES), nullptr);
    EXPECT_EQ(CreateTextureOfKind("absent.dds", TEXTURE_KIND_PLAIN, RESOURCE_PATH_TEXTURES), nullptr);
    EXPECT_EQ(CreateTextureOfKind("wall.dds", TEXTURE_KIND_CUBEMAP, RESOURCE_PATH_TEXTURES), nullptr);
}

TEST_F(XTextureTest, AnimationStopsAtTheFirstMissingFrame)
{
    WriteTexture("spark001.dds", imagefile::Dds(GFX_FMT_DXT1, 4, 4));
    // The frame count is fixed at construction, and Load needs every one of those frames: spark001
    // is there, spark002 is not, so the whole load fails.
    XTextureAnim anim(2);  // made for two frames, one exists
    EXPECT_FALSE(anim.Load("spark001.dds", RESOURCE_PATH_TEXTURES));
}

TEST_F(XTextureTest, SkyBoxFacesComeBackByIndex)
{
    XTextureSkyBox sky;
    GfxTexture* faces[6] = {};
    for (int face = 0; face < 6; ++face) {
        ASSERT_EQ(g_pGfxDevice->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &faces[face]), GFX_OK);
        sky.SetFace(face, faces[face]);
    }
    // Load ignores its arguments and succeeds, leaving the faces set above in place.
    EXPECT_TRUE(sky.Load("ignored", 0));
    // Indices follow the cube face order of the graphics API, from positive X at 0 to negative Z
    // at 5; 6 is out of range and gives null.
    EXPECT_EQ(sky.GetD3DTexture(5), faces[GFX_CUBEMAP_FACE_NEGATIVE_Z]);
    EXPECT_EQ(sky.GetD3DTexture(0), faces[GFX_CUBEMAP_FACE_POSITIVE_X]);
    EXPECT_EQ(sky.GetD3DTexture(6), nullptr);
}

TEST_F(XTextureTest, GenerateMipLevelsAveragesACheckerboard)
{
    for (uint32_t padding : {0u, 12u}) {  // rows padded or not: the locked pitch is honoured
        // A row of four pixels takes 16 bytes. With 12 bytes of padding the pitch is larger than
        // that, so stepping by width instead of pitch would hit the wrong pixels.
        m_null.Device().Settings().rowPadding = padding;
        GfxTexture* device = nullptr;
        // Zero levels asks for the full chain, which for 4x4 is three levels: 4x4, 2x2 and 1x1.
        ASSERT_EQ(g_pGfxDevice->CreateTexture(4, 4, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &device), GFX_OK);
        XTexture texture;
        texture.SetTexture(device);
        GfxLockedRect rect;
        ASSERT_EQ(device->LockRect(0, rect, nullptr, 0), GFX_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Each 2x2 block gets two white and two zero pixels. Per channel that is 2 * 255 /
                // 4 = 127.5, cut down to 127 or 0x7F; level 2 then averages four equal values and
                // stays at 0x7F.
                const uint32_t value = (x + y) % 2 ? 0xFFFFFFFFu : 0u;
                std::memcpy(static_cast<uint8_t*>(rect.bits) + y * rect.pitch + x * 4, &value, 4);
            }
        // The level is unlocked before mips are generated, because that step has to lock it again
        // to read it.
        device->UnlockRect(0);
        texture.GenerateMipLevels();
        for (uint32_t level = 1; level < 3; ++level) {
            // A successful lock also proves that GenerateMipLevels unlocked the level when it was
            // done.
            ASSERT_EQ(device->LockRect(level, rect, nullptr, 0), GFX_OK) << "level still locked: " << level;
            GfxSurfaceDesc desc;
            device->GetLevelDesc(level, desc);
            for (uint32_t y = 0; y < desc.height; ++y)
                for (uint32_t x = 0; x < desc.width; ++x) {
                    uint32_t value;
                    std::memcpy(&value, static_cast<uint8_t*>(rect.bits) + y * rect.pitch + x * 4, 4);
                    EXPECT_EQ(value, 0x7F7F7F7Fu) << "padding " << padding << " level " << level;
                }
            device->UnlockRect(level);
        }
    }
}

TEST_F(XTextureTest, GenerateMipLevelsOnOneAxis)
{
    GfxTexture* device = nullptr;
    // Level 1 of a 2x1 texture is a single pixel: the width halves while the height stays at 1, so
    // there are just two pixels to average.
    ASSERT_EQ(g_pGfxDevice->CreateTexture(2, 1, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &device), GFX_OK);
    XTexture texture;
    texture.SetTexture(device);
    GfxLockedRect rect;
    device->LockRect(0, rect, nullptr, 0);
    // The channels average separately: 0x10 and 0x30 give 0x20, 0x20 and 0x40 give 0x30, and so on
    // to 0x20304050. All the sums are even, so rounding plays no part.
    const uint32_t pixels[2] = {0x10203040u, 0x30405060u};
    std::memcpy(rect.bits, pixels, 8);
    device->UnlockRect(0);
    texture.GenerateMipLevels();
    device->LockRect(1, rect, nullptr, 0);
    uint32_t value;
    std::memcpy(&value, rect.bits, 4);
    EXPECT_EQ(value, 0x20304050u);
    device->UnlockRect(1);
}

TEST_F(XTextureTest, LoadTextureUnfilteredKeepsTheImageSize)
{
    struct Case {
        const char* name;
        std::string file;
        GfxFormat format;
    };
    // The 32-bit image keeps a format with alpha; the 24-bit and the DXT1 image both become
    // X8R8G8B8. Sizes such as 3x5 would reveal any rounding to powers of two.
    const Case cases[] = {
        {"ui.tga", imagefile::Tga(3, 5, 32, std::vector<uint32_t>(15, 0x80112233), false), GFX_FMT_A8R8G8B8},
        {"ui24.tga", imagefile::Tga(3, 5, 24, std::vector<uint32_t>(15, 0xFF112233), true), GFX_FMT_X8R8G8B8},
        {"ui.dds", imagefile::Dds(GFX_FMT_DXT1, 6, 2), GFX_FMT_X8R8G8B8},
    };
    for (const Case& c : cases) {
        WriteTexture(c.name, c.file);
        XPath path;
        // Resolves the same folder and subfolder that WriteTexture used, since the loader takes a
        // finished path and not a resource name.
        GetResourcePath(m_paths, path, RESOURCE_PATH_TEXTURES, c.name, RESOURCE_SUBFOLDER_DESIGN);
        GfxTexture* texture = nullptr;
        ASSERT_EQ(LoadTextureUnfiltered(&texture, path, true), S_OK) << c.name;
        GfxSurfaceDesc desc;
        texture->GetLevelDesc(0, desc);
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        EXPECT_EQ(desc.format, c.format) << c.name;
        EXPECT_EQ(desc.pool, GFX_POOL_SYSTEMMEM);
        // Picks out ui.dds, which is 6 wide: ui.tga has a 't' at index 3 and ui24.tga has a '2' at
        // index 2, and both of those are 3 wide.
        EXPECT_EQ(desc.width, c.name[2] == '.' && c.name[3] == 'd' ? 6u : 3u) << c.name;
        // The loader hands over a reference, and no XTexture takes it here, so the test releases
        // it itself.
        texture->Release();
    }
    GfxTexture* texture = nullptr;
    EXPECT_NE(LoadTextureUnfiltered(&texture, "nowhere.tga", false), S_OK);
    // A failed load must leave the output pointer null, so that a caller does not release
    // something it never got.
    EXPECT_EQ(texture, nullptr);
}
