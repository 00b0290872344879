/*
 * Runs the texture handlers through a real XResourceMgr and checks what ends up in its records.
 * The fixture points the path state at a temporary folder, hands it to the manager and installs
 * the handlers; each test then calls Start itself, with an archive or without one, before it loads
 * anything. Image bytes come from builders and reach the manager as a packed archive, as loose
 * files or as a lightmap bundle. Results are read back either from the pointer that LoadResource
 * returns or by looking up the record under its hashed name.
 */
#include "render/XResourceHandlerTexture.h"

#include "archivepacker/ArchivePacker.h"
#include "core/HashNameNoCase.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "render/XLightmapLoader.h"
#include "render/XTextureResources.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "support/ImageFileBuilder.h"
#include "support/NullGraphics.h"
#include "support/ResourceFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A manager with the texture handlers over a temporary data root, on a null device.
class TextureHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs without a
        // device.
        ASSERT_TRUE(m_null.Created());
        m_paths.m_strRootPath = m_folder.Path().c_str();
        // The manager is given the address of m_paths, so that member has to outlive its use
        // there.
        m_manager.SetPathState(&m_paths);
        InstallTextureHandlers(m_manager);
    }
    void TearDown() override { m_manager.Shutdown(); }

    void WriteResource(int pathKind, int subFolder, const char* name, const std::string& bytes)
    {
        WriteResourceFile(m_paths, pathKind, subFolder, name, bytes);
    }

    // Gives null both when no record exists and when the record is of another kind. The cast is
    // unchecked, so the caller must pair T with the matching kind.
    template <class T>
    T* Recorded(const char* name, int kind)
    {
        const XResourceRecord* record = m_manager.FindRecord(HashNameNoCase(name));
        if (!record || record->kind != kind)
            return nullptr;
        return static_cast<T*>(record->data);
    }

    TempFolder m_folder;
    NullGraphics m_null;
    XResourcePathState m_paths;
    // Declared last, so it is destroyed first, while the paths, the device and the folder still
    // exist.
    XResourceMgr m_manager{1u << 20, 1u << 20};
};

} // namespace

TEST_F(TextureHandlerTest, TextureGroupStreamsFromThePackedArchive)
{
    packer::ArchivePacker packer;
    // Six levels are the full chain of a 32x32 image (32, 16, 8, 4, 2, 1); the loaded texture is
    // expected to keep four of them.
    ASSERT_TRUE(packer.AddEntry("Area01", "stone.dds", RESOURCE_TEXTURE, Bytes(imagefile::Dds(GFX_FMT_DXT5, 32, 32, 6))));
    ASSERT_TRUE(packer.AddEntry("Area01", "hud.tga", RESOURCE_INTERFACE_TEXTURE,
                                Bytes(imagefile::Tga(5, 3, 32, std::vector<uint32_t>(15, 0x80FFFFFF), true))));
    ASSERT_TRUE(packer.AddEntry("Area01", "room.dds", RESOURCE_CUBE_TEXTURE,
                                Bytes(imagefile::Dds(GFX_FMT_DXT1, 8, 8, 1, true))));
    ASSERT_TRUE(packer.AddEntry("Area01", "sky", RESOURCE_SKYBOX_TEXTURE,
                                Bytes(imagefile::Dds(GFX_FMT_A8R8G8B8, 4, 4, 1, true))));
    // An unreadable entry in the same group must neither stop the other entries from loading nor
    // leave a record behind.
    ASSERT_TRUE(packer.AddEntry("Area01", "broken.dds", RESOURCE_TEXTURE, Bytes("not an image")));
    const std::string archive = m_folder.EnginePath("data.qdv");
    std::string error;
    ASSERT_TRUE(packer.Write(archive, &error)) << error;

    ASSERT_TRUE(m_manager.Start(true, archive.c_str()));
    m_manager.LoadGroupFromArchive("Area01", XResourceMgr::ARCHIVE_MAIN);

    auto* stone = Recorded<XTexture>("stone.dds", RESOURCE_TEXTURE);
    ASSERT_NE(stone, nullptr);
    EXPECT_TRUE(stone->HasAlpha());
    EXPECT_EQ(stone->GetTexture()->GetLevelCount(), 4u);
    auto* hud = Recorded<XTexture>("hud.tga", RESOURCE_INTERFACE_TEXTURE);
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->HasAlpha());
    GfxSurfaceDesc desc;
    hud->GetTexture()->GetLevelDesc(0, desc);
    // The 5x3 size survives unchanged: interface textures are not rounded up to powers of two.
    EXPECT_EQ(desc.width, 5u);
    EXPECT_EQ(desc.height, 3u);
    auto* room = Recorded<XTextureCubeMap>("room.dds", RESOURCE_CUBE_TEXTURE);
    ASSERT_NE(room, nullptr);
    room->GetCubeTexture()->GetLevelDesc(0, desc);
    // The file holds DXT1 faces, so this format shows that the cube was converted while loading.
    EXPECT_EQ(desc.format, GFX_FMT_A8R8G8B8);
    EXPECT_EQ(room->GetFace(0), nullptr);  // the handler leaves the face members empty
    // The entry was packed as "sky", yet its record is found under "sky.sky".
    auto* sky = Recorded<XTextureSkyBox>("sky.sky", RESOURCE_SKYBOX_TEXTURE);
    ASSERT_NE(sky, nullptr);
    for (int face = 0; face < 6; ++face)
        EXPECT_NE(sky->GetD3DTexture(face), nullptr) << face;
    EXPECT_EQ(m_manager.FindRecord(HashNameNoCase("broken.dds")), nullptr);
}

TEST_F(TextureHandlerTest, LooseSkyBoxLeavesItsCubeRecorded)
{
    ASSERT_TRUE(m_manager.Start(false));
    WriteResource(RESOURCE_PATH_TEXTURES, RESOURCE_SUBFOLDER_MEDIA_PC, "dusk.dds",
                  imagefile::Dds(GFX_FMT_DXT1, 8, 8, 1, true));
    // Asked for under another path kind, the cube still comes from the textures folder.
    auto* sky = static_cast<XTextureSkyBox*>(m_manager.LoadResource(RESOURCE_SKYBOX_TEXTURE, "dusk.dds", RESOURCE_PATH_SCENE));
    ASSERT_NE(sky, nullptr);
    // The sky box was built from a cube of the same name, and the record found under that name is
    // the cube's, not one of the sky box kind.
    auto* cube = Recorded<XTextureCubeMap>("dusk.dds", RESOURCE_CUBE_TEXTURE);
    ASSERT_NE(cube, nullptr);
    // Getting the same pointer back shows that the recorded cube is reused instead of being loaded
    // again.
    EXPECT_EQ(m_manager.LoadResource(RESOURCE_CUBE_TEXTURE, "dusk.dds", RESOURCE_PATH_TEXTURES), cube);
    EXPECT_EQ(m_manager.LoadResource(RESOURCE_SKYBOX_TEXTURE, "nothing.dds", RESOURCE_PATH_TEXTURES), nullptr);
}

TEST_F(TextureHandlerTest, LooseTexturesAndMissingFiles)
{
    ASSERT_TRUE(m_manager.Start(false));
    WriteResource(RESOURCE_PATH_INTERFACE, RESOURCE_SUBFOLDER_MEDIA_PC, "logo.tga",
                  imagefile::Tga(7, 3, 24, std::vector<uint32_t>(21, 0xFF204060), false));
    auto* logo = static_cast<XTexture*>(m_manager.LoadResource(RESOURCE_INTERFACE_TEXTURE, "logo.tga", RESOURCE_PATH_INTERFACE));
    ASSERT_NE(logo, nullptr);
    GfxSurfaceDesc desc;
    logo->GetTexture()->GetLevelDesc(0, desc);
    // The 24-bit file has no alpha channel, but an interface texture still comes out in a format
    // with alpha and reports it.
    EXPECT_EQ(desc.format, GFX_FMT_A8R8G8B8);
    EXPECT_EQ(desc.width, 7u);
    EXPECT_TRUE(logo->HasAlpha());
    EXPECT_EQ(m_manager.LoadResource(RESOURCE_TEXTURE, "absent.dds", RESOURCE_PATH_TEXTURES), nullptr);
    // The logo is the one resource counted, so the failed load added nothing.
    EXPECT_EQ(m_manager.GetResourceCount(), 1);
    XResourceHandlerCubeTexture cubes(m_manager);
    EXPECT_FALSE(cubes.Unload(nullptr));
}

TEST_F(TextureHandlerTest, AreaBundleRecordsItsLightmaps)
{
    ASSERT_TRUE(m_manager.Start(false));
    std::string bundle;
    // The bundle starts with the record count; each record is then a hash, a byte size and that
    // many bytes of image.
    imagefile::Put32(bundle, 3);
    // The two images that share hash 0xAA differ in format: DXT1 reports no alpha and DXT5 does,
    // so HasAlpha later tells which one was kept.
    const std::string first = imagefile::Dds(GFX_FMT_DXT1, 8, 8, 4);
    const std::string second = imagefile::Dds(GFX_FMT_DXT5, 4, 4);
    for (const auto& [hash, bytes] : {std::pair<uint32_t, std::string>{0xAA, first}, {0xAA, second}, {0xBB, "junk"}}) {
        imagefile::Put32(bundle, hash);
        imagefile::Put32(bundle, static_cast<uint32_t>(bytes.size()));
        bundle += bytes;
    }
    XPath path;
    ASSERT_TRUE(GetResourcePath(m_paths, path, RESOURCE_PATH_LIGHTMAPS, "Hall", RESOURCE_SUBFOLDER_MEDIA_PC));
    // Drops the root and the separator after it, since WriteFile takes a path relative to the
    // folder. The resolved path has no extension, so it is added here.
    std::string relative = std::string(path.GetText()).substr(m_folder.Path().size() + 1) + ".dat";
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    m_folder.WriteFile(relative, bundle);

    const uint32_t group = m_manager.CreateGroup("Hall");
    // The group must be current before the load, because the test expects the lightmaps to land in
    // it.
    m_manager.SetCurrentGroup(group);
    XLightmapLoader loader;
    // Load reports success although one record is a duplicate and another is not an image.
    EXPECT_TRUE(loader.Load("Hall", m_manager));
    const XResourceRecord* record = m_manager.FindRecord(0xAA);
    ASSERT_NE(record, nullptr);
    // The lightmap is recorded with no reference counted yet.
    EXPECT_EQ(record->refCount, 0);
    EXPECT_FALSE(static_cast<XTexture*>(record->data)->HasAlpha());  // the first record is kept
    EXPECT_EQ(m_manager.FindRecord(0xBB), nullptr);
    EXPECT_TRUE(m_manager.GroupHasResources(group));
    // No bundle was written for this name, so the load fails.
    EXPECT_FALSE(loader.Load("Cellar", m_manager));
}
