// The sample game's scene, loaded headless from its loose files the way the engine loads it,
// run for fixed steps in its first area, then in the second and back in the first; after each
// step the resources that stand loaded show what each area and the region brought.

#include "SampleWorld.h"

#include "anim/XAnimController.h"
#include "anim/XAnimTypes.h"
#include "anim/XSkeleton.h"
#include "camera/XAreaPositions.h"
#include "render/XFontSystem.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"
#include "render/XRenderTypes.h"
#include "scene/XBillboard.h"
#include "scene/XLight.h"
#include "scene/XOccluder.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSkyBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Textures = std::vector<std::string>;

// Checks the loaded scene before any area is entered: the areas can already be looked up, and
// their par times, difficulty and positions read, while their textures still wait for the first
// entry.
TEST(SampleScene, LoadsOneRegionOfTwoAreasFromItsFiles)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    XSceneWin32& scene = world.Scene();
    ASSERT_EQ(scene.GetRegions().GetChildCount(), 1);
    EXPECT_NE(scene.FindRegion("Harbor"), nullptr);
    // The areas are spelled "Dock" and "Pier" elsewhere, so "dock" here and "PIER" below also
    // check that both lookups ignore case.
    EXPECT_EQ(scene.GetAreaIndex(scene.FindArea("dock")), 0);
    EXPECT_EQ(scene.FindAreaIndex("PIER"), 1);
    // The two areas have the indices 0 and 1, so 2 is the first one past the end and must give
    // null.
    EXPECT_EQ(scene.GetAreaByIndex(2), nullptr);
    const XArea* dock = scene.FindArea("Dock");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->GetParTime(AREA_DIFFICULTY_HARD), 240);
    EXPECT_EQ(dock->GetDifficulty(), AREA_DIFFICULTY_MODERATE);
    // Asserted, not expected, because the next line dereferences the result.
    ASSERT_NE(XAreaPositions::Of(dock), nullptr);
    EXPECT_EQ(XAreaPositions::Of(dock)->GetCount(), 1);
    // Nothing of an area is loaded before it is entered; the global list is.
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white"}));
}

// Enters the Dock, checks what it brings besides meshes and lights, then enters the Pier, which
// has neither sky nor fog. The null results at the end therefore show that the Dock's own were
// taken out with it, not just replaced by others.
TEST(SampleScene, TheDockHasItsSkyFogGlowAndWall)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    XSceneWin32& scene = world.Scene();
    ASSERT_TRUE(world.Enter("Dock"));
    ASSERT_NE(scene.GetSkyBox(), nullptr);
    EXPECT_STREQ(scene.GetSkyBox()->GetName(), "Dock Sky");
    EXPECT_NE(scene.GetSkyBox()->GetTexture(), nullptr);  // the cube made by the builder
    EXPECT_TRUE(world.IsLoaded("dock_sky.sky"));
    ASSERT_NE(scene.GetFog(), nullptr);
    EXPECT_EQ(scene.GetFog()->GetDensity(), 0.3f);
    EXPECT_EQ(scene.GetFog()->GetFar(), 160.0f);
    XArea* dock = scene.FindArea("Dock");
    auto* glow = XCast<XBillboard>(dock->GetObjects().FindObject("Lantern Glow", 0, TypeId::XBillboard));
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->HasTexture());
    ASSERT_EQ(scene.GetOccluders().GetCount(), 1);
    // The count asserted above makes index 0 valid. The cast gives null for an occluder of another
    // type, so the wall has to be a plane before its corners are read.
    auto* wall = XCast<XOccluderPlane>(scene.GetOccluders()[0]);
    ASSERT_NE(wall, nullptr);
    Vec3 corners[4];
    wall->GetCorners(corners);
    // Half the width to one side of x 0: -40 / 2 = -20.
    EXPECT_NEAR(corners[0].x, -20.0f, 1e-4f);  // 40 wide, standing 10 high
    // Z is up, so the first two corners differ by the wall's height. The absolute value leaves
    // open which of them is the upper one.
    EXPECT_NEAR(std::fabs(corners[1].z - corners[0].z), 10.0f, 1e-4f);
    world.Step(3);
    EXPECT_FALSE(scene.GetFog()->IsChanged());  // sent to the device in the first frame

    ASSERT_TRUE(world.Enter("Pier"));
    EXPECT_EQ(scene.GetSkyBox(), nullptr);
    EXPECT_EQ(scene.GetFog(), nullptr);
    EXPECT_FALSE(world.IsLoaded("dock_sky.sky"));
}

// Goes Dock, Pier, Dock, then releases the area, comparing the whole texture list after each move.
// The comparison covers order as well as names: the global texture first, then the region's, then
// the area's, so a leftover, a missing or a doubly listed texture fails it.
TEST(SampleScene, EntersTheFirstAreaGoesToTheSecondAndBack)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    XSceneWin32& scene = world.Scene();

    ASSERT_TRUE(world.Enter("Dock"));
    EXPECT_TRUE(world.host.worldRunning);
    EXPECT_EQ(scene.GetCurrentArea(), scene.FindArea("Dock"));
    // Before the entry only sample_white stood loaded. harbor_stone comes in with the first area
    // entered and belongs to the region: it is still there after the area is released at the end.
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white", "harbor_stone", "dock_planks", "dock_water"}));
    // The dock's sun casts the shadows; the lantern is among the other lights.
    ASSERT_NE(world.Lights().GetShadowLight(), nullptr);
    EXPECT_STREQ(world.Lights().GetShadowLight()->GetName(), "Sun");
    EXPECT_EQ(world.Lights().GetOther().GetCount(), 1);
    // Taken after the entry, so that frames presented while entering do not count: the ten steps
    // must add exactly ten.
    const uint32_t presented = world.Graphics().Device().CallCount(GfxNullCall::Present);
    world.Step(10);
    // One entry after ten steps: the start handler runs once for an entry, not once a frame.
    EXPECT_EQ(world.host.handlers, std::vector<std::string>({"Dock:handleStartArea"}));
    EXPECT_EQ(world.Graphics().Device().CallCount(GfxNullCall::Present), presented + 10);

    ASSERT_TRUE(world.Enter("Pier"));
    // The barrel's wood is the dock's planks.
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white", "harbor_stone", "dock_planks", "pier_rope"}));
    // The Dock's Sun must not stay behind as the shadow light in an area that has none.
    EXPECT_EQ(world.Lights().GetShadowLight(), nullptr);
    world.Step(10);
    EXPECT_FALSE(scene.FindArea("Dock")->IsVisible());
    EXPECT_TRUE(scene.FindArea("Pier")->IsVisible());

    ASSERT_TRUE(world.Enter("Dock"));
    // The same list as at the first entry: dock_water was loaded again and pier_rope is gone,
    // while dock_planks is used by both areas.
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white", "harbor_stone", "dock_planks", "dock_water"}));
    world.Step(5);
    // Coming back to an area runs its start handler again, so three entries leave three records,
    // in the order of the entries.
    EXPECT_EQ(world.host.handlers,
              std::vector<std::string>({"Dock:handleStartArea", "Pier:handleStartArea", "Dock:handleStartArea"}));

    // With no next area to enter, everything the Dock brought goes, dock_planks included, and only
    // the global and the region's textures remain.
    ASSERT_TRUE(scene.ReleaseArea());
    EXPECT_EQ(world.LoadedTextures(), Textures({"sample_white", "harbor_stone"}));
}

// Follows the mesh table from the global HUD meshes through the Dock to the Pier, and between the
// two checks the placed figure's skeleton and animation. The first two lists are compared whole
// and in order, so a mesh added to the sample's global resources or to the Dock has to be added
// here too.
TEST(SampleScene, MeshesArriveWithTheirAreasAndTheFigureAnimates)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    XSceneWin32& scene = world.Scene();
    // The interface's HUD meshes come with the global resources, before any area.
    const std::vector<std::string> hud = {"hud_health", "hud_energy", "hud_stance", "hud_ammo", "hud_region1", "hud_region2",
                                          "hud_region3", "hud_region4", "hud_mode1", "hud_mode2", "hud_mode3", "hud_mode4",
                                          "hud_tree_character", "hud_tree_weapons", "hud_skill_bullet", "hud_skill_sniper",
                                          "hud_skill_bombug", "hud_skill_health", "hud_skill_energy"};
    EXPECT_EQ(world.MeshNames(), hud);

    ASSERT_TRUE(world.Enter("Dock"));
    // The 19 HUD meshes stay at the front and the Dock's follow them.
    EXPECT_EQ(world.MeshNames(),
              std::vector<std::string>({"hud_health", "hud_energy", "hud_stance", "hud_ammo", "hud_region1", "hud_region2",
                                        "hud_region3", "hud_region4", "hud_mode1", "hud_mode2", "hud_mode3", "hud_mode4",
                                        "hud_tree_character", "hud_tree_weapons", "hud_skill_bullet", "hud_skill_sniper",
                                        "hud_skill_bombug", "hud_skill_health", "hud_skill_energy", "ground", "crate",
                                        "pillar", "walker",
                                        "barrel", "seawall", "lantern", "gib", "water", "pane", "patch", "buoy", "decoy",
                                        "fighter", "gun", "bolt_barrel", "bullet_barrel", "rocket_barrel", "charger",
                                        "bolt_shot", "tracer", "rocket_shot", "cover_crate", "pickup_health",
                                        "pickup_energy", "pickup_globe", "pickup_armor", "pickup_powerup",
                                        "pickup_battery"}));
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

    // The figure's bones stand where the figure stands.
    world.Step(3);
    Mat4 head;
    XSkeleton* skeleton = walker->GetMeshObject()->GetSkeleton();
    const int headBone = skeleton->FindBone("head");
    ASSERT_TRUE(skeleton->GetBoneWorldMatrix(headBone, head));
    // Row 3 of a matrix holds its translation: [3][0] is x and [3][2] is the height. The head may
    // sway 0.2 from the figure's x and must stand more than 1 above zero.
    EXPECT_NEAR(head.m[3][0], walker->GetPosition().x, 0.2f);
    EXPECT_GT(head.m[3][2], 1.0f);
    EXPECT_TRUE(walker->PlayAnimation("Walk"));
    // An unknown sequence is refused, and the check after it makes sure that the refusal did not
    // stop the animation already playing.
    EXPECT_FALSE(walker->PlayAnimation("Fly"));
    EXPECT_TRUE(walker->IsAnimating());
    ASSERT_TRUE(world.Enter("Pier"));
    const std::vector<std::string> pier = world.MeshNames();
    // Ground, barrel and walker are used by both areas and must survive the change or come back
    // with it; pillar, checked below, is the Dock's and must be gone.
    for (const char* name : {"ground", "barrel", "rock", "walker"})
        EXPECT_NE(std::find(pier.begin(), pier.end(), name), pier.end()) << name;
    EXPECT_EQ(std::find(pier.begin(), pier.end(), "pillar"), pier.end());
    world.Step(5);
    ASSERT_TRUE(scene.ReleaseArea());
}

// The sample figure plays its walk cycle ("Animation.Sequence.Start" = Walk): with fixed 30 Hz
// steps its left leg swings about X from +0.5 rad at the start of a cycle to -0.5 at the half
// and back, as the one-second cycle's keys say, at every frame of the run.
TEST(SampleScene, TheFigureWalksItsCycleFrameByFrame)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Pier"));
    auto* walker = XCast<XPlacedObjectMesh>(
        world.Scene().FindArea("Pier")->FindObject("Walker", 0, TypeId::XPlacedObjectMesh));
    ASSERT_NE(walker, nullptr);
    XAnimController* controller = walker->GetAnimController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->FindControlByName("Walk"), nullptr) << "the start sequence plays";
    // Start the cycle again now, so that its clock counts the steps from here.
    ASSERT_TRUE(walker->PlayAnimation("Walk"));
    XSkeleton* skeleton = walker->GetMeshObject()->GetSkeleton();
    const int leg = skeleton->FindBone("leg_l");
    const int pelvis = skeleton->FindBone("pelvis");
    ASSERT_GE(leg, 0);
    ASSERT_GE(pelvis, 0);
    // The keys turn the leg by +0.5 and -0.5 rad. A quaternion holds half the angle, so each key's
    // x / w is plus or minus tan(0.25), and blending two such keys linearly blends that ratio
    // linearly.
    const float keyTan = std::tan(0.25f);
    // 45 frames cover one whole cycle and half of the next, so the wrap at frame 30 is checked
    // too.
    for (int frame = 1; frame <= 45; ++frame) {
        world.Step(1);
        const float t = std::fmod(static_cast<float>(frame) / 30.0f, 1.0f);
        // Progress from 0 to 1 within the current half of the cycle. Frame 20 has t = 0.667, so u
        // = 0.167 / 0.5 = 0.333. Frame 15 has t = 0.5 and already belongs to the second half, with
        // u = 0.
        const float u = t < 0.5f ? t / 0.5f : (t - 0.5f) / 0.5f;
        // The blended ratio turned back into an angle. At frame 5, u = 1/3, the factor is 1 - 2/3
        // = 1/3 and the angle 2 * atan(0.2553 / 3) = 0.1698 rad. Blending the angle itself would
        // give 0.1667, which is outside the tolerance below.
        const float expected = 2.0f * std::atan((t < 0.5f ? 1.0f - 2.0f * u : 2.0f * u - 1.0f) * keyTan);
        Mat4 legWorld, pelvisWorld, pelvisInverse;
        ASSERT_TRUE(skeleton->GetBoneWorldMatrix(leg, legWorld));
        ASSERT_TRUE(skeleton->GetBoneWorldMatrix(pelvis, pelvisWorld));
        ASSERT_TRUE(Mat4::Inverse(pelvisInverse, pelvisWorld));
        // Vectors are rows, so a bone's world matrix is its local one times its parent's.
        // Multiplying by the pelvis's inverse on the right takes out the figure's placement and
        // leaves the leg's own swing.
        const Mat4 local = legWorld * pelvisInverse;
        // For a turn about X with row vectors, row 1 is (0, cos, sin), so atan2 of its last two
        // elements gives the signed angle.
        EXPECT_NEAR(std::atan2(local.m[1][2], local.m[1][1]), expected, 2e-4f) << "frame " << frame;
        // In place: the leg stays beside the pelvis under the figure's placement.
        EXPECT_NEAR(legWorld.m[3][2], pelvisWorld.m[3][2], 1e-4f) << "frame " << frame;
    }
    // 45 / 30 = 1.5 s, less one full cycle of 1 s: the sequence time wraps and does not keep
    // growing.
    EXPECT_NEAR(controller->GetSequenceTime(), 0.5f, 1e-3f) << "45 steps: half way through the second cycle";
}

}  // namespace

// Loads the fonts through the scene, checks each for a usable glyph, then measures and draws with
// the first on the null device, where the draw calls and vertices can be counted.
TEST(SampleScene, CarriesItsTwelveFontsMadeAtBuildTime)
{
    XFontSystem fonts;
    // InitFonts takes no argument and reaches this font system through the global pointer, so it
    // has to be set before that call.
    g_pTextBatch = &fonts;
    {
        // The world lives in a scope of its own, so that it is gone before the pointer is cleared
        // and the font system destroyed.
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
        // Both texts have four letters, so only the widths of the glyphs can make one wider than
        // the other.
        body.MeasureText(u"WWWW", wide, h);
        body.MeasureText(u"iiii", narrow, h);
        EXPECT_GT(wide, narrow);
        EXPECT_GT(h, 24.0f);
        // drawn on the null device: one indexed draw of four quads
        world.Graphics().Device().BeginScene();
        const uint32_t before = world.Graphics().Device().CallCount(GfxNullCall::DrawIndexedPrimitiveUP);
        body.DrawText(10.0f, 10.0f, 0xFFFFFFFFu, u"Dock");
        EXPECT_EQ(world.Graphics().Device().CallCount(GfxNullCall::DrawIndexedPrimitiveUP), before + 1);
        // Four letters, four vertices to a quad and 24 bytes to a vertex: 384.
        EXPECT_EQ(world.Graphics().Device().GetLastUserVertices().size(), 4u * 4u * 24u);
    }
    g_pTextBatch = nullptr;
}
