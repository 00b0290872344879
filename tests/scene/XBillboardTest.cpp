// Billboard orientation for each alignment against hand-computed axes, the quad's corners,
// the 100-unit draw limit and the texture changes.
#include "RecordingEffect.h"

#include "scene/XBillboard.h"

#include <gtest/gtest.h>

namespace {

void ExpectVec(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(XBillboard, EachAlignmentTurnsTheQuadAsComputedByHand)
{
    // Eye at (0, -10, 10) above and in front of a billboard at the origin; looking along +y.
    TestCamera camera(Vec3(0, -10, 10), Vec3(0, 1, 0));
    camera.reference = Vec3(10, -10, 10);  // the eye seen from here lies along -x
    const float s = 0.70710678f;
    struct Case {
        EALIGN_BILLBOARD_TYPE align;
        Vec3 axis;
        Vec3 right;
        Vec3 up;
    };
    const Case kCases[] = {
        // dir = (0, -s, s): R = dir x z = (-s, 0, 0) normalised = (-1, 0, 0); U = R x dir = (0, s, s)
        {ALIGN_BILLBOARD_FACE_TO_CAMERA, Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, s, s)},
        // R = -(camera right (1, 0, 0)), U = camera up (0, 0, 1)
        {ALIGN_BILLBOARD_SAME_AS_CAMERA, Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 0, 1)},
        {ALIGN_BILLBOARD_VERTICAL_FACE_TO_CAMERA, Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 0, 1)},
        // dir = eye - reference = (-1, 0, 0): R = dir x z = (0, 1, 0)
        {ALIGN_BILLBOARD_VERTICAL_PARALLEL_TO_CAMERA, Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        // U = x axis; R = dir x x = (0, s, s)
        {ALIGN_BILLBOARD_ARBITRARY_AXIS, Vec3(2, 0, 0), Vec3(0, s, s), Vec3(1, 0, 0)},
        // a null axis stands for the world's up
        {ALIGN_BILLBOARD_ARBITRARY_AXIS, Vec3(0, 0, 0.00005f), Vec3(-1, 0, 0), Vec3(0, 0, 1)},
    };
    for (const Case& c : kCases) {
        const XBillboardAxes axes = ComputeBillboardAxes(c.align, c.axis, Vec3(0, 0, 0), camera);
        ExpectVec(axes.right, c.right, "right");
        ExpectVec(axes.up, c.up, "up");
    }
}

TEST(XBillboard, TheSizeSpansTheQuadAlongRightAndUp)
{
    const XBillboardAxes axes{Vec3(1, 0, 0), Vec3(0, 0, 1)};
    Vec3 corners[XBillboard::kVertexCount];
    XBillboard::BuildCorners(axes, Vec2(4, 2), corners);
    ExpectVec(corners[0], Vec3(2, 0, -1), "0");
    ExpectVec(corners[1], Vec3(-2, 0, -1), "1");
    ExpectVec(corners[2], Vec3(2, 0, 1), "2");
    ExpectVec(corners[3], Vec3(-2, 0, 1), "3");
}

class BillboardScene : public TexturedScene {
protected:
    void SetUp() override
    {
        TexturedScene::SetUp();
        WriteTexture("spark", imagefile::Tga(2, 2, 32, std::vector<uint32_t>(4, 0xFFFFFFFF), false));
    }
};

TEST_F(BillboardScene, AnUntexturedBillboardQueuesNothingAndFarOnesOnlyWithTheOverride)
{
    XBillboard billboard;
    billboard.XPlacedObject::ResetToPlacement(XPlacement(Vec3(0, 50, 0)));
    billboard.Activate();
    XSceneDrawQueues& queues = fixture.scene.GetQueues();
    billboard.SetupPrimitives();
    EXPECT_EQ(queues.objects.GetCount(), 0);
    EXPECT_EQ(queues.blended.GetCount() + queues.opaque.GetCount(), 0);
    EXPECT_TRUE(billboard.IsUvAnimationStarted());

    billboard.SetTextureName("spark");
    ASSERT_TRUE(billboard.HasTexture());
    struct Case {
        float y;
        bool drawOverride;
        int queued;
    };
    const Case kCases[] = {{50, false, 1}, {99, false, 1}, {100, false, 0}, {100, true, 1}};
    for (const Case& c : kCases) {
        queues.ClearAll();
        host.drawOverride = c.drawOverride;
        billboard.XPlacedObject::ResetToPlacement(XPlacement(Vec3(0, c.y, 0)));
        billboard.SetupPrimitives();
        EXPECT_EQ(queues.blended.GetCount(), c.queued) << c.y;
        EXPECT_EQ(queues.objects.GetCount(), c.queued) << c.y;
        if (c.queued) {
            EXPECT_EQ(queues.blended[0].owner, &billboard);
            EXPECT_FLOAT_EQ(queues.blended[0].depth, c.y * c.y);
            EXPECT_TRUE(queues.blended[0].firstInOrder);
        }
    }
    billboard.Deactivate();
}

TEST_F(BillboardScene, ChangingTheTextureKeepsTheBillboardActive)
{
    XBillboard billboard;
    billboard.SetTraitText("Billboard.Texture filename", "spark");
    billboard.Activate();
    ASSERT_TRUE(billboard.HasTexture());
    EXPECT_STREQ(billboard.GetTextureNameInUse(), "spark");
    billboard.SetTextureName("spark");  // the same name: nothing
    EXPECT_TRUE(billboard.HasTexture());
    billboard.SetTextureName("Spark");  // names compare exactly: a change (the file is the same)
    EXPECT_STREQ(billboard.GetTextureNameInUse(), "Spark");
    EXPECT_TRUE(billboard.HasTexture());
    billboard.SetTextureName("absent");
    EXPECT_FALSE(billboard.HasTexture());
    EXPECT_TRUE(billboard.IsVisible());
    billboard.SetTextureName("");
    EXPECT_FALSE(billboard.HasTexture());
    EXPECT_STREQ(billboard.GetTextureNameInUse(), "");
    billboard.Deactivate();
}

}  // namespace
