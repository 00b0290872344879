// The sample dock's waypoint graph searched through its physics scene, and the sample's walking
// figure led along the path found, headless with fixed steps. The crate stack between the
// figure and the warehouse door is a collidable the test makes in the scene's graph, standing
// where the crates are; the search goes round its east end over the graph.

#include "SampleWorld.h"
#include "camera/XCameraFixed.h"
#include "camera/XCombatZone.h"
#include "camera/XPathMover.h"
#include "camera/XWaypoints.h"
#include "objects/XObjectRegistry.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XSceneGraphPhysX.h"
#include "scene/XPlacedObjectMesh.h"
#include "support/PhysicsTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The sample's figure as the path search sees it.
struct FigureMover : XPathMover {
    explicit FigureMover(XPlacedObjectMesh& figure) : figure(figure) {}
    Vec3 GetMoverPosition() const override { return figure.GetPosition(); }
    XPathStore& GetPathStore() override { return store; }
    XPlacedObjectMesh& figure;
    XPathStore store;
};

// The crate stack: a box from x -5 to 9 and y 4.5 to 5.5, 4 high.
constexpr float kStackMinX = -5.0f, kStackMaxX = 9.0f, kStackMinY = 4.5f, kStackMaxY = 5.5f;

struct Walk {
    float cost = -1.0f;
    std::vector<Vec3> path;      // the stored points, in the order they are walked
    std::vector<Vec3> steps;     // the figure's position after each frame
    bool arrived = false;
};

Walk WalkTheFigure(const Vec3& goal)
{
    XObjectRegistry::Scope registry;
    TPublishedCameras<XAbsentCameraHost> cameras;
    TSampleWorld<SampleCameraSceneHost> world;
    Walk walk;
    EXPECT_TRUE(world.loaded);
    if (!world.loaded || !world.Enter("Dock"))
        return walk;
    XSceneWin32& scene = world.Scene();
    auto* graph = XCast<XWaypoints>(scene.FindObject("Dock Paths", WALK_WHOLE_SCENE, TypeId::XWaypoints));
    auto* zone = XCast<XCombatZone>(scene.FindObject("Yard", WALK_WHOLE_SCENE, TypeId::XCombatZone));
    auto* figure = XCast<XPlacedObjectMesh>(scene.FindObject("Walker", WALK_WHOLE_SCENE, TypeId::XPlacedObjectMesh));
    EXPECT_NE(graph, nullptr);
    EXPECT_NE(zone, nullptr);
    EXPECT_NE(figure, nullptr);
    if (!graph || !zone || !figure)
        return walk;
    // The yard's zone searches over the graph, with its central sight line alone.
    EXPECT_EQ(zone->GetGrid(), graph);
    EXPECT_EQ(zone->GetNavGroup(), graph);
    EXPECT_EQ(zone->GetCamera(), scene.FindObject("DockCam_1", WALK_WHOLE_SCENE, TypeId::XCameraFixed));
    EXPECT_EQ(graph->GetPassableRadius(), 0.0f);
    EXPECT_EQ(graph->GetCount(), 5);
    EXPECT_TRUE(graph->IsConnected());

    XSceneGraph* physics = scene.GetSceneGraph();
    EXPECT_EQ(physics ? physics->GetKind() : 0, XSceneGraphPhysX::kKind);
    if (!physics || physics->GetKind() != XSceneGraphPhysX::kKind)
        return walk;
    TestOwner stackOwner;
    XCollidablePhysX::CreateParams params;
    params.owner = &stackOwner;
    params.shapeType = XCollidable::SHAPE_BOX;
    params.pose = TranslationMatrix(Vec3(2, 5, 2));
    params.size = Vec3(7, 0.5f, 2);
    params.bodyKind = XCollidable::BODY_STATIC;
    params.group = 2;
    std::unique_ptr<XCollidablePhysX> stack(XCollidablePhysX::Create(*static_cast<XSceneGraphPhysX*>(physics), params));
    stackOwner.m_collidable = stack.get();
    world.Step(1);

    FigureMover mover(*figure);
    walk.cost = graph->FindPath(mover, goal);
    for (int i = mover.store.count - 1; i >= 0; --i)
        walk.path.push_back(mover.store.points[i]);

    // Six units a second, one fixed step a frame: the next point is the last of the store, then
    // the goal itself.
    const float stride = 6.0f / 30.0f;
    Vec3 at = figure->GetPosition();
    for (int frame = 0; frame < 600 && !walk.arrived; ++frame) {
        world.Step(1);
        const Vec3 target = mover.store.count > 0 ? mover.store.points[mover.store.count - 1] : goal;
        const Vec3 d = Vec3(target.x - at.x, target.y - at.y, 0.0f);
        const float left = std::sqrt(d.x * d.x + d.y * d.y);
        if (left <= stride) {
            at = Vec3(target.x, target.y, at.z);
            if (mover.store.count > 0)
                --mover.store.count;
            else
                walk.arrived = true;
        } else {
            at = at + d * (stride / left);
        }
        figure->SetPosition(at, false);
        walk.steps.push_back(figure->GetPosition());
    }
    return walk;
}

TEST(SamplePaths, TheFigureWalksRoundTheCratesAlongASearchedPath)
{
    const Vec3 door(2, 14, 0);
    const Walk walk = WalkTheFigure(door);
    ASSERT_GT(walk.cost, 0.0f);
    // Round the stack's east end: the east quay, then the east shed, then on to the door.
    ASSERT_EQ(walk.path.size(), 2u);
    EXPECT_EQ(walk.path[0], Vec3(12, 0, 0));
    EXPECT_EQ(walk.path[1], Vec3(12, 10, 0));
    // The figure stands at (2, -4); heights add nothing.
    const float expected = std::hypot(10.0f, 4.0f) + 10.0f + std::hypot(10.0f, 4.0f);
    EXPECT_NEAR(walk.cost, expected, 0.01f);
    EXPECT_TRUE(walk.arrived);
    ASSERT_FALSE(walk.steps.empty());
    EXPECT_NEAR(walk.steps.back().x, door.x, 1e-4f);
    EXPECT_NEAR(walk.steps.back().y, door.y, 1e-4f);
    // Never through the crates.
    for (const Vec3& p : walk.steps) {
        const bool inside = p.x >= kStackMinX && p.x <= kStackMaxX && p.y >= kStackMinY && p.y <= kStackMaxY;
        EXPECT_FALSE(inside) << p.x << " " << p.y;
    }
    // About the length of the path at six units a second.
    EXPECT_NEAR(static_cast<float>(walk.steps.size()) / 30.0f, expected / 6.0f, 0.2f);

    // Fixed steps: a second run walks the same way, to the bit.
    const Walk again = WalkTheFigure(door);
    EXPECT_EQ(again.cost, walk.cost);
    EXPECT_EQ(again.steps, walk.steps);
}

}  // namespace
