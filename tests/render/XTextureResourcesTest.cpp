/*
 * Checks the functions that turn image bytes or files into texture resources, without a resource
 * manager in between. The tests build DDS and TGA images in memory, pass them in directly or write
 * them to a temporary folder first, and then inspect size, format, level count and alpha of the
 * result. Each test creates its own NullGraphics before any resource, so the resources are
 * destroyed before the device. Images that cannot be used are expected to give a null pointer.
 */
#include "render/XTextureResources.h"

#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "platform/gfx/GfxPixelFormat.h"
#include "support/ImageFileBuilder.h"
#include "support/NullGraphics.h"
#include "support/ResourceFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The cast is unchecked, so the argument must be a flat texture and not a cube.
GfxSurfaceDesc Level0(GfxBaseTexture* texture)
{
    GfxSurfaceDesc desc;
    static_cast<GfxTexture*>(texture)->GetLevelDesc(0, desc);
    return desc;
}

} // namespace

TEST(XTextureResources, TexturesFromMemoryKeepFourLevelsAndDetectAlpha)
{
    NullGraphics null;
    // Seven levels are the full chain from 64x32 down to 1x1; the texture is expected to keep the
    // first four.
    const std::string dxt5 = imagefile::Dds(GFX_FMT_DXT5, 64, 32, 7);
    std::unique_ptr<XTexture> texture(CreateTextureResource(dxt5.data(), dxt5.size()));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTexture()->GetLevelCount(), 4u);
    EXPECT_EQ(Level0(texture->GetTexture()).format, GFX_FMT_DXT5);
    EXPECT_EQ(Level0(texture->GetTexture()).pool, GFX_POOL_DEFAULT);
    EXPECT_TRUE(texture->HasAlpha());

    const std::string odd = imagefile::Dds(GFX_FMT_DXT1, 12, 5);
    texture.reset(CreateTextureResource(odd.data(), odd.size()));
    ASSERT_NE(texture, nullptr);
    // Both sides go up to the next power of two: 12 becomes 16 and 5 becomes 8.
    EXPECT_EQ(Level0(texture->GetTexture()).width, 16u);
    EXPECT_EQ(Level0(texture->GetTexture()).height, 8u);
    EXPECT_FALSE(texture->HasAlpha());

    EXPECT_EQ(CreateTextureResource("junk", 4), nullptr);
}

TEST(XTextureResources, InterfaceTexturesKeepTheirSizeAndAlwaysHaveAlpha)
{
    NullGraphics null;
    const std::string file = imagefile::Dds(GFX_FMT_DXT1, 12, 5, 2);
    // The same 12x5 size that is rounded up for a plain texture stays as it is here. The second
    // level in the file is dropped, and alpha is reported even though the format is DXT1.
    std::unique_ptr<XTexture> texture(CreateInterfaceTextureResource(file.data(), file.size()));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Level0(texture->GetTexture()).width, 12u);
    EXPECT_EQ(Level0(texture->GetTexture()).height, 5u);
    EXPECT_EQ(texture->GetTexture()->GetLevelCount(), 1u);
    EXPECT_TRUE(texture->HasAlpha());
}

TEST(XTextureResources, SkyBoxesCopyTheCubeFaces)
{
    NullGraphics null;
    const std::string file = imagefile::Dds(GFX_FMT_A8R8G8B8, 4, 4, 1, true);
    std::unique_ptr<XTextureSkyBox> sky(CreateSkyBoxResource(file.data(), file.size()));
    ASSERT_NE(sky, nullptr);
    for (int face = 0; face < 6; ++face) {
        GfxTexture* texture = sky->GetFace(face);
        ASSERT_NE(texture, nullptr);
        GfxLockedRect rect;
        texture->LockRect(0, rect, nullptr, 0);
        // A 4x4 face of 4-byte pixels is 64 bytes. Comparing them in one block relies on a pitch
        // of 16, that is, rows without padding. The pattern is requested by face index, so the
        // faces must keep their order.
        EXPECT_EQ(std::memcmp(rect.bits, imagefile::LevelPattern(GFX_FMT_A8R8G8B8, 4, 4, face, 0).data(), 64), 0)
            << face;
        texture->UnlockRect(0);
    }
    // A valid image that is not a cube is refused by both the sky box and the cube loader.
    const std::string flat = imagefile::Dds(GFX_FMT_A8R8G8B8, 4, 4);
    EXPECT_EQ(CreateSkyBoxResource(flat.data(), flat.size()), nullptr);
    EXPECT_EQ(CreateCubeTextureResource(flat.data(), flat.size()), nullptr);
}

TEST(XTextureResources, SkyBoxThatFailsPartWayLeavesNothing)
{
    NullGraphics null;
    const std::string file = imagefile::Dds(GFX_FMT_A8R8G8B8, 4, 4, 1, true);
    // The cube has to exist before resource creation is made to fail, since building it needs the
    // device too.
    std::unique_ptr<XTextureCubeMap> cube(CreateCubeTextureResource(file.data(), file.size()));
    ASSERT_NE(cube, nullptr);
    null.Device().Settings().failResourceCreate = true;
    EXPECT_EQ(CreateSkyBoxFromCube(cube->GetCubeTexture()), nullptr);
    // A count of one means that the failed attempt gave back any reference it took on the cube,
    // leaving just the cube resource's own.
    EXPECT_EQ(cube->GetCubeTexture()->GetReferenceCount(), 1u);
}

TEST(XTextureResources, LooseFilesResolveThroughTheResourcePaths)
{
    NullGraphics null;
    TempFolder folder;
    XResourcePathState paths;
    paths.m_strRootPath = folder.Path().c_str();
    // Writes into the media subfolder of the textures folder, where the loaders called below look
    // up the same names.
    auto write = [&](const char* name, const std::string& bytes) {
        WriteResourceFile(paths, RESOURCE_PATH_TEXTURES, RESOURCE_SUBFOLDER_MEDIA_PC, name, bytes);
    };
    write("stone.dds", imagefile::Dds(GFX_FMT_DXT3, 8, 8));
    write("button.tga", imagefile::Tga(3, 3, 24, std::vector<uint32_t>(9, 0xFF102030), true));
    write("sky.dds", imagefile::Dds(GFX_FMT_DXT1, 8, 8, 1, true));

    std::unique_ptr<XTexture> stone(LoadTextureResource(paths, "stone.dds", RESOURCE_PATH_TEXTURES));
    ASSERT_NE(stone, nullptr);
    EXPECT_TRUE(stone->HasAlpha());
    std::unique_ptr<XTexture> button(LoadInterfaceTextureResource(paths, "button.tga", RESOURCE_PATH_TEXTURES));
    ASSERT_NE(button, nullptr);
    // The 24-bit image is widened to a format with alpha, while its 3x3 size is kept.
    EXPECT_EQ(Level0(button->GetTexture()).format, GFX_FMT_A8R8G8B8);
    EXPECT_EQ(Level0(button->GetTexture()).width, 3u);
    std::unique_ptr<XTextureCubeMap> cube(LoadCubeTextureResource(paths, "sky.dds", RESOURCE_PATH_TEXTURES));
    ASSERT_NE(cube, nullptr);
    GfxSurfaceDesc desc;
    cube->GetCubeTexture()->GetLevelDesc(0, desc);
    // The DXT1 cube is converted on loading, just as it is when it comes from an archive.
    EXPECT_EQ(desc.format, GFX_FMT_A8R8G8B8);
    EXPECT_EQ(cube->GetCubeTexture()->GetLevelCount(), 1u);

    EXPECT_EQ(LoadTextureResource(paths, "absent.dds", RESOURCE_PATH_TEXTURES), nullptr);
    // A name that steps out of the textures folder gives null, even though stone.dds exists inside
    // it.
    EXPECT_EQ(LoadTextureResource(paths, "..\\stone.dds", RESOURCE_PATH_TEXTURES), nullptr);
}

TEST(XTextureResources, LoadingImagesLoadFromTheirPath)
{
    NullGraphics null;
    TempFolder folder;
    // The 300x20 image needs 6000 pixels. Neither side is a power of two, so the size checks below
    // would notice any rounding.
    folder.WriteFile("pub_logo1.tga", imagefile::Tga(300, 20, 24, std::vector<uint32_t>(6000, 0xFF336699), true));
    // This loader takes a complete path, so no path state is set up in this test.
    std::unique_ptr<XTexture> logo(LoadInterfaceTextureFile(folder.EnginePath("pub_logo1.tga").c_str()));
    ASSERT_NE(logo, nullptr);
    const GfxSurfaceDesc desc = Level0(logo->GetTexture());
    EXPECT_EQ(desc.width, 300u);
    EXPECT_EQ(desc.height, 20u);
    EXPECT_EQ(desc.format, GFX_FMT_A8R8G8B8);
    EXPECT_EQ(logo->GetTexture()->GetLevelCount(), 1u);
    // The second file was never written; a missing image gives null.
    EXPECT_EQ(LoadInterfaceTextureFile(folder.EnginePath("pub_logo2.tga").c_str()), nullptr);
}
