// The basic effect on the null backend, loaded from the shipped effect file: its passes, the
// values each pass draws with, its render states and its immediate-mode helpers.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XSceneObject.h"
#include "platform/gfx/GfxEffectNull.h"
#include "render/RenderSceneDouble.h"
#include "render/XEffectView.h"
#include "render/XEffect_Basic.h"
#include "render/XMaterial.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"
#include "support/NullGraphics.h"
#include "support/SampleEffectRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Renders through the basic effect on a backend that draws nothing but records effect calls and
// parameter values, then checks those records. TestMesh and TestView are adjustable inputs: a test
// sets their fields, renders, and looks at what the effect made of them. The BasicEffect fixture
// installs the view and the clocks as globals, loads the effect before it turns recording on, and
// clears the globals again afterwards. Passes turns the event log into one snapshot per commit,
// and Int and Float decode a parameter from a snapshot. The log accumulates over renders, so tests
// that render repeatedly clear it to make the first snapshot belong to the latest draw.
class TestMesh final : public XRenderableMesh {
public:
    bool IsSkinned() const override { return skinned; }
    bool HasVertexColors() const override { return vertexColours; }
    bool IsTranslucent() const override { return translucent; }
    void GetBoneMatrices(int, Mat4* out) const override
    {
        // Bone i moves by i along x, so a matrix can be recognised in the effect's array by its
        // translation. The loop writes boneCount matrices without a cap, so the caller's buffer
        // must hold that many.
        for (int i = 0; i < boneCount; ++i)
            out[i].MakeTranslation(Vec3(static_cast<float>(i), 0, 0));
    }
    int GetBoneCount() const override { return boneCount; }
    int GetVertexShaderIndex() const override { return shaderIndex; }
    void BindGeometry() override { ++binds; }
    void DrawGeometry() override { ++draws; }

    bool skinned = false;
    bool vertexColours = false;
    bool translucent = false;
    int boneCount = 0;
    int shaderIndex = 0;
    int binds = 0;
    // Grows by one for each geometry draw and is never reset by the mesh, so a test either
    // compares running totals or zeroes it.
    int draws = 0;
};

// Answers the effect's questions about the camera from plain fields. Its starting values switch
// the optional features off, so a test turns on just the one it is about.
class TestView final : public XEffectView {
public:
    Mat4 GetViewProjection() const override { return viewProjection; }
    Mat4 GetView() const override { return view; }
    Vec3 GetCameraPosition() const override { return camera; }
    XEffectDepthOfField GetDepthOfField() const override { return dof; }
    bool IsGlowTransparentOcclusion() const override { return glowOcclusion; }
    bool IsHudObject(const XSceneObject*) const override { return hudObject; }
    Mat4 GetHudOrthographicProjection() const override { return hudOrtho; }
    Mat4 GetHudPerspectiveProjection() const override { return hudPerspective; }
    bool GetFog(XEffectFog& out) const override
    {
        out = fogValues;
        return fog;
    }
    bool ReceivesShadows(const XSceneObject*) const override { return receivesShadows; }
    // A null result stands for a camera without shadow maps, whatever the maps field holds.
    const XEffectShadowMaps* GetShadowMaps() const override { return shadowMaps ? &maps : nullptr; }
    float GetGlowRange() const override { return glowRange; }
    void NoteGlowingObjects() override { ++glowNotes; }

    // The camera scales by 2, the HUD orthographic projection by 3 and the HUD perspective one by
    // 4, so a single matrix element shows which of them a draw used.
    Mat4 viewProjection = Mat4().MakeScaling(Vec3(2, 2, 2));
    Mat4 view = Mat4().MakeTranslation(Vec3(0, 0, 5));
    Vec3 camera{0, 0, -10};
    XEffectDepthOfField dof;
    bool glowOcclusion = false;
    bool hudObject = false;
    Mat4 hudOrtho = Mat4().MakeScaling(Vec3(3, 3, 3));
    Mat4 hudPerspective = Mat4().MakeScaling(Vec3(4, 4, 4));
    bool fog = false;
    XEffectFog fogValues{10.0f, 100.0f, XColorFloat(0.25f, 0.5f, 0.75f, 1.0f)};
    bool receivesShadows = false;
    bool shadowMaps = false;
    XEffectShadowMaps maps;
    float glowRange = 1000.0f;
    int glowNotes = 0;
};

// One pass as the effect drew it: its technique pass and a copy of every value at the commit.
struct DrawnPass {
    int pass;
    // An own copy, so a snapshot remains valid after the event log is cleared.
    std::vector<uint32_t> words;
};

class BasicEffect : public ::testing::Test {
protected:
    // The order matters: Fx dereferences the loaded effect, so recording can be enabled only after
    // the load has been checked.
    void SetUp() override
    {
        ASSERT_TRUE(graphics.Created());
        XEffect_Basic::LoadEffect();
        ASSERT_TRUE(XEffect_Basic::Record().IsLoaded());
        Fx().EnableRecording(true);
        g_pEffectView = &view;
        g_pEngineClocks = &clocks;
        // The channels differ from one another, so a value that ends up in the wrong component
        // shows.
        material.GetShared().parameters.diffuse = XColorFloat(0.5f, 0.25f, 0.125f, 1.0f);
        material.GetShared().parameters.emissive = XColorFloat(0.1f, 0.2f, 0.3f, 1.0f);
        effect.SetOwner(&material);
        item.world.MakeTranslation(Vec3(1, 2, 3));
        item.radius = 1.0f;
        scene.environment = &environment;
    }
    void TearDown() override
    {
        g_pEffectView = nullptr;
        g_pEngineClocks = nullptr;
        // Tests point these at the block of this fixture's effect, which is about to be destroyed.
        g_pGraphics->previousEffectBlock = g_pGraphics->nextEffectBlock = nullptr;
        XEffect_Basic::ReleaseEffect();
    }

    // The unchecked cast holds because the fixture runs on NullGraphics. It needs a loaded effect,
    // so it can't be used before LoadEffect or after ReleaseEffect.
    static GfxEffectNull& Fx() { return *static_cast<GfxEffectNull*>(XEffect_Basic::Record().GetEffect()); }
    static GfxEffectHandle H(int parameter) { return XEffect_Basic::Record().Parameter(parameter); }
    static GfxEffectHandle Light(int element, int member) { return XEffect_Basic::Record().LightMember(0, element, member); }

    // Walks the event log and remembers which pass is open. A commit between BeginPass and EndPass
    // adds a snapshot, while one outside is ignored because pass is -1 there. A pass that commits
    // twice appears twice, and a pass without a commit not at all.
    std::vector<DrawnPass> Passes() const
    {
        std::vector<DrawnPass> passes;
        int pass = -1;
        for (const GfxNullEffectEvent& e : Fx().GetEvents()) {
            if (e.call == GfxNullEffectCall::BeginPass)
                pass = e.pass;
            else if (e.call == GfxNullEffectCall::Commit && pass >= 0)
                passes.push_back({pass, e.words});
            else if (e.call == GfxNullEffectCall::EndPass)
                pass = -1;
        }
        return passes;
    }
    int Int(const DrawnPass& p, int parameter, uint32_t word = 0) const
    {
        // Wraps the saved words in a temporary commit event, the form the null effect's decoder
        // accepts. The word argument selects an element of a vector, matrix or array.
        return Fx().EventInt({GfxNullEffectCall::Commit, 0, 0, p.words}, H(parameter), word);
    }
    float Float(const DrawnPass& p, GfxEffectHandle handle, uint32_t word = 0) const
    {
        return Fx().EventFloat({GfxNullEffectCall::Commit, 0, 0, p.words}, handle, word);
    }
    float Float(const DrawnPass& p, int parameter, uint32_t word = 0) const
    {
        return Float(p, H(parameter), word);
    }
    // Reads the technique the effect has selected now, not one stored in a snapshot, so it
    // describes the last draw.
    int Technique() const { return static_cast<int>(Fx().GetCurrentTechnique()); }

    // Puts light i at x = spacing * (i + 1). With the default spacing the x coordinate is the
    // light's number counted from one, which lets a test identify it in the effect's array.
    void AddLights(int count, float spacing = 1.0f)
    {
        for (int i = 0; i < count; ++i) {
            // Each light is allocated on its own so that its address stays the same when the
            // vector grows; the environment holds plain pointers to them.
            lights.push_back(std::make_unique<TestLight>(XLIGHT_POINT, Vec3(spacing * (i + 1), 0, 0), 100.0f));
            environment.lights.push_back(lights.back().get());
        }
    }
    // Gives the state left after the last pass, not the state at some earlier commit.
    uint32_t RenderState(int index) { return graphics.Graphics().GetRenderState(index); }

    NullGraphics graphics;
    SampleEffectRoot root{"BasicHLSL"};
    TestView view;
    XEngineClocks clocks;
    RenderSceneDouble scene;
    TestLightEnv environment;
    std::vector<std::unique_ptr<TestLight>> lights;
    XMaterial material;
    XEffect_Basic effect;
    XRenderItem item;
    TestMesh mesh;
};

TEST_F(BasicEffect, TheShippedFileHasEveryNameTheEffectLooksUp)
{
    EXPECT_TRUE(XEffect_Basic::Record().MissingNames().IsEmpty());
}

// A pass takes at most four lights, so six split into four and two.
TEST_F(BasicEffect, SixLightsDrawTwoLightingPassesTheSecondAdditive)
{
    AddLights(6);
    effect.Render(item, mesh, 0);
    const std::vector<DrawnPass> passes = Passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(mesh.draws, 2);
    EXPECT_EQ(passes[0].pass, 0);
    EXPECT_EQ(passes[1].pass, 1);
    EXPECT_EQ(Int(passes[0], BASIC_LIGHTCOUNT), 4);
    EXPECT_EQ(Int(passes[1], BASIC_LIGHTCOUNT), 2);
    EXPECT_EQ(Int(passes[1], BASIC_LIGHTSPOTNUM), 2);
    EXPECT_EQ(Int(passes[0], BASIC_VSTECHNIQUE), 0);
    EXPECT_EQ(Int(passes[1], BASIC_VSTECHNIQUE), 0);
    // The second pass holds lights 5 and 6 in its first two elements.
    EXPECT_FLOAT_EQ(Float(passes[1], Light(0, BASIC_LIGHT_POS)), 5.0f);
    EXPECT_FLOAT_EQ(Float(passes[1], Light(1, BASIC_LIGHT_POS)), 6.0f);
    EXPECT_EQ(Technique(), static_cast<int>(XEffect_Basic::Record().Technique(BASIC_TECHNIQUE_BASIC)));
    // The states are those of the second pass: one plus one blending adds its light to what the
    // first pass drew.
    EXPECT_EQ(RenderState(XRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(RenderState(XRS_SRCBLEND), GFX_BLEND_ONE);
    EXPECT_EQ(RenderState(XRS_DESTBLEND), GFX_BLEND_ONE);
    EXPECT_EQ(RenderState(XRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(RenderState(XRS_CULLMODE), GFX_CULL_CCW);
}

TEST_F(BasicEffect, ShadowsTakeTheHeaviestLightInTheFirstPassOnly)
{
    AddLights(5);
    // A shadow needs all three: a casting light, shadow maps from the camera and a receiving
    // object.
    lights[0]->shadowCaster = true;
    view.shadowMaps = true;
    view.receivesShadows = true;
    // A scale of 7 occurs in no other matrix here, so the check below can't match the wrong one.
    view.maps.projection.MakeScaling(Vec3(7, 7, 7));
    effect.Render(item, mesh, 0);
    const std::vector<DrawnPass> passes = Passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(Int(passes[0], BASIC_VSTECHNIQUE), 5);
    EXPECT_EQ(Int(passes[0], BASIC_PSTECHNIQUE), 1);
    // The shadowed light occupies element 0, so the ordinary lights start at element 1 and three
    // remain of the four. The second pass has no shadowed light and starts at 0 again with the
    // fifth.
    EXPECT_EQ(Int(passes[0], BASIC_LIGHTSPOTINI), 1);
    EXPECT_EQ(Int(passes[0], BASIC_LIGHTSPOTNUM), 3);
    EXPECT_EQ(Int(passes[1], BASIC_VSTECHNIQUE), 0);
    EXPECT_EQ(Int(passes[1], BASIC_PSTECHNIQUE), 0);
    EXPECT_EQ(Int(passes[1], BASIC_LIGHTSPOTINI), 0);
    EXPECT_EQ(Int(passes[1], BASIC_LIGHTSPOTNUM), 1);
    EXPECT_FLOAT_EQ(Float(passes[0], BASIC_SHADOWPROJECTION), 7.0f);
    EXPECT_FLOAT_EQ(Float(passes[0], BASIC_SHADOWMAPSIZE), 1024.0f);

    // Not a caster, or not a receiver: no shadow path.
    for (int run = 0; run < 2; ++run) {
        lights[0]->shadowCaster = run == 1;
        view.receivesShadows = run == 0;
        Fx().ClearEvents();
        effect.Render(item, mesh, 0);
        EXPECT_EQ(Int(Passes()[0], BASIC_VSTECHNIQUE), 0) << run;
        EXPECT_EQ(Int(Passes()[0], BASIC_PSTECHNIQUE), 0) << run;
    }
}

// Goes through three situations in turn: an ordinary mesh, a mesh whose object has the HUD trait,
// and the alternative vertex shader.
TEST_F(BasicEffect, FogAddsAPassExceptOnHudMeshes)
{
    AddLights(3);
    view.fog = true;
    // The material's scale multiplies both fog distances: 10 and 100 from the view become 20 and
    // 200.
    effect.GetBlock().fogScale = 2.0f;
    effect.Render(item, mesh, 0);
    std::vector<DrawnPass> passes = Passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].pass, 0);
    // The number is the pass's place in the technique, not a running count. Three lights fit in
    // pass 0, so the additive pass 1 is skipped and the fog pass 2 follows.
    EXPECT_EQ(passes[1].pass, 2);
    EXPECT_EQ(Int(passes[1], BASIC_LIGHTCOUNT), 0);
    EXPECT_EQ(Int(passes[0], BASIC_FOG_ENABLE), 1);
    EXPECT_FLOAT_EQ(Float(passes[0], BASIC_FOG_NEAR), 20.0f);
    EXPECT_FLOAT_EQ(Float(passes[0], BASIC_FOG_FAR), 200.0f);
    EXPECT_FLOAT_EQ(Float(passes[0], BASIC_FOG_COLOR, 2), 0.75f);
    // The fog pass blends over what the lighting drew.
    EXPECT_EQ(RenderState(XRS_SRCBLEND), GFX_BLEND_SRCALPHA);
    EXPECT_EQ(RenderState(XRS_DESTBLEND), GFX_BLEND_INVSRCALPHA);

    XMeshObject hud;
    ASSERT_TRUE(hud.GetShared().SetTraitText("Type.Type", "HUD"));
    item.meshObject = &hud;
    Fx().ClearEvents();
    effect.Render(item, mesh, 0);
    passes = Passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].pass, 0);
    // Without this the next step would have no fog pass because of the HUD object, and the shader
    // flag would go untested.
    item.meshObject = nullptr;

    // The alternative vertex shaders have no fog pass.
    effect.SetSharedFlag(true);
    Fx().ClearEvents();
    effect.Render(item, mesh, 0);
    passes = Passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(Int(passes[0], BASIC_VSTECHNIQUE), 10);
}

TEST_F(BasicEffect, NoLightAndNoFogDrawsNothing)
{
    effect.Render(item, mesh, 0);
    // The effect isn't even begun when there is no pass to draw.
    EXPECT_EQ(Fx().CallCount(GfxNullEffectCall::Begin), 0u);
    EXPECT_EQ(mesh.draws, 0);
    // Fog alone draws the fog pass.
    view.fog = true;
    effect.Render(item, mesh, 0);
    // The first render left no events, so the single snapshot comes from the second one.
    ASSERT_EQ(Passes().size(), 1u);
    EXPECT_EQ(Passes()[0].pass, 2);
}

// The ordinary render must skip such a material but still report it to the view, so the view knows
// that a glow mask is wanted.
TEST_F(BasicEffect, GlowOnlyMaterialsDrawOnlyTheGlowMask)
{
    AddLights(1);
    effect.GetBlock().glowEnable = true;
    effect.GetBlock().glowOnly = true;
    effect.GetBlock().glowBright = 3.0f;
    effect.Render(item, mesh, 0);
    EXPECT_EQ(mesh.draws, 0);
    EXPECT_EQ(view.glowNotes, 1);
    effect.RenderGlow(item, mesh, 0);
    const std::vector<DrawnPass> passes = Passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(Technique(), static_cast<int>(XEffect_Basic::Record().Technique(BASIC_TECHNIQUE_GLOWMASK)));
    EXPECT_EQ(Int(passes[0], BASIC_GLOW_ENABLE), 1);
    EXPECT_FLOAT_EQ(Float(passes[0], BASIC_GLOW_BRIGHT), 3.0f);
    // The mask still uses the material's diffuse colour; 0.25 is its green channel.
    EXPECT_FLOAT_EQ(Float(passes[0], BASIC_MATERIALDIFFUSE, 1), 0.25f);
    // Opaque without occlusion: additive, no depth writes.
    EXPECT_EQ(RenderState(XRS_DESTBLEND), GFX_BLEND_ONE);
    EXPECT_EQ(RenderState(XRS_ZWRITEENABLE), 0u);

    // Beyond the glow range nothing is drawn.
    view.glowRange = 1.0f;
    effect.RenderGlow(item, mesh, 0);
    EXPECT_EQ(mesh.draws, 1);
}

TEST_F(BasicEffect, GlowOccludersNeedTranslucencyOcclusionAndTheCamerasSetting)
{
    struct Case {
        bool translucent, occlusion, cameraOcclusion;
        int draws;
    };
    // The first case meets the three conditions, and each of the others drops exactly one of them.
    const Case cases[] = {
        {true, true, true, 1}, {false, true, true, 0}, {true, false, true, 0}, {true, true, false, 0}};
    for (const Case& c : cases) {
        mesh.draws = 0;
        mesh.translucent = c.translucent;
        effect.GetBlock().glowOcclusion = c.occlusion;
        view.glowOcclusion = c.cameraOcclusion;
        effect.RenderGlow(item, mesh, 0);
        EXPECT_EQ(mesh.draws, c.draws) << c.translucent << c.occlusion << c.cameraOcclusion;
        // A skipped draw leaves the technique and render states of the previous case in place, so
        // they are checked only after a real draw.
        if (c.draws) {
            EXPECT_EQ(Technique(), static_cast<int>(XEffect_Basic::Record().Technique(BASIC_TECHNIQUE_BLACK)));
            EXPECT_EQ(RenderState(XRS_DESTBLEND), GFX_BLEND_INVSRCALPHA);
        }
    }
}

TEST_F(BasicEffect, UnlitMaterialsShowTheTextureAtFullBrightness)
{
    AddLights(1);
    effect.Render(item, mesh, 0);
    EXPECT_FLOAT_EQ(Float(Passes()[0], BASIC_MATERIALDIFFUSE, 0), 0.5f);
    EXPECT_FLOAT_EQ(Float(Passes()[0], BASIC_MATERIALEMISSIVE, 2), 0.3f);
    // Diffuse 0 cancels the lights and emissive 1 passes the texture through at full strength. The
    // light stays in the scene to show that it no longer counts.
    effect.GetBlock().lit = false;
    Fx().ClearEvents();
    effect.Render(item, mesh, 0);
    const DrawnPass pass = Passes()[0];
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Float(pass, BASIC_MATERIALEMISSIVE, i), 1.0f);
        EXPECT_FLOAT_EQ(Float(pass, BASIC_MATERIALDIFFUSE, i), 0.0f);
    }
}

TEST_F(BasicEffect, HalfFadedOpaqueMaterialsBlendWithoutDepthWrites)
{
    AddLights(1);
    struct Case {
        float fade;
        int alphaRef;
        uint32_t blend, zWrite, alphaFunc, alphaRefState;
    };
    // An opaque item ignores its alpha reference. A faded one tests against its own reference if
    // it has one, here at least 40, and otherwise against a fixed limit of greater than 8.
    const Case cases[] = {
        {1.0f, 40, 0, 1, 0, 0},
        {0.5f, 0, 1, 0, GFX_CMP_GREATER, 8},
        {0.5f, 40, 1, 0, GFX_CMP_GREATEREQUAL, 40},
    };
    for (const Case& c : cases) {
        item.fadeAlpha = c.fade;
        effect.GetBlock().alphaRef = c.alphaRef;
        Fx().ClearEvents();
        effect.Render(item, mesh, 0);
        EXPECT_EQ(RenderState(XRS_ALPHABLENDENABLE), c.blend) << c.fade << " " << c.alphaRef;
        EXPECT_EQ(RenderState(XRS_ZWRITEENABLE), c.zWrite) << c.fade << " " << c.alphaRef;
        // The alpha test block is expected only for a faded item with its own reference, the third
        // case; the other two use block 0.
        EXPECT_EQ(graphics.Graphics().GetRenderStateBlock(), c.alphaRef > 0 && c.fade < 1 ? kAlphaTestStateBlock : 0);
        // The opaque case doesn't check the alpha test states, so the zeros in its table row carry
        // no meaning.
        if (c.blend) {
            EXPECT_EQ(RenderState(XRS_ALPHAFUNC), c.alphaFunc);
            EXPECT_EQ(RenderState(XRS_ALPHAREF), c.alphaRefState);
        }
        EXPECT_FLOAT_EQ(Float(Passes()[0], BASIC_OPACITY), c.fade);
    }
}

TEST_F(BasicEffect, TextureAnimationMovesOnlyWithAPositiveSpeed)
{
    AddLights(1);
    // With a frame step of 0.5 a speed of 0.5 moves the offset by 0.25 in one render.
    clocks.m_fFrameStep = 0.5f;
    XEffect_Basic_Shared& block = effect.GetBlock();
    block.animType = ANIMUV_OFFSETU;
    block.animTilesU = 2;
    block.animTilesV = 3;
    const float speeds[] = {0.0f, -1.0f, 0.5f};
    const float offsets[] = {0.0f, 0.0f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        // Drops the offset the previous case may have built up, so that each speed starts from
        // zero. The type and tiles are set again after it.
        effect.ResetUVAnimation();
        effect.GetUVAnimation()->type = ANIMUV_OFFSETU;
        effect.GetUVAnimation()->tilesU = 2;
        effect.GetUVAnimation()->tilesV = 3;
        effect.GetUVAnimation()->SetSpeed(speeds[i]);
        Fx().ClearEvents();
        effect.Render(item, mesh, 0);
        const DrawnPass pass = Passes()[0];
        // Enabled for zero and negative speeds too: the tiling scale still applies, only the
        // offset stands still.
        EXPECT_EQ(Int(pass, BASIC_UVANIM_ENABLE), 1);
        EXPECT_FLOAT_EQ(Float(pass, BASIC_OFFSETU), offsets[i]) << speeds[i];
        EXPECT_FLOAT_EQ(Float(pass, BASIC_SCALEU), 2.0f);
        EXPECT_FLOAT_EQ(Float(pass, BASIC_SCALEV), 3.0f);
    }
    // Changes the shared block alone. The effect's own animation still says ANIMUV_OFFSETU, so
    // this shows that the block decides whether animation is on.
    block.animType = ANIMUV_NONE;
    Fx().ClearEvents();
    effect.Render(item, mesh, 0);
    EXPECT_EQ(Int(Passes()[0], BASIC_UVANIM_ENABLE), 0);
}

TEST_F(BasicEffect, LightsFillTheirArrayElementsByKind)
{
    TestLight directional(XLIGHT_DIRECTIONAL, {0, 0, 0}, 0);
    directional.desc.direction = Vec3(0, 0, 1);
    directional.desc.diffuse = XColorFloat(0.5f, 0.5f, 0.5f, 1);
    TestLight spot(XLIGHT_SPOT, {0, 0, -1}, 50);
    spot.desc.direction = Vec3(0, 0, 1);
    spot.desc.theta = 1.0f;
    spot.desc.phi = 2.0f;
    spot.desc.falloff = 3.0f;
    spot.desc.attenuation0 = 1.0f;
    spot.desc.attenuation2 = 0.25f;
    TestLight point(XLIGHT_POINT, {0, 3, 0}, 20);
    scene.mainLight = &directional;
    // Listed in the reverse of the expected order, and with the main light among them, so the test
    // covers both the sorting and the main light being counted once.
    environment.lights = {&point, &spot, &directional};
    effect.Render(item, mesh, 0);
    const DrawnPass pass = Passes()[0];
    EXPECT_EQ(Int(pass, BASIC_LIGHTCOUNT), 3);
    // The main light first, then the nearer spot, then the point light.
    EXPECT_FLOAT_EQ(Float(pass, Light(0, BASIC_LIGHT_POS), 2), -10000.0f);
    // A constant term of 1 and a range of 0: a directional light doesn't weaken with distance.
    EXPECT_FLOAT_EQ(Float(pass, Light(0, BASIC_LIGHT_ATTENUATION), 0), 1.0f);
    EXPECT_FLOAT_EQ(Float(pass, Light(0, BASIC_LIGHT_ATTENUATION), 3), 0.0f);
    // No cosine is below -1, so a cone limit of -1.1 takes in every direction and the light
    // behaves as one without a cone.
    EXPECT_FLOAT_EQ(Float(pass, Light(0, BASIC_LIGHT_SPOT), 1), -1.1f);
    EXPECT_FLOAT_EQ(Float(pass, Light(0, BASIC_LIGHT_DIFFUSE), 0), 0.5f);
    // The light stores full cone angles and the shader receives cosines of half of them: theta 1.0
    // gives cos(0.5), phi 2.0 gives cos(1.0).
    EXPECT_FLOAT_EQ(Float(pass, Light(1, BASIC_LIGHT_SPOT), 0), std::cos(0.5f));
    EXPECT_FLOAT_EQ(Float(pass, Light(1, BASIC_LIGHT_SPOT), 1), std::cos(1.0f));
    EXPECT_FLOAT_EQ(Float(pass, Light(1, BASIC_LIGHT_SPOT), 2), 3.0f);
    EXPECT_FLOAT_EQ(Float(pass, Light(1, BASIC_LIGHT_ATTENUATION), 2), 0.25f);
    EXPECT_FLOAT_EQ(Float(pass, Light(1, BASIC_LIGHT_ATTENUATION), 3), 50.0f);
    EXPECT_FLOAT_EQ(Float(pass, Light(2, BASIC_LIGHT_POS), 1), 3.0f);
    // Ambient: the environment's colour times its intensity, alpha left alone.
    EXPECT_FLOAT_EQ(Float(pass, BASIC_AMBIENT, 0), 1.0f);
    EXPECT_FLOAT_EQ(Float(pass, BASIC_AMBIENT, 1), 0.5f);
    EXPECT_FLOAT_EQ(Float(pass, BASIC_AMBIENT, 3), 1.0f);
}

TEST_F(BasicEffect, TransformsComeFromTheCameraOrTheHud)
{
    AddLights(1);
    // Only an item with an owner can belong to a HUD object.
    XSceneObject owner;
    item.owner = &owner;
    struct Case {
        bool hudItem, hudObject;
        float scale;
    };
    // The item's own HUD flag wins over its object: with both set the orthographic scale of 3
    // applies, not the perspective 4.
    const Case cases[] = {{false, false, 2.0f}, {true, false, 3.0f}, {false, true, 4.0f}, {true, true, 3.0f}};
    for (const Case& c : cases) {
        item.hud = c.hudItem;
        view.hudObject = c.hudObject;
        Fx().ClearEvents();
        effect.Render(item, mesh, 0);
        const DrawnPass pass = Passes()[0];
        // world (translation 1, 2, 3) times a uniform scaling
        EXPECT_FLOAT_EQ(Float(pass, BASIC_WORLDVIEWPROJECTION, 0), c.scale);
        // Word 13 is row 3, column 1, the y translation. The world's 2 is scaled along with
        // everything else, so the camera case gives 4.
        EXPECT_FLOAT_EQ(Float(pass, BASIC_WORLDVIEWPROJECTION, 13), 2.0f * c.scale);
        EXPECT_FLOAT_EQ(Float(pass, BASIC_WORLD, 14), 3.0f);
    }
    // A skinned mesh: the projection alone and its bones.
    item.hud = false;
    view.hudObject = false;
    mesh.skinned = true;
    mesh.boneCount = 40;  // more than the effect's array holds
    mesh.shaderIndex = 2;
    Fx().ClearEvents();
    effect.Render(item, mesh, 0);
    const DrawnPass pass = Passes()[0];
    // A skinned mesh's world translation must not enter this matrix, so the 2 seen above is gone.
    EXPECT_FLOAT_EQ(Float(pass, BASIC_WORLDVIEWPROJECTION, 13), 0.0f);
    // Matrix 2 of the array, word 12, its x translation. Bone 2 moved by 2, so the value also
    // shows that the item's world x of 1 wasn't added.
    EXPECT_FLOAT_EQ(Float(pass, BASIC_WORLDMATRIXARRAY, 16 * 2 + 12), 2.0f);
    EXPECT_EQ(Int(pass, BASIC_VSTECHNIQUE), 2);
}

TEST_F(BasicEffect, DepthOfFieldOnlyForOpaqueMaterialsOfACameraThatAsks)
{
    AddLights(1);
    // Focus at 20 with a range of 5 gives blur limits of 20 - 5 = 15 and 20 + 5 = 25.
    view.dof = {true, 20.0f, 5.0f};
    effect.Render(item, mesh, 0);
    DrawnPass pass = Passes()[0];
    EXPECT_EQ(Int(pass, BASIC_DOF_ENABLE), 1);
    EXPECT_FLOAT_EQ(Float(pass, BASIC_DOF_NEARBLURDIST), 15.0f);
    EXPECT_FLOAT_EQ(Float(pass, BASIC_DOF_FARBLURDIST), 25.0f);
    EXPECT_FLOAT_EQ(Float(pass, BASIC_DOF_FARBLURLIMIT), 0.95f);
    EXPECT_FLOAT_EQ(Float(pass, BASIC_VIEW, 14), 5.0f);
    effect.GetBlock().additiveBlend = true;
    Fx().ClearEvents();
    effect.Render(item, mesh, 0);
    EXPECT_EQ(Int(Passes()[0], BASIC_DOF_ENABLE), 0);
}

// Neighbouring draws that share a block let the effect skip work at both ends: unbinding after the
// draw and setting values before it. The two halves are tested separately through the graphics
// object's neighbour pointers.
TEST_F(BasicEffect, NeighboursSharingTheBlockKeepTexturesAndFilters)
{
    AddLights(1);
    GfxTexture* raw = nullptr;
    ASSERT_EQ(g_pGfxDevice->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &raw), GFX_OK);
    XTexture texture;
    texture.SetTexture(raw);
    effect.SetTexture(&texture, 0);
    effect.GetBlock().emissiveBright = 2.0f;
    GfxEffect& fx = Fx();

    // The next draw shares the block: the texture stays bound afterwards.
    g_pGraphics->nextEffectBlock = effect.GetShared();
    effect.Render(item, mesh, 0);
    EXPECT_EQ(fx.GetTexture(H(BASIC_TEXTUREDIFFUSE)), raw);
    EXPECT_EQ(Int(Passes()[0], BASIC_TEXTUREENABLE), 1);
    EXPECT_EQ(Int(Passes()[0], BASIC_EMISSIVE_ENABLE), 1);
    // ... unless the graphics object asks for unbinding.
    g_pGraphics->unbindEffectTextures = true;
    effect.Render(item, mesh, 0);
    EXPECT_EQ(fx.GetTexture(H(BASIC_TEXTUREDIFFUSE)), nullptr);
    g_pGraphics->unbindEffectTextures = false;

    // The previous draw shared it: textures, filters and emissive are not set again.
    g_pGraphics->previousEffectBlock = effect.GetShared();
    g_pGraphics->nextEffectBlock = nullptr;
    // Values the effect wouldn't choose itself: it would turn emissive on for a brightness of 2.
    // If they survive the render, the setup was skipped.
    fx.SetInt(H(BASIC_MINFILTER), 77);
    fx.SetBool(H(BASIC_EMISSIVE_ENABLE), false);
    Fx().ClearEvents();
    effect.Render(item, mesh, 0);
    EXPECT_EQ(Int(Passes()[0], BASIC_MINFILTER), 77);
    EXPECT_EQ(Int(Passes()[0], BASIC_EMISSIVE_ENABLE), 0);
    // The render with unbinding requested had cleared the texture, and this one relied on the
    // previous draw and didn't bind it again.
    EXPECT_EQ(fx.GetTexture(H(BASIC_TEXTUREDIFFUSE)), nullptr);
}

TEST_F(BasicEffect, ImmediateDrawsSetNeutralValuesAndTheirVariant)
{
    struct Case {
        bool alphaBlend, vertexColour, variant;
        int vs, ps;
    };
    // The first case asks for the variant without alpha blending and still gets shader 0, so the
    // variant matters only when blending.
    const Case cases[] = {{false, true, true, 0, 0}, {true, false, false, 15, 2}, {true, true, true, 16, 2}};
    for (const Case& c : cases) {
        Fx().ClearEvents();
        // The helpers are order dependent: the technique is chosen first, BeginDraw opens the pass
        // with neutral values, the setters follow, and CommitChanges must come after them for the
        // snapshot to include them.
        XEffect_Basic::SelectTechnique();
        XEffect_Basic::BeginDraw(c.alphaBlend, c.vertexColour, c.variant);
        Mat4 wvp;
        wvp.MakeScaling(Vec3(5, 5, 5));
        XEffect_Basic::SetTransforms(wvp, Mat4());
        XEffect_Basic::SetTexture(nullptr);
        XAnimationUV tiled;
        tiled.type = ANIMUV_TILED;
        tiled.tilesU = 4;
        tiled.tilesV = 2;
        // A tiled animation takes its offset from the rectangle's first two values, 0.25 and 0.5,
        // and its scale from the tile counts.
        tiled.tileRect = {0.25f, 0.5f, 0.5f, 1.0f};
        XEffect_Basic::SetUVAnimation(tiled);
        XEffect_Basic::CommitChanges();
        XEffect_Basic::EndDraw();
        const std::vector<DrawnPass> passes = Passes();
        ASSERT_EQ(passes.size(), 1u);
        const DrawnPass& p = passes[0];
        EXPECT_EQ(p.pass, 0);
        EXPECT_EQ(Int(p, BASIC_VSTECHNIQUE), c.vs);
        EXPECT_EQ(Int(p, BASIC_PSTECHNIQUE), c.ps);
        EXPECT_EQ(Int(p, BASIC_VERTEXCOLORENABLE), c.vertexColour ? 1 : 0);
        EXPECT_EQ(Int(p, BASIC_LIGHTCOUNT), 0);
        EXPECT_EQ(Int(p, BASIC_LIGHTSPOTNUM), 0);
        EXPECT_FLOAT_EQ(Float(p, BASIC_AMBIENT, 3), 1.0f);
        EXPECT_FLOAT_EQ(Float(p, BASIC_OPACITY), 1.0f);
        EXPECT_FLOAT_EQ(Float(p, BASIC_MATERIALDIFFUSE, 2), 1.0f);
        EXPECT_FLOAT_EQ(Float(p, BASIC_MATERIALEMISSIVE, 0), 0.0f);
        EXPECT_EQ(Int(p, BASIC_MINFILTER), static_cast<int>(GFX_TEXF_LINEAR));
        EXPECT_EQ(Int(p, BASIC_MIPFILTER), static_cast<int>(GFX_TEXF_POINT));
        EXPECT_FLOAT_EQ(Float(p, BASIC_MIPMAPLODBIAS), 0.0f);
        EXPECT_EQ(Int(p, BASIC_TEXTUREENABLE), 0);
        EXPECT_FLOAT_EQ(Float(p, BASIC_WORLDVIEWPROJECTION, 5), 5.0f);
        EXPECT_EQ(Int(p, BASIC_UVANIM_ENABLE), 1);
        EXPECT_FLOAT_EQ(Float(p, BASIC_OFFSETU), 0.25f);
        EXPECT_FLOAT_EQ(Float(p, BASIC_OFFSETV), 0.5f);
        EXPECT_FLOAT_EQ(Float(p, BASIC_SCALEU), 4.0f);
        EXPECT_EQ(Fx().CallCount(GfxNullEffectCall::End), Fx().CallCount(GfxNullEffectCall::Begin));
    }
}

TEST_F(BasicEffect, ParametersNobodySetsKeepTheFilesValues)
{
    AddLights(2);
    // Fog adds a second snapshot, so the file's values are checked in the lighting pass and in the
    // fog pass.
    view.fog = true;
    effect.Render(item, mesh, 0);
    for (const DrawnPass& pass : Passes()) {
        EXPECT_FLOAT_EQ(Float(pass, BASIC_GLOW_K), 1.0f);
        EXPECT_FLOAT_EQ(Float(pass, BASIC_SHADOWBLURMAXDIST), 64.0f);
        EXPECT_FLOAT_EQ(Float(pass, BASIC_MATERIALHIGHLIGHT), 0.0f);
        EXPECT_FLOAT_EQ(Float(pass, BASIC_FTIME), 0.0f);
        EXPECT_FLOAT_EQ(Float(pass, BASIC_FAMOUNT), 0.0f);
        EXPECT_EQ(Int(pass, BASIC_LIGHTDIRNUM), 0);
        EXPECT_EQ(Int(pass, BASIC_LIGHTPOINTNUM), 0);
    }
}

// These draws set their values before the pass begins and need no separate commit, so the test
// reads the BeginPass event instead of using Passes.
TEST_F(BasicEffect, ScreenDrawsGoThroughTheImmediateHelpers)
{
    XGraphics& g = graphics.Graphics();
    g.BeginScene(XColorFloat(0, 0, 0, 1));
    GfxTexture* raw = nullptr;
    ASSERT_EQ(g_pGfxDevice->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &raw), GFX_OK);
    struct Case {
        GfxBaseTexture* texture;
        bool blend;
        int vs, textureEnable;
    };
    const Case cases[] = {{raw, true, 15, 1}, {nullptr, false, 0, 0}};
    for (const Case& c : cases) {
        Fx().ClearEvents();
        // The counts below are for one draw, so they restart with every case.
        Fx().ResetCounts();
        g.DrawTexturedQuad(10, 10, 20, 20, 0xFFFFFFFFu, c.texture, c.blend);
        EXPECT_EQ(Fx().CallCount(GfxNullEffectCall::Begin), 1u);
        EXPECT_EQ(Fx().CallCount(GfxNullEffectCall::BeginPass), 1u);
        EXPECT_EQ(Fx().CallCount(GfxNullEffectCall::End), 1u);
        // Index 1 because the effect's Begin is logged first. The reference points into the event
        // log, so it must not be used after the next ClearEvents.
        const GfxNullEffectEvent& begun = Fx().GetEvents()[1];
        ASSERT_EQ(begun.call, GfxNullEffectCall::BeginPass);
        EXPECT_EQ(begun.pass, 0);
        EXPECT_EQ(Fx().EventInt(begun, H(BASIC_VSTECHNIQUE)), c.vs);
        EXPECT_EQ(Fx().EventInt(begun, H(BASIC_TEXTUREENABLE)), c.textureEnable);
        // The quad's colour travels in its vertices, so vertex colours are on with or without a
        // texture.
        EXPECT_EQ(Fx().EventInt(begun, H(BASIC_VERTEXCOLORENABLE)), 1);
        // Words 0 and 12 are the x scale and the x translation, which place pixel coordinates on
        // the target.
        EXPECT_FLOAT_EQ(Fx().EventFloat(begun, H(BASIC_WORLDVIEWPROJECTION), 0), g.GetScreenMatrix().m[0][0]);
        EXPECT_FLOAT_EQ(Fx().EventFloat(begun, H(BASIC_WORLDVIEWPROJECTION), 12), g.GetScreenMatrix().m[3][0]);
        // The texture doesn't stay bound after the draw, even in the case that used one.
        EXPECT_EQ(Fx().GetTexture(H(BASIC_TEXTUREDIFFUSE)), nullptr);
    }
    // Frames and 2-D lines too, one pass each.
    Fx().ResetCounts();
    g.DrawFrame(0, 0, 60, 40, 10, 10, 0xFFFFFFFFu, raw, true);
    g.DrawLine2D(0, 0, 10, 10, 0xFFFFFFFFu);
    EXPECT_EQ(Fx().CallCount(GfxNullEffectCall::BeginPass), 2u);
    EXPECT_EQ(Fx().CallCount(GfxNullEffectCall::EndPass), 2u);

    // A world-space line draws in world space, whatever object came before it.
    g.SetTransform(GFX_TS_WORLD, Mat4().MakeTranslation(Vec3(5, 5, 5)));
    g.DrawLine3D(Vec3(1, 2, 3), Vec3(4, 5, 6), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(g.GetTransform(GFX_TS_WORLD).m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(g.GetTransform(GFX_TS_WORLD).m[0][0], 1.0f);
    g.EndScene();
    // No XTexture was given this texture, so the test releases it itself.
    raw->Release();
}

} // namespace
