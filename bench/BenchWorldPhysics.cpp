// The physics share of the world update: the scene graph's step of a 1/30 s frame with 50
// walking character controllers and 200 dynamic boxes on an area's ground among its walls,
// against the same frames written straight against the physics layer (its scene, actors and
// controllers). The "s_per_frame" counter is the time of one frame; the budget at 30 Hz is 33.3 ms.

#include "core/XGlobalManagers.h"
#include "physics/XCharacterControllerPhysX.h"
#include "physics/XCollidableOwner.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XPhysXSystem.h"
#include "physics/XSceneGraphPhysX.h"
#include "platform/physics/PhysActor.h"
#include "platform/physics/PhysController.h"
#include "platform/physics/PhysScene.h"
#include "platform/physics/PhysShape.h"
#include "support/BaselineRatio.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Runs the same 60 frames twice over, once through the engine's scene graph, collidables and
// controllers and once through calls to the physics layer. Both sides take their layout from
// AreaBlocks, BoxStart and WalkerStart and their motion from WalkStep, so a change there reaches
// both. Each iteration builds a new world with the timer paused, times the frames, then tears the
// world down with the timer paused again. The walker0_x counter shows whether the two simulations
// ended alike.
constexpr int kBoxes = 200;
constexpr int kWalkers = 50;
constexpr int kFrames = 60;
constexpr float kFrame = 1.0f / 30.0f;
// Bits 2 and 3: the groups given to the area's blocks and to the boxes below. The value is 12.
constexpr uint32_t kWalkGroups = (1u << 2) | (1u << 3);

// The second vector holds half extents: a half of {1, 1, 3} is a pillar 2 x 2 wide and 6 high.
struct Block {
    Vec3 centre, half;
};

// The area: a ground slab and four walls around a 100 x 100 yard, plus a row of pillars.
std::vector<Block> AreaBlocks()
{
    // The slab's top lies at z = 0 (centre -1, half 1), and the walls stand on it from 0 to 6.
    std::vector<Block> blocks = {{{0, 0, -1}, {60, 60, 1}},  {{50, 0, 3}, {1, 50, 3}}, {{-50, 0, 3}, {1, 50, 3}},
                                 {{0, 50, 3}, {50, 1, 3}},   {{0, -50, 3}, {50, 1, 3}}};
    for (int i = 0; i < 8; ++i)
        blocks.push_back({{-35.0f + 10.0f * i, 0, 3}, {1, 1, 3}});
    return blocks;
}

// Ten rows of 20, dropped from three heights. Box 45 is column 5 of row 2, so it starts at x -20,
// y -24, z 2.
Vec3 BoxStart(int i) { return Vec3(-40.0f + 4.0f * (i % 20), -40.0f + 8.0f * (i / 20), 2.0f + 0.5f * (i % 3)); }
Vec3 WalkerStart(int i) { return Vec3(-40.0f + 8.0f * (i % 10), -30.0f + 14.0f * (i / 10), 0.06f); }
// Each walker walks its own circle, into boxes, pillars and each other.
Vec3 WalkStep(int walker, int frame)
{
    // The heading turns 0.05 radians a frame over steps of 0.4, which makes a circle of radius
    // about 8; 60 frames cover 3 radians, just under half of it. The walker's number shifts the
    // starting heading, and the -0.2 keeps pressing the walker down to the ground.
    const float a = 0.05f * float(frame) + float(walker);
    return Vec3(std::cos(a) * 0.4f, std::sin(a) * 0.4f, -0.2f);
}

// Seconds of one frame (printed with its unit prefix: "4.1m" is 4.1 ms).
benchmark::Counter FrameCounter()
{
    // The rate is frames times iterations over time, and kInvert turns it into time per frame:
    // with 5 iterations, the total divided by 300.
    return benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What the engine's shared hit report answers: push dynamic bodies, nothing else.
struct PushDynamic : PhysUserControllerHitReport {
    PhysControllerAction OnShapeHit(const PhysControllerShapeHit& hit) override
    {
        const PhysActor& actor = hit.shape->GetActor();
        return actor.IsDynamic() && !actor.IsKinematic() ? PhysControllerAction::Push : PhysControllerAction::None;
    }
    PhysControllerAction OnControllerHit(const PhysControllersHit&) override { return PhysControllerAction::None; }
};

// Stands in for a scene object where the engine's bodies and controllers want an owner. Position
// writes are dropped; the walkers' positions are kept in the benchmark's own vector.
struct NoOwner : XCollidableOwner {
    XPlacedObject* GetPlacedObject() override { return nullptr; }
    XCollidable* GetCollidable() const override { return nullptr; }
    Vec3 GetOwnerPosition() const override { return Vec3(); }
    void SetOwnerPosition(const Vec3&) override {}
};

// The global is set once the system is built and cleared before it is destroyed. Declare this
// ahead of anything that uses the physics, so that it is destroyed last.
struct Physics {
    Physics() { g_pPhysics = &system; }
    ~Physics() { g_pPhysics = nullptr; }
    XPhysXSystem system;
};

void WorldEngine(benchmark::State& state)
{
    Physics physics;
    for (auto _ : state) {
        state.PauseTiming();
        // One owner serves all bodies and walkers through a pointer, so it must outlive them.
        NoOwner owner;
        auto graph = std::make_unique<XSceneGraphPhysX>();
        std::vector<std::unique_ptr<XCollidablePhysX>> bodies;
        auto add = [&](const Vec3& centre, const Vec3& half, int kind, uint32_t group) {
            XCollidablePhysX::CreateParams params;
            params.owner = &owner;
            params.shapeType = XCollidable::SHAPE_BOX;
            params.pose.SetTranslation(centre);
            params.size = half;
            params.bodyKind = kind;
            params.group = group;
            bodies.emplace_back(XCollidablePhysX::Create(*graph, params));
        };
        for (const Block& block : AreaBlocks())
            add(block.centre, block.half, XCollidable::BODY_STATIC, 2);
        for (int i = 0; i < kBoxes; ++i)
            add(BoxStart(i), Vec3(0.5f, 0.5f, 0.5f), XCollidable::BODY_DYNAMIC, 3);
        std::vector<std::unique_ptr<XCharacterControllerPhysX>> walkers;
        std::vector<Vec3> positions;
        for (int i = 0; i < kWalkers; ++i) {
            XCharacterControllerParams params;
            params.owner = &owner;
            params.position = WalkerStart(i);
            params.height = 3.0f;
            params.radius = 0.8f;
            params.offsetZ = 2.4f;
            walkers.emplace_back(new XCharacterControllerPhysX(*graph, params));
            positions.push_back(walkers.back()->GetPosition());
        }
        state.ResumeTiming();

        for (int frame = 0; frame < kFrames; ++frame) {
            graph->SimulateFor(kFrame);
            XCharacterMoveReport report;
            // Move takes a target position, not a step, and the position it returns is the start
            // of the next frame's target. A blocked walker therefore goes on from where it
            // stopped.
            for (int i = 0; i < kWalkers; ++i)
                positions[i] = walkers[i]->Move(positions[i] + WalkStep(i, frame), kWalkGroups, &report);
        }

        state.PauseTiming();
        benchmark::DoNotOptimize(positions.data());
        state.counters["walker0_x"] = positions[0].x;  // both sides must agree
        // Controllers and bodies were created on the graph, so they go before it. Doing it here
        // keeps the teardown out of the timing.
        walkers.clear();
        bodies.clear();
        graph.reset();
        state.ResumeTiming();
    }
    state.counters["s_per_frame"] = FrameCounter();
}

void WorldBaseline(benchmark::State& state)
{
    Physics physics;
    PhysSystem& sdk = *physics.system.GetSDK();
    PhysControllerManager& manager = *physics.system.GetControllerManager();
    // Declared outside the loop because each controller keeps a pointer to it.
    PushDynamic push;
    for (auto _ : state) {
        state.PauseTiming();
        PhysSceneDesc desc;
        desc.gravity = PhysVec3{0, 0, -32.152233f};
        PhysScene* scene = sdk.CreateScene(desc);
        // A 1/30 s frame is four steps of 1/120 s, within the limit of 6.
        scene->SetTiming(1.0f / 120.0f, 6, PhysTimeStepMethod::Fixed);
        for (uint16_t group : {6, 12, 7})
            scene->SetGroupCollisionFlag(3, group, false);
        auto add = [&](const Vec3& centre, const Vec3& half, bool dynamic, uint16_t group) {
            PhysActorDesc actor;
            PhysShapeDesc shape;
            shape.type = PhysShapeType::Box;
            shape.dimensions = PhysVec3{half.x, half.y, half.z};
            shape.group = group;
            actor.shapes.push_back(shape);
            actor.globalPose.position = PhysVec3{centre.x, centre.y, centre.z};
            // The actor description holds a pointer to this, so it has to live until CreateActor
            // returns. For the area's blocks the pointer is left unset and no mass is computed.
            PhysBodyDesc body;
            body.angularDamping = 0.5f;
            if (dynamic)
                actor.body = &body;
            PhysActor* made = scene->CreateActor(actor);
            if (dynamic)
                made->UpdateMassFromShapes(1.0f, 10.0f);
        };
        for (const Block& block : AreaBlocks())
            add(block.centre, block.half, false, 2);
        for (int i = 0; i < kBoxes; ++i)
            add(BoxStart(i), Vec3(0.5f, 0.5f, 0.5f), true, 3);
        std::vector<PhysController*> walkers;
        for (int i = 0; i < kWalkers; ++i) {
            PhysCapsuleControllerDesc controller;
            const Vec3 p = WalkerStart(i);
            // The same 2.4 lift that the engine side passes as offsetZ; the two must change
            // together.
            controller.position = PhysExtVec3{p.x, p.y, p.z + 2.4};
            // The cosine of 45 degrees, about 0.707.
            controller.slopeLimit = std::cos(0.785398f);
            controller.skinWidth = 0.05f;
            controller.radius = 0.8f;
            controller.height = 3.0f;
            controller.climbingMode = PhysCapsuleClimbingMode::Constrained;
            controller.callback = &push;
            walkers.push_back(manager.CreateController(*scene, controller));
        }
        state.ResumeTiming();

        for (int frame = 0; frame < kFrames; ++frame) {
            scene->Simulate(kFrame);
            scene->FlushStream();
            // Results are fetched before the walkers move, the same order as the engine side:
            // simulation first, then the moves.
            scene->FetchResults(true);
            for (int i = 0; i < kWalkers; ++i) {
                const Vec3 step = WalkStep(i, frame);
                uint32_t flags = 0;
                walkers[i]->Move(PhysVec3{step.x, step.y, step.z}, kWalkGroups, 1e-6f, flags, 1.0f);
                // Called after each single move, so 50 times a frame, and its cost is part of the
                // baseline.
                manager.UpdateControllers();
            }
        }

        state.PauseTiming();
        state.counters["walker0_x"] = float(walkers[0]->GetPosition().x);
        for (PhysController* walker : walkers)
            manager.ReleaseController(*walker);
        sdk.ReleaseScene(*scene);
        state.ResumeTiming();
    }
    state.counters["s_per_frame"] = FrameCounter();
}

// A fixed count keeps the library from repeating the costly untimed setup until it has gathered
// enough timed seconds.
BENCHMARK(WorldEngine)->Name("world_physics/engine")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WorldBaseline)->Name("world_physics/baseline")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
