// The simple effect's passes on the null device: how lights and fog make passes, the values a
// material sends, fading, and the glow pass.

#include "render/XEffect_Simple.h"

#include "EffectDrawDouble.h"
#include "render/XTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace effect_test;

// Checks the simple effect's main and glow drawing: how many passes lights and fog give, which
// colours and powers reach the shader, and how fading and glow choose the blending. A test edits
// the material's shared parameters, the effect's own block, the view or the item, then calls Draw
// or RenderGlow. Passes are compared with the recorded list, while values are read from the effect
// or the device and so show what the last draw left. One material serves a whole test, so changes
// carry over from one case to the next.
class SimpleEffectTest : public KindTest {
protected:
    void SetUp() override
    {
        Start(1, XEffect_Simple::Record());
        simple = dynamic_cast<XEffect_Simple*>(material.GetEffect());
        // Stops here if the material got another kind of effect, since the tests use the pointer
        // unchecked.
        ASSERT_NE(simple, nullptr);
    }
    // This sets the number of lights and does not add to the earlier ones: SetLights with 1 and
    // then 3 leaves 3 in the test below.
    void AddLights(int count) { SetLights(count); }

    XEffect_Simple* simple = nullptr;
};

TEST_F(SimpleEffectTest, LightsGoInGroupsOfFourAndFogAddsItsPass)
{
    struct Case {
        int lights;
        bool fog;
        std::vector<int> passes;       // technique passes in order
        std::vector<int> lightCounts;  // "LIGHTCOUNT" of each
    };
    // Lights go four to a pass, rounded up, so 9 give 4 + 4 + 1. With no light there is no
    // lighting pass at all, and fog alone draws just pass 2; the normal-map effect still draws
    // once in that case.
    const Case cases[] = {
        {0, false, {}, {}},
        {0, true, {2}, {0}},
        {1, false, {0}, {1}},
        {3, true, {0, 2}, {3, 0}},
        {6, false, {0, 1}, {4, 2}},
        {9, true, {0, 1, 1, 2}, {4, 4, 1, 0}},
    };
    for (const Case& c : cases) {
        SetLights(c.lights);
        view.hasFog = c.fog;
        view.fog.nearDistance = 10.0f;
        view.fog.farDistance = 20.0f;
        const std::vector<DrawnPass> drawn = Draw();
        // Fatal, because the loop indexes the expected lists by the number of passes drawn.
        ASSERT_EQ(drawn.size(), c.passes.size()) << c.lights << " lights, fog " << c.fog;
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].pass, c.passes[i]) << c.lights << " pass " << i;
            EXPECT_EQ(drawn[i].lightCount, c.lightCounts[i]) << c.lights << " pass " << i;
            if (drawn[i].pass == 1) {
                // Later lighting passes add on top with the unshadowed variant.
                EXPECT_EQ(drawn[i].alphaBlend, 1u);
                EXPECT_EQ(drawn[i].source, GFX_BLEND_ONE);
                EXPECT_EQ(drawn[i].destination, GFX_BLEND_ONE);
                EXPECT_EQ(drawn[i].vsTechnique, 0);
            }
            if (drawn[i].pass == 2) {
                // Fog is blended over the lit result by its alpha, not added like the later
                // lights.
                EXPECT_EQ(drawn[i].source, GFX_BLEND_SRCALPHA);
                EXPECT_EQ(drawn[i].destination, GFX_BLEND_INVSRCALPHA);
            }
        }
        if (c.fog) {
            EXPECT_FLOAT_EQ(Float(effect, "FOG_NEAR"), 10.0f);
            EXPECT_FLOAT_EQ(Float(effect, "FOG_FAR"), 20.0f);
        }
    }
}

TEST_F(SimpleEffectTest, MaterialValuesFollowLitAndSpecular)
{
    AddLights(1);
    XMaterialParameters& surface = material.GetShared().parameters;
    surface.diffuse = XColorFloat(0.5f, 0.25f, 1.0f, 1.0f);
    surface.emissive = XColorFloat(0.1f, 0.2f, 0.3f, 1.0f);
    surface.specular = XColorFloat(0.7f, 0.8f, 0.9f, 1.0f);
    struct Case {
        bool lit;
        bool specular;
        float power;
        bool wantSpecular;
        float wantPower;
    };
    // Each row gives lit, specular and power, then the expected enable flag and power. An unlit
    // material sends 0.001 whatever its power, so the 12 in the last row is dropped.
    const Case cases[] = {
        {true, true, 0.0f, true, 0.01f},    // a power of 0 goes as 0.01
        {true, false, 12.0f, false, 12.0f},
        {false, true, 12.0f, false, 0.001f},  // "Specular" without "Lit" draws without it
    };
    for (const Case& c : cases) {
        simple->GetBlock().lit = c.lit;
        simple->GetBlock().specular = c.specular;
        surface.power = c.power;
        ASSERT_EQ(Draw().size(), 1u);
        EXPECT_EQ(Bool(effect, "SPECULARENABLE"), c.wantSpecular);
        EXPECT_FLOAT_EQ(Float(effect, "MATERIALPOWER"), c.wantPower);
        const std::vector<float> diffuse = Floats(effect, "MATERIALDIFFUSE", 3);
        const std::vector<float> emissive = Floats(effect, "MATERIALEMISSIVE", 3);
        const std::vector<float> specular = Floats(effect, "MATERIALSPECULAR", 3);
        if (c.lit) {
            EXPECT_EQ(diffuse, (std::vector<float>{0.5f, 0.25f, 1.0f}));
            EXPECT_EQ(emissive, (std::vector<float>{0.1f, 0.2f, 0.3f}));
            // The specular colour follows lit alone: the second case turns specular off and still
            // sends the colour, and SPECULARENABLE is what disables it.
            EXPECT_EQ(specular, (std::vector<float>{0.7f, 0.8f, 0.9f}));
        } else {
            // Unlit shows the texture at full brightness.
            EXPECT_EQ(diffuse, (std::vector<float>{0, 0, 0}));
            EXPECT_EQ(emissive, (std::vector<float>{1, 1, 1}));
            EXPECT_EQ(specular, (std::vector<float>{0, 0, 0}));
        }
    }
    // The collected ambient and the block's detail and environment values.
    EXPECT_EQ(Floats(effect, "AMBIENT", 3), (std::vector<float>{1.0f, 0.5f, 2.0f}));
    // The test sets neither the scale nor the environment factor, so these are the values the
    // block started with. The scale is sent even while the detail texture is off.
    EXPECT_EQ(Floats(effect, "DETAILTEXTURESCALE", 2), (std::vector<float>{4.0f, 4.0f}));
    EXPECT_FLOAT_EQ(Float(effect, "ENVMAP_K"), 0.5f);
    EXPECT_FALSE(Bool(effect, "DETAILTEXTUREENABLE"));
}

TEST_F(SimpleEffectTest, FadingMakesTheMaterialTranslucentStepByStep)
{
    AddLights(1);
    // Chosen so that the device's alpha reference can be recognised below.
    simple->GetBlock().alphaRef = 16;
    // These fractions are exact in binary, and the list covers both ends: opaque at 1 and fully
    // faded at 0.
    const float steps[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (float fade : steps) {
        item.fadeAlpha = fade;
        const std::vector<DrawnPass> drawn = Draw();
        // Even at a fade of 0 the object is still drawn once; it is not skipped.
        ASSERT_EQ(drawn.size(), 1u) << fade;
        EXPECT_FLOAT_EQ(Float(effect, "OPACITY"), fade);
        GfxDeviceNull& device = graphics.Device();
        if (fade < 1.0f) {
            EXPECT_EQ(drawn[0].alphaBlend, 1u) << fade;
            EXPECT_EQ(drawn[0].source, GFX_BLEND_SRCALPHA);
            EXPECT_EQ(drawn[0].destination, GFX_BLEND_INVSRCALPHA);
            // A fading object must not write depth, or it would hide what is drawn behind it
            // later.
            EXPECT_EQ(drawn[0].zWrite, 0u) << fade;
            EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ALPHAREF), 16u);
            EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ALPHAFUNC), GFX_CMP_GREATEREQUAL);
        } else {
            // At full opacity blending is off and depth is written, so the translucent states
            // apply just below 1.
            EXPECT_EQ(drawn[0].alphaBlend, 0u);
            EXPECT_EQ(drawn[0].zWrite, 1u);
        }
    }
}

TEST_F(SimpleEffectTest, GlowOnlyAndGlowTextureBlending)
{
    AddLights(1);
    XEffect_Simple_Shared& block = simple->GetBlock();
    block.glowEnable = true;
    block.glowOnly = true;
    // The main pass is dropped, but the draw must still report through the view that something
    // glows.
    EXPECT_TRUE(Draw().empty());
    EXPECT_TRUE(view.glowingObjects);

    XTexture glowTexture;
    // The block holds a plain pointer to this local texture, so the texture has to outlive the
    // glow draws that use it.
    block.glowTexture = &glowTexture;
    for (bool occlusion : {true, false}) {
        block.glowOcclusion = occlusion;
        // RenderGlow appends to the mesh's recorded passes, so they are emptied before each call
        // that is counted.
        mesh.passes.clear();
        simple->RenderGlow(item, mesh, 0);
        ASSERT_EQ(mesh.passes.size(), 1u);
        EXPECT_EQ(mesh.passes[0].alphaBlend, 1u);
        EXPECT_EQ(mesh.passes[0].source, GFX_BLEND_SRCALPHA);
        // An occluding glow covers what is behind it in proportion to its alpha; one that does not
        // occlude is added on top.
        EXPECT_EQ(mesh.passes[0].destination, occlusion ? GFX_BLEND_INVSRCALPHA : GFX_BLEND_ONE) << occlusion;
        EXPECT_FLOAT_EQ(Float(effect, "GLOW_BRIGHT"), 1.0f);
    }
    // Without a glow texture an opaque occluding glow draws unblended.
    block.glowTexture = nullptr;
    mesh.passes.clear();
    block.glowOcclusion = true;
    simple->RenderGlow(item, mesh, 0);
    ASSERT_EQ(mesh.passes.size(), 1u);
    EXPECT_EQ(mesh.passes[0].alphaBlend, 0u);
    // Beyond the glow range nothing is drawn; a part that does not glow draws only as a
    // translucent occluder when the camera asks for it.
    view.glowRange = 2.0f;
    // A depth of 9 is past the range of 2. It goes back to 0 below, so that the next empty result
    // comes from glowEnable and not from the distance.
    item.depth = 9.0f;
    mesh.passes.clear();
    simple->RenderGlow(item, mesh, 0);
    EXPECT_TRUE(mesh.passes.empty());
    item.depth = 0.0f;
    block.glowEnable = false;
    mesh.passes.clear();
    simple->RenderGlow(item, mesh, 0);
    EXPECT_TRUE(mesh.passes.empty());
    // Both changes come together: a fade of 0.5 makes the part translucent, and the view's flag
    // asks for translucent occluders. The list is known to be empty, so the single pass is this
    // call's.
    item.fadeAlpha = 0.5f;
    view.glowTransparentOcclusion = true;
    simple->RenderGlow(item, mesh, 0);
    EXPECT_EQ(mesh.passes.size(), 1u);
}

TEST_F(SimpleEffectTest, DetailTextureNameIsTextureNameThree)
{
    material.GetShared().SetTextureName(3, "base.dds");
    // With no detail name in the block, index 3 falls back to the material's shared name.
    EXPECT_STREQ(simple->GetTextureName(3), "base.dds");
    simple->GetBlock().detailTextureName = "detail.dds";
    // The block's detail name takes precedence once set, although "base.dds" is still stored in
    // the shared names.
    EXPECT_STREQ(simple->GetTextureName(3), "detail.dds");
    EXPECT_STREQ(simple->GetTextureName(0), "");
}

} // namespace
