// The sample game's first area loaded headless with its physics scene graph, run by the scene's
// world update with fixed steps: a dynamic box dropped onto the ground comes to rest on it, and a
// walker pushed into a wall stops at the wall and says what it touched. The ground and the wall
// are collidables made by the test in the scene's graph, standing where the area's floor and its
// edge are.

#include "SampleWorld.h"

#include "physics/XCharacterControllerPhysX.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XSceneGraphPhysX.h"
#include "support/PhysicsTestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using S = XCollidable;

struct Outcome {
    Vec3 box;
    Vec3 walker;
    XCharacterMoveReport report;
    bool boxTouchedGround = false;
    bool walkerTouchedWall = false;
};

std::unique_ptr<XCollidablePhysX> Make(XSceneGraphPhysX& graph, TestOwner& owner, int type, const Vec3& position,
                                       const Vec3& size, int bodyKind, uint32_t group)
{
    XCollidablePhysX::CreateParams params;
    params.owner = &owner;
    params.shapeType = type;
    params.pose = TranslationMatrix(position);
    params.size = size;
    params.bodyKind = bodyKind;
    params.group = group;
    std::unique_ptr<XCollidablePhysX> collidable(XCollidablePhysX::Create(graph, params));
    owner.m_collidable = collidable.get();
    return collidable;
}

Outcome RunDock(int frames)
{
    SampleWorld world;
    EXPECT_TRUE(world.loaded);
    EXPECT_TRUE(world.Enter("Dock"));
    XSceneGraph* sceneGraph = world.Scene().GetSceneGraph();
    EXPECT_NE(sceneGraph, nullptr);
    EXPECT_EQ(sceneGraph->GetKind(), XSceneGraphPhysX::kKind);
    XSceneGraphPhysX& graph = *static_cast<XSceneGraphPhysX*>(sceneGraph);
    EXPECT_NE(graph.GetScene(), nullptr);

    TestOwner groundOwner, wallOwner, boxOwner, walkerOwner;
    auto ground = Make(graph, groundOwner, S::SHAPE_BOX, Vec3(0, 0, -1), Vec3(40, 40, 1), S::BODY_STATIC, 2);
    auto wall = Make(graph, wallOwner, S::SHAPE_BOX, Vec3(8, 0, 3), Vec3(1, 20, 3), S::BODY_STATIC, 2);
    auto box = Make(graph, boxOwner, S::SHAPE_BOX, Vec3(-4, 2, 6), Vec3(0.5f, 0.5f, 0.5f), S::BODY_DYNAMIC, 3);

    XCharacterControllerParams params;
    params.owner = &walkerOwner;
    params.position = Vec3(0, 0, 0.06f);
    params.height = 3.0f;
    params.radius = 0.8f;
    params.offsetZ = 2.4f;
    params.slopeLimit = 0.523599f;
    XCharacterControllerPhysX walker(graph, params);
    EXPECT_NE(walker.GetController(), nullptr);

    Outcome outcome;
    Vec3 position = walker.GetPosition();
    const uint32_t groups = (1u << 2) | (1u << 3);
    for (int frame = 0; frame < frames; ++frame) {
        world.Step(1);
        position = walker.Move(position + Vec3(0.4f, 0, -0.2f), groups, &outcome.report);
        outcome.walkerTouchedWall |= outcome.report.object == wallOwner.GetPlacedObject();
    }
    outcome.box = box->GetPosition();
    outcome.walker = position;
    for (XPlacedObject* other : boxOwner.m_contacts)
        outcome.boxTouchedGround |= other == groundOwner.GetPlacedObject();
    return outcome;
}

TEST(SamplePhysics, ABoxFallsToTheGroundAndAWalkerStopsAtAWall)
{
    const Outcome run = RunDock(45);
    // The box came down from 6 and rests on the ground, its centre half its height up.
    EXPECT_NEAR(run.box.z, 0.5f, 0.05f);
    EXPECT_NEAR(run.box.x, -4.0f, 0.05f);
    EXPECT_TRUE(run.boxTouchedGround);
    // The walker was pushed 18 units but stands before the wall's face at x = 7.
    EXPECT_TRUE(run.walkerTouchedWall);
    EXPECT_LE(run.walker.x, 7.0f - 0.8f + 0.01f);
    EXPECT_GT(run.walker.x, 6.0f);
    EXPECT_TRUE(run.report.collisionFlags & XCharacterMoveReport::COLLISION_SIDES);
    EXPECT_TRUE(run.report.collisionFlags & XCharacterMoveReport::COLLISION_BELOW);

    // Fixed steps: a second run agrees to the bit.
    const Outcome again = RunDock(45);
    EXPECT_EQ(again.box, run.box);
    EXPECT_EQ(again.walker, run.walker);
}

}  // namespace
