// Shots in flight: 500 shots of mixed guidance (straight, arc, spiral, converging) moved by the
// ammunition manager for 300 frames of 1/30 s, against a plain loop of the same position
// arithmetic over arrays: each shot's own speed, directions, axes, start, range and deviance,
// the definitions' spread figures, the spirals' fixed angle taken at the start (they do not
// turn), and the range and flight-time tests. The plain loop steps every shot by the fixed
// frame and keeps no clock a shot; the engine's shots keep their own last-update time, read the
// definitions' figures as they fly and also test what the plain loop lacks (tracers, bouncing
// shots, malfunctions, fading meshes, dissipation, the party and the scene), so the engine does
// at least the loop's work. "shots" has no scene current, so neither side ray-casts: it
// measures the per-shot cost of the walk over the shots' pool, the step by guidance kind and
// the expiry tests.
// "shots_raycast" makes a scene with its physics world current, and both sides cast each shot's
// segment of the frame with the shots' mask; the world's meshes stand off the shots' paths, so
// no shot hits. The arcs leave their range after about 8 s: both sides stop moving them. The
// goal is within 1.3 times the baseline.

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

// What a plain loop keeps of a shot: the fields its frame reads and writes.
struct PlainShots {
    explicit PlainShots(int count)
        : kind(count), live(count, 1), start(count), centre(count), current(count), previous(count),
          direction(count), startDirection(count), velocity(count), side(count), up(count), speed(count),
          startTime(count), range(count), radius(count), angleCos(count), angleSin(count), deviance(count)
    {
    }
    std::vector<int> kind;
    std::vector<char> live;
    std::vector<Vec3> start, centre, current, previous, direction, startDirection, velocity, side, up;
    std::vector<float> speed, startTime, range, radius, angleCos, angleSin, deviance;
};

// The trajectory figures the shots' definitions give them.
struct PlainDefinition {
    float divergence = 2.0f;
    float convergence = 2.0f;
    float spreadInitial = 1.0f;
    float spreadFinal = 1.0f;
    float spreadMax = 1.0f;
};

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
    const PlainDefinition definitions[4];
    const Vec3 g(0, 0, XGuidanceSystem::kGravityZ);
    for (auto _ : state) {
        // Set up outside the timing, as the engine's shots are spawned and launched.
        state.PauseTiming();
        PlainShots shots(kShots);
        for (int i = 0; i < kShots; ++i) {
            shots.kind[i] = i % 4;
            shots.start[i] = shots.centre[i] = shots.current[i] = Vec3(float(i), 0, 0);
            shots.direction[i] = shots.startDirection[i] = Vec3(0, 1, 0.1f).Normalized();
            shots.speed[i] = 5.0f;
            shots.velocity[i] = shots.direction[i] * shots.speed[i];
            shots.side[i] = Vec3(1, 0, 0);
            shots.up[i] = Cross(shots.side[i], shots.direction[i]).Normalized();
            shots.startTime[i] = 1.0f;
            shots.range[i] = 1000.0f;
            shots.radius[i] = definitions[i % 4].spreadInitial;
            // The spirals do not turn: their angle's cosine and sine are fixed at the start.
            shots.angleCos[i] = std::cos(float(i) * 0.01f);
            shots.angleSin[i] = std::sin(float(i) * 0.01f);
            shots.deviance[i] = 0.2f + 0.2f * float(i % 7) / 7.0f;
        }
        state.ResumeTiming();
        for (int frame = 1; frame <= kFrames; ++frame) {
            const float now = 1.0f + float(frame) * kFrame;
            for (int i = 0; i < kShots; ++i) {
                if (!shots.live[i])
                    continue;
                const int kind = shots.kind[i];
                const PlainDefinition& def = definitions[kind];
                const float age = now - shots.startTime[i];
                const float step = shots.speed[i] * kFrame;
                shots.previous[i] = shots.current[i];
                switch (kind) {
                case 0:
                    shots.current[i] += shots.direction[i] * step;
                    break;
                case 1:
                    shots.current[i] = shots.start[i] + shots.startDirection[i] * (age * shots.speed[i]) + g * (0.5f * age * age);
                    shots.velocity[i] = shots.startDirection[i] * shots.speed[i] + g * age;
                    shots.direction[i] = shots.velocity[i].Normalized();
                    break;
                default: {
                    float& r = shots.radius[i];
                    if (kind == 2) {
                        if (age <= def.divergence) {
                            const float f = age / def.divergence;
                            r = (1.0f - f) * def.spreadInitial + f * def.spreadFinal;
                        }
                    } else if (age <= def.divergence) {
                        const float f = age / def.divergence;
                        const float dev = shots.deviance[i];
                        r = std::sin(dev * 6.0f + age * 10.0f) * r * dev + (1.0f - f) * def.spreadInitial + f * def.spreadMax;
                    } else if (age <= def.divergence + def.convergence) {
                        const float b = (age - def.divergence) / def.convergence;
                        const float dev = shots.deviance[i];
                        r = std::sin(age * (1.0f - b) * 10.0f + dev * 6.0f) * dev * (1.0f - b) * r + b * def.spreadFinal +
                            (1.0f - b) * def.spreadMax;
                    } else {
                        r = def.spreadFinal;
                    }
                    shots.centre[i] += shots.direction[i] * step;
                    shots.current[i] = shots.centre[i] + (shots.side[i] * shots.angleCos[i] + shots.up[i] * shots.angleSin[i]) * r;
                    break;
                }
                }
                const Vec3& from = kind >= 2 ? shots.centre[i] : shots.current[i];
                if ((from - shots.start[i]).LengthSquared() > shots.range[i] * shots.range[i] || age > 15.0f)
                    shots.live[i] = 0;
                if (graph && graph->RaycastSegmentClosest(shots.previous[i], shots.current[i], filter, &hit) && hit.m_object)
                    ++hits;
            }
        }
        benchmark::DoNotOptimize(shots.current[0]);
        benchmark::DoNotOptimize(shots.previous[0]);
        benchmark::DoNotOptimize(shots.velocity[1]);
        state.PauseTiming();
        shots = PlainShots(0);
        state.ResumeTiming();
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
