// Humanoids walking and turning through their own controller moves: 32 humanoids on a ground
// slab for 600 frames of 1/30 s, each turning its facing and stepping forward through the
// actor's controller transform (gravity, the move, the ground contact), against the same
// controller moves called directly. The engine's frame is advanced as the game's frame advances
// it (game time and the frame number), so the humanoids take their gravity every frame. The
// baseline keeps a fall velocity of its own for each controller, adds a frame's gravity to it
// every frame, moves by the step and the fall, and stops the fall on a contact below. The goal
// is within 1.5 times the baseline.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XHumanoid.h"
#include "objects/XObjectRegistry.h"
#include "physics/XCharacterControllerPhysX.h"
#include "physics/XCollidableOwner.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XPhysXSystem.h"
#include "physics/XSceneGraphPhysX.h"
#include "support/BaselineRatio.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kHumanoids = 32;
constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kGravity = -32.152233f;

struct NoOwner : XCollidableOwner {
    XPlacedObject* GetPlacedObject() override { return nullptr; }
    XCollidable* GetCollidable() const override { return nullptr; }
    Vec3 GetOwnerPosition() const override { return Vec3(); }
    void SetOwnerPosition(const Vec3&) override {}
};

struct World {
    World()
    {
        g_pPhysics = &system;
        clocks.m_fFrameStep = kFrame;
        clocks.m_fGameTime = 1.0f;
        g_pEngineClocks = &clocks;
        graph.reset(new XSceneGraphPhysX());
        XCollidablePhysX::CreateParams params;
        params.owner = &groundOwner;
        params.shapeType = XCollidable::SHAPE_BOX;
        params.pose.SetRow(3, Vec3(0, 0, -1));
        params.size = Vec3(120, 120, 1);
        params.bodyKind = XCollidable::BODY_STATIC;
        params.group = 2;
        ground.reset(XCollidablePhysX::Create(*graph, params));
    }
    ~World()
    {
        ground.reset();
        graph.reset();
        g_pEngineClocks = nullptr;
        g_pPhysics = nullptr;
    }
    XPhysXSystem system;
    XEngineClocks clocks;
    XObjectRegistry::Scope registry;
    std::unique_ptr<XSceneGraphPhysX> graph;
    NoOwner groundOwner;
    std::unique_ptr<XCollidablePhysX> ground;
};

Vec3 Start(int i) { return Vec3(-60.0f + 16.0f * float(i % 8), -40.0f + 20.0f * float(i / 8), 0.05f); }

XCharacterControllerParams Params(XCollidableOwner* owner, const Vec3& position)
{
    XCharacterControllerParams params;
    params.owner = owner;
    params.position = position;
    params.height = 1.0f;
    params.radius = 0.4f;
    params.offsetZ = 0.9f;
    params.slopeLimit = 30.0f * 0.017453292f;
    params.skinWidth = 0.05f;
    return params;
}

void HumanoidsEngine(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        World world;
        std::vector<std::unique_ptr<XHumanoid>> humanoids;
        for (int i = 0; i < kHumanoids; ++i) {
            humanoids.push_back(std::make_unique<XHumanoid>());
            XHumanoid& h = *humanoids.back();
            h.SetTraitText("Physics.CharController.Radius", "0.4");
            h.SetTraitText("Physics.CharController.Height", "1");
            h.SetTraitText("Physics.CharController.VertOffset", "0.9");
            Mat4 m;
            m.SetRow(3, Start(i));
            h.SetTransform(m, true);
            h.CreateCharControllerIn(*world.graph);
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            for (int i = 0; i < kHumanoids; ++i) {
                XHumanoid& h = *humanoids[size_t(i)];
                const float heading = 0.02f * float(frame) + float(i);
                const Vec3 forward(std::cos(heading), std::sin(heading), 0.0f);
                h.SetFacing(forward, 0.0f);
                Mat4 m = h.GetWorldMatrix();
                m.SetRow(3, h.GetPosition() + forward * (3.0f * kFrame));
                h.SetTransform(m, true);
            }
            world.clocks.m_fGameTime += kFrame;
            ++world.clocks.m_nTickCount;
        }
        benchmark::DoNotOptimize(humanoids[0]->GetPosition());
        state.PauseTiming();
        humanoids.clear();
        state.ResumeTiming();
    }
}

void HumanoidsBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        World world;
        std::vector<NoOwner> owners(kHumanoids);
        std::vector<std::unique_ptr<XCharacterControllerPhysX>> controllers;
        std::vector<Vec3> positions, falls(kHumanoids);
        for (int i = 0; i < kHumanoids; ++i) {
            positions.push_back(Start(i));
            controllers.push_back(std::make_unique<XCharacterControllerPhysX>(*world.graph, Params(&owners[size_t(i)], Start(i))));
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            for (size_t i = 0; i < size_t(kHumanoids); ++i) {
                const float heading = 0.02f * float(frame) + float(i);
                const Vec3 forward(std::cos(heading), std::sin(heading), 0.0f);
                falls[i].z += kGravity * kFrame;
                const Vec3 target = positions[i] + forward * (3.0f * kFrame) + falls[i] * kFrame;
                XCharacterMoveReport report;
                positions[i] = controllers[i]->Move(target, 1590, &report);
                if (report.collisionFlags & XCharacterMoveReport::COLLISION_BELOW)
                    falls[i] = Vec3();
            }
        }
        benchmark::DoNotOptimize(positions[0]);
        state.PauseTiming();
        controllers.clear();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(HumanoidsEngine)->Name("humanoid_walk/engine")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HumanoidsBaseline)->Name("humanoid_walk/baseline")->Unit(benchmark::kMillisecond)->Iterations(3);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
