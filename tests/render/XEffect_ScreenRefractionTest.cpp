// The screen-refraction effect on the null device: lighting passes in the capture step, the
// displacement pass, the refraction values, the three scene steps and their copies.

#include "render/XEffect_ScreenRefraction.h"

#include "EffectDrawDouble.h"
#include "render/XEffect.h"
#include "render/XVertexDecl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace effect_test;

// Checks the screen-refraction effect through its three steps: BeginCapture, during which objects
// are drawn lit, BeginDisplacement, during which they are drawn once as displacement, and
// Composite, which draws the full-screen quad. The current step and the screen copies are static,
// shared by all objects of the effect, so a test enters the step it needs before it draws. Draw
// then returns the passes recorded, and parameters and render states are read back from the effect
// and the null device.
class ScreenRefractionTest : public KindTest {
protected:
    void SetUp() override
    {
        Start(5, XEffect_ScreenRefraction::Record());
        refraction = dynamic_cast<XEffect_ScreenRefraction*>(material.GetEffect());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(refraction, nullptr);
    }
    void TearDown() override
    {
        // The static copies would outlive the test, so they go before the base class tears down.
        // This must also work when they are already gone, as after ReleaseAllEffects in the last
        // test.
        XEffect_ScreenRefraction::ReleaseTargets();
        KindTest::TearDown();
    }

    XEffect_ScreenRefraction* refraction = nullptr;
};

TEST_F(ScreenRefractionTest, CaptureLightsTwoThenFourAPass)
{
    // The capture step stays on for all the draws below; in the displacement step they would take
    // one pass each whatever the lights.
    XEffect_ScreenRefraction::BeginCapture();
    ASSERT_TRUE(XEffect_ScreenRefraction::IsCapturing());
    struct Case {
        int lights;
        std::vector<int> lightCounts;
    };
    const Case cases[] = {
        {0, {0}},  // no light: still drawn once
        {2, {2}},
        {3, {2, 1}},
        {5, {2, 3}},
        {6, {2, 4}},
        {7, {2, 4, 1}},
    };
    for (const Case& c : cases) {
        SetLights(c.lights);
        // The count covers lighting passes alone and is at least 1: 0 lights give 1, 6 give 2 and
        // 7 give 3.
        EXPECT_EQ(XEffect_ScreenRefraction::LightingPassCount(c.lights), static_cast<int>(c.lightCounts.size()));
        const std::vector<DrawnPass> drawn = Draw();
        ASSERT_EQ(drawn.size(), c.lightCounts.size()) << c.lights;
        for (size_t i = 0; i < drawn.size(); ++i) {
            // Effect pass 0 draws the first two lights and pass 1 is repeated for each later group
            // of up to four.
            EXPECT_EQ(drawn[i].pass, i == 0 ? 0 : 1) << c.lights;
            EXPECT_EQ(drawn[i].lightCount, c.lightCounts[i]) << c.lights << " pass " << i;
            if (i > 0) {
                EXPECT_EQ(drawn[i].alphaBlend, 1u);
                // Later lighting is scaled by the source alpha before it is added, where the
                // normal-map effect adds it with ONE and ONE.
                EXPECT_EQ(drawn[i].source, GFX_BLEND_SRCALPHA);
                EXPECT_EQ(drawn[i].destination, GFX_BLEND_ONE);
            }
        }
    }
    // Fog adds its pass after the lighting.
    SetLights(3);
    view.hasFog = true;
    const std::vector<DrawnPass> fogged = Draw();
    // Three lights take two lighting passes, and fog makes the third.
    ASSERT_EQ(fogged.size(), 3u);
    EXPECT_EQ(fogged[2].pass, 2);
    EXPECT_EQ(fogged[2].lightCount, 0);
}

TEST_F(ScreenRefractionTest, DisplacementDrawsOnceBlendedWithoutDepthWrites)
{
    XEffect_ScreenRefraction::BeginCapture();
    // Starting this step ends the capture, which is what IsCapturing reports next.
    XEffect_ScreenRefraction::BeginDisplacement();
    ASSERT_FALSE(XEffect_ScreenRefraction::IsCapturing());
    // Five lights would take two passes in the capture step; here the number of lights does not
    // matter.
    SetLights(5);
    const std::vector<DrawnPass> drawn = Draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].pass, 3);
    EXPECT_EQ(drawn[0].zWrite, 0u);
    EXPECT_EQ(drawn[0].alphaBlend, 1u);
    EXPECT_EQ(drawn[0].source, GFX_BLEND_SRCALPHA);
    EXPECT_EQ(drawn[0].destination, GFX_BLEND_INVSRCALPHA);
    // Depth writes come back on after it.
    EXPECT_EQ(graphics.Device().GetRenderStateValue(GFX_RS_ZWRITEENABLE), 1u);
}

TEST_F(ScreenRefractionTest, RefractionAndMaterialValues)
{
    SetLights(1);
    XEffect_ScreenRefraction_Shared& block = refraction->GetBlock();
    // The two indices are separate: this one feeds the environment map's Fresnel term, and
    // refractionIndex goes out as REFRACTIONINDEX.
    block.envMapRefractionIndex = 1.5f;
    block.refractionIndex = 1.25f;
    block.translucency = 0.75f;
    block.envMapReflection = 0.3f;
    XMaterialParameters& surface = material.GetShared().parameters;
    surface.diffuse = XColorFloat(0.5f, 1.0f, 0.25f, 1.0f);
    // Set apart from the diffuse colour to tell the two apart: the expected ambient is (1, 0.5, 2)
    // times the diffuse (0.5, 1, 0.25), which is 0.5 in each channel, while this colour would give
    // (0.9, 0.45, 1.8).
    surface.ambient = XColorFloat(0.9f, 0.9f, 0.9f, 1.0f);
    surface.specular = XColorFloat(0.6f, 0.6f, 0.6f, 1.0f);
    item.fadeAlpha = 0.5f;
    Draw();
    EXPECT_TRUE(Bool(effect, "ENVMAP_USEREFRACTIONINDEX"));
    EXPECT_NEAR(Float(effect, "ENVMAP_RZERO"), 0.04f, 1e-6f);
    EXPECT_FLOAT_EQ(Float(effect, "REFRACTIONINDEX"), 1.25f);
    EXPECT_FLOAT_EQ(Float(effect, "REFRACTION_K"), 0.75f);
    EXPECT_FLOAT_EQ(Float(effect, "ENVMAP_K"), 0.3f);
    EXPECT_FLOAT_EQ(Float(effect, "OPACITY"), 0.5f);
    // The collected ambient (0.5, 0.25, 1) x 2 on the material's diffuse colour, not the
    // material's ambient.
    EXPECT_EQ(Floats(effect, "TOTALAMBIENT", 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    // "Specular Type" "Off" sends no specular colour.
    EXPECT_EQ(Floats(effect, "MATERIALSPECULAR", 3), (std::vector<float>{0, 0, 0}));
    block.specularType = SPECULAR_TYPE_NO_MAP;
    // An index of 1 switches the term off; the formula would give a reflectance of 0 there.
    block.envMapRefractionIndex = 1.0f;
    Draw();
    EXPECT_EQ(Floats(effect, "MATERIALSPECULAR", 3), (std::vector<float>{0.6f, 0.6f, 0.6f}));
    EXPECT_FALSE(Bool(effect, "ENVMAP_USEREFRACTIONINDEX"));
    // The white texture stands in for depth.
    EXPECT_NE(effect->GetTexture(effect->GetParameterBySemantic(0, "TEXTUREDEPTH")), nullptr);
    // True although this test gives the material no texture.
    EXPECT_TRUE(refraction->HasAlphaTexture());
}

TEST_F(ScreenRefractionTest, CopiesFollowTheBackBuffersSize)
{
    GfxDeviceNull& device = graphics.Device();
    XEffect_ScreenRefraction::BeginCapture();
    GfxBaseTexture* first = XEffect_ScreenRefraction::GetTarget(0);
    ASSERT_NE(first, nullptr);
    // GetTarget hands out the base texture type, so the size is read through a cast, from mip
    // level 0.
    auto sizeOf = [](GfxBaseTexture* texture) {
        GfxSurfaceDesc desc;
        static_cast<GfxTexture*>(texture)->GetLevelDesc(0, desc);
        return std::make_pair(desc.width, desc.height);
    };
    EXPECT_EQ(sizeOf(first), std::make_pair(1280u, 720u));
    // The same size keeps the copies.
    XEffect_ScreenRefraction::BeginCapture();
    // Comparing pointers shows that the copy was kept rather than made again at the same size.
    EXPECT_EQ(XEffect_ScreenRefraction::GetTarget(0), first);

    // A back buffer of another size: the copies are made again at that size.
    GfxSurface* original = nullptr;
    ASSERT_EQ(device.GetRenderTarget(0, &original), GFX_OK);
    GfxSurface* smaller = nullptr;
    ASSERT_EQ(device.CreateRenderTarget(640, 360, GFX_FMT_A8R8G8B8, &smaller), GFX_OK);
    // BeginCapture takes its size from the render target bound in slot 0, so binding a smaller
    // surface stands for a resized back buffer.
    device.SetRenderTarget(0, smaller);
    XEffect_ScreenRefraction::BeginCapture();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sizeOf(XEffect_ScreenRefraction::GetTarget(i)), std::make_pair(640u, 360u)) << i;
    // The original target is bound again before the references taken by GetRenderTarget and
    // CreateRenderTarget are given up.
    device.SetRenderTarget(0, original);
    original->Release();
    smaller->Release();
}

TEST_F(ScreenRefractionTest, StepsCopyClearAndComposite)
{
    GfxDeviceNull& device = graphics.Device();
    ASSERT_TRUE(CreateVertexDecls());
    // Resetting here leaves out the calls made during setup, so the counts below belong to the
    // three steps alone.
    device.ResetCounts();
    XEffect_ScreenRefraction::BeginCapture();
    XEffect_ScreenRefraction::BeginDisplacement();
    XEffect_ScreenRefraction::Composite();
    // The three copies and three clears are totals over all the steps.
    EXPECT_EQ(device.CallCount(GfxNullCall::StretchRect), 3u);
    EXPECT_EQ(device.CallCount(GfxNullCall::Clear), 3u);
    // The full-screen quad, with the copies unbound afterwards.
    EXPECT_EQ(device.CallCount(GfxNullCall::DrawPrimitive), 1u);
    for (const char* semantic : {"TEXTUREBACKBUFFER", "TEXTUREDISPLACEMENT", "TEXTURELIGHTING", "TEXTUREDEPTH"})
        EXPECT_EQ(effect->GetTexture(effect->GetParameterBySemantic(0, semantic)), nullptr) << semantic;
    // Depth testing must be on again after the quad, or later scene drawing would ignore depth.
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ZENABLE), 1u);
    // Releasing the effects also releases the static copies, which the null target below confirms.
    XEffect::ReleaseAllEffects();
    ReleaseVertexDecls();
    EXPECT_EQ(XEffect_ScreenRefraction::GetTarget(0), nullptr);
}

} // namespace
