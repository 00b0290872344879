// Projected text and images on a 3D HUD object's mesh: the texture rectangle with margins, the
// font-size choice under 513 pixels, texture sizes from data, the material taking the render
// texture and getting its own back, and the copies drawn in texture pixels without kerning.
#include "HudTestSupport.h"
#include "TestFonts.h"
#include "MeshCarrier.h"

#include "hud/XProjectedObjects.h"
#include "core/XResourcePaths.h"
#include "render/XFontSystem.h"
#include "render/XResourceHandlerTexture.h"
#include "render/XMeshObject.h"
#include "render/XTexture.h"
#include "resources/XResourceMgr.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "support/ImageFileBuilder.h"
#include "support/NullGraphics.h"
#include "support/ResourceFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace hudtest;

namespace {


// The font's height is copied along with the rectangle at the time of the call, because the font
// object is shared and may have another size later.
struct DrawnCopy {
    XTextRect rect;
    float size;
};

// Replaces the drawing of a text copy with a record of it, so tests can count the copies and see
// where they would go.
class RecordingProjectedText : public XProjectedTextObject {
public:
    std::vector<DrawnCopy> copies;

protected:
    void DrawTextInRect(XFont& font, const XTextRect& rect, uint32_t) override
    {
        copies.push_back({rect, font.GetHeight()});
    }
};

class ProjectionWorld : public ::testing::Test {
protected:
    ProjectionWorld()
    {
        screen = world.AddHud(new TestHud("Puzzle"));
        board = new TestHudObject("Sign");
        screen->AddChild(board);
    }

    // Adds the object to the screen and points it at the "Board" material of the sign. The "Mesh
    // Type" of HUD makes the name refer to an object of the screen; the image test below uses a
    // placed mesh of an area instead.
    template <class T>
    T* Add(T* object)
    {
        screen->AddChild(object);
        EXPECT_TRUE(object->SetTraitText("Projected Text.Placed Object Name", "Sign"));
        EXPECT_TRUE(object->SetTraitText("Projected Text.Material Name", "Board"));
        EXPECT_TRUE(object->SetTraitText("Projected Text.Mesh Type", "HUD"));
        return object;
    }
    // Works out the width the way the text object reports it: the measured width rounded up, plus
    // 1. It changes the size of the shared font and leaves it so.
    int WidthAt(const char16_t* text, int size)
    {
        XFont* font = fonts.GetFont(2);
        font->SetSize(size);
        return static_cast<int>(std::ceil(font->MeasureWidth(text))) + 1;
    }

    NullGraphics graphics;
    InterfaceWorld world;
    TestFonts testFonts;
    // A reference into the member above, which must therefore stay declared first.
    XFontSystem& fonts = testFonts.fonts;
    TestHud* screen = nullptr;
    TestHudObject* board = nullptr;
};

} // namespace

TEST_F(ProjectionWorld, TheTextRectangleComesFromTheTextureAndItsMargins)
{
    XProjectedTextObject text;
    EXPECT_EQ(text.GetJustification(), FONT_JUSTIFY_CENTER);
    struct Case {
        const char* justification;
        int left, top, right, bottom;
        XScreenRect expected;
    };
    // The texture is 512 by 512. Centred text gets its middle as x, not its left edge: with
    // margins of 16 the width is 512 - 32 = 480 and x is 16 + 240 = 256. In the second case the
    // height is 512 - 24 = 488. Margins of 400 on both sides would leave 512 - 800 = -288, so the
    // width becomes 0 and x ends at the cap of 512.
    const Case cases[] = {
        {"Center", 16, 0, 16, 0, {256, 0, 480, 512}},
        {"Left", 16, 8, 16, 24, {16, 8, 480, 488}},
        {"Left", -10, -5, 0, 0, {0, 0, 512, 512}},             // below 0 becomes 0, width capped
        {"Center", 400, 0, 400, 0, {512, 0, 0, 512}},          // no room: the halving wraps, capped
        {"Left", 0, 900, 0, 900, {0, 512, 512, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(text.SetTraitText("Text.Justification", c.justification));
        ASSERT_TRUE(text.SetTraitText("Projected Text.Margins.Left", std::to_string(c.left).c_str()));
        ASSERT_TRUE(text.SetTraitText("Projected Text.Margins.Top", std::to_string(c.top).c_str()));
        ASSERT_TRUE(text.SetTraitText("Projected Text.Margins.Right", std::to_string(c.right).c_str()));
        ASSERT_TRUE(text.SetTraitText("Projected Text.Margins.Bottom", std::to_string(c.bottom).c_str()));
        EXPECT_EQ(text.GetTextRect(), c.expected) << c.justification << " " << c.left << " " << c.top;
    }
}

TEST_F(ProjectionWorld, TheFontSizeIsTheLargestWhoseLineStaysUnder513)
{
    const char16_t* line = u"A SIGN WITH A RATHER LONG LINE OF TEXT ON IT";
    // These two checks make sure the search has something to find: the line is too wide at the
    // largest size and fits at the smallest. With other test fonts this could fail before the code
    // under test is reached.
    ASSERT_GE(WidthAt(line, 40), XProjectedTextObject::kAutoSizeWidthLimit);
    ASSERT_LT(WidthAt(line, 20), XProjectedTextObject::kAutoSizeWidthLimit);
    // Finds the expected size independently, going down from the maximum one point at a time until
    // the line is below the limit.
    int expected = 40;
    while (WidthAt(line, expected) >= XProjectedTextObject::kAutoSizeWidthLimit)
        --expected;

    auto* text = Add(new XProjectedTextObject);
    ASSERT_TRUE(text->SetTraitText("Projected Text.Max Font Size", "40"));
    ASSERT_TRUE(text->SetTraitText("Projected Text.Min Font Size", "20"));
    // The size is chosen when the text is set, so the limits have to be in place first. For the
    // same reason the text is set again below after the minimum changes.
    text->SetText(line, kTextColorUnset);
    EXPECT_EQ(text->GetFontSize(), static_cast<unsigned>(expected));
    EXPECT_EQ(text->GetMeasuredWidth(), WidthAt(line, expected));

    // The floor wins even when the line is still too wide there.
    ASSERT_TRUE(text->SetTraitText("Projected Text.Min Font Size", "39"));
    text->SetText(line, kTextColorUnset);
    EXPECT_EQ(text->GetFontSize(), 39u);

    // Without Auto Size Width, or with Intelliwrap, the size stays.
    for (const char* key : {"Projected Text.Auto Size Width", "Intelliwrap.Enabled"}) {
        auto* fixed = Add(new XProjectedTextObject);
        ASSERT_TRUE(fixed->SetTraitText("Projected Text.Max Font Size", "40"));
        ASSERT_TRUE(fixed->SetTraitText(key, std::string(key) == "Intelliwrap.Enabled" ? "true" : "false"));
        fixed->SetText(line, kTextColorUnset);
        // 23 is the size the object has without any fitting. A maximum of 40 alone must not change
        // it.
        EXPECT_EQ(fixed->GetFontSize(), 23u) << key;
    }
}

TEST_F(ProjectionWorld, TheMaterialShowsTheTextUntilHidden)
{
    auto* text = Add(new RecordingProjectedText);
    ASSERT_TRUE(text->SetTraitText("Text.Kerning Factor", "3"));
    // A shadow would be drawn as a further copy, so it is switched off to make one copy the exact
    // expectation.
    ASSERT_TRUE(text->SetTraitText("Shadow.Enabled", "false"));
    // The steps have an order: screen activation creates the render texture, DoUpdate draws the
    // text into it, and RenderHudObj hands it to the material.
    text->OnScreenActivate();
    ASSERT_TRUE(text->GetRenderTexture().IsCreated());
    EXPECT_EQ(text->GetRenderTexture().GetWidth(), 512);
    text->SetText(u"OPEN", kTextColorUnset);
    text->DoUpdate();
    ASSERT_EQ(text->copies.size(), 1u);
    EXPECT_EQ(text->copies[0].rect.x, 256);   // texture pixels, centred
    // The factor of 3 set above reads as 0 here, so letter spacing never reaches the projected
    // text.
    EXPECT_EQ(text->GetKerningFactor(), 0.0f);
    text->RenderHudObj();
    EXPECT_EQ(board->BoardTexture(), static_cast<XTextureBase*>(text->GetRenderTexture().GetTexture()));
    EXPECT_TRUE(text->GetRenderTexture().GetTexture()->HasAlpha());

    EXPECT_TRUE(text->SetVisible(false));
    EXPECT_EQ(board->BoardTexture(), nullptr);   // the material's own (none here)
    text->copies.clear();
    text->DoUpdate();
    // Hidden text is not drawn into its texture either, so an update costs no drawing until it is
    // shown again.
    EXPECT_TRUE(text->copies.empty());
    EXPECT_TRUE(text->SetVisible(true));
    text->RenderHudObj();
    EXPECT_EQ(board->BoardTexture(), static_cast<XTextureBase*>(text->GetRenderTexture().GetTexture()));

    text->StopMedia();
    EXPECT_EQ(board->BoardTexture(), nullptr);
    // StopMedia goes further than hiding: the material gets its own texture back and the render
    // texture is released as well.
    EXPECT_FALSE(text->GetRenderTexture().IsCreated());

    // Without its object nothing happens.
    ASSERT_TRUE(text->SetTraitText("Projected Text.Placed Object Name", "Nowhere"));
    // The result tells whether the target was found: the earlier calls returned true, and an
    // unknown object name gives false.
    EXPECT_FALSE(text->SetVisible(true));
}

TEST_F(ProjectionWorld, TextureSizesOutsideTheDeviceRangeProjectNothing)
{
    // One value below the range, one just above it and one too large for a signed 32-bit number,
    // which must not turn into something acceptable on conversion. The whole sequence then runs to
    // show that the later steps cope without a texture.
    for (const char* size : {"0", "4097", "4000000000"}) {
        auto* text = Add(new XProjectedTextObject);
        ASSERT_TRUE(text->SetTraitText("Projected Text.Texture Height", size));
        text->OnScreenActivate();
        EXPECT_FALSE(text->GetRenderTexture().IsCreated()) << size;
        text->SetText(u"X", kTextColorUnset);
        text->DoUpdate();
        text->RenderHudObj();
        EXPECT_EQ(board->BoardTexture(), nullptr) << size;
    }
}

TEST_F(ProjectionWorld, ProjectedAnswersDrawTheirLabelFirst)
{
    auto* answer = Add(new XProjectedAnswerTextObject);
    answer->SetSecondaryText(u"A:");
    // The label's width becomes the inset of the answer, so the text starts after it. A plain
    // projected text has no label and reports 0.
    EXPECT_GT(answer->GetTextInset(), 0);
    EXPECT_EQ(std::u16string(answer->GetLabel().GetText()), u"A:");
    XProjectedTextObject plain;
    EXPECT_EQ(plain.DrawLabel(), 0);
}

TEST_F(ProjectionWorld, ProjectedImagesGoOnThePlacedMeshOfTheCurrentArea)
{
    // Materials load through the resource manager's own paths, the scene fixture's root.
    XResourceMgr& manager = XResourceMgr::GetInstance();
    InstallTextureHandlers(manager);
    const XResourcePathState& paths = *manager.GetPathState();
    const std::string image = imagefile::Tga(4, 4, 32, std::vector<uint32_t>(16, 0xFFFFFFFF), true);
    WriteResourceFile(paths, RESOURCE_PATH_INTERFACE_COMMON, RESOURCE_SUBFOLDER_MEDIA_PC, "poster", image);
    // This file really exists in the textures folder. When the climbing name loads nothing later
    // on, the reason is the name and not an absent file.
    WriteResourceFile(paths, RESOURCE_PATH_TEXTURES, RESOURCE_SUBFOLDER_MEDIA_PC, "secret", image);

    auto* region = new XRegion;
    region->SetName("Harbor");
    world.scene.GetRegions().AddChild(region);
    auto* dock = new XArea;
    dock->SetName("Dock");
    region->AddChild(dock);
    auto* wall = new TestPlacedMesh("Wall");
    dock->GetObjects().AddChild(wall);

    auto* posterObject = new XProjectedImageObject;
    screen->AddChild(posterObject);
    XProjectedImageObject& poster = *posterObject;
    ASSERT_TRUE(poster.SetTraitText("Projected Image.Placed Object Name", "Wall"));
    ASSERT_TRUE(poster.SetTraitText("Projected Image.Material Name", "Board"));
    // Material textures are named without their extension.
    ASSERT_TRUE(poster.SetTraitText("Image.Filename", "poster"));
    // Placed objects are looked up in the current area, so the mesh cannot be found until the dock
    // has been made current.
    EXPECT_FALSE(poster.SetVisible(true));   // no current area yet
    ASSERT_TRUE(world.scene.SetCurrentArea(dock, 0));

    EXPECT_TRUE(poster.SetVisible(true));
    EXPECT_NE(wall->BoardTexture(), nullptr);
    poster.RenderHudObj();   // nothing on the screen
    poster.StopMedia();
    EXPECT_EQ(wall->BoardTexture(), nullptr);

    poster.SetImage("..\\..\\textures\\secret");   // only the name in use changes
    // The refused name is replaced by an empty one. Showing still succeeds, because the mesh and
    // its material are found, but no texture is put on it.
    EXPECT_STREQ(poster.GetImageName(), "");
    EXPECT_TRUE(poster.SetVisible(true));
    EXPECT_EQ(wall->BoardTexture(), nullptr);   // a name that climbs out loads nothing

    // The current area is reset before its region is removed, so the scene does not keep pointing
    // at an area that is no longer in it.
    world.scene.SetCurrentArea(nullptr, 0);
    world.scene.GetRegions().ClearChildren();
    manager.ReleaseResourceByName("poster", true);
}
