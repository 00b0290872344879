// Simple waypoint lists over a flat world of walls and holes: finding waypoints, the clearance
// test with its five sight lines and ground probes, the closest reachable waypoint, routes and
// their cache, the next point on the way, nested searches and the followers of a list.

#include "scene/XWaypointsSimple.h"

#include "anim/XAnimTypes.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectMgr.h"
#include "render/XRenderTypes.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"
#include "support/FlatWorldSceneGraph.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

class AreaDouble : public XObjectMgr {
    QDV_DECLARE_TYPE(AreaDouble, TypeId::XAreaBase)
};

class WaypointLists : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterAnimTypes();
        RegisterRenderTypes();
        RegisterSceneTypes();
    }
    WaypointLists()
    {
        m_savedClocks = std::exchange(g_pEngineClocks, &clocks);
        m_savedScene = std::exchange(g_pScene, &scene);
        world = new FlatWorldSceneGraph;
        scene.SetSceneGraph(world);
        list = new XWaypointsSimple;
        list->SetName("Route");
        area.AddChild(list);
    }
    ~WaypointLists() override
    {
        g_pScene = m_savedScene;
        g_pEngineClocks = m_savedClocks;
    }

    void Build(const std::vector<Vec3>& points, const std::vector<std::pair<int, int>>& links)
    {
        TArray<XWaypointSimple>& waypoints = list->GetWaypoints();
        for (const Vec3& point : points)
            waypoints.AddZeroed()->position = XPlacement(point);
        for (auto [a, b] : links) {
            waypoints[a].connections.Add(static_cast<uint16_t>(b));
            waypoints[b].connections.Add(static_cast<uint16_t>(a));
        }
    }
    std::vector<int> Route() const
    {
        std::vector<int> route;
        for (uint16_t index : list->GetCachedPath())
            route.push_back(index);
        return route;
    }

    XEngineClocks clocks;
    XSceneWin32 scene;
    FlatWorldSceneGraph* world = nullptr;   // owned by the scene
    AreaDouble area;
    XWaypointsSimple* list = nullptr;       // owned by the area

private:
    XEngineClocks* m_savedClocks = nullptr;
    XSceneWin32* m_savedScene = nullptr;
};

TEST_F(WaypointLists, WaypointsAreFoundByNumberThenByName)
{
    Build({{}, {}, {}, {}, {}}, {});
    const char* names[] = {"Dock", "3", "Gate", "7", "Pier"};
    for (int i = 0; i < 5; ++i)
        list->GetWaypoints()[i].name = names[i];
    const std::pair<const char*, int> cases[] = {
        {"3", 3}, {"7", 3}, {"9", -1}, {"", 0}, {"gATE", 2}, {"003", 3}, {"99999999999999999999", -1}, {"Nowhere", -1},
    };
    for (auto [text, index] : cases)
        EXPECT_EQ(list->FindWaypoint(text), index) << text;
    XWaypointsSimple empty;
    EXPECT_EQ(empty.FindWaypoint(""), -1);
}

TEST_F(WaypointLists, TheClearanceTestLooksAlongFiveLinesAndTheGround)
{
    struct Wall {
        float ax, ay, bx, by, bottom, top;
    };
    struct Case {
        const char* what;
        std::vector<Wall> walls;
        std::vector<std::array<float, 4>> holes;
        float floorHeight;   // of a floor under x 14..16 (0: none)
        bool skipGround;
        int code;
    };
    const Case cases[] = {
        {"clear", {}, {}, 0, false, XWaypointsSimple::CLEAR},
        {"centre", {{10, -0.2f, 10, 0.2f, -100, 100}}, {}, 0, false, XWaypointsSimple::CENTRE_BLOCKED},
        {"one side", {{10, 0.5f, 10, 2, -100, 100}}, {}, 0, false, XWaypointsSimple::SIDE_BLOCKED},
        {"upper lines only", {{10, -2, 10, 2, 1.5f, 3}}, {}, 0, false, XWaypointsSimple::SIDE_BLOCKED},
        {"a hole under a probe", {}, {{14, -1, 16, 1}}, 0, false, XWaypointsSimple::NO_GROUND},
        {"a hole between the probes", {}, {{4, -1, 6, 1}}, 0, false, XWaypointsSimple::CLEAR},
        {"ground check skipped", {}, {{14, -1, 16, 1}}, 0, true, XWaypointsSimple::CLEAR},
        {"a drop deeper than the limit", {}, {}, -3.5f, false, XWaypointsSimple::NO_GROUND},
        {"a drop within the limit", {}, {}, -2.9f, false, XWaypointsSimple::CLEAR},
    };
    for (const Case& c : cases) {
        world->walls.clear();
        world->holes.clear();
        world->queries.clear();
        for (const Wall& w : c.walls)
            world->AddWall(w.ax, w.ay, w.bx, w.by, XCollidable::SHAPE_BOX, w.bottom, w.top);
        for (const auto& h : c.holes)
            world->AddHole(h[0], h[1], h[2], h[3]);
        if (c.floorHeight != 0)
            world->AddFloor(14, -1, 16, 1, c.floorHeight);
        const uint32_t probes = list->GetGroundProbeCount();
        EXPECT_EQ(list->TestClearance(Vec3(0, 0, 0), Vec3(20, 0, 0), nullptr, c.skipGround), c.code) << c.what;
        // The sight lines stop at the first that is blocked; the probes at 20 and 5 units from
        // the far end run only when all five are clear.
        const size_t lines = c.code == XWaypointsSimple::CENTRE_BLOCKED ? 1 : (c.code == XWaypointsSimple::SIDE_BLOCKED ? 0 : 5);
        if (lines) {
            EXPECT_EQ(world->queries.size(), lines) << c.what;
        }
        const bool probed = lines == 5 && !c.skipGround;
        EXPECT_EQ(list->GetGroundProbeCount() - probes, probed ? 2u : 0u) << c.what;
        for (const auto& query : world->queries)
            EXPECT_EQ(query.mask, XWaypointsSimple::kSightGroupMask) << c.what;
    }
    // The five lines, a unit up: centre, then the upper pair, then the side pair.
    world->walls.clear();
    world->holes.clear();
    world->queries.clear();
    ASSERT_EQ(list->TestClearance(Vec3(0, 0, 0), Vec3(20, 0, 0), nullptr, false), XWaypointsSimple::CLEAR);
    const Vec3 starts[] = {{0, 0, 1}, {0, -1, 2}, {0, 1, 2}, {0, -1, 1}, {0, 1, 1}};
    ASSERT_EQ(world->queries.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(world->queries[i].from.y, starts[i].y, 1e-5f) << i;
        EXPECT_NEAR(world->queries[i].from.z, starts[i].z, 1e-5f) << i;
        EXPECT_NEAR(world->queries[i].to.x, 20.0f, 1e-5f) << i;
    }
    // Without "Waypoint.Require Ground" no probe runs.
    ASSERT_TRUE(list->SetTraitText("Waypoint.Require Ground", "false"));
    world->AddHole(-100, -100, 100, 100);
    EXPECT_EQ(list->TestClearance(Vec3(0, 0, 0), Vec3(20, 0, 0), nullptr, false), XWaypointsSimple::CLEAR);
}

TEST_F(WaypointLists, AFloorCheckIncrementOfZeroOrLessStillEnds)
{
    for (const char* increment : {"0", "-5", "nan", "1e-30"}) {
        ASSERT_TRUE(list->SetTraitText("Waypoint.Floor Check Increment", increment));
        world->holes.clear();
        const uint32_t before = list->GetGroundProbeCount();
        EXPECT_EQ(list->TestClearance(Vec3(0, 0, 0), Vec3(20, 0, 0), nullptr, false), XWaypointsSimple::CLEAR)
            << increment;
        const uint32_t probes = list->GetGroundProbeCount() - before;
        EXPECT_GE(probes, 2u) << increment;
        EXPECT_LE(probes, static_cast<uint32_t>(XWaypointsSimple::kMaxGroundProbes)) << increment;
        // Probes that close together find a narrow hole.
        world->AddHole(9.9f, -1, 10.1f, 1);
        EXPECT_EQ(list->TestClearance(Vec3(0, 0, 0), Vec3(20, 0, 0), nullptr, false), XWaypointsSimple::NO_GROUND)
            << increment;
    }
    // A segment of no length probes its one point.
    const uint32_t before = list->GetGroundProbeCount();
    list->TestClearance(Vec3(50, 50, 0), Vec3(50, 50, 0), nullptr, false);
    EXPECT_EQ(list->GetGroundProbeCount() - before, 1u);
}

TEST_F(WaypointLists, TheClosestReachableWaypoint)
{
    // 0 is nearest but behind a wall; 2 is nearer than 1.
    Build({{3, 0, 0}, {0, 8, 0}, {0, -6, 0}}, {});
    world->AddWall(1.5f, -1, 1.5f, 1);
    EXPECT_EQ(list->FindClosestReachableWaypoint(Vec3(), nullptr, false, 50.0f), 2);
    // Candidates lie strictly within the limit: 1 (64 away squared) is not one.
    EXPECT_EQ(list->FindClosestReachableWaypoint(Vec3(), nullptr, false, 36.0f), -1);
    EXPECT_EQ(list->FindClosestReachableWaypoint(Vec3(), nullptr, false, 64.5f), 2);
    // The nearest waypoint counts whatever the limit when it is in clear view.
    world->walls.clear();
    EXPECT_EQ(list->FindClosestReachableWaypoint(Vec3(), nullptr, false, 1.0f), 0);
    XWaypointsSimple empty;
    EXPECT_EQ(empty.FindClosestReachableWaypoint(Vec3(), nullptr, false), -1);
    EXPECT_EQ(list->FindNearestWaypoint(Vec3(0, 7, 0)), 1);
    EXPECT_EQ(list->FindFarthestWaypoint(Vec3()), 1);
}

TEST_F(WaypointLists, AnObjectsOwnCollidableDoesNotBlockItsSightLines)
{
    Build({{10, 0, 0}}, {});
    XPlacedObjectMesh* mover = new XPlacedObjectMesh;
    mover->SetName("Mover");
    area.AddChild(mover);
    XCollidable* own = world->AddWall(5, -3, 5, 3, XCollidable::SHAPE_BOX, -100, 100, mover);
    EXPECT_EQ(list->TestClearance(Vec3(), Vec3(10, 0, 0), nullptr, false), XWaypointsSimple::CENTRE_BLOCKED);
    EXPECT_EQ(list->TestClearance(Vec3(), Vec3(10, 0, 0), own, false), XWaypointsSimple::CLEAR);
    // Only a placed mesh object's collidable is looked through.
    XPlacedObject* plain = new XPlacedObject;
    area.AddChild(plain);
    world->walls.clear();
    XCollidable* other = world->AddWall(5, -3, 5, 3, XCollidable::SHAPE_BOX, -100, 100, plain);
    EXPECT_EQ(list->TestClearance(Vec3(), Vec3(10, 0, 0), other, false), XWaypointsSimple::CENTRE_BLOCKED);
}

TEST_F(WaypointLists, RoutesAreComputedOnceAndCutFromTheCache)
{
    // 0 - 1 - 2 - 3 along X, and 1 - 4 - 2 round about.
    Build({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {15, 10, 0}}, {{0, 1}, {1, 2}, {2, 3}, {1, 4}, {4, 2}});
    ASSERT_TRUE(list->ComputePath(0, 3));
    EXPECT_EQ(Route(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list->NextWaypointOnPath(0, 3), 1);
    // Asked again for the same pair, the route comes from the cache even though the links went.
    TArray<XWaypointSimple>& w = list->GetWaypoints();
    const TArray<uint16_t> kept = w[1].connections;
    w[1].connections.RemoveAll();
    ASSERT_TRUE(list->ComputePath(0, 3));
    EXPECT_EQ(Route(), (std::vector<int>{0, 1, 2, 3}));
    // Two waypoints on the cached route: cut, and turned round when needed.
    ASSERT_TRUE(list->ComputePath(2, 1));
    EXPECT_EQ(Route(), (std::vector<int>{2, 1}));
    EXPECT_EQ(list->GetCachedStart(), 2);
    EXPECT_EQ(list->GetCachedGoal(), 1);
    // The start is the goal: the route is that waypoint alone, and its keys say so.
    ASSERT_TRUE(list->ComputePath(3, 3));
    EXPECT_EQ(Route(), (std::vector<int>{3}));
    EXPECT_EQ(list->NextWaypointOnPath(3, 3), -1);
    w[1].connections = kept;
    ASSERT_TRUE(list->ComputePath(2, 1));
    EXPECT_EQ(Route(), (std::vector<int>{2, 1}));
    // Out of the list: refused.
    EXPECT_FALSE(list->ComputePath(0, 9));
    EXPECT_FALSE(list->ComputePath(-1, 0));
}

TEST_F(WaypointLists, AFailedRouteLeavesNothingAndNeverLoops)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> links;   // one way: first lists second
    };
    const Case cases[] = {
        {"an island", {{0, 1}, {1, 0}, {2, 3}, {3, 2}}},
        // The goal's distance reaches the start over 3 -> 2 -> 0, but the start lists nothing
        // with a distance: the walk from it has nowhere to go.
        {"no finite neighbour", {{3, 2}, {2, 0}, {0, 1}}},
        {"links that name no waypoint", {{3, 2}, {2, 0}, {0, 9}}},
    };
    for (const Case& c : cases) {
        XWaypointsSimple lone;
        TArray<XWaypointSimple>& w = lone.GetWaypoints();
        for (int i = 0; i < 4; ++i)
            w.AddZeroed()->position = XPlacement(Vec3(10.0f * i, 0, 0));
        for (auto [from, to] : c.links)
            w[from].connections.Add(static_cast<uint16_t>(to));
        w[0].connections.Add(0xFFFF);
        ASSERT_TRUE(lone.ComputePath(1, 1));
        EXPECT_FALSE(lone.ComputePath(0, 3)) << c.what;
        EXPECT_TRUE(lone.GetCachedPath().IsEmpty()) << c.what;
        EXPECT_EQ(lone.GetCachedStart(), -1) << c.what;
        EXPECT_EQ(lone.NextWaypointOnPath(0, 3), -1) << c.what;
        // The pair whose route was lost is computed again, not answered from an empty cache.
        EXPECT_TRUE(lone.ComputePath(1, 1)) << c.what;
        EXPECT_EQ(lone.GetCachedPath().GetCount(), 1) << c.what;
    }
}

TEST_F(WaypointLists, TheNextPointOnTheWay)
{
    ASSERT_TRUE(list->SetTraitText("Waypoint.Radius.Passable.Min", "0"));
    // A wall across the straight way; the waypoints go round below it.
    Build({{0, -10, 0}, {20, -10, 0}, {40, -10, 0}}, {{0, 1}, {1, 2}});
    const Vec3 from(0, 0, 0), to(40, 0, 0);
    Vec3 out(7, 7, 7);
    int goal = 5;
    // Disabled lists (the default) answer nothing and write nothing.
    EXPECT_EQ(list->FindPath(out, from, to, 1.0f, nullptr, &goal), XWaypointsSimple::NO_ROUTE);
    EXPECT_EQ(out, Vec3(7, 7, 7));
    EXPECT_EQ(goal, 5);
    ASSERT_TRUE(list->SetTraitText("Waypoint.Connectivity.None", "false"));

    EXPECT_EQ(list->FindPath(out, from, to, 1.0f, nullptr, &goal), XWaypointsSimple::STRAIGHT_TO_GOAL);
    EXPECT_EQ(out, to);
    EXPECT_EQ(goal, -1);

    world->AddWall(20, -5, 20, 5);
    EXPECT_EQ(list->FindPath(out, from, to, 1.0f, nullptr, &goal), XWaypointsSimple::TO_NEXT_WAYPOINT);
    EXPECT_EQ(out, list->GetWorldPosition(1));
    EXPECT_EQ(goal, 2);

    // The next waypoint is out of sight: first to the nearest one, unless the mover is near it.
    world->AddWall(10, -7, 10, -3);
    EXPECT_EQ(list->FindPath(out, from, to, 1.0f, nullptr, nullptr), XWaypointsSimple::TO_NEAREST_WAYPOINT);
    EXPECT_EQ(out, list->GetWorldPosition(0));
    EXPECT_EQ(list->FindPath(out, from, to, 10.0f, nullptr, nullptr), XWaypointsSimple::TO_NEXT_WAYPOINT);
    EXPECT_EQ(out, list->GetWorldPosition(1));

    // Start and goal nearest the same waypoint: no route, and the mover heads for it.
    world->AddWall(-4, -5, -0.5f, -5);
    EXPECT_EQ(list->FindPath(out, from, Vec3(-3, -10, 0), 1.0f, nullptr, &goal), XWaypointsSimple::NO_ROUTE);
    EXPECT_EQ(out, list->GetWorldPosition(0));
    EXPECT_EQ(goal, 0);

    // Nothing in reach of the mover: it stays where it is.
    world->AddWall(-100, 400, 100, 400);
    EXPECT_EQ(list->FindPath(out, Vec3(0, 500, 0), to, 1.0f, nullptr, &goal), XWaypointsSimple::NO_ROUTE);
    EXPECT_EQ(out, Vec3(0, 500, 0));
}

TEST_F(WaypointLists, ASearchNestedInAnotherKeepsTheOuterCandidates)
{
    struct Nesting : FlatWorldSceneGraph {
        XWaypointsSimple* other = nullptr;
        int inner = -2;
        bool LineOfSight(const XRay& ray, const XLineOfSightFilter& filter, XCollidable** out) override
        {
            // On the outer search's second line: the first candidate's test.
            if (other && queries.size() == 1)
                inner = std::exchange(other, nullptr)->FindClosestReachableWaypoint(Vec3(), nullptr, true);
            return FlatWorldSceneGraph::LineOfSight(ray, filter, out);
        }
    };
    auto* nesting = new Nesting;
    scene.SetSceneGraph(nesting);
    Build({{3, 0, 0}, {0, 8, 0}, {0, -6, 0}}, {});
    nesting->AddWall(1.5f, -1, 1.5f, 1);
    XWaypointsSimple other;
    other.GetWaypoints().AddZeroed()->position = XPlacement(Vec3(0, 900, 0));
    nesting->other = &other;
    EXPECT_EQ(list->FindClosestReachableWaypoint(Vec3(), nullptr, true, 50.0f), 2);
    EXPECT_EQ(nesting->inner, 0);
}

TEST_F(WaypointLists, FollowersLoseTheListWhenItGoesAndScriptsFindTheirWaypoint)
{
    Build({{10, 0, 0}, {0, 20, 0}}, {});
    XPlacedObjectMesh* follower = new XPlacedObjectMesh;
    follower->SetName("Follower");
    area.AddChild(follower);
    ASSERT_TRUE(follower->SetTraitText("Waypoint.Object.Waypoints", "Route"));
    follower->SetWaypoints(nullptr);
    ASSERT_EQ(follower->GetWaypointSet(), list);
    XPlacedObject* plain = new XPlacedObject;
    area.AddChild(plain);
    ASSERT_TRUE(plain->SetTraitText("Waypoint.Object.Waypoints", "Route"));
    plain->SetWaypoints(nullptr);

    // The script function: a placed mesh object that follows a list.
    EXPECT_EQ(XWaypointsSimple::FindClosestReachableWaypointFor(follower), 0);
    EXPECT_EQ(XWaypointsSimple::FindClosestReachableWaypointFor(plain), -1);
    EXPECT_EQ(XWaypointsSimple::FindClosestReachableWaypointFor(nullptr), -1);

    list->Deactivate();
    EXPECT_EQ(follower->GetWaypointSet(), nullptr);
    EXPECT_EQ(plain->GetWaypointSet(), nullptr);
    EXPECT_EQ(XWaypointsSimple::FindClosestReachableWaypointFor(follower), -1);
}

TEST_F(WaypointLists, ObjectsOfAnAreasObjectManagerFindTheirList)
{
    // As a loaded area holds them: in its object manager, which does not lead up to the area.
    XObjectMgr objects;
    auto* route = new XWaypointsSimple;
    route->SetName("Quay Route");
    objects.AddChild(route);
    auto* follower = new XPlacedObjectMesh;
    objects.AddChild(follower);
    ASSERT_TRUE(follower->SetTraitText("Waypoint.Object.Waypoints", "quay route"));
    follower->SetWaypoints(nullptr);
    EXPECT_EQ(follower->GetWaypointSet(), route);
    route->Deactivate();
    EXPECT_EQ(follower->GetWaypointSet(), nullptr);
}

}  // namespace
