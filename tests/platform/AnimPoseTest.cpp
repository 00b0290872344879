// Poses: world and composite matrices of a chain against hand-computed values, blending of
// controls, track masks, level of detail and root motion.
#include "platform/anim/AnimModelInstance.h"
#include "platform/anim/AnimTrackMask.h"
#include "platform/anim/AnimWorldPose.h"

#include "AnimTestModels.h"
#include "core/XMatrix.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using namespace anim_test;

testing::AssertionResult MatrixNear(const AnimMat4& actual, const AnimMat4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        const float a = actual.m[i / 4][i % 4], e = expected.m[i / 4][i % 4];
        if (!(std::fabs(a - e) <= tolerance))
            return testing::AssertionFailure() << "element [" << i / 4 << "][" << i % 4 << "] is " << a << ", not " << e;
    }
    return testing::AssertionSuccess();
}

AnimMat4 Rows(std::initializer_list<float> rowsXYZ, std::initializer_list<float> translation)
{
    AnimMat4 m;
    auto r = rowsXYZ.begin();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = *r++;
    auto t = translation.begin();
    for (int j = 0; j < 3; ++j)
        m.m[3][j] = *t++;
    return m;
}

AnimMat4 Translation(float x, float y, float z)
{
    return Rows({1, 0, 0, 0, 1, 0, 0, 0, 1}, {x, y, z});
}

TEST(AnimWorldPose, AChainBuildsWorldAndCompositeMatrices)
{
    const AnimFile file = ChainFile();
    const AnimSkeleton& s = file.model.skeleton;
    AnimWorldPose world(3);
    AnimBuildWorldPose(s, 0, 3, s.GetRestPose(), AnimMat4(), world);
    // A quarter turn about Z sends X to Y and Y to -X.
    EXPECT_TRUE(MatrixNear(world.GetWorld4x4(0), Rows({0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 0, 0})));
    EXPECT_TRUE(MatrixNear(world.GetWorld4x4(1), Rows({0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 2, 0})));
    EXPECT_TRUE(MatrixNear(world.GetWorld4x4(2), Rows({0, 2, 0, -2, 0, 0, 0, 0, 2}, {-2, 2, 0})));
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(MatrixNear(world.GetComposite4x4(b), AnimMat4())) << "at rest, bone " << b;

    // The same skeleton placed by an offset of 10 along X, with the root lifted by 5: every
    // world matrix, and so every skinned vertex, moves by both.
    AnimLocalPose lifted(3);
    lifted.CopyFrom(s.GetRestPose());
    lifted.GetTransform(0).position[2] = 5.0f;
    AnimBuildWorldPose(s, 0, 3, lifted, Translation(10, 0, 0), world);
    EXPECT_TRUE(MatrixNear(world.GetWorld4x4(2), Rows({0, 2, 0, -2, 0, 0, 0, 0, 2}, {8, 2, 5})));
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(MatrixNear(world.GetComposite4x4(b), Translation(10, 0, 5))) << "bone " << b;
}

TEST(AnimWorldPose, TheRowLayoutIsTheEngines)
{
    const float h = std::sqrt(0.5f);
    Mat4 engine;
    engine.MakeRotationQuaternion(Quaternion(0, h, 0, h));
    AnimTransform t = Transform({0, 0, 0}, {0, h, 0, h});
    AnimLocalPose pose(1);
    pose.SetTransform(0, t);
    AnimSkeleton s;
    s.AddBone("Only", -1, t, AnimMat4(), 0);
    AnimWorldPose world(1);
    AnimBuildWorldPose(s, 0, 1, pose, AnimMat4(), world);
    AnimMat4 expected;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            expected.m[i][j] = engine.m[i][j];
    EXPECT_TRUE(MatrixNear(world.GetWorld4x4(0), expected));
}

TEST(AnimWorldPose, LODBonesPastTheValidCountStandAtRest)
{
    const AnimFile file = ChainFile();
    const AnimSkeleton& s = file.model.skeleton;
    AnimLocalPose moved(3);
    for (int b = 0; b < 3; ++b)
        moved.SetTransform(b, Transform({0, 0, 0}));
    AnimWorldPose world(3);
    AnimBuildWorldPoseLOD(s, 0, 3, 0, 1, moved, AnimMat4(), world);
    // Root from the pose (at the origin, unturned), the others from the rest pose.
    EXPECT_TRUE(MatrixNear(world.GetWorld4x4(0), AnimMat4()));
    EXPECT_TRUE(MatrixNear(world.GetWorld4x4(2), Rows({2, 0, 0, 0, 2, 0, 0, 0, 2}, {2, 3, 0})));
    // Counts past the bones are cut to them, without overflowing.
    AnimBuildWorldPoseLOD(s, 0, INT_MAX, 2, INT_MAX, moved, AnimMat4(), world);
    EXPECT_TRUE(MatrixNear(world.GetWorld4x4(2), Rows({0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 2, 0})));
}

TEST(AnimSkeleton, BonesAreFoundExactlyOrIgnoringCase)
{
    const AnimFile file = ChainFile();
    const AnimSkeleton& s = file.model.skeleton;
    int bone = -1;
    EXPECT_TRUE(s.FindBoneByName("Mid", bone));
    EXPECT_EQ(bone, 1);
    EXPECT_FALSE(s.FindBoneByName("mid", bone));
    EXPECT_TRUE(s.FindBoneByNameLowercase("tip", bone));
    EXPECT_EQ(bone, 2);
    EXPECT_FALSE(s.FindBoneByNameLowercase("tipx", bone));
    EXPECT_FALSE(s.FindBoneByName(nullptr, bone));
    AnimSkeleton copy = s;
    EXPECT_FALSE(copy.AddBone("Orphan", 3, AnimTransform(), AnimMat4(), 0));   // a parent after it
    EXPECT_EQ(copy.GetBoneCount(), 3);
    // A bone scaled to nothing has no inverse rest matrix; the others still get theirs.
    EXPECT_TRUE(copy.AddBone("Mid", 0, Transform({0, 0, 0}, {0, 0, 0, 1}, 0.0f), AnimMat4(), 0));
    EXPECT_FALSE(copy.ComputeInverseWorldRest());
    EXPECT_TRUE(copy.FindBoneByName("Mid", bone));
    EXPECT_EQ(bone, 1);   // the first bone of a name
}

TEST(AnimSkeleton, TheLODBoneCountKeepsEveryBoneAboveTheError)
{
    const AnimFile file = ChainFile();   // errors 4, 2, 1
    const AnimSkeleton& s = file.model.skeleton;
    const float cases[][2] = {{0.0f, 3}, {-1.0f, 3}, {0.5f, 3}, {1.0f, 3}, {1.5f, 2}, {2.0f, 2}, {3.0f, 1}, {100.0f, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(s.GetBoneCountForLOD(c[0]), static_cast<int>(c[1])) << c[0];
    // 5 pixels of 1280 across a right-angle view, at distance 1.
    EXPECT_FLOAT_EQ(AnimFindAllowedLODError(5.0f, 1280, 1.5707964f, 1.0f), 2.0f * 5.0f / 1280.0f);
    EXPECT_FLOAT_EQ(AnimFindAllowedLODError(5.0f, 1280, 1.5707964f, 10.0f), 10 * 2.0f * 5.0f / 1280.0f);
}

TEST(AnimTrackMask, ChainsRunUpToTheRootOrDownThroughDescendants)
{
    AnimSkeleton s;   // 0 <- 1 <- 2, and 3 a second child of 0
    for (int parent : {-1, 0, 1, 0})
        s.AddBone("b", parent, AnimTransform(), AnimMat4(), 0);
    struct Case {
        bool upwards;
        int bone;
        float expected[4];
    };
    const Case cases[] = {
        {true, 2, {1, 1, 1, 0}}, {true, 3, {1, 0, 0, 1}},  {false, 1, {0, 1, 1, 0}},
        {false, 0, {1, 1, 1, 1}}, {false, 9, {0, 0, 0, 0}}, {true, -1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        AnimTrackMask mask(0.0f, 4);
        c.upwards ? mask.SetChainUpwards(s, c.bone, 1.0f) : mask.SetChainDownwards(s, c.bone, 1.0f);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(mask.GetBoneWeight(b), c.expected[b]) << (c.upwards ? "up from " : "down from ") << c.bone;
    }
    AnimTrackMask mask(0.25f, 4);
    mask.SetChainDownwards(s, 1, 1.0f);
    mask.Invert();
    EXPECT_FLOAT_EQ(mask.GetBoneWeight(0), 0.75f);
    EXPECT_FLOAT_EQ(mask.GetBoneWeight(2), 0.0f);
    AnimTrackMask copy(1.0f, 4);
    copy.CopyFrom(mask);
    EXPECT_FLOAT_EQ(copy.GetBoneWeight(3), 0.75f);
}

class AnimBlendTest : public testing::Test {
protected:
    AnimBlendTest() : m_instance(m_file.model) {}

    AnimTransform Sample(int first = 0, int count = 3)
    {
        m_instance.SampleModelAnimations(first, count, m_pose);
        return m_pose.CopyTransform(1);
    }

    AnimFile m_file = ChainFile();
    AnimAnimation m_forward = PositionAnimation("forward", "Chain", "Mid", 1.0f, {0, 0, 0}, {4, 0, 0});
    AnimAnimation m_up = PositionAnimation("up", "Chain", "Mid", 1.0f, {0, 0, 8}, {0, 0, 8});
    AnimModelInstance m_instance;
    AnimLocalPose m_pose{3};
};

TEST_F(AnimBlendTest, TwoControlsAtHalfWeightAverage)
{
    AnimControl* a = m_instance.PlayControlledAnimation(0, m_forward);
    AnimControl* b = m_instance.PlayControlledAnimation(0, m_up);
    a->SetWeight(0.5f);
    b->SetWeight(0.5f);
    m_instance.SetModelClock(0.5f);
    const AnimTransform mid = Sample();
    EXPECT_FLOAT_EQ(mid.position[0], 1.0f);   // (2, 0, 0) and (0, 0, 8), half each
    EXPECT_FLOAT_EQ(mid.position[2], 4.0f);
    EXPECT_EQ(mid.flags, uint32_t(ANIM_HAS_ALL));
    // Bones no control has a track for keep the rest pose.
    const AnimTransform root = m_pose.CopyTransform(0);
    EXPECT_FLOAT_EQ(root.position[0], 1.0f);
    EXPECT_FLOAT_EQ(root.orientation[3], std::sqrt(0.5f));
    // Unequal weights are normalised: 1 and 3 give a quarter and three quarters.
    a->SetWeight(1.0f);
    b->SetWeight(3.0f);
    EXPECT_FLOAT_EQ(Sample().position[0], 0.5f);
    EXPECT_FLOAT_EQ(Sample().position[2], 6.0f);
}

TEST_F(AnimBlendTest, AZeroMaskWeightKeepsTheRestPose)
{
    AnimTrackMask mask(1.0f, 3);
    mask.SetBoneWeight(1, 0.0f);
    AnimControlBuilder builder(0, m_forward);
    builder.SetTrackGroupTarget(0, m_instance);
    builder.SetTrackGroupModelMask(0, &mask);
    ASSERT_NE(builder.End(), nullptr);
    m_instance.SetModelClock(0.5f);
    const AnimTransform mid = Sample();
    EXPECT_FLOAT_EQ(mid.position[0], 2.0f);   // the rest position, not the animation's
    EXPECT_FLOAT_EQ(mid.position[1], 0.0f);
    // Half a mask weight beside a full control: one third and two thirds.
    mask.SetBoneWeight(1, 0.5f);
    m_instance.PlayControlledAnimation(0, m_up);
    EXPECT_FLOAT_EQ(Sample().position[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Sample().position[2], 16.0f / 3.0f);
}

TEST_F(AnimBlendTest, ControlsOfNoWeightAndBonesOutsideTheRangeAreLeftOut)
{
    AnimControl* a = m_instance.PlayControlledAnimation(0, m_forward);
    m_instance.SetModelClock(0.25f);
    EXPECT_FLOAT_EQ(Sample().position[0], 1.0f);
    a->EaseOut(0.0f);
    EXPECT_FLOAT_EQ(Sample().position[0], 2.0f);   // rest
    // A range that leaves bone 1 out leaves it as it was.
    a->SetEaseOut(false);
    m_pose.GetTransform(1).position[0] = 99.0f;
    EXPECT_FLOAT_EQ(Sample(2, 1).position[0], 99.0f);
    // LOD: an allowed error above bone 1's keeps only the root sampled; bone 1 at rest.
    m_instance.SampleModelAnimationsLOD(0, 3, m_pose, 3.0f);
    EXPECT_FLOAT_EQ(m_pose.CopyTransform(1).position[0], 2.0f);
    m_instance.SampleModelAnimationsLOD(0, 3, m_pose, 1.5f);
    EXPECT_FLOAT_EQ(m_pose.CopyTransform(1).position[0], 1.0f);
    m_pose.GetTransform(1).position[0] = 99.0f;
    m_instance.SampleModelAnimations(1, INT_MAX, m_pose);
    EXPECT_FLOAT_EQ(m_pose.CopyTransform(1).position[0], 1.0f);
}

TEST_F(AnimBlendTest, OppositeQuaternionSignsBlendAsTheSameRotation)
{
    const float h = std::sqrt(0.5f);
    AnimAnimation turns[2];
    const float sign[2] = {1.0f, -1.0f};
    for (int i = 0; i < 2; ++i) {
        turns[i].SetDuration(1.0f);
        AnimTrackGroup& g = turns[i].AddTrackGroup("Chain");
        const int t = g.AddTrack("Mid");
        const float time = 0.0f;
        const float q[4] = {0, 0, sign[i] * h, sign[i] * h};
        g.SetCurve(t, ANIM_CURVE_ORIENTATION, &time, q, 1);
        m_instance.PlayControlledAnimation(0, turns[i]);
    }
    const AnimTransform mid = Sample();
    EXPECT_NEAR(std::fabs(mid.orientation[2]), h, 1e-6f);
    EXPECT_NEAR(std::fabs(mid.orientation[3]), h, 1e-6f);
    EXPECT_FLOAT_EQ(mid.position[0], 2.0f);   // no position curve: the rest position
}

TEST_F(AnimBlendTest, RootMotionOverOneCycleIsTheLoopTranslation)
{
    m_forward.GetTrackGroup(0).SetLoopTranslation(0, 6, 0);
    AnimControl* c = m_instance.PlayControlledAnimation(0, m_forward);
    c->SetLoopCount(0);
    // A model turned a quarter about Z and standing at (1, 1, 0): forward in its frame is -X.
    const AnimMat4 start = Rows({0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 1, 0});
    AnimMat4 placed = start;
    for (int frame = 1; frame <= 10; ++frame) {
        m_instance.SetModelClock(frame * 0.1f);
        m_instance.UpdateModelMatrix(0.1f, placed, placed);
    }
    EXPECT_TRUE(MatrixNear(placed, Rows({0, 1, 0, -1, 0, 0, 0, 0, 1}, {-5, 1, 0}), 1e-4f));

    // A control that plays once stops moving the model at its end.
    c->SetLoopCount(1);
    c->SetRawLocalClock(1.25f);   // a quarter of a cycle past its end
    m_instance.UpdateModelMatrix(0.5f, start, placed);
    EXPECT_TRUE(MatrixNear(placed, Rows({0, 1, 0, -1, 0, 0, 0, 0, 1}, {1 - 6 * 0.25f, 1, 0}), 1e-5f));   // only the last quarter before the end counts
}

} // namespace
