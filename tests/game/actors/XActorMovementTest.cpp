#include "ActorTestSupport.h"

#include "game/actors/XHumanoid.h"
#include "physics/XCharacterControllerPhysX.h"
#include "support/PhysicsTestWorld.h"

#include <gtest/gtest.h>

namespace {

// A flat ground whose top is at z = 0, and an actor with a capsule of its own size.
class ActorMovementTest : public ::testing::Test, protected ActorFixture {
protected:
    void SetUp() override
    {
        world.Add(XCollidable::SHAPE_BOX, Vec3(0, 0, -1), Vec3(50, 50, 1));
        GiveCapsule(actor);
    }
    static void GiveCapsule(XHumanoid& humanoid)
    {
        ASSERT_TRUE(humanoid.SetTraitText("Physics.CharController.Radius", "0.4"));
        ASSERT_TRUE(humanoid.SetTraitText("Physics.CharController.Height", "1"));
        ASSERT_TRUE(humanoid.SetTraitText("Physics.CharController.VertOffset", "0.9"));
    }
    void PlaceAt(const Vec3& position) { PlaceAt(actor, position); }
    void PlaceAt(XHumanoid& humanoid, const Vec3& position)
    {
        Mat4 m;
        m.SetRow(3, position);
        humanoid.SetTransform(m, true);   // no controller yet: the placed-object transform
        ASSERT_TRUE(humanoid.CreateCharControllerIn(world.Graph()));
    }
    // The engine's next frame: game time and the frame number advance.
    void NextFrame()
    {
        Advance(kStep);
        ++clocks.m_nTickCount;
    }
    // One frame of standing still through the controller.
    void Step()
    {
        NextFrame();
        actor.SetTransform(actor.GetWorldMatrix(), true);
    }

    PhysicsTestWorld world;
    XHumanoid actor;
};

TEST_F(ActorMovementTest, TheActorsOwnGravityBringsItDownOntoTheGround)
{
    PlaceAt(Vec3(0, 0, 3));
    float previous = actor.GetPosition().z;
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        EXPECT_LE(actor.GetPosition().z, previous + 1e-4f);
        previous = actor.GetPosition().z;
    }
    EXPECT_NEAR(actor.GetPosition().z, 0.0f, 0.1f);
    // Standing on the ground: no fall speed builds up.
    EXPECT_FLOAT_EQ(actor.GetFallVelocity().z, 0.0f);
}

// However many moves place the actor in a frame (its own turn, its root motion, a push), the
// fall takes one frame's gravity a frame: after n frames of step dt it has fallen g dt^2 n(n+1)/2,
// the stepped form of 0.5 g t^2, and then it lands.
TEST_F(ActorMovementTest, TheFallTakesOneFramesGravityAFrameHoweverManyMovesItMakes)
{
    constexpr int kFrames = 15;
    constexpr float kTop = 150.0f;
    const float g = XActorObject::kGravityZ;
    const float t = kFrames * kStep;
    for (const int moves : {1, 2, 3, 5}) {
        XHumanoid faller;
        GiveCapsule(faller);
        PlaceAt(faller, Vec3(0, 0, kTop));
        for (int frame = 0; frame < kFrames; ++frame) {
            NextFrame();
            for (int move = 0; move < moves; ++move)
                faller.SetTransform(faller.GetWorldMatrix(), true);
        }
        const float stepped = kTop + g * kStep * kStep * kFrames * (kFrames + 1) / 2.0f;
        EXPECT_NEAR(faller.GetPosition().z, stepped, 1e-3f) << moves << " moves a frame";
        EXPECT_NEAR(faller.GetPosition().z, kTop + 0.5f * g * t * t, 0.5f * -g * kStep * t + 1e-3f)
            << moves << " moves a frame";
        EXPECT_NEAR(faller.GetFallVelocity().z, g * t, 1e-3f) << moves << " moves a frame";
        // It lands on the ground, and the touch below ends the fall.
        for (int frame = 0; frame < 120; ++frame) {
            NextFrame();
            for (int move = 0; move < moves; ++move)
                faller.SetTransform(faller.GetWorldMatrix(), true);
        }
        EXPECT_NEAR(faller.GetPosition().z, 0.0f, 0.1f) << moves << " moves a frame";
        EXPECT_FLOAT_EQ(faller.GetFallVelocity().z, 0.0f) << moves << " moves a frame";
    }
}

TEST_F(ActorMovementTest, IgnoringGravityItStaysInTheAir)
{
    ASSERT_TRUE(actor.SetTraitText("Physics.Ignore Gravity", "true"));
    PlaceAt(Vec3(0, 0, 3));
    for (int frame = 0; frame < 30; ++frame)
        Step();
    EXPECT_NEAR(actor.GetPosition().z, 3.0f, 1e-3f);
}

TEST_F(ActorMovementTest, ATeleportPendingMoveLandsTwoUnitsAboveTheTarget)
{
    PlaceAt(Vec3(0, 0, 0));
    actor.SetTeleportPending(true);
    Mat4 target;
    target.SetRow(3, Vec3(5, 5, 1));
    actor.SetTransform(target, true);
    EXPECT_NEAR(actor.GetPosition().x, 5.0f, 1e-5f);
    EXPECT_NEAR(actor.GetPosition().z, 3.0f, 1e-5f);
    EXPECT_NEAR(actor.GetCharController()->GetPosition().z, 3.0f, 1e-4f);
}

TEST_F(ActorMovementTest, AJumpFromStandstillGoesStraightUpAndComesDownOnTheGround)
{
    PlaceAt(Vec3(0, 0, 0.05f));
    for (int frame = 0; frame < 10; ++frame)
        Step();
    actor.SetHasBehavior(true);
    actor.RequestJump(nullptr);
    XSceneEvent jump(MESSAGE_HUMANOID_JUMP, &actor);
    actor.HandleEvent(jump);
    ASSERT_TRUE(actor.AreWingsOpen());
    EXPECT_FLOAT_EQ(actor.GetFlightDirection().x, 0.0f);
    EXPECT_FLOAT_EQ(actor.GetFlightDirection().z, 1.0f);
    float highest = 0.0f;
    for (int frame = 0; frame < 300 && actor.AreWingsOpen() && !actor.IsLanding(); ++frame) {
        Advance(kStep);
        actor.UpdateAirborne();
        highest = std::max(highest, actor.GetPosition().z);
        EXPECT_NEAR(actor.GetPosition().x, 0.0f, 1e-3f);
        EXPECT_NEAR(actor.GetPosition().y, 0.0f, 1e-3f);
    }
    EXPECT_GT(highest, 0.5f);
    EXPECT_TRUE(actor.IsLanding() || !actor.AreWingsOpen());
    EXPECT_NEAR(actor.GetPosition().z, 0.0f, 0.1f);
}

TEST_F(ActorMovementTest, WithoutASizeNoControllerIsMade)
{
    XHumanoid bare;
    EXPECT_FALSE(bare.CreateCharControllerIn(world.Graph()));
    EXPECT_EQ(bare.GetCharController(), nullptr);
}

}  // namespace
