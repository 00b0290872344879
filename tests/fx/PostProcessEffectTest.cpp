// The framework and the glow on the null backend: target sizes from the back buffer, the 4 x 4
// sample offsets, the combine's parameters, creation and release with the device's effects,
// and a back buffer too small for the reduced targets.

#include "PostProcessTestSupport.h"
#include "fx/XEffect_ParticleSystem.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

namespace {

// Shortens the size query for the checks below; the results come back through the two references.
void Size(GfxTexture* texture, uint32_t& w, uint32_t& h)
{
    PostProcessEffect::GetSize(texture, w, h);
}

} // namespace

// A back buffer of 1280 x 720 gives full-size scene copies and reduced targets of 320 x 180.
TEST(PostProcessEffect, TargetsAreTheBackBufferAndAQuarterOfIt)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    ASSERT_TRUE(set.passes.IsCreated());
    uint32_t w = 0, h = 0;
    // The element type is spelled out so that passes of different classes can stand in one list
    // and be checked through their common base.
    for (PostProcessEffect* pass : std::initializer_list<PostProcessEffect*>{
             set.passes.GetGlow(), set.passes.GetFakeHdr(), set.passes.GetDepthOfField()}) {
        EXPECT_TRUE(pass->IsReady());
        Size(pass->GetSceneCopy(), w, h);
        EXPECT_EQ(w, 1280u);
        EXPECT_EQ(h, 720u);
        Size(pass->GetTargetA(), w, h);
        EXPECT_EQ(w, 320u);
        EXPECT_EQ(h, 180u);
        Size(pass->GetTargetB(), w, h);
        EXPECT_EQ(w, 320u);
        EXPECT_EQ(h, 180u);
    }
    // The glow target has the back buffer's full width, unlike the two reduced targets of the same
    // pass.
    Size(set.passes.GetGlow()->GetGlowTarget(), w, h);
    EXPECT_EQ(w, 1280u);
    // Ambient occlusion is made but not initialised: its passes draw nothing.
    EXPECT_FALSE(set.passes.GetAmbientOcclusion()->IsInitialised());
    EXPECT_EQ(set.passes.GetAmbientOcclusion()->GetEffect(), nullptr);
    // The shadow maps are square and have a size of their own, not one taken from the 1280 x 720
    // back buffer.
    for (int i = 0; i < XPostProcessMgr::kShadowMapCount; ++i) {
        Size(set.passes.GetShadowMap(i)->GetTexture(), w, h);
        EXPECT_EQ(w, 1024u);
        EXPECT_EQ(h, 1024u);
    }
}

TEST(PostProcessEffect, SampleOffsetsOfA320SourceRunFrom2Point5To5Point5Texels)
{
    // Sixteen samples of four floats: x and y hold the offset, and the last two stay zero.
    float offsets[16][4];
    PostProcessEffect::ComputeSampleOffsets4x4(320, 180, offsets);
    // Sample k lies in column k % 4 and row k / 4, and its offset is that number plus 2.5 texels.
    // Sample 3 is in column 3, so x is 5.5 / 320; sample 15 is in row 3, so y is 5.5 / 180.
    EXPECT_FLOAT_EQ(offsets[0][0], 2.5f / 320.0f);
    EXPECT_FLOAT_EQ(offsets[3][0], 5.5f / 320.0f);
    EXPECT_FLOAT_EQ(offsets[0][1], 2.5f / 180.0f);
    EXPECT_FLOAT_EQ(offsets[15][1], 5.5f / 180.0f);
    // Row by row: x inner.
    EXPECT_FLOAT_EQ(offsets[4][0], offsets[0][0]);
    // Sample 4 opens the second row: x starts over at 2.5 texels while y moves on by one.
    EXPECT_FLOAT_EQ(offsets[4][1], 3.5f / 180.0f);
    EXPECT_EQ(offsets[7][2], 0.0f);
    EXPECT_EQ(offsets[7][3], 0.0f);
}

TEST(PostProcessEffect, CombinePassesTheRatioUnchangedAndTheTexelSizes)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    XGlow& glow = *set.passes.GetGlow();
    // Zero is tried as well, so that a ratio of nothing is seen to be passed on and not replaced
    // by a default.
    for (float ratio : {0.0f, 0.25f}) {
        glow.Combine(ratio);
        float combine[4] = {}, bloom[4] = {};
        ReadVector(glow.GetEffect(), "CombineParams", combine);
        ReadVector(glow.GetEffect(), "BloomParams", bloom);
        EXPECT_EQ(combine[0], 0.0f);
        EXPECT_EQ(combine[3], ratio);
        // The first two values are half a texel of the full-size picture, the last two a whole
        // texel of the 320 x 180 targets.
        EXPECT_FLOAT_EQ(bloom[0], 0.5f / 1280.0f);
        EXPECT_FLOAT_EQ(bloom[1], 0.5f / 720.0f);
        EXPECT_FLOAT_EQ(bloom[2], 1.0f / 320.0f);
        EXPECT_FLOAT_EQ(bloom[3], 1.0f / 180.0f);
    }
}

TEST(PostProcessEffect, BloomPassesTheSourceTexelAndTheScale)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    XGlow& glow = *set.passes.GetGlow();
    // The source is the reduced target A, so its texel is 1 / 320 by 1 / 180. This pass uses
    // BloomParams with another layout than Combine: the fourth value is the scale here and a texel
    // height there, so both have to set it before they draw.
    glow.BloomPass(3.0f, 0.5f, glow.GetTargetA(), nullptr);
    float bloom[4] = {};
    ReadVector(glow.GetEffect(), "BloomParams", bloom);
    EXPECT_FLOAT_EQ(bloom[0], 1.0f / 320.0f);
    EXPECT_FLOAT_EQ(bloom[1], 1.0f / 180.0f);
    EXPECT_EQ(bloom[3], 3.0f);
    EXPECT_EQ(glow.GetEffect()->GetFloat(glow.GetEffect()->GetParameterByName(0, "BloomRange")), 0.5f);
}

TEST(PostProcessEffect, ABackBufferTooSmallForTheBloomTargetsSwitchesThePassesOff)
{
    // A quarter of 3 is less than one whole pixel, so the reduced targets cannot be made and the
    // passes report that they are not ready.
    NullGraphics graphics(3, 3);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    XGlow& glow = *set.passes.GetGlow();
    EXPECT_FALSE(glow.IsReady());
    EXPECT_EQ(glow.GetTargetA(), nullptr);
    EXPECT_FALSE(set.passes.GetFakeHdr()->IsReady());
    EXPECT_FALSE(set.passes.GetDepthOfField()->IsReady());
    SceneFixtureLite lite;
    XScene& scene = lite.scene;
    // Clears the counters after the set-up, so that the zeros below speak for the three passes
    // alone.
    graphics.Device().ResetCounts();
    glow.PreProcess(scene, 3.0f, 0.5f, 0.0f);
    set.passes.GetFakeHdr()->Process(1.5f, 1.0f, 0.5f, 0.0f);
    set.passes.GetDepthOfField()->Process();
    // The passes must return before touching the device: no quad, no copy of the picture and no
    // change of render target.
    EXPECT_EQ(graphics.Device().DrawCount(), 0u);
    EXPECT_EQ(graphics.Device().CallCount(GfxNullCall::StretchRect), 0u);
    EXPECT_EQ(graphics.Device().CallCount(GfxNullCall::SetRenderTarget), 0u);
}

TEST(PostProcessEffect, TheSetGoesWithTheDeviceEffectsAndComesBackAfterAReset)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    ASSERT_TRUE(set.passes.IsCreated());
    // Losing the device's effects takes the whole set down, and the getters then return null. A
    // pass pointer taken earlier must not be kept across this call; fetch it again after the
    // reset.
    XEffect::OnDeviceLost();
    EXPECT_FALSE(set.passes.IsCreated());
    EXPECT_EQ(set.passes.GetGlow(), nullptr);
    EXPECT_EQ(set.passes.GetShadowMaps(), nullptr);
    XEffect::OnDeviceReset();
    ASSERT_TRUE(set.passes.IsCreated());
    EXPECT_TRUE(set.passes.GetGlow()->IsReady());
    // A full release drops the set in the same way as a lost device does.
    XEffect::ReleaseAllEffects();
    EXPECT_FALSE(set.passes.IsCreated());
}

TEST(PostProcessEffect, GlowDrawsTheGlowListThenTwoBloomsAndTheCombine)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    XGlow& glow = *set.passes.GetGlow();
    SceneFixtureLite lite;
    XScene& scene = lite.scene;
    GfxDeviceNull& device = graphics.Device();
    // Remembered so that the test can tell whether the pass puts the caller's render target back
    // when it is done.
    GfxSurface* backBuffer = device.GetCurrentRenderTarget();
    device.ResetCounts();
    glow.PreProcess(scene, 3.0f, 0.5f, 0.0f);
    // Nothing glows in an empty scene: two blooms and the combine, one quad each.
    EXPECT_EQ(device.DrawCount(), 3u);
    EXPECT_EQ(device.CallCount(GfxNullCall::StretchRect), 1u);
    EXPECT_EQ(device.GetCurrentRenderTarget(), backBuffer);
    // With no glowing item in the scene, the largest depth and the range taken from it stay at
    // zero.
    EXPECT_EQ(glow.GetLargestGlowDepth(), 0.0f);
    EXPECT_EQ(set.passes.GetGlowRange(), 0.0f);
    // Starts the count again, so the zero below belongs to PostProcess and not to the three quads
    // of PreProcess.
    device.ResetCounts();
    glow.PostProcess(scene, 3.0f, 0.5f, 0.0f);
    EXPECT_EQ(device.DrawCount(), 0u);
}

TEST(PostProcessEffect, AScreensGlowAndHdrRunOverTheInterfacePictureWithoutTheWorldsItems)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    GfxDeviceNull& device = graphics.Device();
    GfxSurface* backBuffer = device.GetCurrentRenderTarget();
    device.ResetCounts();
    // Takes no scene, unlike PreProcess, so items of the world cannot get into the glow.
    set.passes.RunScreenGlow(1.5f, 1.5f, 0.25f);
    // The glow target is cleared and nothing drawn into it: two blooms and the combine.
    EXPECT_EQ(device.DrawCount(), 3u);
    EXPECT_EQ(device.CallCount(GfxNullCall::StretchRect), 1u);
    EXPECT_EQ(device.GetCurrentRenderTarget(), backBuffer);
    EXPECT_EQ(set.passes.GetGlow()->GetLargestGlowDepth(), 0.0f);
    // Separates the two runs: both draw three quads, and without the reset the second check would
    // read six.
    device.ResetCounts();
    set.passes.RunScreenHdr(1.5f, 0.5f, 0.0f);
    // Bright pass, bloom and combine.
    EXPECT_EQ(device.DrawCount(), 3u);
    EXPECT_EQ(device.GetCurrentRenderTarget(), backBuffer);
}

TEST(PostProcessEffect, TheParticleCopyComesAndGoesWithTheDevicesEffects)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    {
        // The set lives only inside this block. Its destruction at the closing brace has to
        // release the particle copy as well, which is checked after the block.
        PostProcessPasses set;
        GfxTexture* copy = XEffect_ParticleSystem::Copy().GetTexture();
        // Fatal on purpose, since the size is read from this texture next.
        ASSERT_NE(copy, nullptr);
        uint32_t w = 0, h = 0;
        Size(copy, w, h);
        EXPECT_EQ(w, 1280u);
        EXPECT_EQ(h, 720u);
        EXPECT_TRUE(XEffect_ParticleSystem::Copy().Take());
    }
    // Asked for again through Copy, because the pointer taken inside the block is no longer valid
    // here.
    EXPECT_EQ(XEffect_ParticleSystem::Copy().GetTexture(), nullptr);
}
