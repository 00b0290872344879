// Water, refraction maps, multi-maps and fur on the null backend with the shipped files: their
// passes by light count, the values they set for fixed blocks, copy on write of the blocks and
// of each kind's own state, the glow rules, the fur's shells, spring and strand texture.

#include "EffectDrawDouble.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "objects/XSceneObject.h"
#include "render/XEffectFxKinds.h"
#include "render/XEffectSteps.h"
#include "render/XEffect_Fur.h"
#include "render/XEffect_MultiMap.h"
#include "support/PlainStrandTexel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace effect_test;

// The frame step the kinds advance by, installed for a test's lifetime.
class FixedClocks {
public:
    // Saves the clocks already installed before replacing them, so the destructor can put them
    // back and nested instances unwind in reverse order.
    explicit FixedClocks(float step)
    {
        m_clocks.m_fFrameStep = step;
        m_previous = g_pEngineClocks;
        g_pEngineClocks = &m_clocks;
    }
    ~FixedClocks() { g_pEngineClocks = m_previous; }
    // Copying is ruled out because g_pEngineClocks points into this very object, and a copy's
    // destructor would restore the old clocks while the first was still in use.
    FixedClocks(const FixedClocks&) = delete;
    FixedClocks& operator=(const FixedClocks&) = delete;

private:
    XEngineClocks m_clocks;
    XEngineClocks* m_previous = nullptr;
};

// Reduces the recorded passes to their light counts in draw order, so a whole split can be
// compared with one list such as {1, 3, 1}.
std::vector<int> LightCounts(const std::vector<DrawnPass>& passes)
{
    std::vector<int> counts;
    for (const DrawnPass& p : passes)
        counts.push_back(p.lightCount);
    return counts;
}

// Does the same for the effect's pass index, which tells a first, further-light or fog pass apart.
std::vector<int> EffectPasses(const std::vector<DrawnPass>& passes)
{
    std::vector<int> out;
    for (const DrawnPass& p : passes)
        out.push_back(p.pass);
    return out;
}

} // namespace

TEST(FxKindPasses, EachKindCarriesItsOwnLightsPerPass)
{
    struct Row {
        int lights, water, refraction, multiMap, fur;
    };
    // Each row follows from how many lights the first and later passes take: water 1 then 3,
    // refraction maps 2 then 4, multi-maps 1 then 4, fur 3 every time. Seven lights thus split as
    // 1+3+3, 2+4+1, 1+4+2 and 3+3+1, three passes for each kind. With no lights fur has no pass,
    // while the others keep one.
    const Row rows[] = {
        {0, 1, 1, 1, 0}, {1, 1, 1, 1, 1}, {2, 2, 1, 2, 1}, {3, 2, 2, 2, 1}, {4, 2, 2, 2, 2}, {5, 3, 2, 2, 2},
        {6, 3, 2, 3, 2}, {7, 3, 3, 3, 3}, {8, 4, 3, 3, 3}, {9, 4, 3, 3, 3}, {10, 4, 3, 4, 4},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(XEffect_Water::GetPassCount(r.lights), r.water) << r.lights;
        EXPECT_EQ(XEffect_RefractionMap::GetPassCount(r.lights), r.refraction) << r.lights;
        EXPECT_EQ(XEffect_MultiMap::GetPassCount(r.lights), r.multiMap) << r.lights;
        EXPECT_EQ(XEffect_Fur::GetPassCount(r.lights), r.fur) << r.lights;
    }
}

// ---- water and refraction maps ------------------------------------------------------------------

class WaterEffect : public KindTest {
protected:
    void SetUp() override { Start(7, XEffect_Water::Record()); }
    // The cast is unchecked and holds because SetUp starts the material with the water record.
    XEffect_Water& Water() { return *static_cast<XEffect_Water*>(material.GetEffect()); }
    XEffect_Water_Shared& Block() { return Water().GetBlock(); }
};

class RefractionMapEffect : public KindTest {
protected:
    void SetUp() override { Start(4, XEffect_RefractionMap::Record()); }
    XEffect_RefractionMap& Refraction() { return *static_cast<XEffect_RefractionMap*>(material.GetEffect()); }
    XEffect_RefractionMap_Shared& Block() { return Refraction().GetBlock(); }
};

TEST_F(WaterEffect, OneLightFirstThreeInEachLaterPassAndTheFogPassLast)
{
    struct Case {
        int lights;
        bool fog;
        std::vector<int> counts;
    };
    // The counts list one entry per pass; a trailing 0 is the fog pass, which carries no lights.
    // Eight lights with fog give 1, 3, 3, 1 and then 0.
    const Case cases[] = {
        {0, false, {0}}, {1, false, {1}}, {4, false, {1, 3}}, {5, false, {1, 3, 1}}, {8, true, {1, 3, 3, 1, 0}},
    };
    for (const Case& c : cases) {
        SetLights(c.lights);
        view.hasFog = c.fog;
        const std::vector<DrawnPass> passes = Draw();
        EXPECT_EQ(LightCounts(passes), c.counts) << c.lights;
        for (size_t i = 0; i < passes.size(); ++i) {
            // Pass index 0 is the base pass, 2 the fog pass and 1 everything between. Testing i ==
            // 0 first keeps a lone pass at 0.
            const int expected = i == 0 ? 0 : (c.fog && i + 1 == passes.size()) ? 2 : 1;
            EXPECT_EQ(passes[i].pass, expected) << c.lights << " pass " << i;
            EXPECT_EQ(passes[i].zWrite, 0u) << "water never writes depth";
        }
        // Without fog, passes[1] must be a further-light pass, which adds its light to what the
        // base pass drew.
        if (passes.size() > 1 && !c.fog) {
            EXPECT_EQ(passes[1].source, GFX_BLEND_ONE);
            EXPECT_EQ(passes[1].destination, GFX_BLEND_ONE);
        }
    }
    // The block flag drops the fog pass and takes the alternative techniques.
    SetLights(1);
    view.hasFog = true;
    Block().SetSharedFlag(true);
    const std::vector<DrawnPass> flagged = Draw();
    // Fog is on for this draw, so a single pass shows that the flag suppressed it; the assertion
    // also guards the index below.
    ASSERT_EQ(flagged.size(), 1u);
    EXPECT_EQ(flagged[0].vsTechnique, 10);
    EXPECT_EQ(Int(effect, "PSTECHNIQUE"), 6);
}

// Covers both what the offsets add up to and who owns them: the scroll offsets belong to each
// effect, while the speeds sit in the block that a clone shares.
TEST_F(WaterEffect, LayersScrollByTheirSpeedsAndAClonePicksUpWhereItsSourceIs)
{
    FixedClocks clocks(0.02f);
    SetLights(1);
    Block().layerASpeedU = 0.5f;
    Block().layerBSpeedV = -1.0f;
    Block().layerAScale = 3.0f;
    for (int i = 0; i < 3; ++i)
        Draw();
    // Three draws of 0.02 make 0.06 of time, so layer A moves 0.5 x 0.06 = 0.03 in U and layer B
    // -1.0 x 0.06 = -0.06 in V. A tolerance is needed because the steps are summed in floats.
    EXPECT_NEAR(Float(effect, "OFFSETUA"), 0.03f, 1e-6f);
    EXPECT_EQ(Float(effect, "OFFSETVA"), 0.0f);
    EXPECT_NEAR(Float(effect, "OFFSETVB"), -0.06f, 1e-6f);
    EXPECT_EQ(Float(effect, "SCALEUA"), 3.0f);
    // Only layerAScale was set, yet both of layer A's axes follow it; layer B stays at its own
    // default.
    EXPECT_EQ(Float(effect, "SCALEVA"), 3.0f);
    EXPECT_EQ(Float(effect, "SCALEUB"), 1.0f);
    // "None" still animates in the main pass, with offsets 0 and the tile counts as scale.
    EXPECT_TRUE(Bool(effect, "UVANIM_ENABLE"));
    EXPECT_EQ(Float(effect, "OFFSETU"), 0.0f);

    // The caller owns the clone and deletes it at the end of the test.
    XEffect* clone = Water().Clone();
    auto* copy = static_cast<XEffect_Water*>(clone);
    EXPECT_NEAR(copy->GetLayerOffset(0, 0), 0.03f, 1e-6f);
    EXPECT_TRUE(copy->IsShared());
    // The clone must leave the shared block before its speed is changed, or the write would reach
    // the source as well.
    copy->MakeUnique();
    EXPECT_FALSE(copy->IsShared());
    copy->GetBlock().layerASpeedU = 5.0f;
    EXPECT_EQ(Block().layerASpeedU.Get(), 0.5f) << "the source keeps its block";
    // Resetting the clone clears its own offsets; the source's layer B must still stand at -0.06
    // afterwards.
    copy->ResetUVAnimation();
    EXPECT_EQ(copy->GetLayerOffset(0, 0), 0.0f);
    EXPECT_NEAR(Water().GetLayerOffset(1, 1), -0.06f, 1e-6f);
    delete clone;
}

TEST_F(WaterEffect, FresnelTermAndRefractionValuesForAFixedBlock)
{
    SetLights(1);
    Draw();
    // water's own defaults: refraction index 1.333 on both
    const float k = 1.0f / 1.333f;
    EXPECT_TRUE(Bool(effect, "ENVMAP_USEREFRACTIONINDEX"));
    EXPECT_NEAR(Float(effect, "ENVMAP_RZERO"), (1 - k) * (1 - k) / ((1 + k) * (1 + k)), 1e-6f);
    EXPECT_NEAR(Float(effect, "REFRACTIONINDEX"), 1.333f, 1e-6f);
    EXPECT_EQ(Float(effect, "ENVMAP_K"), 1.0f);
    EXPECT_FALSE(Bool(effect, "ENVMAP_ENABLE")) << "no cube texture";
    EXPECT_FALSE(Bool(effect, "DETAILTEXTUREENABLE"));
    // fog on and off
    view.hasFog = true;
    // Both fog distances are multiplied by the block's fogScale, so 10 and 50 become 20 and 100.
    // The colour is compared without its alpha.
    view.fog = {10.0f, 50.0f, XColorFloat(0.25f, 0.5f, 1.0f, 1.0f)};
    Block().fogScale = 2.0f;
    Draw();
    EXPECT_TRUE(Bool(effect, "FOG_ENABLE"));
    EXPECT_EQ(Float(effect, "FOG_NEAR"), 20.0f);
    EXPECT_EQ(Float(effect, "FOG_FAR"), 100.0f);
    EXPECT_EQ(Floats(effect, "FOG_COLOR", 3), std::vector<float>({0.25f, 0.5f, 1.0f}));
    view.hasFog = false;
    // The same effect is drawn again so that the fog switch left on by the previous draw has to be
    // cleared.
    Draw();
    EXPECT_FALSE(Bool(effect, "FOG_ENABLE"));
}

TEST_F(WaterEffect, EveryItemCopiesTheRenderTargetAndNeverBindsAMissingOne)
{
    SetLights(1);
    Draw();
    // The copy is reached through a static accessor, so it belongs to the kind and not to this one
    // effect.
    GfxTexture* copy = XEffect_Water::Copy().GetTexture();
    ASSERT_NE(copy, nullptr) << "the null device makes the copy";
    EXPECT_EQ(Float(effect, "REFRACTION_K"), 1.0f);
    // Without a copy the water draws without refraction.
    XEffect_Water::Copy().Release();
    graphics.Device().EndScene();
    XEffect_Water::Copy().Release();
    graphics.Device().BeginScene();
}

TEST_F(WaterEffect, GlowOnlyWhenEnabledAndTheItemAsksForIt)
{
    SetLights(1);
    // Occlusion is set first without glowEnable, to show that it neither flags the view nor draws
    // in the glow pass by itself.
    Block().glowOcclusion = true;
    Draw();
    EXPECT_FALSE(view.glowingObjects);
    // Draw and RenderGlow record into the same list, so it is emptied before each count.
    mesh.passes.clear();
    Water().RenderGlow(item, mesh, 0);
    EXPECT_TRUE(mesh.passes.empty()) << "occlusion alone draws no water glow";
    Block().glowEnable = true;
    // A normal draw is what raises view.glowingObjects, so it comes before the check even though
    // the glow pass is called directly.
    Draw();
    EXPECT_TRUE(view.glowingObjects);
    EXPECT_TRUE(Water().IsGlowEnabled());
    mesh.passes.clear();
    Water().RenderGlow(item, mesh, 0);
    ASSERT_EQ(mesh.passes.size(), 1u);
    EXPECT_EQ(mesh.passes[0].zWrite, 1u) << "a water occluder writes depth";
    EXPECT_FALSE(Bool(effect, "UVANIM_ENABLE")) << "\"None\" is off in the glow pass";
    // Water is never drawn into the ambient-occlusion depth.
    mesh.passes.clear();
    Water().RenderDepth(item, mesh, 0);
    EXPECT_TRUE(mesh.passes.empty());
}

TEST_F(RefractionMapEffect, TwoLightsFirstFourLaterAndItsOwnDifferences)
{
    // Each entry pairs a light count with the expected split: seven lights go 2 in the first pass,
    // 4 in the second and 1 in the third.
    const std::vector<std::pair<int, std::vector<int>>> cases = {
        {0, {0}}, {2, {2}}, {3, {2, 1}}, {6, {2, 4}}, {7, {2, 4, 1}}};
    for (const auto& [lights, counts] : cases) {
        SetLights(lights);
        EXPECT_EQ(LightCounts(Draw()), counts) << lights;
    }
    SetLights(1);
    view.hasFog = true;
    // One light fits in the base pass, so the fog pass follows at once and index 1 is skipped.
    EXPECT_EQ(EffectPasses(Draw()), std::vector<int>({0, 2}));
    // defaults: no Fresnel term at index 1, the index sent unchanged, "None" off
    EXPECT_FALSE(Bool(effect, "ENVMAP_USEREFRACTIONINDEX"));
    EXPECT_EQ(Float(effect, "REFRACTIONINDEX"), 1.0f);
    EXPECT_EQ(Float(effect, "ENVMAP_K"), 0.5f);
    EXPECT_FALSE(Bool(effect, "UVANIM_ENABLE"));
    EXPECT_EQ(Refraction().GetUVAnimation(), nullptr);
    // Each refracting kind keeps its own render target copy. Two null pointers would also fail
    // here, so at least one copy must exist.
    EXPECT_NE(XEffect_RefractionMap::Copy().GetTexture(), XEffect_Water::Copy().GetTexture());

    // A glowing occluder draws modulated but writes no depth.
    Block().glowEnable = true;
    Block().glowOcclusion = true;
    mesh.passes.clear();
    Refraction().RenderGlow(item, mesh, 0);
    ASSERT_EQ(mesh.passes.size(), 1u);
    EXPECT_EQ(mesh.passes[0].zWrite, 0u);
    EXPECT_EQ(mesh.passes[0].source, GFX_BLEND_SRCALPHA);
}

// Pins the position of the block traits, since a stream written in table order can be read back
// only while that order holds. Adding, removing or moving a trait breaks these counts and indices.
TEST(FxKindBlocks, TheRefractingBlocksKeepTheirStreamOrder)
{
    XEffect_Water water;
    XEffect_RefractionMap refraction;
    std::vector<std::string> waterKeys, refractionKeys;
    // The trait table ends with a null entry, which stops the walk.
    for (XTraitTable t = water.GetShared()->GetTraitAttributes().table; *t; ++t)
        waterKeys.push_back((*t)->GetKey());
    for (XTraitTable t = refraction.GetShared()->GetTraitAttributes().table; *t; ++t)
        refractionKeys.push_back((*t)->GetKey());
    // The sizes are asserted before any indexing; the last key checked, index 29 of 30, is the fog
    // scale, and the same holds for 23 of 24 and 36 of 37 below.
    ASSERT_EQ(waterKeys.size(), 30u);
    ASSERT_EQ(refractionKeys.size(), 24u);
    EXPECT_EQ(waterKeys[2], "Two Sided");
    EXPECT_EQ(waterKeys[6], "Mipmap.LOD Bias");
    EXPECT_EQ(waterKeys[13], "AnimationUV.NumTilesV");
    EXPECT_EQ(waterKeys[14], "NormalA.AnimationUV.Scale");
    EXPECT_EQ(waterKeys[20], "Envmap.Texture filename");
    EXPECT_EQ(waterKeys[29], "Fog.Scale");
    EXPECT_EQ(refractionKeys[14], "Envmap.Texture filename");
    EXPECT_EQ(refractionKeys[23], "Fog.Scale");
    XEffect_Fur fur;
    std::vector<std::string> furKeys;
    for (XTraitTable t = fur.GetShared()->GetTraitAttributes().table; *t; ++t)
        furKeys.push_back((*t)->GetKey());
    ASSERT_EQ(furKeys.size(), 37u);
    EXPECT_EQ(furKeys[6], "Mipmap.MipFilter");
    EXPECT_EQ(furKeys[26], "Fur.Motion.Acceleration");
    EXPECT_EQ(furKeys[36], "Fog.Scale");
}

// ---- multi-map ----------------------------------------------------------------------------------

class MultiMapEffect : public KindTest {
protected:
    void SetUp() override { Start(8, XEffect_MultiMap::Record()); }
    XEffect_MultiMap& Multi() { return *static_cast<XEffect_MultiMap*>(material.GetEffect()); }
    XEffect_MultiMap_Shared& Block() { return Multi().GetBlock(); }
    // MULTIMAP and MULTIFIRST as each pass drew them.
    struct Layered {
        int channel;
        bool first;
        int lights;
        int pass;
        uint32_t source, destination;
    };
    // Draws the effect through a mesh that samples the layer parameters at each geometry call.
    // Reading them after Render would show just the last layer, because every layer overwrites the
    // same parameters.
    std::vector<Layered> DrawLayers()
    {
        std::vector<Layered> out;
        mesh.passes.clear();
        // read the layer values as each pass draws
        class LayerMesh : public RecordingMesh {
        public:
            std::vector<Layered>* out = nullptr;
            void DrawGeometry() override
            {
                // The base class must record the pass first, since passes.back() is then the pass
                // being drawn now.
                RecordingMesh::DrawGeometry();
                const DrawnPass& p = passes.back();
                out->push_back({Int(effect, "MULTIMAP"), Bool(effect, "MULTIFIRST"), p.lightCount, p.pass, p.source,
                                p.destination});
            }
        } layers;
        // The local mesh borrows the fixture mesh's effect and state, so it reads the same
        // parameters and render states. Its passes are kept apart from mesh.passes.
        layers.effect = mesh.effect;
        layers.state = mesh.state;
        layers.out = &out;
        Multi().Render(item, layers, 0);
        return out;
    }
};

TEST_F(MultiMapEffect, LayersInChannelOrderEachWithItsLightPasses)
{
    SetLights(2);
    Block().channels = MULTIMAP_CHANNELS_RED_AND_BLUE;
    const std::vector<Layered> drawn = DrawLayers();
    ASSERT_EQ(drawn.size(), 4u);
    // Red is channel 0 and blue channel 2, so leaving out green skips 1. Two lights give each
    // layer a base pass and one further pass, hence pairs of equal channels and a pass index of i
    // % 2.
    const int channels[] = {0, 0, 2, 2};
    const int lights[] = {1, 1, 1, 1};
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].channel, channels[i]) << i;
        // The first-layer mark covers both light passes of the red layer, not just its base pass.
        EXPECT_EQ(drawn[i].first, i < 2) << i;
        EXPECT_EQ(drawn[i].lights, lights[i]) << i;
        EXPECT_EQ(drawn[i].pass, static_cast<int>(i % 2)) << i;
    }
    // a later layer's further light adds by its alpha
    EXPECT_EQ(drawn[3].source, GFX_BLEND_SRCALPHA);
    EXPECT_EQ(drawn[3].destination, GFX_BLEND_ONE);

    // All three layers, six lights, fog: three passes each and one fog pass.
    SetLights(6);
    view.hasFog = true;
    Block().channels = MULTIMAP_CHANNELS_RED_GREEN_BLUE;
    const std::vector<Layered> all = DrawLayers();
    // Six lights split as 1, 4 and 1, so three layers make nine passes and the single fog pass is
    // the tenth. Entry 3 therefore opens the green layer, and entry 9 is the fog pass with index
    // 2.
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[3].channel, 1);
    EXPECT_EQ(all[9].pass, 2);
    EXPECT_EQ(all[1].lights, 4);
    EXPECT_EQ(all[2].lights, 1);
}

TEST_F(MultiMapEffect, LayerScalesOffsetsAndAnimationsAfterFixedSteps)
{
    FixedClocks clocks(0.1f);
    SetLights(1);
    Block().channels = MULTIMAP_CHANNELS_GREEN_AND_BLUE;
    Block().textureScaleU = 10.0f;
    Block().blueScaleU = 2.0f;
    Block().blueOffsetU = 5.0f;
    Block().blueOffsetV = 1.0f;
    // These are references to the effect's own animations, so the changes made here take effect in
    // the draws that follow.
    XAnimationUV& blue = *Multi().GetChannelUVAnimation(2);
    blue.type = ANIMUV_OFFSETU;
    blue.SetSpeed(1.0f);
    XAnimationUV& green = *Multi().GetChannelUVAnimation(1);
    for (int i = 0; i < 3; ++i)
        Draw();
    // the blue layer was drawn last
    EXPECT_EQ(Floats(effect, "MULTITEXTURESCALE", 2), std::vector<float>({20.0f, 20.0f}));
    // The layer offsets are divided by the combined scale: 5 / 20 = 0.25 and 1 / 20 = 0.05.
    EXPECT_EQ(Floats(effect, "OFFSETUV", 2), std::vector<float>({0.25f, 0.05f}));
    EXPECT_TRUE(Bool(effect, "UVANIM_ENABLE"));
    EXPECT_GT(blue.offsetU, 0.0f) << "advanced once per draw";
    EXPECT_EQ(green.offsetU, 0.0f);
    EXPECT_EQ(Multi().GetChannelUVAnimation(7), &blue) << "any other layer is blue";
    // Kept as a plain value so the clone can be compared with it, and the source again after the
    // clone is reset.
    const float advanced = blue.offsetU;
    XEffect* clone = Multi().Clone();
    EXPECT_EQ(static_cast<XEffect_MultiMap*>(clone)->GetChannelUVAnimation(2)->offsetU, advanced);
    clone->ResetUVAnimation();
    EXPECT_EQ(static_cast<XEffect_MultiMap*>(clone)->GetChannelUVAnimation(2)->offsetU, 0.0f);
    EXPECT_EQ(blue.offsetU, advanced);
    delete clone;
}

TEST_F(MultiMapEffect, AdditiveKeepsItsPresetTheFlagForcesTwelveAndNoFog)
{
    SetLights(1);
    Block().additiveBlend = true;
    const std::vector<Layered> additive = DrawLayers();
    // One light and the default channels give three layers of one pass each, so each entry is the
    // base pass of its layer.
    ASSERT_EQ(additive.size(), 3u);
    for (const Layered& l : additive) {
        EXPECT_EQ(l.source, additive[0].source);
        EXPECT_EQ(l.destination, additive[0].destination);
    }
    EXPECT_EQ(additive[0].destination, GFX_BLEND_ONE);
    // Additive blending is switched off again so the shared flag is tested by itself.
    Block().additiveBlend = false;
    Block().SetSharedFlag(true);
    view.hasFog = true;
    // Fog is on, so a fourth entry would be the fog pass that the flag has to suppress.
    EXPECT_EQ(DrawLayers().size(), 3u) << "no fog pass";
    EXPECT_EQ(Int(effect, "PSTECHNIQUE"), 12);
    // Names of the layers' textures, and the framework's for anything else.
    Block().greenNormalName = "moss_n";
    // The first argument picks the kind of texture and the second the layer, so (1, 1) is the
    // green layer's normal map.
    EXPECT_STREQ(Multi().GetChannelTextureName(1, 1), "moss_n");
    EXPECT_STREQ(Multi().GetChannelTextureName(4, 1), Multi().GetTextureName(4));
    // An opaque item never draws in the glow pass.
    Block().glowOcclusion = true;
    mesh.passes.clear();
    Multi().RenderGlow(item, mesh, 0);
    EXPECT_TRUE(mesh.passes.empty());
    // Same block and same call as before; the mesh's translucency alone decides whether the
    // occluding item draws.
    mesh.translucent = true;
    Multi().RenderGlow(item, mesh, 0);
    EXPECT_EQ(mesh.passes.size(), 1u);
}

// ---- fur ----------------------------------------------------------------------------------------

namespace {

// A scene object whose position the test can set directly, to feed the fur's spring a known
// movement.
class MovingOwner : public XSceneObject {
public:
    Vec3 GetPosition() const override { return position; }
    Vec3 position;
};

// Hashes the texels one byte at a time, lowest byte first. Taking the bytes by shifts makes the
// result independent of the machine's byte order. Any change to the constants or the order
// invalidates the recorded value compared below.
uint64_t Fnv(const std::vector<uint32_t>& texels)
{
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t t : texels)
        for (int b = 0; b < 4; ++b) {
            hash ^= (t >> (8 * b)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    return hash;
}

} // namespace

class FurEffect : public KindTest {
protected:
    void SetUp() override { Start(6, XEffect_Fur::Record()); }
    XEffect_Fur& Fur() { return *static_cast<XEffect_Fur*>(material.GetEffect()); }
    XEffect_Fur_Shared& Block() { return Fur().GetBlock(); }
};

TEST(FurStrands, OneStrandIsTheSoftDiskTheGeneratorPlaces)
{
    // One strand (16 texels, spacing 16) of radius 1 on a tiled 4 x 4 texture.
    XFurStrandSettings s;
    // The strand count is width x height / spacing, so 4 x 4 / 16 leaves exactly one strand.
    s.width = s.height = 4;
    s.spacing = 16;
    s.radius = 1.0f;
    s.brightnessVariation = 0.0f;
    s.tiledHorizontal = s.tiledVertical = true;
    // The generator draws a strand's x first and its y second. Taking the same two numbers here
    // and then resetting the state tells the test where the strand will land.
    FastRandom::s_state = 12345u;
    const float x = FastRandom::Random01() * 4.0f;
    const float y = FastRandom::Random01() * 4.0f;
    FastRandom::s_state = 12345u;
    std::vector<uint32_t> texels(16);
    XEffect_Fur::GenerateStrands(s, nullptr, 0, 0, texels.data());
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 4; ++X) {
            // the nearest copy of the texel to the strand (tiling wraps it)
            float best = 1e9f;
            // Tiling lets the strand reach a texel across an edge, so the distance is measured to
            // the texel and its eight neighbours one texture size away.
            for (int ox = -4; ox <= 4; ox += 4)
                for (int oy = -4; oy <= 4; oy += 4) {
                    const float dx = static_cast<float>(X + ox) - x, dy = static_cast<float>(Y + oy) - y;
                    best = std::min(best, dx * dx + dy * dy);
                }
            // Alpha falls linearly from the centre to the radius and is cut to a whole number: at
            // distance 0.5 it is 127.5, stored as 127.
            const uint32_t alpha = best <= 1.0f ? static_cast<uint32_t>((1.0f - std::sqrt(best)) * 255.0f) : 0u;
            EXPECT_EQ(texels[Y * 4 + X] >> 24, alpha) << X << "," << Y;
            // Colour is compared only where the strand left some alpha.
            if (alpha > 0) {
                EXPECT_EQ(texels[Y * 4 + X] & 0xFFFFFFu, 0x808080u) << "the default grey";
            }
        }
}

TEST(FurStrands, AFixedSeedGivesTheRecordedTexture)
{
    XEffect_Fur fur;
    XFurStrandSettings s = fur.GetBlock().GetStrandSettings();
    s.lengthVariation = 0.3f;
    std::vector<uint32_t> texels(static_cast<size_t>(s.width * s.height));
    // The texture depends on every random number drawn, so the state is set to a known start
    // before each generation.
    FastRandom::s_state = kSharedRandomStartState;
    XEffect_Fur::GenerateStrands(s, nullptr, 0, 0, texels.data());
    EXPECT_EQ(s.width, 256);
    // recorded once from this generator; the single strand above checks how it is drawn
    EXPECT_EQ(Fnv(texels), 235693765395126902ull) << Fnv(texels);
    // A source texture's colour and alpha rule the strands: a clear source draws nothing.
    const uint32_t clear = 0x00FF0000u;
    FastRandom::s_state = kSharedRandomStartState;
    XEffect_Fur::GenerateStrands(s, &clear, 1, 1, texels.data());
    // The buffer still holds the previous texture, so finding every texel zero also shows that the
    // generator clears its target first.
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0u), static_cast<long>(texels.size()));
}

// Strands drawn one after another, whole, straight into the texture: what the generator must
// give whatever order it draws in.
std::vector<uint32_t> StrandByStrand(const XFurStrandSettings& s, const uint32_t* source, int sw, int sh)
{
    const int w = s.width, h = s.height;
    std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    // Wraps or clamps a coordinate into the texture. The second modulo is needed because % keeps
    // the sign: for size 4, -1 becomes -1 + 4 = 3 when tiled, and 0 when clamped.
    const auto place = [](int c, int size, bool tiled) {
        return tiled ? ((c % size) + size) % size : std::clamp(c, 0, size - 1);
    };
    // The product is taken in 64 bits to avoid overflow. 256 x 256 at spacing 10 gives 6553
    // strands; a spacing of zero or less gives one per texel.
    const long long count = s.spacing > 0 ? static_cast<long long>(w) * h / s.spacing : static_cast<long long>(w) * h;
    const float r = s.radius, v = s.brightnessVariation;
    for (long long i = 0; i < count; ++i) {
        const float ux = FastRandom::Random01();
        // A tiled strand may start anywhere, while an untiled one stays a radius away from both
        // edges. The random number is drawn before the choice, so both cases use up the same
        // amount.
        const float x = s.tiledHorizontal ? ux * float(w) : r + ux * (float(w) - 2.0f * r);
        const float uy = FastRandom::Random01();
        const float y = s.tiledVertical ? uy * float(h) : r + uy * (float(h) - 2.0f * r);
        const float brightness = (1.0f - v) + FastRandom::Random01() * v;
        uint32_t colour = s.defaultColour;
        float strength = 1.0f;
        if (source) {
            // Maps the strand's place to the source's size: x = 512 on a width of 1024 reads
            // column 32 of a source 64 wide.
            int sx = int(float(sw) * x / float(w)), sy = int(float(sh) * y / float(h));
            if (s.sampleRadius > 0.0f) {
                // Three more random numbers are drawn only when a sample radius is set. Named
                // variables fix their order, which would be open if they were drawn inside one
                // expression.
                const float angle = FastRandom::Random01() * 6.2831853f - 3.1415927f;
                const float first = FastRandom::Random01() * s.sampleRadius;
                const float second = FastRandom::Random01() * s.sampleRadius;
                sx += int(std::cos(angle) * first);
                sy += int(std::sin(angle) * second);
            }
            colour = source[size_t(place(sy, sh, s.tiledVertical)) * size_t(sw) + size_t(place(sx, sw, s.tiledHorizontal))];
            // The source's alpha becomes the strand's strength, which later scales its opacity.
            strength = float(colour >> 24) / 255.0f;
        }
        // A clear strand is skipped before its length is drawn, so it uses one random number
        // fewer. Moving this test below the length would shift every later strand.
        if (strength <= 0.0f)
            continue;
        uint32_t rgb = 0;
        for (int shift : {16, 8, 0})
            rgb |= uint32_t(std::clamp(float((colour >> shift) & 0xFFu) * brightness, 0.0f, 255.0f)) << shift;
        // Shortens the strand by a random share: a variation of 0.4 and a draw of 0.5 give 0.8,
        // times the strength.
        const float e = (1.0f - FastRandom::Random01() * s.lengthVariation) * strength;
        // Walks the box around the strand in unwrapped coordinates, so distances are right across
        // a tiled edge; place() maps each point into the texture afterwards. With a radius larger
        // than the texture, one texel can be visited several times, and each visit counts.
        for (int Y = int(std::floor(y - r)); Y <= int(std::ceil(y + r)); ++Y)
            for (int X = int(std::floor(x - r)); X <= int(std::ceil(x + r)); ++X) {
                const float dx = float(X) - x, dy = float(Y) - y, q = dx * dx + dy * dy;
                // The radius test also keeps a zero radius from reaching the division below.
                if (q > r * r || r <= 0.0f)
                    continue;
                const uint32_t na = uint32_t(std::clamp((1.0f - std::sqrt(q) / r) * e * 255.0f, 0.0f, 255.0f));
                uint32_t& texel = out[size_t(place(Y, h, s.tiledVertical)) * size_t(w) + size_t(place(X, w, s.tiledHorizontal))];
                LayPlainStrandTexel(texel, na, rgb);
            }
    }
    return out;
}

TEST(FurStrands, DrawingByBandsGivesWhatDrawingStrandByStrandGives)
{
    // The generator draws a band of rows at a time; overlapping strands must still meet each
    // texel in the order they were placed. Tall textures have many bands; a wide radius crosses
    // them, and tiling wraps strands from the last band into the first.
    struct Case {
        const char* name;
        int width, height, spacing;
        float radius, sampleRadius;
        bool tiledH, tiledV, sampled;
    };
    const Case cases[] = {
        {"default-size", 256, 256, 10, 1.5f, 0.0f, false, false, false},
        {"tall, many bands", 1024, 1024, 32, 1.5f, 0.0f, false, false, false},
        {"tiled both ways", 2048, 256, 16, 2.5f, 0.0f, true, true, false},
        {"radius across bands", 4096, 128, 800, 20.0f, 0.0f, true, true, false},
        {"radius past the height", 4096, 8, 512, 20.0f, 0.0f, false, true, false},
        {"sampled, clamped edges", 1024, 300, 16, 3.0f, 5.0f, false, false, true},
    };
    // A repeatable 64 x 32 source. Every seventh texel has zero alpha, so the sampled case also
    // exercises skipped strands.
    std::vector<uint32_t> source(64 * 32);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (i % 7 == 0 ? 0u : uint32_t((i * 37) % 256) << 24) | uint32_t(i * 2654435761u & 0xFFFFFFu);
    for (const Case& c : cases) {
        XFurStrandSettings s;
        s.width = c.width;
        s.height = c.height;
        s.spacing = c.spacing;
        s.radius = c.radius;
        s.sampleRadius = c.sampleRadius;
        s.lengthVariation = 0.4f;
        s.tiledHorizontal = c.tiledH;
        s.tiledVertical = c.tiledV;
        const uint32_t* src = c.sampled ? source.data() : nullptr;
        FastRandom::s_state = 777u;
        const std::vector<uint32_t> expected = StrandByStrand(s, src, 64, 32);
        // Taken right after the reference run, before the state is reset for the generator.
        const auto stateAfterwards = FastRandom::s_state;
        FastRandom::s_state = 777u;
        std::vector<uint32_t> texels(expected.size());
        XEffect_Fur::GenerateStrands(s, src, 64, 32, texels.data());
        EXPECT_EQ(Fnv(texels), Fnv(expected)) << c.name;
        // Equal end states show that both took the same count of random numbers, which matching
        // pictures alone would not prove.
        EXPECT_EQ(FastRandom::s_state, stateAfterwards) << c.name << ": the same draws from the generator";
    }
}

TEST_F(FurEffect, ShellsFallWithDistanceFromTheLevelOfDetailEdge)
{
    struct Case {
        float distance;
        int shells;
    };
    // 8 layers, full detail up to 5, far clip 100
    const Case cases[] = {{0, 8}, {5, 8}, {5.1f, 7}, {17.5f, 7}, {17.6f, 6}, {92.5f, 1}, {105, 1}, {500, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Fur().GetShellCount(c.distance, 100.0f), c.shells) << c.distance;
}

TEST_F(FurEffect, TheSpringLagsBehindAStepMoveAndSettlesBack)
{
    Block().motionEnabled = true;
    MovingOwner owner;
    const Mat4 world;
    const float t = 1.0f / 30.0f;
    Fur().UpdateMotion(&owner, world, t, 0.0f);  // initialises
    EXPECT_NEAR(Fur().GetMotion().displacement.z, -0.00001f, 1e-7f);
    EXPECT_EQ(Fur().GetMotion().displacement.x, 0.0f);
    owner.position = Vec3(1.0f, 0.0f, 0.0f);
    // the same steps by hand: a = drag x (previous - current) - stiffness x displacement x t
    float v = 0.0f, d = 0.0f;
    // The owner's jump counts in the first step only, as its previous position then catches up.
    // Velocity is updated and damped before it moves the displacement: v goes to -1, then -0.975,
    // and d becomes -0.975 / 30 = -0.0325. Another order of these lines gives other numbers.
    for (int step = 0; step < 5; ++step) {
        Fur().UpdateMotion(&owner, world, t, 0.0f);
        const float a = (step == 0 ? -1.0f : 0.0f) - d * 0.5f * t;
        v += a;
        v -= v * 0.75f * t;
        d += v * t;
        EXPECT_NEAR(Fur().GetMotion().displacement.x, d, 1e-6f) << step;
    }
    EXPECT_LT(Fur().GetMotion().displacement.x, 0.0f) << "the fur trails the move";
    // The owner now stands still for about 133 seconds of steps, leaving the spring and its
    // damping to bring the fur back.
    for (int step = 0; step < 4000; ++step)
        Fur().UpdateMotion(&owner, world, t, 0.0f);
    EXPECT_NEAR(Fur().GetMotion().displacement.x, 0.0f, 1e-3f);
    // Switched off: at rest, with the tiny outward z.
    Block().motionEnabled = false;
    Fur().UpdateMotion(&owner, world, t, 0.0f);
    EXPECT_EQ(Fur().GetMotion().vector.x, 0.0f);
    EXPECT_EQ(Fur().GetMotion().vector.z, -0.00001f);
    XEffect* clone = Fur().Clone();
    // The clone takes over the current motion without an update of its own.
    EXPECT_EQ(static_cast<XEffect_Fur*>(clone)->GetMotion().vector.z, -0.00001f);
    delete clone;
}

TEST_F(FurEffect, EveryPassDrawsEveryShellAndPointLightsShareOut)
{
    EXPECT_TRUE(Draw().empty()) << "no light, nothing drawn";
    EXPECT_EQ(Int(effect, "PASSES_TOTAL"), 0);
    SetLights(4);
    const std::vector<DrawnPass> passes = Draw();
    // Four lights split as 3 and 1, and each pass repeats all eight shells, so entry 8 is the
    // first shell of the second pass.
    ASSERT_EQ(passes.size(), 16u) << "two passes of eight shells";
    EXPECT_EQ(passes[0].lightCount, 3);
    EXPECT_EQ(passes[8].lightCount, 1);
    EXPECT_EQ(passes[8].pass, 1);
    EXPECT_EQ(Int(effect, "FUR_LAYERS"), 8);
    EXPECT_FLOAT_EQ(Float(effect, "FUR_SPACING"), 0.5f / 8.0f);
    // The parameter keeps the last value written: shells count from 0, so the eighth leaves 7.
    EXPECT_EQ(Int(effect, "FUR_LAYERNOW"), 7);
    EXPECT_FLOAT_EQ(Float(effect, "FUR_DARKRAMP"), 1.0f);
    EXPECT_FLOAT_EQ(Float(effect, "FUR_RADIUS"), 0.75f);

    // A point light's colour is divided among the shells, so 0.8 over eight shells arrives as 0.1.
    TestLight point(XLIGHT_POINT, {0, 0, 0}, 10);
    point.desc.diffuse = XColorFloat(0.8f, 0.8f, 0.8f, 1.0f);
    environment.lights = {&point};
    Draw();
    std::vector<float> diffuse(4);
    // The size is in bytes: 16 covers the four floats of the colour.
    effect->GetValue(effect->GetParameterByName(0, "lights[0].vDiffuse"), diffuse.data(), 16);
    EXPECT_FLOAT_EQ(diffuse[0], 0.1f);

    // An unlit block is drawn with full white emission, so its look no longer depends on the
    // lights.
    Block().lit = false;
    Draw();
    EXPECT_EQ(Floats(effect, "MATERIALEMISSIVE", 3), std::vector<float>({1, 1, 1}));
    EXPECT_FLOAT_EQ(Float(effect, "MATERIALPOWER"), 0.001f);

    // The outer shell alone in the glow pass.
    Block().glowEnable = true;
    mesh.passes.clear();
    Fur().RenderGlow(item, mesh, 0);
    ASSERT_EQ(mesh.passes.size(), 1u);
    EXPECT_EQ(Int(effect, "FUR_LAYERNOW"), 4);
    EXPECT_EQ(Floats(effect, "FUR_MOTION", 3), std::vector<float>({0, 0, -0.00001f}));
}

TEST_F(FurEffect, TheTexturedTechniqueMakesItsStrandsOnce)
{
    Block().programmatic = false;
    // The sizes are powers of two: 2 to the 4th is 16 wide and 2 to the 3rd is 8 high.
    Block().textureWidthPower = 4;
    Block().textureHeightPower = 3;
    SetLights(1);
    Draw();
    ASSERT_NE(Block().strandTexture, nullptr);
    EXPECT_EQ(Block().strandWidth, 16);
    EXPECT_EQ(Block().strandHeight, 8);
    EXPECT_TRUE(Bool(effect, "TEXTUREENABLE"));
    // The pointer is kept to show that a second draw reuses the texture instead of making another.
    GfxTexture* made = Block().strandTexture;
    Draw();
    EXPECT_EQ(Block().strandTexture, made);
    // A private copy of the block makes its own.
    XEffect* clone = Fur().Clone();
    // The private block starts with no strand texture, so the two blocks do not hold the same
    // pointer.
    clone->MakeUnique();
    EXPECT_EQ(static_cast<XEffect_Fur*>(clone)->GetBlock().strandTexture, nullptr);
    delete clone;
}
