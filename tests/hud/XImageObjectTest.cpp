// Image elements over loose interface textures in a temporary root: loading by name from the
// common or localized folder, names that would climb out, the tint, and fades through black.
#include "HudTestSupport.h"

#include "core/XResourcePaths.h"
#include "hud/XImageObject.h"
#include "render/XTexture.h"
#include "resources/XResourceMgr.h"
#include "support/ImageFileBuilder.h"
#include "support/NullGraphics.h"
#include "support/ResourceFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace hudtest;

namespace {

// The destructor body clears the global before the members go, and members are destroyed in
// reverse order, so the resource manager goes before the path state it holds a pointer to.
class ImageWorld : public ::testing::Test {
protected:
    ImageWorld() : resources(1024, 1024)
    {
        paths.m_strRootPath = folder.Path().c_str();
        resources.SetPathState(&paths);
        g_pResourceMgr = &resources;
        // The 16 texels fill the 4 by 4 picture, each white with alpha 0x80, so the loaded image
        // has partial transparency when blending is checked.
        const std::string image = imagefile::Tga(4, 4, 32, std::vector<uint32_t>(16, 0x80FFFFFF), true);
        WriteResourceFile(paths, RESOURCE_PATH_INTERFACE_COMMON, RESOURCE_SUBFOLDER_MEDIA_PC, "badge.tga", image);
        WriteResourceFile(paths, RESOURCE_PATH_INTERFACE, RESOURCE_SUBFOLDER_MEDIA_PC, "title.tga", image);
        // This file really exists, so a climbing name that yields no texture is not explained by
        // an absent target.
        WriteResourceFile(paths, RESOURCE_PATH_TEXTURES, RESOURCE_SUBFOLDER_MEDIA_PC, "secret.tga", image);
    }
    ~ImageWorld() override { g_pResourceMgr = nullptr; }

    NullGraphics graphics;
    InterfaceWorld world;
    TempFolder folder;
    XResourcePathState paths;
    XResourceMgr resources;
};

} // namespace

TEST_F(ImageWorld, ImagesLoadFromTheInterfaceFoldersOnly)
{
    XImageObject image;
    ASSERT_TRUE(image.SetTraitText("Image.Filename", "badge.tga"));
    image.Activate();
    ASSERT_NE(image.GetTexture(), nullptr);
    EXPECT_TRUE(image.IsAlphaBlended());
    XTexture* loaded = image.GetTexture();
    image.SetImage("badge.tga");   // the same name: no reload
    EXPECT_EQ(image.GetTexture(), loaded);

    XImageObject localized;
    ASSERT_TRUE(localized.SetTraitText("Image.Filename", "badge.tga"));
    // With both names set, the localized one wins on activation.
    ASSERT_TRUE(localized.SetTraitText("Image.Filename Localized", "title.tga"));
    localized.Activate();
    EXPECT_STREQ(localized.GetImageName(), "title.tga");
    EXPECT_NE(localized.GetTexture(), nullptr);

    // The image still shows badge.tga on entry, so the null also proves that a failed load drops
    // the previous texture.
    for (const char* name : {"..\\..\\textures\\secret.tga", "../../textures/secret.tga", "absent.tga"}) {
        image.SetImage(name);
        EXPECT_EQ(image.GetTexture(), nullptr) << name;
    }
    image.SetImage("");
    EXPECT_EQ(image.GetTexture(), nullptr);
    image.Deactivate();
    EXPECT_STREQ(image.GetImageName(), "");
}

TEST_F(ImageWorld, TintComesFromTheColourAndFadesGoThroughBlack)
{
    XImageObject image;
    ASSERT_TRUE(image.SetTraitText("Image.Color", "1 0 0 0.5"));
    image.Activate();
    // The colour is packed as alpha, red, green, blue, and 0.5 * 255 = 127.5 rounds up to 0x80.
    EXPECT_EQ(image.GetDrawColor(), 0x80FF0000u);

    image.Fade(false, 1.0f, false);
    world.Advance(0.5f);
    image.UpdateFade();
    // Blue is 0 in the red tint, so a value near 127 shows that the fade runs from white to black
    // and ignores the tint.
    EXPECT_NEAR(static_cast<int>(image.GetDrawColor() & 0xFF), 127, 1);
    EXPECT_EQ(image.GetDrawColor() >> 24, 0xFFu);
    // The total is now 1.1 seconds of a 1 second fade, so the colour must stop at black and the
    // fade must end.
    world.Advance(0.6f);
    image.UpdateFade();
    EXPECT_EQ(image.GetDrawColor(), 0xFF000000u);
    EXPECT_FALSE(image.IsFading());

    image.UpdateFade();   // no fade: back to the tint
    EXPECT_EQ(image.GetDrawColor(), 0x80FF0000u);
    // A zero length applies at once, with no UpdateFade; passing true keeps the tint's red and
    // takes only the alpha to 0.
    image.Fade(false, 0.0f, true);
    EXPECT_EQ(image.GetDrawColor(), 0x00FF0000u);
    // The gray level replaces the tint with an opaque colour, and here 127.5 is cut to 0x7F.
    image.SetGrayLevel(0.5f);
    EXPECT_EQ(image.GetDrawColor(), 0xFF7F7F7Fu);
}
