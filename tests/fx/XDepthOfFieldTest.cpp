// Depth of field: the 13 blur taps and their weights, and the composite's pixel sizes.

#include "PostProcessTestSupport.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(XDepthOfField, ThirteenTapsWithinTwoStepsWeighSumToOneAndTheCentreMost)
{
    float offsets[kDepthOfFieldTaps][4];
    float weights[kDepthOfFieldTaps][4];
    XDepthOfField::ComputeBlurTaps(320, 180, offsets, weights);
    float sum = 0.0f;
    int centre = -1;
    for (int i = 0; i < kDepthOfFieldTaps; ++i) {
        const float dx = offsets[i][0] * 320.0f;
        const float dy = offsets[i][1] * 180.0f;
        EXPECT_LE(std::fabs(dx) + std::fabs(dy), 2.0f + 1e-4f);
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ(weights[i][c], weights[i][0]);
        sum += weights[i][0];
        if (dx == 0.0f && dy == 0.0f)
            centre = i;
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    ASSERT_EQ(centre, 6);  // dx -2 has one tap, -1 three, then the centre column's third
    for (int i = 0; i < kDepthOfFieldTaps; ++i) {
        if (i != centre) {
            EXPECT_LT(weights[i][0], weights[centre][0]);
        }
    }
    // Order: dx outer from -2, dy inner.
    EXPECT_FLOAT_EQ(offsets[0][0], -2.0f / 320.0f);
    EXPECT_EQ(offsets[0][1], 0.0f);
    EXPECT_FLOAT_EQ(offsets[1][1], -1.0f / 180.0f);
    // exp(-1/2) relative to the centre for a tap one step away.
    EXPECT_NEAR(weights[5][0] / weights[centre][0], std::exp(-0.5f), 1e-5f);
}

TEST(XDepthOfField, CompositeGetsThePixelSizesOfTheScreen)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    XDepthOfField& dof = *set.passes.GetDepthOfField();
    graphics.Device().ResetCounts();
    dof.Process();
    float low[4] = {};
    ReadVector(dof.GetEffect(), "g_vPixelSizeLow", low);
    EXPECT_FLOAT_EQ(low[0], 0.25f / 1280.0f);
    EXPECT_FLOAT_EQ(low[1], 0.25f / 720.0f);
    float high[3] = {};
    dof.GetEffect()->GetValue(dof.GetEffect()->GetParameterByName(0, "g_vPixelSizeHigh"), high, sizeof high);
    EXPECT_FLOAT_EQ(high[0], 1.0f / 1280.0f);
    EXPECT_FLOAT_EQ(high[1], 1.0f / 720.0f);
    float weights[kDepthOfFieldTaps][4] = {};
    dof.GetEffect()->GetValue(dof.GetEffect()->GetParameterByName(0, "g_avSampleWeights"), weights,
                              sizeof weights);
    EXPECT_GT(weights[6][0], weights[0][0]);
    EXPECT_EQ(graphics.Device().DrawCount(), 3u);  // down-scale, blur, composite
}
