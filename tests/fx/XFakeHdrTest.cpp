// Fake HDR on the null backend: the bright pass's luminance from the hot level and the chain of
// passes it draws.

#include "PostProcessTestSupport.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

TEST(XFakeHdr, HotLevelOverTenReachesTheBrightPassAndThreeQuadsAreDrawn)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    XFakeHdr& hdr = *set.passes.GetFakeHdr();
    GfxDeviceNull& device = graphics.Device();
    GfxSurface* backBuffer = device.GetCurrentRenderTarget();
    device.ResetCounts();
    hdr.Process(1.5f, 1.0f, 0.5f, 0.0f);
    float luminance[4] = {};
    ReadVector(hdr.GetEffect(), "Luminance", luminance);
    EXPECT_FLOAT_EQ(luminance[0], 0.05f);
    EXPECT_EQ(luminance[1], 0.0f);
    float offsets[16][4] = {};
    hdr.GetEffect()->GetValue(hdr.GetEffect()->GetParameterByName(0, "SampleOffsets"), offsets, sizeof offsets);
    EXPECT_FLOAT_EQ(offsets[0][0], 2.5f / 1280.0f);
    EXPECT_FLOAT_EQ(offsets[15][1], 5.5f / 720.0f);
    EXPECT_EQ(device.DrawCount(), 3u);  // bright, bloom, combine
    EXPECT_EQ(device.GetCurrentRenderTarget(), backBuffer);
}
