// Skeleton poses: the named bones, the foot and head queries, helper bones, checked indices,
// bone scales, the gameplay rotations, LOD and the track-mask kinds on a small figure.
#include "AnimTestRig.h"

#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimTrackMask.h"
#include "support/MathExpect.h"

#include <cmath>

using namespace anim_test;

namespace {

// Holds a fresh figure and owner for each test. The owner isn't attached here, because attaching
// samples the pose once and some tests must set things up before that.
class XSkeletonTest : public AnimTest {
protected:
    XSkeleton& Skeleton() { return *m_mesh.m_skeleton; }
    // Copies the weights into a vector, so a whole mask can be compared with a literal list.
    std::vector<float> Weights(const AnimTrackMask& mask)
    {
        return std::vector<float>(mask.Weights(), mask.Weights() + mask.GetBoneCount());
    }

    // The figure has nine bones, so valid indices are 0 to 8.
    TestMesh m_mesh{MakeFigureFile()};
    TestOwner m_owner;
};

// An entry is a place in the table of names and not a bone index. -1 stands both for a name this
// figure lacks, such as the first-person head, and for an entry outside the table.
TEST_F(XSkeletonTest, NamedBonesAreFoundAndEntriesOutsideTheTableAnswerNone)
{
    const struct {
        int entry;
        int bone;
    } cases[] = {
        {XNamedBones::kRootFP, 1},     {XNamedBones::kTwist3P, 2},  {XNamedBones::kSpine3P, 3},
        {XNamedBones::kUpperControl3P, 4}, {XNamedBones::kHead3P, 5}, {XNamedBones::kFootLeft, 6},
        {XNamedBones::kFootRight, 7},  {XNamedBones::kHeadFP, -1},  {XNamedBones::kRoot3P, -1},
        {-1, -1},                      {XNamedBones::kCount, -1},   {1000, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Skeleton().GetNamedBone(c.entry), c.bone) << c.entry;
    EXPECT_FALSE(Skeleton().HasHeadBoneFP());
    Mat4 out;
    // The matrix query reports failure through its result, while the position query has no such
    // channel and answers the zero vector.
    EXPECT_FALSE(Skeleton().GetNamedBoneWorldMatrix(-3, out));
    EXPECT_EQ(Skeleton().GetNamedBonePosition(99), Vec3{});
}

// 9 is the first index past the end, and 1 << 30 is large enough for a 32-bit byte offset to wrap.
// Each query has its own answer for "no such bone": false, -1 or zero.
TEST_F(XSkeletonTest, BoneIndicesOutsideTheSkeletonAreRefused)
{
    Mat4 out;
    Mat4 composite[2];
    for (int bone : {-1, -100, 9, 1 << 30}) {
        EXPECT_FALSE(Skeleton().GetBoneWorldMatrix(bone, out)) << bone;
        EXPECT_FALSE(Skeleton().GetCompositeMatrix(bone, composite, 0)) << bone;
        EXPECT_FALSE(Skeleton().SetBoneWorldMatrix(bone, out)) << bone;
        EXPECT_EQ(Skeleton().GetParentBone(bone), -1) << bone;
        EXPECT_FALSE(Skeleton().IsAncestor(bone, 0)) << bone;
        EXPECT_FALSE(Skeleton().IsHelperBone(bone)) << bone;
        EXPECT_EQ(Skeleton().GetBonePosition(bone), Vec3{}) << bone;
        // These two calls return nothing, so a refused scale is checked after the loop: no entry
        // was added and two-pose mode wasn't switched on.
        Skeleton().RotateBone(bone, Quaternion(0, 0, 1, 0));
        Skeleton().AddBoneScale(bone, 2.0f, true);
    }
    EXPECT_TRUE(Skeleton().GetBoneScales().IsEmpty());
    EXPECT_FALSE(Skeleton().IsTwoPoseMode());
    EXPECT_FALSE(Skeleton().BuildTrackMask(0, 0)) << "no slots before ResetTrackMasks";
    Skeleton().ResetTrackMasks();
    // After the reset there are slots 0 and 1 and the kinds run from 0 to 4, so slot 2, slot -1
    // and kind 5 lie just outside.
    EXPECT_FALSE(Skeleton().BuildTrackMask(2, 0));
    EXPECT_FALSE(Skeleton().BuildTrackMask(-1, 0));
    EXPECT_FALSE(Skeleton().BuildTrackMask(0, 5));
    EXPECT_EQ(Skeleton().GetTrackMask(-1), nullptr);
}

// Bones 1 to 5 form a column one unit apart, so a bone's height there equals its index. The feet
// stand half a unit to each side.
TEST_F(XSkeletonTest, RestPoseBonePositionsAndAncestry)
{
    const struct {
        int bone;
        Vec3 position;
    } cases[] = {{0, {0, 0, 0}}, {1, {0, 0, 1}}, {5, {0, 0, 5}}, {6, {-0.5f, 0, 0}}, {7, {0.5f, 0, 0.2f}}};
    for (const auto& c : cases)
        EXPECT_TRUE(Vec3Near(Skeleton().GetBonePosition(c.bone), c.position, 1e-6f)) << c.bone;
    // The bone comes first and the supposed ancestor second. Distant ancestors count, not just the
    // parent, and a bone isn't its own ancestor.
    EXPECT_TRUE(Skeleton().IsAncestor(5, 0));
    EXPECT_TRUE(Skeleton().IsAncestor(5, 2));
    EXPECT_FALSE(Skeleton().IsAncestor(2, 5));
    EXPECT_FALSE(Skeleton().IsAncestor(0, 0)) << "the root has no ancestors";
    EXPECT_FALSE(Skeleton().IsAncestor(6, 2));
    // The lookup ignores case: the bone is named "Head 3P".
    EXPECT_EQ(Skeleton().FindBone("HEAD 3P"), 5);
    EXPECT_EQ(Skeleton().FindBone("nothing"), -1);
}

// The four view names must match whole and in lower case, whereas the "collision_" prefix is
// matched ignoring case. The prefix needs its underscore and must stand at the start, so
// "collision" and "xcollision_a" are ordinary names.
TEST_F(XSkeletonTest, HelperBoneNames)
{
    const struct {
        const char* name;
        bool helper;
    } cases[] = {
        {"side", true},          {"front", true},       {"top", true},     {"persp", true},
        {"Side", false},         {"TOP", false},        {"collision", false}, {"COLLISION_Box", true},
        {"collision_", true},    {"xcollision_a", false}, {"sides", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XSkeleton::IsHelperBoneName(c.name), c.helper) << c.name;
    EXPECT_TRUE(Skeleton().IsHelperBone(8));
    EXPECT_FALSE(Skeleton().IsHelperBone(5));
}

// The feet are found by name, and a bone called otherwise is ignored even when it is lower: "Toe"
// at -2 doesn't beat "Foot Left" at -1.
TEST(XSkeletonFeet, TheLowerFootOrTheOneThereIsOrTheOwner)
{
    const struct {
        const char* left;
        const char* right;
        float leftZ, rightZ;
        Vec3 expected;
    } cases[] = {
        {"Foot Left", "Foot Right", -1.0f, -0.8f, {-0.5f, 0, 0}},    // left lower
        {"Foot Left", "Foot Right", -0.8f, -1.0f, {0.5f, 0, 0}},     // right lower
        {"Foot Left", "Foot Right", -1.0f, -1.0f, {-0.5f, 0, 0}},    // level: the left
        {"Foot Left", "Toe", -1.0f, -2.0f, {-0.5f, 0, 0}},           // no right foot
        {"Heel", "Foot Right", -3.0f, -1.0f, {0.5f, 0, 0}},          // no left foot
        {"Heel", "Toe", -3.0f, -1.0f, {7, 8, 9}},                    // neither: the owner
    };
    for (const auto& c : cases) {
        AnimFile file;
        // The hips stand at z 1, so a foot offset of -1 ends at height 0 and one of -0.8 at 0.2.
        // The expected foot therefore has z 0 in each row that finds one.
        AddSkeleton(file, {{"root", -1, 0, 0, 0}, {"hips", 0, 0, 0, 1}, {c.left, 1, -0.5f, 0, c.leftZ},
                           {c.right, 1, 0.5f, 0, c.rightZ}});
        TestMesh mesh(std::move(file), false);
        TestOwner owner;
        // A place where no bone stands, so falling back to the owner can't be mistaken for a foot.
        owner.world.MakeTranslation({7, 8, 9});
        mesh.m_skeleton->AttachOwner(&owner);
        EXPECT_TRUE(Vec3Near(mesh.m_skeleton->GetLowerFootPosition(), c.expected, 1e-6f)) << c.left << " " << c.right;
    }
}

// An entry counts as a duplicate if bone, factor and flag all agree. The second call adds nothing,
// and the third differs in its flag, so the list holds two.
TEST_F(XSkeletonTest, ABoneScaleIsAddedOnceAndScalesTheBoneAndItsDescendantsInTwoPoseMode)
{
    Skeleton().AddBoneScale(2, 2.0f, true);
    Skeleton().AddBoneScale(2, 2.0f, true);
    Skeleton().AddBoneScale(2, 2.0f, false);
    EXPECT_EQ(Skeleton().GetBoneScales().GetCount(), 2);
    EXPECT_TRUE(Skeleton().IsTwoPoseMode());
    // Starts again from an empty list, so the factors on bone 2 don't mix with the one on bone 3.
    Skeleton().ClearBoneScales();
    Skeleton().AddBoneScale(3, 3.0f, true);
    Skeleton().AttachOwner(&m_owner);   // samples once
    // In two-pose mode the scale goes into a second pose, and the sampled one is left as it was.
    const AnimLocalPose& pose = *Skeleton().GetEditPose();
    EXPECT_NE(&pose, Skeleton().GetLocalPose());
    for (int bone = 0; bone < 9; ++bone) {
        const float expected = (bone >= 3 && bone <= 5) ? 3.0f : 1.0f;
        // Each bone has nine floats, a 3x3 matrix with its diagonal at 0, 4 and 8; bone 3 starts
        // at 27. With the flag set, the factor goes to the first two diagonal values and the third
        // stays 1. Bones 3 to 5 take it, the feet don't.
        EXPECT_FLOAT_EQ(pose.ScaleShears()[bone * 9 + 0], expected) << bone;
        EXPECT_FLOAT_EQ(pose.ScaleShears()[bone * 9 + 4], expected) << bone;
        EXPECT_FLOAT_EQ(pose.ScaleShears()[bone * 9 + 8], 1.0f) << bone;
        EXPECT_FLOAT_EQ(Skeleton().GetLocalPose()->ScaleShears()[bone * 9], 1.0f) << "the sampled pose stays";
    }
}

// Without animations the skeleton keeps its rest pose whatever is asked of it. The rotation, the
// owner's position and explicit sampling must all leave no trace, and the owner's matrix isn't
// written.
TEST_F(XSkeletonTest, AModelWithoutAnimationsIsNeverSampled)
{
    AnimFile file;
    AddSkeleton(file, FigureBones());
    TestMesh still(std::move(file), false);
    still.m_skeleton->RotateBone(5, QuaternionRotationAxis({1, 0, 0}, 1.0f));
    TestOwner owner;
    owner.world.MakeTranslation({10, 0, 0});
    still.m_skeleton->AttachOwner(&owner);
    EXPECT_FALSE(still.m_skeleton->IsAnimated());
    still.m_skeleton->SampleAnimations();
    still.m_skeleton->UpdateWorldPose(true, true);
    EXPECT_TRUE(Vec3Near(still.m_skeleton->GetBonePosition(5), (Vec3{0, 0, 5}), 1e-6f)) << "rest pose, no offset";
    EXPECT_EQ(owner.world.GetTranslation(), (Vec3{10, 0, 0}));
}

// The setters store a rotation or an offset, and the positions are read from the world pose, so
// the pose is rebuilt after each change before checking.
TEST_F(XSkeletonTest, GameplayRotationsLayOverTheSampledPose)
{
    Skeleton().AttachOwner(&m_owner);
    const Quaternion quarter = QuaternionRotationAxis({1, 0, 0}, 1.5707964f);
    Skeleton().SetTwistRotation(quarter, false);   // Twist 3P turns about X: the chain above bends
    Skeleton().UpdateWorldPose(false, true);
    EXPECT_EQ(Skeleton().GetStoredRotation(XSkeleton::kTwist3P), quarter);
    // Twist 3P stands at z 2; its children's offsets (0, 0, 1) turn a quarter about X.
    const Vec3 head = Skeleton().GetHeadPosition();
    EXPECT_NEAR(head.x, 0.0f, 1e-5f);
    // The head is three bones above Twist 3P, so the quarter turn lays a length of 3 along y and
    // leaves z at 2. The sign depends on the direction of rotation, which isn't what is tested
    // here.
    EXPECT_NEAR(std::fabs(head.y), 3.0f, 1e-5f);
    EXPECT_NEAR(head.z, 2.0f, 1e-5f);
    Skeleton().SetTwistOffset(0.25f);
    Skeleton().UpdateWorldPose(false, true);
    // A positive offset moves the bone towards negative x.
    EXPECT_NEAR(Skeleton().GetBonePosition(2).x, -0.25f, 1e-6f);
    Skeleton().ResetStoredRotations();
    EXPECT_EQ(Skeleton().GetStoredRotation(XSkeleton::kTwist3P), Quaternion());
}

// The allowed error grows with the owner's distance, and bones whose own error is below it can be
// left out. This applies to actors and is off for other owners.
TEST_F(XSkeletonTest, LODSamplesOnlyTheBonesThatMatterForActorsAtADistance)
{
    // Set on the shared animation world, not on this skeleton, and before the owner is attached.
    XAnimWorld::Get().lodEnabled = true;
    XSkeleton::SetLODView(1.0f);
    EXPECT_NEAR(XAnimWorld::Get().globalAllowedError, AnimFindAllowedLODError(5.0f, 1280, 1.0f, 1.0f), 1e-9f);
    // Actor state and distance have to be in place before AttachOwner, whose single sampling
    // produces the error and bone count checked next.
    m_owner.actor = true;
    m_owner.distance = 100.0f;
    Skeleton().AttachOwner(&m_owner);
    // At distance 100 the allowed error is 100 times the global one. Each bone's error of 0 is
    // under it, so a single bone is left.
    EXPECT_FLOAT_EQ(Skeleton().GetAllowedLODError(), 100.0f * XAnimWorld::Get().globalAllowedError);
    EXPECT_EQ(Skeleton().GetLODBoneCount(), 1) << "every bone's LOD error is 0";
    // The owner's pixel value replaces the 5 behind the global error, so the expected value is
    // computed again with 10. It takes effect at the next sampling.
    m_owner.pixelOverride = 10.0f;
    Skeleton().SampleAnimations();
    EXPECT_FLOAT_EQ(Skeleton().GetAllowedLODError(), 100.0f * AnimFindAllowedLODError(10.0f, 1280, 1.0f, 1.0f));
    m_owner.actor = false;
    Skeleton().SampleAnimations();
    EXPECT_EQ(Skeleton().GetLODBoneCount(), 9) << "not an actor: every bone";
}

// Kind 0 covers Root FP and what hangs below it, which leaves out the root and the collision bone.
// Kind 1 runs from Spine 3P up to the root and kind 3 from Twist 3P up to the root; kinds 2 and 4
// are their complements.
TEST_F(XSkeletonTest, TrackMaskKindsOnTheFigure)
{
    Skeleton().ResetTrackMasks();
    // The loop below uses both slots through pointers, so the test stops here if they don't exist.
    ASSERT_EQ(Skeleton().GetTrackMaskCount(), 2);
    // Bones: root, Root FP, Twist 3P, Spine 3P, Upper Control 3P, Head 3P, Foot L, Foot R, collision.
    using W = std::vector<float>;
    EXPECT_EQ(Weights(*Skeleton().GetTrackMask(0)), (W{0, 1, 1, 1, 1, 1, 1, 1, 0})) << "reset: downward from Root FP";
    const struct {
        int kind;
        W weights;
    } cases[] = {
        {0, {0, 1, 1, 1, 1, 1, 1, 1, 0}},
        {1, {1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {2, {0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {3, {1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {4, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        // Each kind is built over the one before in the same slot, so weights left from the
        // earlier mask would show.
        for (int slot : {0, 1}) {
            ASSERT_TRUE(Skeleton().BuildTrackMask(slot, c.kind));
            EXPECT_EQ(Weights(*Skeleton().GetTrackMask(slot)), c.weights) << "kind " << c.kind << " slot " << slot;
        }
    }
}

// 0.9 marks the chosen bones and 0.2 the rest. Downward takes a bone and its descendants, upward
// the bone and its ancestors. With two bones, upward joins the chain above the first with the
// subtree of the second and leaves out Spine 3P between them; downward takes the stretch from the
// first up to, but not including, the second. A missing bone leaves all weights low.
TEST_F(XSkeletonTest, BoneMasksUpwardDownwardAndTwoBone)
{
    using W = std::vector<float>;
    const struct {
        const char* a;
        const char* b;
        bool upward;
        W weights;
    } cases[] = {
        {"Spine 3P", nullptr, false, {0.2f, 0.2f, 0.2f, 0.9f, 0.9f, 0.9f, 0.2f, 0.2f, 0.2f}},
        {"Spine 3P", nullptr, true, {0.9f, 0.9f, 0.9f, 0.9f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
        {"missing", nullptr, true, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
        {"Twist 3P", "Upper Control 3P", true, {0.9f, 0.9f, 0.9f, 0.2f, 0.9f, 0.9f, 0.2f, 0.2f, 0.2f}},
        {"Twist 3P", "Upper Control 3P", false, {0.2f, 0.2f, 0.9f, 0.9f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
    };
    for (const auto& c : cases) {
        // Without a given mask a new one is made, which belongs to the caller until FreeTrackMask
        // below.
        AnimTrackMask* mask = c.b ? Skeleton().MakeTwoBoneMask(c.a, c.b, c.upward, nullptr, 0.2f, 0.9f)
                                  : Skeleton().MakeBoneMask(c.a, c.upward, nullptr, 0.2f, 0.9f);
        EXPECT_EQ(Weights(*mask), c.weights) << c.a << (c.b ? c.b : "") << c.upward;
        // A given mask is reset and reused.
        EXPECT_EQ(Skeleton().MakeBoneMask("root", false, mask, 0.0f, 1.0f), mask);
        // Everything hangs below the root, so all nine weights become 1 and none of the earlier
        // 0.2 or 0.9 survives.
        EXPECT_EQ(Weights(*mask), W(9, 1.0f));
        XSkeleton::FreeTrackMask(mask);
    }
}

// The clone takes over stored rotations, the twist offset and the flags, but not the list of bone
// scales.
TEST_F(XSkeletonTest, CloneKeepsFlagsRotationsAndOffset)
{
    Skeleton().SetHeadRotation(Quaternion(0, 0, 1, 0));
    Skeleton().SetTwistOffset(0.5f);
    // Switches two-pose mode on. The clone keeps that mode although its own scale list is empty.
    Skeleton().AddBoneScale(1, 2.0f, false);
    Skeleton().SetUpdateModelMatrix(false);
    // The clone belongs to the caller, while the mesh passed in is the same one the original uses.
    std::unique_ptr<XSkeleton> clone(Skeleton().Clone(&m_mesh));
    EXPECT_EQ(clone->GetStoredRotation(XSkeleton::kHead), Quaternion(0, 0, 1, 0));
    EXPECT_FLOAT_EQ(clone->GetTwistOffset(), 0.5f);
    EXPECT_TRUE(clone->IsTwoPoseMode());
    EXPECT_FALSE(clone->GetUpdateModelMatrix());
    EXPECT_TRUE(clone->GetBoneScales().IsEmpty());
    EXPECT_EQ(clone->GetBoneCount(), 9);
}

} // namespace
