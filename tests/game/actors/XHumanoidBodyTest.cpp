// The humanoid's body on a figure with the named bones: walking at an angle to its facing, the
// model turns by the body heading offset so that the legs and the root motion follow the
// movement, while the "Twist 3P" bone turns the upper body back to the facing and the object's
// own matrix keeps its facing; standing, the legs stay where they stood. The mesh and the
// secondary mesh are drawn under the same turned matrix. A splash reaches the body when either
// its target point or its upper body's bone is in sight.

#include "game/actors/XHumanoid.h"
#include "game/actors/XTeam.h"
#include "game/items/XDestructibleActions.h"
#include "objects/XObjectRegistry.h"

#include "anim/XNamedBones.h"
#include "anim/XSkeleton.h"
#include "render/RenderSceneDouble.h"
#include "render/XMeshObject.h"
#include "scene/PlacedMeshWorld.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr float kStride = 1.5f;   // the walk's root motion a second, along the figure's -y

AnimTransform At(float x, float y, float z)
{
    AnimTransform t;
    t.flags = ANIM_HAS_POSITION;
    t.position[0] = x;
    t.position[1] = y;
    t.position[2] = z;
    return t;
}

// A box with a skeleton of the named bones: the legs hang from "Root FP", the upper body (and
// a hand off to the side) from "Twist 3P", or from a bone of another name. It stands idle,
// walks and runs forward.
MeshSource TwistFigure(const char* name = "twister", const char* twistBone = "Twist 3P")
{
    MeshSource source;
    MakeBox(source, 0.6f, 0.4f, 1.8f);
    source.name = name;
    source.hasModel = true;
    source.collidable = false;
    AnimModel& model = source.model.model;
    model.name = source.name;
    AnimSkeleton& skeleton = model.skeleton;
    skeleton.SetName(source.name);
    skeleton.AddBone("root", -1, AnimTransform(), AnimMat4(), 0.1f);
    skeleton.AddBone("Root FP", 0, At(0, 0, 1), AnimMat4(), 0.05f);
    skeleton.AddBone(twistBone, 1, At(0, 0, 0.1f), AnimMat4(), 0.05f);
    skeleton.AddBone("Upper Control 3P", 2, At(0, 0, 0.4f), AnimMat4(), 0.02f);
    skeleton.AddBone("Head 3P", 3, At(0, 0, 0.3f), AnimMat4(), 0.01f);
    skeleton.AddBone("hand", 3, At(0.5f, 0, 0), AnimMat4(), 0.01f);
    skeleton.AddBone("Foot Left", 1, At(0.2f, 0, -1), AnimMat4(), 0.01f);
    skeleton.ComputeInverseWorldRest();
    for (const auto& [name, seq, motion] :
         {std::tuple{"Idle", ANIM_SEQ_IDLE, 0.0f}, std::tuple{"Walk", ANIM_SEQ_WALKM, kStride},
          std::tuple{"Run", ANIM_SEQ_WALKF, 2.0f * kStride}}) {
        AnimAnimation& clip = source.model.animations.emplace_back();
        clip.SetName(name);
        clip.SetDuration(1.0f);
        AnimTrackGroup& group = clip.AddTrackGroup(source.name);
        group.SetLoopTranslation(0, -motion, 0);
        // A still key of the foot: a clip moves its root only through a group with tracks.
        const int track = group.AddTrack("Foot Left");
        const float times[2] = {0.0f, 1.0f};
        const float still[6] = {0.2f, 0, -1, 0.2f, 0, -1};
        group.SetCurve(track, ANIM_CURVE_POSITION, times, still, 2);
        source.sequences.push_back({name, ANIM_CLASS_STAND, seq, 0, 0});
    }
    return source;
}

class HumanoidBodyTest : public ::testing::Test {
protected:
    void SetUp() override { Load(TwistFigure()); }
    void Load(MeshSource figure)
    {
        world.fixture.clocks.m_fFrameStep = kStep;
        world.fixture.clocks.m_fGameTime = 1.0f;
        const std::string name = figure.name;
        ASSERT_NE(world.AddMesh(std::move(figure)), nullptr);
        // Only a humanoid with a team is ever in view, and only one in view animates.
        humanoid.SetTeam(&team);
        ASSERT_TRUE(humanoid.SetTraitText("Model.Name", name.c_str()));
        ASSERT_TRUE(humanoid.SetTraitText("Physics.Create CharController", "false"));
        ASSERT_TRUE(humanoid.SetTraitText("Animation.Object.Moveable", "true"));
        humanoid.Activate();
        ASSERT_TRUE(humanoid.HasSkeleton());
        humanoid.Reset(false);
    }
    void TearDown() override
    {
        humanoid.Deactivate();
        humanoid.SetTeam(nullptr);
    }

    void Frame()
    {
        world.fixture.clocks.m_fGameTime += kStep;
        host.gameTime = world.fixture.clocks.m_fGameTime;
        humanoid.Update();
    }
    const XSkeleton& Skeleton() const { return *humanoid.GetMeshObject()->GetSkeleton(); }
    // The world direction of a named bone's x axis.
    Vec3 BoneX(int entry) const
    {
        Mat4 m;
        EXPECT_TRUE(Skeleton().GetNamedBoneWorldMatrix(entry, m));
        return Vec3(m.m[0][0], m.m[0][1], m.m[0][2]);
    }

    NullActorHost host;
    PlacedMeshWorld world;
    XTeam team{1};
    XHumanoid humanoid;
};

TEST_F(HumanoidBodyTest, WalkingAtAnAngleTurnsTheLegsAndTheMotionButNeitherTheFacingNorTheUpperBody)
{
    // Half a radian to the left of the facing (-y): still the forward walk.
    const float angle = 0.5f;
    const Vec3 direction(std::sin(angle), -std::cos(angle), 0.0f);
    humanoid.SetMovement(direction);
    humanoid.SetMoveSpeed(0.4f);
    ASSERT_NEAR(humanoid.GetCurrentGroundSpeed(), kStride, 1e-4f);
    // The offset turns one turn a second: three frames reach it.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_NEAR(humanoid.GetBodyHeadingOffset(), -angle, 1e-5f);
    EXPECT_NEAR(humanoid.GetModelTurn(), angle, 1e-5f);

    const Vec3 before = humanoid.GetPosition();
    Frame();
    const Vec3 moved = humanoid.GetPosition() - before;
    // The root motion runs along the legs, at the clip's speed...
    EXPECT_NEAR(moved.Length(), kStride * kStep, 1e-4f);
    EXPECT_NEAR(moved.x / moved.Length(), direction.x, 1e-4f);
    EXPECT_NEAR(moved.y / moved.Length(), direction.y, 1e-4f);
    // ...but the humanoid still faces where it aims.
    const Vec3 forward = humanoid.GetForwardVector();
    EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.y, -1.0f, 1e-5f);

    // The legs' chain is turned with the model; the twist bone turns the upper body back.
    const Vec3 legs = BoneX(XNamedBones::kRootFP);
    EXPECT_NEAR(legs.x, std::cos(angle), 1e-4f);
    EXPECT_NEAR(legs.y, std::sin(angle), 1e-4f);
    for (int entry : {XNamedBones::kTwist3P, XNamedBones::kUpperControl3P}) {
        const Vec3 upper = BoneX(entry);
        EXPECT_NEAR(upper.x, 1.0f, 1e-4f) << entry;
        EXPECT_NEAR(upper.y, 0.0f, 1e-4f) << entry;
    }
    // The hand, half a unit to the upper body's side, stands to the facing's side.
    const Vec3 hand = Skeleton().GetBonePosition(Skeleton().FindBone("hand")) -
                      Skeleton().GetNamedBonePosition(XNamedBones::kUpperControl3P);
    EXPECT_NEAR(hand.x, 0.5f, 1e-4f);
    EXPECT_NEAR(hand.y, 0.0f, 1e-4f);
    // The left foot hangs from the turned legs.
    const Vec3 foot = Skeleton().GetNamedBonePosition(XNamedBones::kFootLeft) - humanoid.GetPosition();
    EXPECT_NEAR(foot.x, 0.2f * std::cos(angle), 1e-4f);
    EXPECT_NEAR(foot.y, 0.2f * std::sin(angle), 1e-4f);

    // Straight ahead again, the turn unwinds and the twist with it.
    humanoid.SetMovement(Vec3(0.0f, -1.0f, 0.0f));
    humanoid.SetMoveSpeed(0.4f);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_NEAR(humanoid.GetModelTurn(), 0.0f, 1e-6f);
    EXPECT_NEAR(BoneX(XNamedBones::kRootFP).x, 1.0f, 1e-4f);
    EXPECT_NEAR(BoneX(XNamedBones::kTwist3P).x, 1.0f, 1e-4f);
}

TEST_F(HumanoidBodyTest, StandingTheLegsStayWhileTheAimTurnsBelowTheShuffleThreshold)
{
    humanoid.SetShuffleHeading(1.0f);
    humanoid.SetAim(1.3f, 0.0f);   // 0.3 rad: no shuffle yet
    Frame();
    EXPECT_FALSE(humanoid.IsShuffling());
    EXPECT_NEAR(humanoid.GetModelTurn(), -0.3f, 1e-5f);
    EXPECT_NEAR(BoneX(XNamedBones::kRootFP).y, std::sin(-0.3f), 1e-4f);
    EXPECT_NEAR(BoneX(XNamedBones::kUpperControl3P).y, 0.0f, 1e-4f);
    // A reset stands the body straight.
    humanoid.Reset(false);
    EXPECT_FLOAT_EQ(humanoid.GetModelTurn(), 0.0f);
    const Mat4 pose = humanoid.GetPoseMatrix();
    EXPECT_EQ(pose, humanoid.GetWorldMatrix());
}

TEST_F(HumanoidBodyTest, TheMeshAndTheSecondaryMeshAreDrawnUnderTheTurnedMatrix)
{
    RenderSceneDouble scene;
    scene.camera = Vec3(0.0f, -6.0f, 1.0f);
    XMeshObject* crate = world.table.Find("crate");
    ASSERT_NE(crate, nullptr);
    humanoid.SetBodyHeadingOffset(-0.4f);
    const Mat4 pose = humanoid.GetPoseMatrix();
    ASSERT_FALSE(pose == humanoid.GetWorldMatrix());

    // Without a secondary mesh only the figure is queued.
    humanoid.SetupPrimitives();
    int figureItems = 0;
    for (const XRenderItem& item : scene.queues[0]) {
        EXPECT_EQ(item.world, pose);
        EXPECT_EQ(item.owner, &humanoid);
        ++figureItems;
    }
    ASSERT_GT(figureItems, 0);
    EXPECT_FALSE(humanoid.SubmitSecondaryMesh());
    scene.ClearQueues();

    humanoid.SetSecondaryMesh(crate->Clone());
    humanoid.SetupPrimitives();
    int secondaryItems = 0;
    for (const XRenderItem& item : scene.queues[0]) {
        EXPECT_EQ(item.world, pose);
        EXPECT_EQ(item.owner, &humanoid) << "lit as the humanoid";
        if (item.meshObject != humanoid.GetMeshObject()->GetDrawnLevel())
            ++secondaryItems;
    }
    EXPECT_GT(secondaryItems, 0);
    scene.ClearQueues();

    // Hidden, neither is drawn.
    humanoid.SetVisible(false);
    humanoid.SetupPrimitives();
    EXPECT_EQ(scene.queues[0].GetCount(), 0);
}

// A figure with nothing to turn its upper body back keeps its model on the facing: turning it
// would carry the gun off the aim.
class UntwistedHumanoidBodyTest : public HumanoidBodyTest {
protected:
    void SetUp() override { Load(TwistFigure("stiff", "Twist")); }
};

TEST_F(UntwistedHumanoidBodyTest, AFigureWithoutTheTwistBoneDoesNotTurnItsModel)
{
    const float angle = 0.5f;
    humanoid.SetMovement(Vec3(std::sin(angle), -std::cos(angle), 0.0f));
    humanoid.SetMoveSpeed(0.4f);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_NEAR(humanoid.GetBodyHeadingOffset(), -angle, 1e-5f);
    EXPECT_FLOAT_EQ(humanoid.GetModelTurn(), 0.0f);
    const Mat4 pose = humanoid.GetPoseMatrix();
    const Mat4 placed = humanoid.GetWorldMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(pose.m[r][c], placed.m[r][c]);
}

}  // namespace

// A splash from a barrel four feet in front of a guard: the rays run from the guard's target
// point (half a foot before its head) and from its upper body's bone to half a foot above the
// barrel. A beam at head height hides the target point but not the bone, and the guard is
// still hit; a wall before both hides the guard.
TEST_F(HumanoidBodyTest, ASplashReachesAHumanoidWhoseBoneShowsWhileItsTargetPointIsHidden)
{
    struct Case {
        const char* cover;
        Vec3 centre;   // of the cover's box
        Vec3 half;     // its half extents
        bool targetPointSeen, boneSeen, hit;
    };
    const Case cases[] = {
        {"none", Vec3(0, 20, 0), Vec3(0.1f, 0.1f, 0.1f), true, true, true},
        {"beam at head height", Vec3(0, -1, 1.7f), Vec3(1, 0.05f, 0.2f), false, true, true},
        {"wall", Vec3(0, -1, 1.0f), Vec3(1, 0.05f, 1.0f), false, false, false},
    };
    XObjectRegistry::Scope registry;   // the splash keeps its victims by handle
    XObjectMgr& spawned = world.fixture.scene.GetWorldSpawnMgr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        auto* guard = new XHumanoid;
        guard->SetTeam(&team);
        ASSERT_TRUE(guard->SetTraitText("Model.Name", "twister"));
        ASSERT_TRUE(guard->SetTraitText("Physics.Create CharController", "false"));
        spawned.AddChild(guard);
        XSceneObject::ActivateObject(guard);
        guard->Reset(false);
        guard->Update();
        Vec3 bone;
        ASSERT_TRUE(guard->GetTargetBonePoint(bone));
        ASSERT_GT(guard->GetTargetPoint().z, bone.z) << "the head is above the bone";
        auto* barrel = new XPlacedObjectMesh;
        barrel->SetPosition(Vec3(0, -4, 0), true);
        spawned.AddChild(barrel);

        TestOwner coverOwner;
        XCollidablePhysX::CreateParams params;
        params.owner = &coverOwner;
        params.shapeType = XCollidable::SHAPE_BOX;
        params.pose = TranslationMatrix(c.centre);
        params.size = c.half;
        params.enableCollision = true;
        std::unique_ptr<XCollidablePhysX> cover(XCollidablePhysX::Create(world.Graph(), params));
        ASSERT_NE(cover, nullptr);
        XLineOfSightFilter filter;
        filter.ignored = guard;
        filter.groupMask = 0x936;
        const Vec3 end(0, -4, 0.5f);
        EXPECT_EQ(world.Graph().RayCastBetween(guard->GetTargetPoint(), end, filter, nullptr), c.targetPointSeen);
        EXPECT_EQ(world.Graph().RayCastBetween(bone, end, filter, nullptr), c.boneSeen);

        XDestructibleActionSplashDamage splash;
        splash.Set(40.0f, 8.0f, 0.0f);
        const float before = guard->GetHealth();
        splash.Execute(barrel, nullptr, nullptr, nullptr);
        // Four feet of eight: half the damage.
        EXPECT_FLOAT_EQ(before - guard->GetHealth(), c.hit ? 20.0f : 0.0f);
        cover.reset();
        guard->SetTeam(nullptr);
        spawned.DestroyChild(guard);
        spawned.DestroyChild(barrel);
    }
}
