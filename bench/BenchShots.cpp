// Shots in flight: 500 shots of mixed guidance (straight, arc, spiral, converging) moved by the
// ammunition manager for 300 frames of 1/30 s, against a plain loop of the same position
// arithmetic over arrays. "shots" has no scene current, so neither side ray-casts: it measures
// the per-shot cost of the list walk, the virtual guidance step and the expiry tests.
// "shots_raycast" makes a scene with its physics world current, and both sides cast each shot's
// segment of the frame with the shots' mask; the world's meshes stand off the shots' paths, so
// no shot hits. The arcs leave their range after about 8 s: the engine drops them, the plain
// loop moves them on. The goal is within 1.3 times the baseline.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/items/XItemAmmo.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectRegistry.h"
#include "physics/XSceneGraph.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"
#include "support/BaselineRatio.h"
#include "support/PhysicsRunning.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kShots = 500;
constexpr int kFrames = 300;
constexpr float kFrame = 1.0f / 30.0f;
const char* const kKinds[] = {"Linear", "Parabolic", "Radial", "Converging"};

struct Definitions {
    Definitions()
    {
        for (int i = 0; i < 4; ++i) {
            ammo[i].SetTraitText("Ammo.Velocity", "5");
            ammo[i].SetTraitText("Ammo.Range", "1000");
            ammo[i].SetTraitText("Trajectory.Type", kKinds[i]);
            ammo[i].SetTraitText("Trajectory.Divergence Time", "2");
            ammo[i].SetTraitText("Trajectory.Convergence Time", "2");
        }
    }
    XItemAmmo ammo[4];
};

// A current scene with 200 meshes on the far side of x = 0 from every shot's path.
struct World {
    World()
    {
        RegisterObjectModelTypes();
        RegisterSceneTypes();
        g_pScene = &scene;
        for (int i = 0; i < 200; ++i) {
            auto* mesh = new XPlacedObjectMesh();
            mesh->SetPosition(Vec3(-20.0f - float(i % 10) * 5.0f, float(i / 10) * 5.0f, 0.0f), true);
            scene.GetWorldSpawnMgr().AddChild(mesh);
        }
    }
    ~World() { g_pScene = nullptr; }

    PhysicsRunning physics;
    XSceneWin32 scene;
};

void ShotsEngine(benchmark::State& state, bool rays)
{
    Definitions definitions;
    XEngineClocks clocks;
    g_pEngineClocks = &clocks;
    XObjectRegistry::Scope registry;
    std::unique_ptr<World> world;
    if (rays) {
        world = std::make_unique<World>();
        if (!world->scene.GetSceneGraph())
            state.SkipWithError("no physics world");
    }
    for (auto _ : state) {
        state.PauseTiming();
        clocks.m_fGameTime = 1.0f;
        XAmmunitionMgr mgr;
        for (int i = 0; i < kShots; ++i) {
            XAmmunition* shot = mgr.Spawn(definitions.ammo[i % 4], -1, float(i) * 0.01f);
            shot->Launch(nullptr, Vec3(float(i), 0, 0), Vec3(float(i), 1, 0.1f), nullptr, nullptr, 0.0f, false);
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            clocks.m_fGameTime += kFrame;
            mgr.Update();
        }
        benchmark::DoNotOptimize(mgr.GetShot(0)->GetGuidance()->GetCurrentPosition());
        state.PauseTiming();
        mgr.Clear();
        state.ResumeTiming();
    }
    world.reset();
    g_pEngineClocks = nullptr;
}

void ShotsBaseline(benchmark::State& state, bool rays)
{
    XObjectRegistry::Scope registry;
    std::unique_ptr<World> world;
    XSceneGraph* graph = nullptr;
    if (rays) {
        world = std::make_unique<World>();
        graph = world->scene.GetSceneGraph();
    }
    XRayFilter filter;
    filter.groupMask = XAmmunition::kShotMask;
    XRayHit hit;
    int hits = 0;
    for (auto _ : state) {
        std::vector<Vec3> start(kShots), centre(kShots), current(kShots), previous(kShots);
        std::vector<Vec3> velocity(kShots), heading(kShots);
        std::vector<float> radius(kShots, 0.0f), angle(kShots);
        for (int i = 0; i < kShots; ++i) {
            start[i] = centre[i] = current[i] = Vec3(float(i), 0, 0);
            angle[i] = float(i) * 0.01f;
        }
        const Vec3 dir = Vec3(0, 1, 0.1f).Normalized();
        for (int frame = 1; frame <= kFrames; ++frame) {
            const float t = float(frame) * kFrame;
            for (int i = 0; i < kShots; ++i) {
                previous[i] = current[i];
                switch (i % 4) {
                case 0:
                    current[i] += dir * (5.0f * kFrame);
                    break;
                case 1: {
                    current[i] = start[i] + dir * (5.0f * t) + Vec3(0, 0, -32.1522331f) * (0.5f * t * t);
                    velocity[i] = dir * 5.0f + Vec3(0, 0, -32.1522331f) * t;
                    heading[i] = velocity[i].Normalized();
                    break;
                }
                default:
                    if (t <= 2.0f) {
                        const float f = t / 2.0f;
                        radius[i] = i % 4 == 2 ? (1.0f - f) * 1.0f + f * 1.0f
                                               : std::sin(0.3f * 6.0f + t * 10.0f) * radius[i] * 0.3f + (1.0f - f) + f;
                    } else if (i % 4 == 3) {
                        radius[i] = t <= 4.0f ? std::sin(t * 0.5f * 10.0f + 1.8f) * 0.3f * 0.5f * radius[i] + 1.0f : 1.0f;
                    }
                    centre[i] += dir * (5.0f * kFrame);
                    current[i] = centre[i] + (Vec3(1, 0, 0) * std::cos(angle[i]) + Vec3(0, 0, 1) * std::sin(angle[i])) * radius[i];
                    break;
                }
                const Vec3& from = (i % 4) >= 2 ? centre[i] : current[i];
                if ((from - start[i]).LengthSquared() > 1000.0f * 1000.0f || t > 15.0f)
                    radius[i] = -1.0f;
                if (graph && graph->RaycastSegmentClosest(previous[i], current[i], filter, &hit) && hit.m_object)
                    ++hits;
            }
        }
        benchmark::DoNotOptimize(current[0]);
        benchmark::DoNotOptimize(previous[0]);
        benchmark::DoNotOptimize(heading[1]);
    }
    // The same segments as the shots': none may hit, or the engine's shots would end there.
    if (hits > 0)
        state.SkipWithError("a ray hit the world");
}

}  // namespace

BENCHMARK_CAPTURE(ShotsEngine, plain, false)->Name("shots/engine")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ShotsBaseline, plain, false)->Name("shots/baseline")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ShotsEngine, rays, true)->Name("shots_raycast/engine")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ShotsBaseline, rays, true)
    ->Name("shots_raycast/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
