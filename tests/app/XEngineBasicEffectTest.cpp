// The scene's geometry drawing through the basic effect: each call reaches the effect's
// immediate-mode helpers, and a texture transform becomes its texture animation.

#include "app/XEngineBasicEffect.h"

#include "platform/gfx/GfxEffectNull.h"
#include "render/XEffect_Basic.h"
#include "support/NullGraphics.h"
#include "support/SampleEffectRoot.h"

#include <gtest/gtest.h>

namespace {

// Runs the same draw sequence twice, with an identity texture transform and with a scaled and
// shifted one, then reads back the parameters and call counts the null effect recorded.
TEST(XEngineBasicEffect, DrawsThroughTheImmediateHelpers)
{
    NullGraphics graphics;
    ASSERT_TRUE(graphics.Created());
    SampleEffectRoot root("BasicHLSL");
    XEffect_Basic::LoadEffect();
    // The cast holds because the null graphics backend creates null effects.
    auto& fx = *static_cast<GfxEffectNull*>(XEffect_Basic::Record().GetEffect());
    const XEffectRecord& record = XEffect_Basic::Record();

    XEngineBasicEffect effect;
    struct Case {
        Mat4 transform;
        int enabled;
        float scaleU, offsetU;
    };
    Mat4 quarter;
    // The animation stores the inverse of the matrix scale, 1 / 0.25 = 4, while the offset 0.5 is
    // taken from the third row as it is. An identity transform switches the animation off.
    quarter.m[0][0] = 0.25f;
    quarter.m[2][0] = 0.5f;
    const Case cases[] = {{Mat4(), 0, 0, 0}, {quarter, 1, 4.0f, 0.5f}};
    for (const Case& c : cases) {
        // Counts add up over calls, so without this the second case would read 2 where 1 is
        // expected.
        fx.ResetCounts();
        effect.SelectTechnique();
        Mat4 world;
        world.MakeTranslation(Vec3(1, 2, 3));
        Mat4 wvp;
        wvp.MakeScaling(Vec3(2, 2, 2));
        effect.SetMatrices(world, wvp);
        effect.SetTextureTransform(c.transform);
        effect.Begin(true, true, true);
        effect.CommitChanges();
        EXPECT_EQ(fx.GetInt(record.Parameter(BASIC_VSTECHNIQUE)), 16);
        EXPECT_EQ(fx.GetInt(record.Parameter(BASIC_UVANIM_ENABLE)), c.enabled);
        if (c.enabled) {
            EXPECT_FLOAT_EQ(fx.GetFloat(record.Parameter(BASIC_SCALEU)), c.scaleU);
            EXPECT_FLOAT_EQ(fx.GetFloat(record.Parameter(BASIC_OFFSETU)), c.offsetU);
        }
        float matrix[16];
        fx.GetValue(record.Parameter(BASIC_WORLD), matrix, sizeof matrix);
        // Element 13 is row 3, column 1: the y translation of 2. A transposed matrix would have it
        // at element 7.
        EXPECT_FLOAT_EQ(matrix[13], 2.0f);
        fx.GetValue(record.Parameter(BASIC_WORLDVIEWPROJECTION), matrix, sizeof matrix);
        EXPECT_FLOAT_EQ(matrix[0], 2.0f);
        effect.End();
        EXPECT_EQ(fx.CallCount(GfxNullEffectCall::BeginPass), 1u);
        EXPECT_EQ(fx.CallCount(GfxNullEffectCall::Commit), 1u);
        EXPECT_EQ(fx.CallCount(GfxNullEffectCall::End), 1u);
    }
    // Released by hand while graphics and root still exist, since both go at the end of the scope.
    XEffect_Basic::ReleaseEffect();
}

}  // namespace
