// One splash over a scene of 1,000 placed meshes with destructibles, 100 of them in range:
// the splash action (gathering the victims by handle, then damaging each through its damage
// entry) against a plain loop over the same positions making the same distance tests and
// making the same sight queries in the same physics world, taking the same health off a float
// each.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/items/XDestructibleActions.h"
#include "game/items/XItemTypes.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectRegistry.h"
#include "physics/XSceneGraph.h"
#include "scene/XDestructible.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"
#include "support/BaselineRatio.h"
#include "support/PhysicsRunning.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 1000;
constexpr int kInRange = 100;
constexpr float kRange = 5.0f;
constexpr float kDamage = 1e-6f;

// Object i stands in range for the first 100, well outside it for the rest.
Vec3 PositionOf(int i)
{
    const float angle = static_cast<float>(i) * 0.618f;
    const float radius = i < kInRange ? 0.5f + 4.0f * static_cast<float>(i) / kInRange : 10.0f + static_cast<float>(i % 50);
    return Vec3{radius * std::cos(angle), radius * std::sin(angle), 0.0f};
}

struct World {
    World()
    {
        RegisterObjectModelTypes();
        RegisterSceneTypes();
        RegisterItemTypes();
        g_pEngineClocks = &clocks;
        g_pScene = &scene;
        for (int i = 0; i < kObjects; ++i) {
            auto* mesh = new XPlacedObjectMesh();
            mesh->SetPosition(PositionOf(i), true);
            auto* destructible = new XDestructible();
            destructible->SetStartHealth(1000000000);
            mesh->AddDestructible(destructible);
            scene.GetWorldSpawnMgr().AddChild(mesh);
        }
        centre.SetPosition(Vec3{}, true);
        splash.Set(kDamage, kRange, 0.0f);
    }
    ~World()
    {
        g_pScene = nullptr;
        g_pEngineClocks = nullptr;
    }

    XObjectRegistry::Scope registry;
    PhysicsRunning physics;
    XEngineClocks clocks;
    XSceneWin32 scene;
    XPlacedObjectMesh centre;
    XDestructibleActionSplashDamage splash;
};

void Splash(benchmark::State& state)
{
    auto world = std::make_unique<World>();
    if (!world->scene.GetSceneGraph())
        state.SkipWithError("no physics world");
    for (auto _ : state)
        world->splash.Execute(&world->centre, nullptr, nullptr, nullptr);
}

void PlainLoop(benchmark::State& state)
{
    auto world = std::make_unique<World>();
    XSceneGraph* graph = world->scene.GetSceneGraph();
    XLineOfSightFilter filter;
    filter.groupMask = 0x936;
    const Vec3 end{0.0f, 0.0f, 0.5f};
    std::vector<Vec3> positions;
    std::vector<float> health(kObjects, 1e9f);
    for (int i = 0; i < kObjects; ++i)
        positions.push_back(PositionOf(i));
    const Vec3 centre{};
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            const Vec3 d = centre - positions[i];
            if (d.LengthSquared() >= kRange * kRange)
                continue;
            if (graph && !graph->RayCastBetween(positions[i] + end, end, filter, nullptr))
                continue;
            health[i] -= (1.0f - d.Length() / kRange) * kDamage;
        }
        benchmark::DoNotOptimize(health.data());
    }
}

BENCHMARK(Splash)->Name("splash_damage/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Name("splash_damage/baseline")->Unit(benchmark::kMicrosecond);

}  // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
