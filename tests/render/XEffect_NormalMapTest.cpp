// The normal-map effect on the null backend with the shipped file: its light passes and fog
// pass, the technique indices, the per-material values, the light slots and the batched path.

#include "EffectDrawDouble.h"
#include "render/XEffect_Basic.h"
#include "render/XEffect_NormalMap.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace effect_test;

// Checks how the normal-map effect splits lights into passes, which techniques it picks and which
// values it sends to the effect file. A test changes the fixture's view, environment, material or
// mesh, calls Draw, then inspects the drawn passes and reads the effect's parameters back.
// Parameters keep what the last pass wrote, so a value read after Draw belongs to that pass. The
// glow and batch tests call RenderGlow and RenderObjs directly, and the two tests of static
// functions need no fixture.
class NormalMapEffect : public KindTest {
protected:
    // The number 3 is the effect type of this kind; the batch test gives its second material the
    // same one.
    void SetUp() override { Start(3, XEffect_NormalMap::Record()); }
    // The cast is unchecked: it relies on SetUp having started the material with the normal-map
    // kind.
    XEffect_NormalMap& NormalMap() { return *static_cast<XEffect_NormalMap*>(material.GetEffect()); }
    XEffect_NormalMap_Shared& Block() { return NormalMap().GetBlock(); }
    std::vector<float> Member(const char* name, int count)
    {
        std::vector<float> out(static_cast<size_t>(count));
        // GetValue takes its size in bytes, hence four for each float. The name can reach into an
        // array of structures, as "lights[0].vSpot" does.
        effect->GetValue(effect->GetParameterByName(0, name), out.data(), static_cast<uint32_t>(count * 4));
        return out;
    }
};

} // namespace

TEST(NormalMapPasses, TwoLightsInTheFirstPassAndFourInEachLater)
{
    // Indexed by the number of lights. No light still takes one pass, and past two lights each
    // started group of four adds one: 6 lights go as 2 + 4 in two passes, 7 as 2 + 4 + 1 in three.
    const int expected[] = {1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    for (int n = 0; n <= 10; ++n)
        EXPECT_EQ(XEffect_NormalMap::GetPassCount(n), expected[n]) << n;
}

TEST(NormalMapPasses, TheFresnelTermOfIndexOnePointFiveIsFourPercent)
{
    // ((1.5 - 1) / (1.5 + 1)) squared is 0.2 squared, which is 0.04.
    EXPECT_NEAR(XEffect_NormalMap::GetRZero(1.5f), 0.04f, 1e-6f);
}

TEST_F(NormalMapEffect, LightPassesCarryTheirLightsAndTheFogPassComesLast)
{
    struct Case {
        int lights;
        bool fog;
        std::vector<int> counts;  // LIGHTCOUNT of each pass drawn, the fog pass's 0 last
    };
    const Case cases[] = {
        {0, false, {0}}, {2, false, {2}}, {3, false, {2, 1}}, {7, false, {2, 4, 1}}, {10, true, {2, 4, 4, 0}},
    };
    for (const Case& c : cases) {
        SetLights(c.lights);
        view.hasFog = c.fog;
        const std::vector<DrawnPass> passes = Draw();
        // A fatal check, because the loop below indexes counts by the number of passes drawn.
        ASSERT_EQ(passes.size(), c.counts.size()) << c.lights;
        for (size_t i = 0; i < passes.size(); ++i) {
            EXPECT_EQ(passes[i].lightCount, c.counts[i]) << c.lights << " pass " << i;
            // The first draw uses effect pass 0, the last one under fog uses pass 2, and those
            // between repeat pass 1. Ten lights with fog therefore run 0, 1, 1, 2.
            const int effectPass = i == 0 ? 0 : (c.fog && i + 1 == passes.size()) ? 2 : 1;
            EXPECT_EQ(passes[i].pass, effectPass) << c.lights << " pass " << i;
        }
        // Later light passes add up.
        if (passes.size() > 1 && !c.fog) {
            EXPECT_EQ(passes[1].alphaBlend, 1u);
            EXPECT_EQ(passes[1].source, GFX_BLEND_ONE);
            EXPECT_EQ(passes[1].destination, GFX_BLEND_ONE);
        }
        // PASSES_TOTAL leaves the fog pass out: ten lights with fog draw four passes but send 3.
        EXPECT_EQ(Int(effect, "PASSES_TOTAL"), XEffect_NormalMap::GetPassCount(c.lights));
    }
}

TEST_F(NormalMapEffect, TheBlockFlagTakesNoFogPassAndForcesTechniquesTenAndTwelve)
{
    SetLights(1);
    view.hasFog = true;
    // With one light and fog, the flag leaves a single pass where the fog pass would have made
    // two.
    Block().SetSharedFlag(true);
    const std::vector<DrawnPass> passes = Draw();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].vsTechnique, 10);
    EXPECT_EQ(Int(effect, "PSTECHNIQUE"), 12);
    mesh.skinned = true;
    mesh.vertexShaderIndex = 2;
    // The mesh's vertexShaderIndex is added to the base of 10, so index 2 gives 12.
    EXPECT_EQ(NormalMap().GetVertexTechnique(mesh, true), 12);
    EXPECT_EQ(NormalMap().GetPixelTechnique(true, true, true), 12);

    // With the flag off the same index 2 is added to 5 or to 0, depending on the second argument,
    // giving 7 or 2. The mesh set up above is still in use.
    Block().SetSharedFlag(false);
    EXPECT_EQ(NormalMap().GetVertexTechnique(mesh, true), 7);
    EXPECT_EQ(NormalMap().GetVertexTechnique(mesh, false), 2);
    Block().specularType = SPECULAR_TYPE_USE_SPECULAR_MAP;
    EXPECT_EQ(NormalMap().GetPixelTechnique(true, true, true), 10);
    // Changing just the first argument drops the result from 10 to 1, although the specular type
    // still asks for a map.
    EXPECT_EQ(NormalMap().GetPixelTechnique(false, true, true), 1);
    Block().specularType = SPECULAR_TYPE_IN_NORMALMAP_ALPHA;
    EXPECT_EQ(NormalMap().GetPixelTechnique(true, false, false), 2);
    Block().specularType = SPECULAR_TYPE_NO_MAP;
    EXPECT_EQ(NormalMap().GetPixelTechnique(true, true, false), 3);
}

TEST_F(NormalMapEffect, SpecularTypeAndTheEnvironmentsFresnelTerm)
{
    SetLights(1);
    // The colour is set before the first draw, so the zeros read below come from the specular type
    // and not from a black material.
    material.GetShared().parameters.specular = XColorFloat(0.5f, 0.25f, 1.0f, 1.0f);
    Draw();
    EXPECT_FALSE(Bool(effect, "SPECULARENABLE"));  // "Off", the default
    EXPECT_EQ(Floats(effect, "MATERIALSPECULAR", 3), std::vector<float>({0, 0, 0}));
    EXPECT_FALSE(Bool(effect, "ENVMAP_USEREFRACTIONINDEX"));

    Block().specularType = SPECULAR_TYPE_NO_MAP;
    // An index of 1.5 turns the refraction term on and gives the same 0.04 as GetRZero(1.5f)
    // above.
    Block().envMapRefractionIndex = 1.5f;
    Draw();
    EXPECT_TRUE(Bool(effect, "SPECULARENABLE"));
    EXPECT_EQ(Floats(effect, "MATERIALSPECULAR", 3), std::vector<float>({0.5f, 0.25f, 1.0f}));
    EXPECT_TRUE(Bool(effect, "ENVMAP_USEREFRACTIONINDEX"));
    EXPECT_NEAR(Float(effect, "ENVMAP_RZERO"), 0.04f, 1e-6f);
}

TEST_F(NormalMapEffect, PointAndDirectionalLightsFillTheirSlotsAndTheRestAreDark)
{
    TestLight point(XLIGHT_POINT, {0, 3, 0}, 20);
    point.desc.attenuation0 = 1.0f;
    TestLight sun(XLIGHT_DIRECTIONAL, {}, 0);
    sun.desc.direction = Vec3(0, 0, -1);
    sun.desc.diffuse = XColorFloat(1, 1, 1, 1);
    point.desc.diffuse = XColorFloat(0.5f, 0.5f, 0.5f, 1);
    // The same point light is listed twice, which makes three lights and so a second pass.
    environment.lights = {&sun, &point, &point};
    Draw();  // the first pass carries sun and point; the second the last point, three slots dark
    EXPECT_EQ(Member("lights[0].vSpot", 3), std::vector<float>({-1.0f, -1.1f, 1.0f}));
    // The first component is attenuation0 and the fourth is the 20 the point light was built with.
    EXPECT_EQ(Member("lights[0].vAttenuation", 4), std::vector<float>({1.0f, 0.0f, 0.0f, 20.0f}));
    // An unused slot is cleared to black with alpha 1, so the first pass's second light does not
    // leak into the next pass.
    EXPECT_EQ(Member("lights[1].vAmbient", 4), std::vector<float>({0, 0, 0, 1}));
    EXPECT_EQ(Member("lightsPS[3].vDiffuse", 4), std::vector<float>({0, 0, 0, 1}));

    environment.lights = {&sun};
    Draw();
    // A directional light has no position, so it is placed 100000 units against its direction: (0,
    // 0, -1) becomes (0, 0, 100000).
    EXPECT_EQ(Member("lights[0].vPos", 3), std::vector<float>({0.0f, 0.0f, 100000.0f}));
    EXPECT_EQ(Member("lights[0].vAttenuation", 4), std::vector<float>({1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Member("lightsPS[0].vDiffuse", 4), std::vector<float>({1, 1, 1, 1}));
    EXPECT_EQ(Member("lightsPS[1].vDiffuse", 4), std::vector<float>({0, 0, 0, 1}));
}

TEST_F(NormalMapEffect, GlowOnlyHidesTheMainPassButAsksForTheGlow)
{
    SetLights(1);
    Block().glowEnable = true;
    // glowOnly drops the main draw, but that draw call must still set view.glowingObjects.
    Block().glowOnly = true;
    EXPECT_TRUE(Draw().empty());
    EXPECT_TRUE(view.glowingObjects);
    // RenderGlow is called directly here, so the recorded passes are emptied first and the count
    // covers this call alone.
    mesh.passes.clear();
    material.GetEffect()->RenderGlow(item, mesh, 0);
    ASSERT_EQ(mesh.passes.size(), 1u);
    EXPECT_TRUE(Bool(effect, "GLOW_ENABLE"));
    // Beyond the glow range nothing draws.
    view.glowRange = 1.0f;
    // A depth of 4 lies past the range of 1.
    item.depth = 4.0f;
    mesh.passes.clear();
    material.GetEffect()->RenderGlow(item, mesh, 0);
    EXPECT_TRUE(mesh.passes.empty());
}

TEST_F(NormalMapEffect, ABatchEndsAtTheFirstItemOfAnotherEffectType)
{
    SetLights(1);
    XMaterial second;
    second.GetShared().SetEffectType(EFFECT_TYPE(3));
    ASSERT_TRUE(second.UpdateEffect());
    XMaterial basic;
    basic.GetShared().SetEffectType(EFFECT_TYPE(0));
    ASSERT_TRUE(basic.UpdateEffect());
    XRenderItem items[5];
    // Two normal-map items, one basic, then two more normal-map items: the basic one splits the
    // list into two runs.
    XMaterial* materials[5] = {&material, &second, &basic, &material, &material};
    XRenderItem* list[5];
    XMesh meshes[5];
    for (int i = 0; i < 5; ++i) {
        items[i].material = materials[i];
        items[i].effect = materials[i]->GetEffect();
        items[i].effectCount = 1;
        items[i].radius = 1.0f;
        items[i].mesh = &meshes[i];
        list[i] = &items[i];
    }
    // The result is the index of the last item drawn, not a count: items 0 and 1 go together and
    // the basic item at 2 ends the run. A result of -1 means that nothing was batched.
    EXPECT_EQ(material.GetEffect()->RenderObjs(list, 0, 5), 1);
    // The basic kind draws one item at a time through its owner.
    EXPECT_EQ(basic.GetEffect()->RenderObjs(list, 2, 5), -1);
    // A mesh of two materials is no batch's.
    items[4].effectCount = 2;
    // Item 4 now has two effects, so the run that starts at 3 ends at 3.
    EXPECT_EQ(material.GetEffect()->RenderObjs(list, 3, 5), 3);
    // Without a render mesh there is nothing to batch.
    items[3].mesh = nullptr;
    EXPECT_EQ(material.GetEffect()->RenderObjs(list, 3, 5), -1);
}
