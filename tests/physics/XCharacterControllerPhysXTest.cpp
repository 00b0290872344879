#include "physics/XCharacterControllerPhysX.h"

#include "support/PhysicsTestWorld.h"

#include "platform/physics/PhysController.h"

#include <gtest/gtest.h>

using S = XCollidable;
using R = XCharacterMoveReport;

namespace {

constexpr uint32_t kWorldGroups = (1u << 2) | (1u << 3) | (1u << 4);

// A walker with its centre 2 units above its feet (the owner's position).
XCharacterControllerParams Walker(TestOwner* owner, const Vec3& position)
{
    XCharacterControllerParams params;
    params.owner = owner;
    params.position = position;
    params.height = 2.0f;
    params.radius = 0.5f;
    params.offsetZ = 1.6f;
    params.slopeLimit = 0.785398f;
    params.skinWidth = 0.05f;
    return params;
}

}  // namespace

class XCharacterControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ground = world.Add(S::SHAPE_BOX, Vec3(0, 0, -1), Vec3(50, 50, 1));
        wall = world.Add(S::SHAPE_BOX, Vec3(6, 0, 3), Vec3(1, 10, 3));
    }

    PhysicsTestWorld world;
    XCollidablePhysX* ground = nullptr;
    XCollidablePhysX* wall = nullptr;
    TestOwner walkerOwner;
};

TEST_F(XCharacterControllerTest, WalkingIntoAWallReportsSidesAndTheWall)
{
    XCharacterControllerPhysX walker(world.Graph(), Walker(&walkerOwner, Vec3(0, 0, 0.06f)));
    ASSERT_NE(walker.GetController(), nullptr);
    EXPECT_NEAR(walker.GetController()->GetPosition().z, 1.66, 1e-5);

    // Standing: a small drop touches the ground below.
    R report;
    Vec3 position = walker.Move(Vec3(0, 0, -0.1f), kWorldGroups, &report);
    EXPECT_TRUE(report.collisionFlags & R::COLLISION_BELOW);
    EXPECT_EQ(report.hitKind, R::HIT_SHAPE);
    EXPECT_EQ(report.object, ground->GetOwnerObject());

    // Walking through the wall's face at x = 5 stops at the radius and skin before it.
    for (int frame = 0; frame < 20; ++frame)
        position = walker.Move(position + Vec3(0.5f, 0, -0.05f), kWorldGroups, &report);
    EXPECT_TRUE(report.collisionFlags & R::COLLISION_SIDES);
    EXPECT_FALSE(report.collisionFlags & R::COLLISION_ABOVE);
    EXPECT_LT(position.x, 5.0f - 0.5f + 0.01f);
    EXPECT_GT(position.x, 4.0f);
    EXPECT_EQ(walker.GetMoveReport().collisionFlags, report.collisionFlags);

    // A move with zero displacement still clears the report and answers where it stands.
    const Vec3 here = walker.GetPosition();
    const Vec3 after = walker.Move(here, kWorldGroups, &report);
    EXPECT_EQ(after, here);
    EXPECT_EQ(report.hitKind, R::HIT_NOTHING);
    EXPECT_EQ(report.collisionFlags, 0u);
    EXPECT_EQ(report.object, nullptr);

    // Without the wall's group, it walks through.
    position = walker.Move(here + Vec3(3, 0, 0), 1u << 9, &report);
    EXPECT_NEAR(position.x, here.x + 3.0f, 1e-3);
}

TEST_F(XCharacterControllerTest, TheFirstShapeTouchedAndThenAnyControllerWin)
{
    // A tall crate just before the wall: one long move touches the crate first.
    XCollidablePhysX* crate = world.Add(S::SHAPE_BOX, Vec3(3, 0, 1.5f), Vec3(0.5f, 0.5f, 1.5f), S::BODY_STATIC, 2);
    XCharacterControllerPhysX walker(world.Graph(), Walker(&walkerOwner, Vec3(0, 0, 0.06f)));
    R report;
    walker.Move(Vec3(8, 0, 0.06f), kWorldGroups, &report);
    EXPECT_EQ(report.hitKind, R::HIT_SHAPE);
    EXPECT_EQ(report.object, crate->GetOwnerObject());
    EXPECT_EQ(walker.GetHitObject(), crate->GetOwnerObject());
    EXPECT_NE(walker.GetHitNormal(), Vec3());

    // Another walker in the way: the controller is reported even after a shape.
    TestOwner otherOwner;
    XCharacterControllerPhysX other(world.Graph(), Walker(&otherOwner, Vec3(-3, 0, 0.06f)));
    walker.SetPosition(Vec3(0, 0, 0.06f));
    walker.Move(Vec3(-6, 0, 0.0f), kWorldGroups, &report);
    EXPECT_EQ(report.hitKind, R::HIT_CONTROLLER);
    EXPECT_EQ(report.object, otherOwner.GetPlacedObject());
    EXPECT_LT(walker.GetPosition().x, 0.0f);
    EXPECT_GT(walker.GetPosition().x, -3.0f);
}

TEST_F(XCharacterControllerTest, SetPositionAndMoveAgreeOnTheCentre)
{
    XCharacterControllerPhysX walker(world.Graph(), Walker(&walkerOwner, Vec3(0, 0, 0.06f)));
    walker.SetPosition(Vec3(-10, 5, 0.06f));
    EXPECT_NEAR(walker.GetPosition().x, -10.0f, 1e-5);
    EXPECT_NEAR(walker.GetPosition().z, 0.06f, 1e-5);
    EXPECT_NEAR(walker.GetController()->GetPosition().z, 1.66, 1e-5);
    // Moving from there starts from the same place: a free step lands exactly on the target.
    const Vec3 target(-9, 5, 0.06f);
    const Vec3 moved = walker.Move(target, 1u << 9);
    EXPECT_NEAR(moved.x, -9.0f, 1e-4);
    EXPECT_NEAR(moved.z, 0.06f, 1e-4);
}

TEST_F(XCharacterControllerTest, DestroyingOrDetachingReleasesTheController)
{
    PhysControllerManager* manager = g_pPhysics->GetControllerManager();
    const uint32_t before = manager->GetNbControllers();
    {
        XCharacterControllerPhysX walker(world.Graph(), Walker(&walkerOwner, Vec3()));
        EXPECT_EQ(manager->GetNbControllers(), before + 1);
    }
    EXPECT_EQ(manager->GetNbControllers(), before);
    XCharacterControllerPhysX walker(world.Graph(), Walker(&walkerOwner, Vec3()));
    walker.Detach();
    EXPECT_EQ(manager->GetNbControllers(), before);
    EXPECT_EQ(walker.GetController(), nullptr);
    // Detached, it moves freely and touches nothing.
    R report;
    EXPECT_EQ(walker.Move(Vec3(20, 0, 0), kWorldGroups, &report), Vec3(20, 0, 0));
    EXPECT_EQ(report.hitKind, R::HIT_NOTHING);
    walker.Detach();
}

TEST_F(XCharacterControllerTest, DynamicBodiesArePushed)
{
    XCollidablePhysX* ball = world.Add(S::SHAPE_SPHERE, Vec3(2, 0, 0.5f), Vec3(0.5f, 0, 0), S::BODY_DYNAMIC, 3);
    world.Run(10);
    const float start = ball->GetPosition().x;
    XCharacterControllerPhysX walker(world.Graph(), Walker(&walkerOwner, Vec3(0, 0, 0.06f)));
    Vec3 position = walker.GetPosition();
    R report;
    for (int frame = 0; frame < 10; ++frame) {
        position = walker.Move(position + Vec3(0.25f, 0, -0.05f), kWorldGroups, &report);
        world.Run(1);
    }
    EXPECT_GT(ball->GetPosition().x, start + 0.5f);
}

TEST_F(XCharacterControllerTest, AShapeTouchedBecomesTheOwnersCollidablesLastContact)
{
    // The walker's own body, in a group its moves do not test.
    walkerOwner.m_collidable = world.Add(S::SHAPE_CAPSULE, Vec3(0, 0, 1.6f), Vec3(0.5f, 0.5f, 2.0f), S::BODY_KINEMATIC, 9);
    TestOwner* groundOwner = world.OwnerOf(ground);
    groundOwner->m_handle = XObjectHandle(5, 2);
    XCharacterControllerPhysX walker(world.Graph(), Walker(&walkerOwner, Vec3(0, 0, 0.06f)));
    EXPECT_FALSE(walkerOwner.m_collidable->HasContact());
    walker.Move(Vec3(0, 0, -0.1f), kWorldGroups);
    ASSERT_TRUE(walkerOwner.m_collidable->HasContact());
    const XRayHit& contact = walkerOwner.m_collidable->GetLastHit();
    EXPECT_EQ(walkerOwner.m_collidable->GetLastContactObject(), groundOwner->m_handle);
    EXPECT_NEAR(contact.m_normal.z, 1.0f, 1e-3f);
    EXPECT_NEAR(contact.m_point.z, 0.0f, 0.1f);
    EXPECT_EQ(contact.m_object, nullptr);   // by handle only

    // A move that touches nothing keeps the last contact.
    walker.Move(walker.GetPosition() + Vec3(0, 0, 0.5f), kWorldGroups);
    EXPECT_EQ(walkerOwner.m_collidable->GetLastContactObject(), groundOwner->m_handle);
}
