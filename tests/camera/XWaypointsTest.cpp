// Waypoint graphs: path search on hand-built graphs over a flat world of walls, the path store's
// room, clearance codes, queries, editing with link renumbering, and the record with statics.

#include "CameraTestFixture.h"
#include "camera/XPathMover.h"
#include "camera/XWaypoints.h"
#include "core/XFileBuffer.h"
#include "scene/XSceneWin32.h"
#include "support/ExceptionKind.h"
#include "support/FlatWorldSceneGraph.h"
#include "support/TestPathMover.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestMover = TestPathMover;

class WaypointGraphs : public CameraTest {
protected:
    WaypointGraphs()
    {
        m_savedScene = std::exchange(g_pScene, &scene);
        world = new FlatWorldSceneGraph;
        scene.SetSceneGraph(world);
    }
    ~WaypointGraphs() override { g_pScene = m_savedScene; }

    // Waypoints at the points, linked on both ends by the pairs, in pair order.
    void Build(const std::vector<Vec3>& points, const std::vector<std::pair<int, int>>& links)
    {
        TArray<XWaypoint>& waypoints = graph.GetWaypoints();
        for (const Vec3& point : points) {
            XWaypoint* waypoint = waypoints.AddZeroed();
            waypoint->position = XPlacement(point);
        }
        for (auto [a, b] : links) {
            waypoints[a].connections.Add(static_cast<uint16_t>(b));
            waypoints[b].connections.Add(static_cast<uint16_t>(a));
        }
    }
    // The path store as the waypoint indices its points stand at (-1 for any other point).
    std::vector<int> StoredPath() const
    {
        std::vector<int> indices;
        for (int i = 0; i < mover.store.count; ++i) {
            int found = -1;
            for (int w = 0; w < graph.GetCount() && found < 0; ++w) {
                if (graph.GetWaypointPosition(w) == mover.store.points[i])
                    found = w;
            }
            indices.push_back(found);
        }
        return indices;
    }

    XSceneWin32 scene;
    FlatWorldSceneGraph* world = nullptr;   // owned by the scene
    XWaypoints graph;
    TestMover mover;

private:
    XSceneWin32* m_savedScene = nullptr;
};

// Far apart (beyond the 100-unit reach of the start's first linking), so that a mover standing
// on waypoint 0 starts from it alone and the search follows the links.
constexpr float kFar = 200.0f;

TEST_F(WaypointGraphs, TheShortestPathIsStoredFromTheTargetBackToTheStart)
{
    // 0 - 1 - 2 straight, or 0 - 3 - 4 - 2 around.
    Build({{0, 0, 0}, {kFar, 0, 0}, {2 * kFar, 0, 0}, {kFar, kFar, 0}, {2 * kFar, kFar, 0}},
          {{0, 3}, {3, 4}, {4, 2}, {0, 1}, {1, 2}});
    mover.position = Vec3(0, 0, -0.1f);
    const float cost = graph.FindPath(mover, graph.GetWaypointPosition(2), 2);
    EXPECT_FLOAT_EQ(cost, 2 * kFar);
    EXPECT_EQ(StoredPath(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(mover.store.cut);
}

TEST_F(WaypointGraphs, EqualCostsFollowTheFirstLink)
{
    // A diamond: 0 to 2 through 1 or through 3, both the same length.
    for (auto [first, second] : {std::pair{1, 3}, std::pair{3, 1}}) {
        XWaypoints diamond;
        TArray<XWaypoint>& w = diamond.GetWaypoints();
        for (Vec3 p : {Vec3(0, 0, 0), Vec3(kFar, kFar, 0), Vec3(2 * kFar, 0, 0), Vec3(kFar, -kFar, 0)})
            w.AddZeroed()->position = XPlacement(p);
        w[0].connections.Add(static_cast<uint16_t>(first));
        w[0].connections.Add(static_cast<uint16_t>(second));
        for (uint16_t middle : {1, 3}) {
            w[middle].connections.Add(0);
            w[middle].connections.Add(2);
            w[2].connections.Add(middle);
        }
        mover.position = Vec3(0, 0, -0.1f);
        ASSERT_GT(diamond.FindPath(mover, diamond.GetWaypointPosition(2), 2), 0.0f);
        ASSERT_EQ(mover.store.count, 2);
        EXPECT_EQ(mover.store.points[0], diamond.GetWaypointPosition(first)) << first;
        EXPECT_EQ(mover.store.points[1], diamond.GetWaypointPosition(0));
    }
}

TEST_F(WaypointGraphs, AnUnreachableGoalLeavesThePathStoreAlone)
{
    // Two islands: 0 - 1 and 2 - 3.
    Build({{0, 0, 0}, {kFar, 0, 0}, {0, 3 * kFar, 0}, {kFar, 3 * kFar, 0}}, {{0, 1}, {2, 3}});
    graph.Activate();
    EXPECT_FALSE(graph.IsActiveConnected());
    mover.position = Vec3(0, 0, 0);
    mover.store.count = 7;
    EXPECT_EQ(graph.FindPath(mover, graph.GetWaypointPosition(3), 3), -1.0f);
    EXPECT_EQ(mover.store.count, 7);
    // A goal waypoint that names none of the graph is refused the same way.
    EXPECT_EQ(graph.FindPath(mover, Vec3(), 4), -1.0f);
    EXPECT_EQ(mover.store.count, 7);
    // A goal point in clear view is reached straight from the start, whatever the islands.
    EXPECT_FLOAT_EQ(graph.FindPath(mover, Vec3(0, 3 * kFar, 0), -1), 3 * kFar + XWaypoints::kBeyondRangePenalty);
    EXPECT_EQ(mover.store.count, 0);
}

TEST_F(WaypointGraphs, LinksFromDataThatNameNoWaypointAreSkipped)
{
    Build({{0, 0, 0}, {kFar, 0, 0}, {2 * kFar, 0, 0}}, {{0, 1}, {1, 2}});
    TArray<XWaypoint>& w = graph.GetWaypoints();
    w[0].connections.Add(9);
    w[1].connections.Add(0xFFFF);
    w[1].connections.Add(1);   // itself, as linking produces
    EXPECT_TRUE(graph.IsConnected());
    mover.position = Vec3(0, 0, 0);
    EXPECT_FLOAT_EQ(graph.FindPath(mover, graph.GetWaypointPosition(2), 2), 2 * kFar);
    EXPECT_EQ(StoredPath(), (std::vector<int>{1, 0}));
}

TEST_F(WaypointGraphs, ThePathStoreKeepsItsRoomAndSaysWhenAPathIsCut)
{
    struct Case {
        int waypoints;   // a chain; the target is the last, so the path has one point fewer
        int stored;
        bool cut;
    };
    for (const Case c : {Case{50, 49, false}, Case{51, 50, false}, Case{52, 50, true}, Case{80, 50, true}}) {
        XWaypoints chain;
        TArray<XWaypoint>& w = chain.GetWaypoints();
        for (int i = 0; i < c.waypoints; ++i) {
            XWaypoint* waypoint = w.AddZeroed();
            waypoint->position = XPlacement(Vec3(i * kFar, 0, 0));
            if (i > 0) {
                waypoint->connections.Add(static_cast<uint16_t>(i - 1));
                w[i - 1].connections.Add(static_cast<uint16_t>(i));
            }
        }
        mover.position = Vec3(0, 0, 0);
        const int target = c.waypoints - 1;
        EXPECT_FLOAT_EQ(chain.FindPath(mover, chain.GetWaypointPosition(target), target), target * kFar);
        ASSERT_EQ(mover.store.count, c.stored) << c.waypoints;
        EXPECT_EQ(mover.store.cut, c.cut) << c.waypoints;
        // The part kept is the one the mover walks first: waypoint 0 at the end, then on.
        for (int i = 0; i < c.stored; ++i)
            EXPECT_EQ(mover.store.points[c.stored - 1 - i], chain.GetWaypointPosition(i)) << c.waypoints;
    }
}

TEST_F(WaypointGraphs, TheGoalPointIsReachedStraightAtTheCostOfItsClearance)
{
    struct Case {
        const char* what;
        Vec3 goal;
        std::vector<std::array<float, 4>> walls;
        float cost;   // -1: no path
    };
    const Case cases[] = {
        {"clear", {30, 40, 0}, {}, 50.0f},
        {"one side blocked", {40, 0, 0}, {{10, 0.5f, 10, 2}}, 40.0f + 30.0f},
        {"both sides blocked", {40, 0, 0}, {{10, 0.5f, 10, 2}, {12, -0.5f, 12, -2}}, -1.0f},
        {"centre blocked", {40, 0, 0}, {{10, -0.2f, 10, 0.2f}}, -1.0f},
        {"beyond 100", {150, 0, 0}, {}, 150.0f + 60.0f},
        {"beyond 100, one side blocked", {150, 0, 0}, {{10, 0.5f, 10, 2}}, 150.0f + 90.0f},
    };
    for (const Case& c : cases) {
        world->walls.clear();
        for (const auto& wall : c.walls)
            world->AddWall(wall[0], wall[1], wall[2], wall[3]);
        XWaypoints empty;
        mover.position = Vec3(0, 0, 0);
        mover.store.count = 3;
        const float cost = empty.FindPath(mover, c.goal);
        EXPECT_FLOAT_EQ(cost, c.cost) << c.what;
        EXPECT_EQ(mover.store.count, c.cost < 0 ? 3 : 0) << c.what;
    }
}

TEST_F(WaypointGraphs, AWallBetweenStartAndGoalIsWalkedAroundThroughTheGraph)
{
    graph.SetPassableRadius(0.0f);
    world->AddWall(20, -9, 20, 10);
    // Around the wall's lower end, or farther round its upper end.
    Build({{5, -20, 0}, {30, -15, 0}, {10, 25, 0}, {30, 25, 0}}, {{0, 1}, {2, 3}});
    mover.position = Vec3(0, 0, 0);
    const float cost = graph.FindPath(mover, Vec3(40, 0, 0));
    // The start sees waypoint 1 past the wall's end and goes straight to it.
    const float toOne = std::sqrt(30.0f * 30.0f + 15.0f * 15.0f), oneToGoal = std::sqrt(10.0f * 10.0f + 15.0f * 15.0f);
    EXPECT_FLOAT_EQ(cost, toOne + oneToGoal);
    EXPECT_EQ(StoredPath(), (std::vector<int>{1}));
}

TEST_F(WaypointGraphs, HeightsAddNoCost)
{
    Build({{0, 0, 0}, {10, 0, 50}}, {{0, 1}});
    EXPECT_FLOAT_EQ(graph.HorizontalDistance(0, 1), 10.0f);
    // The graph's own placement moves every waypoint with it until its update resets it.
    ASSERT_TRUE(graph.SetTraitText("Position.Placement", "(5 5 5) (0 0 0) (1 1 1)"));
    EXPECT_EQ(graph.GetWaypointPosition(1), Vec3(15, 5, 55));
    graph.Update();
    EXPECT_EQ(graph.GetWaypointPosition(1), Vec3(10, 0, 50));
}

TEST_F(WaypointGraphs, ClearanceCodesAndTheirQueries)
{
    struct Case {
        float radius;
        std::vector<std::array<float, 4>> walls;
        float limitSq;
        int code;
        size_t queries;
    };
    const Case cases[] = {
        {1.0f, {}, FLT_MAX, XWaypoints::CLEAR, 3},
        {0.0f, {}, FLT_MAX, XWaypoints::CLEAR, 1},
        {1.0f, {{10, 0.5f, 10, 2}}, FLT_MAX, XWaypoints::ONE_SIDE_BLOCKED, 3},
        {0.0f, {{10, 0.5f, 10, 2}}, FLT_MAX, XWaypoints::CLEAR, 1},
        {1.0f, {{10, -2, 10, 2}}, FLT_MAX, XWaypoints::CENTRE_BLOCKED, 1},
        {1.0f, {{10, 0.5f, 10, 2}, {11, -0.5f, 11, -2}}, FLT_MAX, XWaypoints::BOTH_SIDES_BLOCKED, 3},
        {1.0f, {}, 399.0f, XWaypoints::BEYOND_RANGE, 0},
        {1.0f, {}, 400.0f, XWaypoints::CLEAR, 3},
    };
    for (const Case& c : cases) {
        world->walls.clear();
        world->queries.clear();
        for (const auto& wall : c.walls)
            world->AddWall(wall[0], wall[1], wall[2], wall[3]);
        graph.SetPassableRadius(c.radius);
        XCollidable* hit = reinterpret_cast<XCollidable*>(&graph);   // overwritten
        const uint32_t before = graph.GetSegmentQueryCount();
        EXPECT_EQ(graph.TestClearance(Vec3(0, 0, 0), Vec3(20, 0, 3), nullptr, nullptr, c.limitSq, &hit), c.code);
        EXPECT_EQ(world->queries.size(), c.queries);
        EXPECT_EQ(graph.GetSegmentQueryCount() - before, c.queries);
        EXPECT_EQ(hit == nullptr, c.code == XWaypoints::CLEAR || c.code == XWaypoints::BEYOND_RANGE);
        for (const auto& query : world->queries)
            EXPECT_EQ(query.mask, XWaypoints::kSightGroupMask);
    }
    // The lines run half a unit up; the side lines start a radius along the way, a radius aside.
    ASSERT_EQ(world->queries.size(), 3u);
    EXPECT_EQ(world->queries[0].from, Vec3(0, 0, 0.5f));
    EXPECT_EQ(world->queries[0].to, Vec3(20, 0, 3.5f));
    // A sloping line's side offset is shorter by its horizontal share.
    const float aside = 20.0f / std::sqrt(20.0f * 20.0f + 3.0f * 3.0f);
    EXPECT_NEAR(world->queries[1].from.y, -aside, 1e-5f);
    EXPECT_NEAR(world->queries[2].from.y, aside, 1e-5f);
    EXPECT_GT(world->queries[1].from.x, 0.9f);
    // Collidables in an ignore list do not block.
    world->walls.clear();
    TArray<XCollidable*> ignored;
    ignored.Add(world->AddWall(10, -2, 10, 2));
    EXPECT_EQ(graph.TestClearance(Vec3(0, 0, 0), Vec3(20, 0, 0), nullptr, &ignored, FLT_MAX, nullptr), XWaypoints::CLEAR);
}

TEST_F(WaypointGraphs, NearestFarthestAndSortedQueries)
{
    XWaypoints empty;
    EXPECT_EQ(empty.FindNearestWaypoint(Vec3()), -1);
    EXPECT_EQ(empty.FindFarthestWaypoint(Vec3()), -1);
    Build({{10, 0, 0}, {-10, 0, 0}, {0, 3, 0}, {0, 0, 40}, {0, -3, 0}}, {});
    EXPECT_EQ(graph.FindNearestWaypoint(Vec3()), 2);   // 2 and 4 tie: the lower index
    EXPECT_EQ(graph.FindNearestWaypoint(Vec3(), 8.99f), -1);
    TArray<int> excluded;
    excluded.Add(2);
    EXPECT_EQ(graph.FindNearestWaypointExcluding(Vec3(), excluded), 4);
    EXPECT_EQ(graph.FindFarthestWaypoint(Vec3()), 3);
    XWaypoints single;
    single.GetWaypoints().AddZeroed()->position = XPlacement(Vec3(1, 1, 1));
    EXPECT_EQ(single.FindFarthestWaypoint(Vec3(1, 1, 1)), -1);

    // Sorted by horizontal distance: waypoint 3 stands on the point.
    int indices[8] = {};
    int count = 8;
    graph.SortByDistance(Vec3(), indices, count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(indices[0], 3);
    EXPECT_TRUE((indices[1] == 2 && indices[2] == 4) || (indices[1] == 4 && indices[2] == 2));
    EXPECT_TRUE((indices[3] == 0 && indices[4] == 1) || (indices[3] == 1 && indices[4] == 0));
    count = 2;
    graph.SortByDistance(Vec3(), indices, count);
    EXPECT_EQ(count, 1);
    indices[0] = 77;
    count = 0;
    graph.SortByDistance(Vec3(), indices, count);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(indices[0], 77);
}

TEST_F(WaypointGraphs, InsertingAndRemovingRenumbersTheLinks)
{
    // 0 - 1 - 2 - 3, and 3 - 0.
    Build({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    auto links = [&](int i) {
        std::vector<int> out;
        for (uint16_t link : graph.GetWaypoint(i).connections)
            out.push_back(link);
        return out;
    };
    // Inserting before 1: the old 1, 2 and 3 become 2, 3 and 4, and so do the links to them.
    EXPECT_EQ(graph.AddWaypoint(XPlacement(Vec3(50, 500, 0)), 1, nullptr, false), 1);
    ASSERT_EQ(graph.GetCount(), 5);
    EXPECT_EQ(graph.GetWaypointPosition(2), Vec3(100, 0, 0));
    EXPECT_EQ(links(0), (std::vector<int>{2, 4}));
    EXPECT_EQ(links(1), (std::vector<int>{}));
    EXPECT_EQ(links(2), (std::vector<int>{0, 3}));
    EXPECT_EQ(links(4), (std::vector<int>{3, 0}));
    EXPECT_TRUE(graph.IsConnected() == false);   // the new one links to nothing
    // Removing it again gives back the graph as it was.
    graph.RemoveWaypoint(1);
    EXPECT_EQ(links(0), (std::vector<int>{1, 3}));
    EXPECT_EQ(links(1), (std::vector<int>{0, 2}));
    EXPECT_EQ(links(3), (std::vector<int>{2, 0}));
    // Removing 2 drops the links to it and lowers those above it.
    graph.RemoveWaypoint(2);
    EXPECT_EQ(links(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(links(1), (std::vector<int>{0}));
    EXPECT_EQ(links(2), (std::vector<int>{0}));
    graph.RemoveWaypoint(9);   // nothing
    EXPECT_EQ(graph.GetCount(), 3);
}

TEST_F(WaypointGraphs, ConnectingANewWaypointLinksWhatItSeesInReach)
{
    graph.SetPassableRadius(0.0f);
    Build({{0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {100, 0, 0}, {-30, 0, 0}}, {});
    FlatWorldSceneGraph::Collidable* box = world->AddWall(15, 20, 15, 40);   // between the new one and 2
    world->AddWall(-15, -5, -15, 5, XCollidable::SHAPE_TRIANGLE_MESH);      // between it and 4
    TArray<XCollidable*> collected;
    const int added = graph.AddWaypoint(XPlacement(Vec3(30, 30, 0)), -1, &collected, true);
    ASSERT_EQ(added, 5);
    std::vector<int> links;
    for (uint16_t link : graph.GetWaypoint(added).connections)
        links.push_back(link);
    // Itself, 0 (42.4 away) and 1; 2 is behind the box, 3 beyond 45 units, 4 behind the mesh.
    EXPECT_EQ(links, (std::vector<int>{0, 1, 5}));
    EXPECT_TRUE(graph.GetWaypoint(0).connections.Find(5));
    EXPECT_TRUE(graph.GetWaypoint(1).connections.Find(5));
    EXPECT_FALSE(graph.GetWaypoint(2).connections.Find(5));
    ASSERT_EQ(collected.GetCount(), 1);
    EXPECT_EQ(collected[0], box);
}

TEST_F(WaypointGraphs, TheRecordCarriesTheStatics)
{
    Build({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1}, {1, 2}});
    XWaypointStatics* statics = graph.MakeStatics(1);
    ASSERT_NE(statics, nullptr);
    statics->names.Add(XString("Crate1"));
    statics->names.Add(XString("Crate2"));
    graph.SetName("Grid");
    XFileBuffer out;
    graph.Save(out);
    std::string bytes(reinterpret_cast<const char*>(out.GetBuffer()), out.GetPosition());

    XWaypoints loaded;
    XFileBuffer in;
    in.OpenMemory(bytes.data(), bytes.size());
    XFileObjectTyped::LoadFromStream(loaded, in);
    EXPECT_EQ(in.GetRemaining(), 0u);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetWaypointPosition(2), Vec3(7, 8, 9));
    EXPECT_EQ(loaded.GetStatics(0), nullptr);
    ASSERT_NE(loaded.GetStatics(1), nullptr);
    ASSERT_EQ(loaded.GetStatics(1)->names.GetCount(), 2);
    EXPECT_STREQ(loaded.GetStatics(1)->names[1].GetText(), "Crate2");

    // Cut anywhere in the statics block, or with a count larger than what follows, the load fails
    // with the file error.
    for (size_t keep : {bytes.size() - 1, bytes.size() - 9}) {
        std::string shorter = bytes.substr(0, keep);
        XWaypoints broken;
        XFileBuffer cut;
        cut.OpenMemory(shorter.data(), shorter.size());
        EXPECT_EQ(ExceptionKindOf([&] { XFileObjectTyped::LoadFromStream(broken, cut); }), QDV_EXCEPTION_FILE_ERROR);
    }
}

TEST_F(WaypointGraphs, ASearchStartedInsideAnotherOnTheSameGraphIsRefused)
{
    Build({{0, 0, 0}, {kFar, 0, 0}}, {{0, 1}});
    struct Reentering : FlatWorldSceneGraph {
        XWaypoints* graph = nullptr;
        float inner = 0.0f;
        bool LineOfSightExcluding(const XRay& ray, const XExclusionFilter& filter, XCollidable** out) override
        {
            if (graph) {
                XWaypoints* g = std::exchange(graph, nullptr);
                TestMover other;
                other.store.count = 5;
                inner = g->FindPath(other, Vec3(1, 1, 0));
                EXPECT_EQ(other.store.count, 5);
            }
            return FlatWorldSceneGraph::LineOfSightExcluding(ray, filter, out);
        }
    };
    auto* reentering = new Reentering;
    reentering->graph = &graph;
    scene.SetSceneGraph(reentering);
    mover.position = Vec3(0, 0, 0);
    EXPECT_FLOAT_EQ(graph.FindPath(mover, graph.GetWaypointPosition(1), 1), kFar);
    EXPECT_EQ(reentering->inner, -1.0f);
    // Afterwards searches run again.
    EXPECT_FLOAT_EQ(graph.FindPath(mover, graph.GetWaypointPosition(1), 1), kFar);
}

TEST_F(WaypointGraphs, EachSearchOnAGraphFindsWhatItWouldOnAFreshCopy)
{
    // A 3 x 3 grid linked to its eight neighbours, searched again and again while it is edited
    // between searches; each search must match the same one on a graph that has run none.
    std::vector<Vec3> points;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            points.push_back(Vec3(c * kFar, r * kFar, 0));
    std::vector<std::pair<int, int>> links;
    for (int a = 0; a < 9; ++a)
        for (int b = a + 1; b < 9; ++b)
            if (std::abs(a % 3 - b % 3) <= 1 && std::abs(a / 3 - b / 3) <= 1)
                links.push_back({a, b});
    Build(points, links);
    struct Step {
        const char* what;
        void (*edit)(XWaypoints&);
        int start, goal;   // waypoints; a goal of -1 is the point beyond waypoint 8
    };
    const Step steps[] = {
        {"corner to corner", nullptr, 0, 8},
        {"back again", nullptr, 8, 0},
        {"to a point past the graph", nullptr, 0, -1},
        {"the centre moved away", [](XWaypoints& g) { g.GetWaypoints()[4].position = XPlacement(Vec3(9 * kFar, 0, 0)); }, 0, 8},
        {"a waypoint added", [](XWaypoints& g) { g.AddWaypoint(XPlacement(Vec3(kFar, kFar, 0)), -1, nullptr, true); }, 0, 8},
        {"a waypoint removed", [](XWaypoints& g) { g.RemoveWaypoint(1); }, 0, 7},
        {"the graph moved", [](XWaypoints& g) { Mat4 m; m.SetTranslation(Vec3(30, -20, 0)); g.SetTransform(m, false); }, 2, 6},
    };
    for (const Step& step : steps) {
        if (step.edit)
            step.edit(graph);
        const Vec3 goal = step.goal >= 0 ? graph.GetWaypointPosition(step.goal)
                                         : graph.GetWaypointPosition(graph.GetCount() - 1) + Vec3(kFar / 2, 0, 0);
        XWaypoints fresh;
        fresh.GetWaypoints() = graph.GetWaypoints();
        fresh.SetTransform(graph.GetWorldMatrix(), false);
        TestMover again;
        mover.position = again.position = graph.GetWaypointPosition(step.start);
        const float cost = graph.FindPath(mover, goal, step.goal);
        ASSERT_GT(cost, 0.0f) << step.what;
        EXPECT_EQ(cost, fresh.FindPath(again, goal, step.goal)) << step.what;
        ASSERT_EQ(mover.store.count, again.store.count) << step.what;
        for (int i = 0; i < mover.store.count; ++i)
            EXPECT_EQ(mover.store.points[i], again.store.points[i]) << step.what << " point " << i;
    }
}

}  // namespace
