// The sample game's scene, loaded headless from its loose files the way the engine loads it,
// run for fixed steps in its first area, then in the second and back in the first; after each
// step the resources that stand loaded show what each area and the region brought.

#include "SampleWorld.h"
#include "anim/XAnimTypes.h"
#include "anim/XSkeleton.h"
#include "render/XFontSystem.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"
#include "render/XRenderTypes.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct RecordingHost : XSceneHost {
    bool worldRunning = false;
    std::vector<std::string> handlers;
    void SetWorldRunning(bool running) override { worldRunning = running; }
    void CallScriptHandler(XSceneObject& object, const char* handler) override
    {
        handlers.push_back(std::string(object.GetName()) + ":" + handler);
    }
};

using SampleWorld = TSampleWorld<RecordingHost>;

using Textures = std::vector<std::string>;

TEST(SampleScene, LoadsOneRegionOfTwoAreasFromItsFiles)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    XSceneWin32& scene = world.Scene();
    ASSERT_EQ(scene.GetRegions().GetChildCount(), 1);
    EXPECT_NE(scene.FindRegion("Harbor"), nullptr);
    EXPECT_EQ(scene.GetAreaIndex(scene.FindArea("dock")), 0);
    EXPECT_EQ(scene.FindAreaIndex("PIER"), 1);
    EXPECT_EQ(scene.GetAreaByIndex(2), nullptr);
    const XArea* dock = scene.FindArea("Dock");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->GetParTime(AREA_DIFFICULTY_HARD), 240);
    EXPECT_EQ(dock->GetDifficulty(), AREA_DIFFICULTY_MODERATE);
    EXPECT_EQ(const_cast<XArea*>(dock)->GetPositions().GetCount(), 1);
    // Nothing of an area is loaded before it is entered; the global list is.
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white"}));
}

TEST(SampleScene, EntersTheFirstAreaGoesToTheSecondAndBack)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    XSceneWin32& scene = world.Scene();

    ASSERT_TRUE(world.Enter("Dock"));
    EXPECT_TRUE(world.host.worldRunning);
    EXPECT_EQ(scene.GetCurrentArea(), scene.FindArea("Dock"));
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white", "harbor_stone", "dock_planks", "dock_water"}));
    // The dock's sun casts the shadows; the lantern is among the other lights.
    ASSERT_NE(world.Lights().GetShadowLight(), nullptr);
    EXPECT_STREQ(world.Lights().GetShadowLight()->GetName(), "Sun");
    EXPECT_EQ(world.Lights().GetOther().GetCount(), 1);
    const uint32_t presented = world.Graphics().Device().CallCount(GfxNullCall::Present);
    world.Step(10);
    EXPECT_EQ(world.host.handlers, std::vector<std::string>({"Dock:handleStartArea"}));
    EXPECT_EQ(world.Graphics().Device().CallCount(GfxNullCall::Present), presented + 10);

    ASSERT_TRUE(world.Enter("Pier"));
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white", "harbor_stone", "pier_rope"}));
    EXPECT_EQ(world.Lights().GetShadowLight(), nullptr);
    world.Step(10);
    EXPECT_FALSE(scene.FindArea("Dock")->IsVisible());
    EXPECT_TRUE(scene.FindArea("Pier")->IsVisible());

    ASSERT_TRUE(world.Enter("Dock"));
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white", "harbor_stone", "dock_planks", "dock_water"}));
    world.Step(5);
    EXPECT_EQ(world.host.handlers,
              std::vector<std::string>({"Dock:handleStartArea", "Pier:handleStartArea", "Dock:handleStartArea"}));

    ASSERT_TRUE(scene.ReleaseArea());
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white", "harbor_stone"}));
}

TEST(SampleScene, MeshesArriveWithTheirAreasAndTheFigureAnimates)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    XSceneWin32& scene = world.Scene();
    EXPECT_TRUE(world.MeshNames().empty());

    ASSERT_TRUE(world.Enter("Dock"));
    EXPECT_EQ(world.MeshNames(), std::vector<std::string>({"ground", "crate", "pillar", "walker"}));
    auto* walker = XCast<XPlacedObjectMesh>(scene.FindArea("Dock")->FindObject("Walker", 0, TypeId::XPlacedObjectMesh));
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->GetMeshObject(), nullptr);
    EXPECT_TRUE(walker->GetMeshObject()->IsInstance());
    EXPECT_TRUE(walker->HasSkeleton());
    EXPECT_TRUE(walker->IsAnimating());
    auto* crate = XCast<XPlacedObjectMesh>(scene.FindArea("Dock")->FindObject("Crate1", 0, TypeId::XPlacedObjectMesh));
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->GetMeshObject(), nullptr);
    EXPECT_TRUE(crate->GetMeshObject()->GetShared().IsCollidable());

    // The figure's bones stand where the figure stands, and its idle sway moves the head.
    world.Step(3);
    Mat4 head, later;
    XSkeleton* skeleton = walker->GetMeshObject()->GetSkeleton();
    const int headBone = skeleton->FindBone("head");
    ASSERT_TRUE(skeleton->GetBoneWorldMatrix(headBone, head));
    EXPECT_NEAR(head.m[3][0], walker->GetPosition().x, 0.2f);
    EXPECT_GT(head.m[3][2], 1.0f);
    world.Step(7);
    ASSERT_TRUE(skeleton->GetBoneWorldMatrix(headBone, later));
    EXPECT_NE(head, later);
    EXPECT_TRUE(walker->PlayAnimation("Walk"));
    EXPECT_FALSE(walker->PlayAnimation("Fly"));

    ASSERT_TRUE(world.Enter("Pier"));
    const std::vector<std::string> pier = world.MeshNames();
    for (const char* name : {"ground", "barrel", "rock", "walker"})
        EXPECT_NE(std::find(pier.begin(), pier.end(), name), pier.end()) << name;
    EXPECT_EQ(std::find(pier.begin(), pier.end(), "pillar"), pier.end());
    world.Step(5);
    ASSERT_TRUE(scene.ReleaseArea());
}

}  // namespace

TEST(SampleScene, CarriesItsTwelveFontsMadeAtBuildTime)
{
    XFontSystem fonts;
    g_pTextBatch = &fonts;
    {
        SampleWorld world;
        ASSERT_TRUE(world.loaded);
        world.Scene().InitFonts();
        ASSERT_TRUE(fonts.IsInitialised());
        for (int i = 0; i < kFontCount; ++i) {
            XFont* font = fonts.GetFont(i);
            ASSERT_NE(font, nullptr);
            EXPECT_TRUE(font->IsLoaded()) << world.Scene().GetFontName(i).GetText();
            EXPECT_TRUE(font->HasGlyph(u'A')) << i;
        }
        XFont& body = *fonts.GetFont(0);
        EXPECT_FLOAT_EQ(body.GetLineHeight(), 24.0f);
        body.SetSize(24);
        float wide = 0.0f, narrow = 0.0f, h = 0.0f;
        body.MeasureText(u"WWWW", wide, h);
        body.MeasureText(u"iiii", narrow, h);
        EXPECT_GT(wide, narrow);
        EXPECT_GT(h, 24.0f);
        // drawn on the null device: one indexed draw of four quads
        world.Graphics().Device().BeginScene();
        const uint32_t before = world.Graphics().Device().CallCount(GfxNullCall::DrawIndexedPrimitiveUP);
        body.DrawText(10.0f, 10.0f, 0xFFFFFFFFu, u"Dock");
        EXPECT_EQ(world.Graphics().Device().CallCount(GfxNullCall::DrawIndexedPrimitiveUP), before + 1);
        EXPECT_EQ(world.Graphics().Device().GetLastUserVertices().size(), 4u * 4u * 24u);
    }
    g_pTextBatch = nullptr;
}
