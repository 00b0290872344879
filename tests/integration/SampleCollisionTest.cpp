// The sample game's dock loaded headless and run with fixed steps: a body dropped where nothing
// but the area's terrain stands comes to rest on the terrain's collision; the sea wall, the
// crates and the walker's attachment stand in the physics scene; and leaving the area takes
// all of its physics out of the scene (the party's player, who goes on, keeps its capsule).

#include "SampleWorld.h"

#include "game/actors/XPlayerUser.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XSceneGraphPhysX.h"
#include "scene/XAreaBase.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XTerrainObject.h"
#include "scene/XWallObject.h"
#include "support/PhysicsTestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Drop {
    Vec3 rest;
};

Drop DropOntoTheDock(int frames, int* actorsAfterLeaving = nullptr)
{
    SampleWorld world;
    EXPECT_TRUE(world.loaded);
    EXPECT_TRUE(world.Enter("Dock"));
    XAreaBase* dock = world.Scene().FindArea("Dock");
    auto& graph = *static_cast<XSceneGraphPhysX*>(world.Scene().GetSceneGraph());

    auto* ground = XCast<XTerrainObject>(dock->FindObject("Ground", 0, TypeId::XTerrainObject));
    EXPECT_NE(ground, nullptr);
    EXPECT_NE(ground ? ground->GetCollidable() : nullptr, nullptr);
    auto* wall = XCast<XWallObject>(dock->FindObject("Sea Wall", 0, TypeId::XWallObject));
    EXPECT_NE(wall ? wall->GetCollidable() : nullptr, nullptr);
    auto* crate = XCast<XPlacedObjectMesh>(dock->FindObject("Crate1", 0, TypeId::XPlacedObjectMesh));
    EXPECT_NE(crate ? crate->GetCollidable() : nullptr, nullptr);
    auto* walker = XCast<XPlacedObjectMesh>(dock->FindObject("Walker", 0, TypeId::XPlacedObjectMesh));
    XPlacedObject* satchel = walker ? walker->FindAttachment("Satchel") : nullptr;
    EXPECT_NE(satchel, nullptr);

    // A box of half extents 0.5 dropped from 6 where only the terrain stands under it.
    TestOwner boxOwner;
    XCollidablePhysX::CreateParams params;
    params.owner = &boxOwner;
    params.shapeType = XCollidable::SHAPE_BOX;
    params.pose = TranslationMatrix(Vec3(-12, -12, 6));
    params.size = Vec3(0.5f, 0.5f, 0.5f);
    params.bodyKind = XCollidable::BODY_DYNAMIC;
    params.group = 3;
    std::unique_ptr<XCollidablePhysX> box(XCollidablePhysX::Create(graph, params));
    boxOwner.m_collidable = box.get();
    world.Step(frames);

    Drop drop;
    drop.rest = box->GetPosition();
    box.reset();
    if (actorsAfterLeaving) {
        EXPECT_TRUE(world.Enter("Pier"));
        EXPECT_TRUE(world.Scene().ReleaseArea());
        // The scene's player goes on to the next area with its capsule; nothing else stays.
        struct Count {
            int others = 0;
            int player = 0;
        } count;
        graph.ForEachActor(
            [](XCollidable* collidable, void* data) {
                auto& counted = *static_cast<Count*>(data);
                const XPlacedObject* owner = collidable->GetOwnerObject();
                ++(owner && XCast<XPlayerUser>(owner) ? counted.player : counted.others);
                return false;
            },
            &count);
        EXPECT_EQ(count.player, 1);
        *actorsAfterLeaving = count.others;
    }
    return drop;
}

TEST(SampleCollision, ADroppedBodyRestsOnTheTerrainAndLeavingTheAreaLeavesNoPhysics)
{
    int actorsAfterLeaving = -1;
    const Drop drop = DropOntoTheDock(60, &actorsAfterLeaving);
    // It rests on the terrain, its centre half its height up; the impact on the triangles may
    // push it a little aside, never off the spot.
    EXPECT_NEAR(drop.rest.z, 0.5f, 0.01f);
    EXPECT_NEAR(drop.rest.x, -12.0f, 1.0f);
    EXPECT_NEAR(drop.rest.y, -12.0f, 1.0f);
    EXPECT_EQ(actorsAfterLeaving, 0);

    // Fixed steps: a second run agrees to the bit.
    const Drop again = DropOntoTheDock(60);
    EXPECT_EQ(again.rest, drop.rest);
}

}  // namespace
