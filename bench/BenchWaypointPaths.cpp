// Path searches over a waypoint graph of 2,000 waypoints (a 40 x 50 grid, 150 units apart,
// linked to their eight neighbours, a tenth of the waypoints left out as obstacles) between
// fixed pairs of far-apart waypoints: the graph's own search (from the mover's position, so it
// also links its start, against the goal waypoint) against a plain A* over the same adjacency
// written with standard containers (vectors and a priority queue with lazy deletion), the same
// horizontal-distance costs and heuristic. No physics scene: clearance tests answer clear.
// Both expand about the same waypoints; the graph's search also reads every waypoint's position
// and tests its start point's reach against every one of them, which the plain search, starting
// on a waypoint, does not need.

#include "camera/XPathMover.h"
#include "camera/XWaypoints.h"
#include "support/BaselineRatio.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 50;
constexpr float kSpacing = 150.0f;

struct Mover : XPathMover {
    Vec3 position;
    XPathStore store;
    Vec3 GetMoverPosition() const override { return position; }
    XPathStore& GetPathStore() override { return store; }
};

struct Graph {
    std::vector<Vec3> points;
    std::vector<std::vector<int>> links;
    XWaypoints waypoints;
    std::vector<std::pair<int, int>> pairs;
};

Graph& TheGraph()
{
    static Graph* graph = [] {
        auto* g = new Graph;
        std::vector<int> index(kColumns * kRows, -1);
        uint32_t state = 2024;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                state = state * 1664525u + 1013904223u;
                const bool corner = (r == 0 && c == 0) || (r == kRows - 1 && c == kColumns - 1);
                if (!corner && (state >> 16) % 10 == 0)
                    continue;   // an obstacle
                index[r * kColumns + c] = static_cast<int>(g->points.size());
                g->points.push_back(Vec3(c * kSpacing, r * kSpacing, 0.0f));
            }
        }
        g->links.resize(g->points.size());
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const int from = index[r * kColumns + c];
                if (from < 0)
                    continue;
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int rr = r + dr, cc = c + dc;
                        if ((dr || dc) && rr >= 0 && rr < kRows && cc >= 0 && cc < kColumns && index[rr * kColumns + cc] >= 0)
                            g->links[from].push_back(index[rr * kColumns + cc]);
                    }
                }
            }
        }
        TArray<XWaypoint>& w = g->waypoints.GetWaypoints();
        for (size_t i = 0; i < g->points.size(); ++i) {
            XWaypoint* waypoint = w.AddZeroed();
            waypoint->position = XPlacement(g->points[i]);
            for (int link : g->links[i])
                waypoint->connections.Add(static_cast<uint16_t>(link));
        }
        const int n = static_cast<int>(g->points.size());
        g->pairs = {{0, n - 1}, {kColumns - 5, n - kColumns + 3}, {n / 2, 7}, {n - 1, kColumns * 3}};
        return g;
    }();
    return *graph;
}

float Horizontal(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The plain A*: the cost of the path, or -1.
float PlainAStar(const Graph& g, int start, int goal, std::vector<int>& path)
{
    const size_t n = g.points.size();
    std::vector<float> cost(n, INFINITY);
    std::vector<int> parent(n, -1);
    std::vector<char> closed(n, 0);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    cost[start] = 0.0f;
    open.push({Horizontal(g.points[start], g.points[goal]), start});
    while (!open.empty()) {
        const int at = open.top().second;
        open.pop();
        if (closed[at])
            continue;
        if (at == goal) {
            path.clear();
            for (int p = parent[at]; p >= 0; p = parent[p])
                path.push_back(p);
            return cost[at];
        }
        closed[at] = 1;
        for (int k : g.links[at]) {
            const float c = cost[at] + Horizontal(g.points[at], g.points[k]);
            if (c < cost[k]) {
                cost[k] = c;
                parent[k] = at;
                open.push({c + Horizontal(g.points[k], g.points[goal]), k});
            }
        }
    }
    return -1.0f;
}

void EngineSearch(benchmark::State& state)
{
    Graph& g = TheGraph();
    Mover mover;
    std::vector<int> path;
    for (auto [start, goal] : g.pairs) {
        mover.position = g.points[start];
        const float engine = g.waypoints.FindPath(mover, g.points[goal], goal);
        if (std::fabs(engine - PlainAStar(g, start, goal, path)) > 0.01f * engine) {
            state.SkipWithError("the two searches disagree on a path's cost");
            return;
        }
    }
    float total = 0.0f;
    for (auto _ : state) {
        for (auto [start, goal] : g.pairs) {
            mover.position = g.points[start];
            total += g.waypoints.FindPath(mover, g.points[goal], goal);
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(mover.store.count);
    }
}
BENCHMARK(EngineSearch)->Name("waypoint_paths/engine");

void PlainSearch(benchmark::State& state)
{
    const Graph& g = TheGraph();
    std::vector<int> path;
    float total = 0.0f;
    for (auto _ : state) {
        for (auto [start, goal] : g.pairs)
            total += PlainAStar(g, start, goal, path);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(path.data());
    }
}
BENCHMARK(PlainSearch)->Name("waypoint_paths/baseline");

}  // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
