// The physics layer against the same scenes written straight against Bullet: 500 dynamic boxes
// falling onto a 10,000-triangle ground for 600 fixed steps, and 10,000 downward ray casts
// against that ground. Both sides use the same margins (the layer's skin width), sleeping
// thresholds, damping, masses and friction combining, so the ratio is the layer's own cost.

#include "physics/XPhysXMemoryStream.h"
#include "platform/physics/PhysCooking.h"
#include "platform/physics/PhysMesh.h"
#include "platform/physics/PhysScene.h"
#include "platform/physics/PhysSystem.h"
#include "support/BaselineRatio.h"

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kCellsX = 100, kCellsY = 50;  // 10,000 triangles
// Half the extent: the ground spans 200 by 100 units, so each cell is 2 by 2.
constexpr float kHalfX = 100.0f, kHalfY = 50.0f;
constexpr int kBoxes = 500;
// At 120 steps a second this is 5 simulated seconds.
constexpr int kSteps = 600;
constexpr int kRays = 10000;
constexpr float kStep = 1.0f / 120.0f;
constexpr float kSkin = 0.001f;
// Points straight down. LayerScene passes on only the z part, so x and y must stay 0 for the two
// scenes to match.
const btVector3 kGravity(0, 0, -32.152233f);

// A gently rolling ground, so boxes meet sloped triangles too.
struct Ground {
    // BulletScene reads these in place with a stride of 12 bytes, so a point has to stay three
    // packed floats.
    std::vector<PhysVec3> points;
    std::vector<uint32_t> indices;
    // Makes 101 by 51 points row by row along x, with heights between -0.5 and 0.5.
    Ground()
    {
        for (int j = 0; j <= kCellsY; ++j)
            for (int i = 0; i <= kCellsX; ++i) {
                const float x = -kHalfX + 2 * kHalfX * i / kCellsX, y = -kHalfY + 2 * kHalfY * j / kCellsY;
                points.push_back(PhysVec3{x, y, 0.5f * std::sin(x * 0.2f) * std::cos(y * 0.3f)});
            }
        for (int j = 0; j < kCellsY; ++j)
            for (int i = 0; i < kCellsX; ++i) {
                // A row holds kCellsX + 1 = 101 points, so the cell at i = 0, j = 1 has the
                // corners 101, 102, 202 and 203.
                const uint32_t a = j * (kCellsX + 1) + i, b = a + 1, c = a + kCellsX + 1, d = c + 1;
                // Both triangles share the diagonal from a to d and run counterclockwise seen from
                // above, so their normals point up.
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
    }
};

// Static, so that it outlives every scene: Bullet's triangle array keeps pointers to this memory
// and makes no copy.
const Ground& TheGround()
{
    static const Ground ground;
    return ground;
}

// Box 260 is column 10 of layer 1 and starts at (-10, -40, 5.5). Over all boxes x runs from -60 to
// 60 and y from -40 to -4, well inside the ground. The lower layer's undersides are at 2.5, above
// the highest ground at 0.5, so no box starts in contact.
btVector3 BoxPosition(int i)
{
    // 25 x 20 columns, two layers.
    const int column = i % 250, layer = i / 250;
    return btVector3(-60.0f + 5.0f * (column % 25), -40.0f + 4.0f * (column / 25), 3.0f + 2.5f * layer);
}

// The fixed seed gives both sides the same rays.
std::vector<btVector3> RayOrigins()
{
    std::mt19937 random(12345);
    // The margin of one percent keeps the origins off the rim, so every ray has ground below it.
    std::uniform_real_distribution<float> x(-kHalfX * 0.99f, kHalfX * 0.99f), y(-kHalfY * 0.99f, kHalfY * 0.99f);
    std::vector<btVector3> origins;
    for (int i = 0; i < kRays; ++i)
        origins.emplace_back(x(random), y(random), 20.0f);
    return origins;
}

// the layer

struct LayerScene {
    PhysSystem* system = nullptr;
    PhysScene* scene = nullptr;
    PhysTriangleMesh* mesh = nullptr;

    // Without boxes only the ground is made, which is what the ray casts need.
    explicit LayerScene(bool boxes)
    {
        system = PhysSystem::Create(PhysSystem::kVersion, PhysSystemDesc{});
        system->SetParameter(PhysParameter::SkinWidth, kSkin);
        PhysSceneDesc desc;
        desc.gravity = PhysVec3{0, 0, kGravity.z()};
        scene = system->CreateScene(desc);
        // The same step and limit of 6 substeps that BoxesBaseline passes to stepSimulation.
        scene->SetTiming(kStep, 6, PhysTimeStepMethod::Fixed);
        PhysCooking* cooking = PhysGetCooking(PhysSystem::kVersion);
        cooking->Init(nullptr, nullptr);
        const Ground& ground = TheGround();
        PhysTriangleMeshDesc meshDesc;
        meshDesc.numVertices = uint32_t(ground.points.size());
        meshDesc.numTriangles = uint32_t(ground.indices.size() / 3);
        meshDesc.points = ground.points.data();
        meshDesc.triangles = ground.indices.data();
        // Carries the mesh from cooking to creation: CookTriangleMesh fills it and
        // CreateTriangleMesh reads it.
        XPhysXMemoryStream cooked;
        cooking->CookTriangleMesh(meshDesc, cooked);
        mesh = system->CreateTriangleMesh(cooked);
        PhysShapeDesc groundShape;
        groundShape.type = PhysShapeType::Mesh;
        groundShape.triangleMesh = mesh;
        PhysActorDesc groundActor;
        groundActor.shapes.push_back(groundShape);
        // No body is set here, unlike for the boxes below. Its counterpart in BulletScene is the
        // body of mass 0.
        scene->CreateActor(groundActor);
        if (!boxes)
            return;
        // One description with its default values for all boxes. The actors only hold its address,
        // so it must live until the last CreateActor.
        PhysBodyDesc body;
        PhysShapeDesc box;
        // Half extents, as btBoxShape takes them, so both sides drop cubes of side 1.
        box.dimensions = PhysVec3{0.5f, 0.5f, 0.5f};
        for (int i = 0; i < kBoxes; ++i) {
            PhysActorDesc actor;
            actor.shapes.push_back(box);
            actor.body = &body;
            const btVector3 p = BoxPosition(i);
            actor.globalPose.position = PhysVec3{float(p.x()), float(p.y()), float(p.z())};
            scene->CreateActor(actor);
        }
    }
    ~LayerScene() { system->Release(); }
};

// straight Bullet

btScalar Average(const btCollisionObject* a, const btCollisionObject* b) { return (a->getFriction() + b->getFriction()) / 2; }
// Bullet's own rule multiplies the two values. For friction that would turn 0.5 and 0.5 into 0.25,
// where the average keeps 0.5. Restitution is 0 on every body here, so either rule gives 0.
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b)
{
    return (a->getRestitution() + b->getRestitution()) / 2;
}

// The order of the members matters. The world takes the addresses of the four members above it, so
// they must be built first and destroyed after it. Bodies come last, so they go before the shapes
// they point to.
struct BulletScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btTriangleIndexVertexArray vertices;
    std::unique_ptr<btBvhTriangleMeshShape> groundShape;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BulletScene(bool boxes)
    {
        // These two are global to Bullet, not part of a world, so they stay set after this scene
        // is gone.
        gCalculateCombinedFrictionCallback = Average;
        gCalculateCombinedRestitutionCallback = AverageRestitution;
        world.setGravity(kGravity);
        const Ground& ground = TheGround();
        btIndexedMesh part;
        part.m_numTriangles = int(ground.indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(ground.indices.data());
        // Three 32-bit indices a triangle, matching PHY_INTEGER below.
        part.m_triangleIndexStride = 12;
        part.m_numVertices = int(ground.points.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(ground.points.data());
        part.m_vertexStride = 12;
        vertices.addIndexedMesh(part, PHY_INTEGER);
        // The flags ask for quantized bounds and for the tree over the triangles to be built now,
        // which keeps that work out of the timed loops.
        groundShape = std::make_unique<btBvhTriangleMeshShape>(&vertices, true, true);
        groundShape->setMargin(kSkin);
        Add(groundShape.get(), 0, btVector3(0, 0, 0));
        if (!boxes)
            return;
        for (int i = 0; i < kBoxes; ++i) {
            auto box = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
            box->setMargin(kSkin);
            // The body keeps the plain pointer. Moving the owner into shapes afterwards does not
            // move the box itself.
            btRigidBody* body = Add(box.get(), 1.0f, BoxPosition(i));
            body->setDamping(0, 0.05f);
            body->setSleepingThresholds(0.15f, 0.14f);
            shapes.push_back(std::move(box));
        }
    }
    // A mass of 0 makes a static body, which is how the ground is added.
    btRigidBody* Add(btCollisionShape* shape, btScalar mass, const btVector3& at)
    {
        btVector3 inertia(0, 0, 0);
        // Skipped for the ground, since Bullet has no inertia for a concave triangle mesh.
        if (mass > 0)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        // With no motion state given, Bullet takes the starting place from this transform.
        info.m_startWorldTransform.setOrigin(at);
        info.m_friction = 0.5f;
        info.m_restitution = 0;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        // The world holds only a plain pointer, while bodies owns the object.
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    // Bodies are destroyed before the world, so they must be taken out of it first, or it would be
    // left with dangling pointers.
    ~BulletScene()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }
};

void BoxesEngine(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh scene for each iteration, because the boxes have already fallen once the steps
        // are done. Building it and tearing it down are kept out of the time.
        auto layer = std::make_unique<LayerScene>(true);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            // Each step's results are fetched before the next step starts.
            layer->scene->Simulate(kStep);
            layer->scene->FlushStream();
            layer->scene->FetchResults(true);
        }
        state.PauseTiming();
        layer.reset();
        state.ResumeTiming();
    }
}

void BoxesBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto bullet = std::make_unique<BulletScene>(true);
        state.ResumeTiming();
        // The elapsed time equals the fixed step, so each call makes exactly one substep, as many
        // as the layer is asked for.
        for (int i = 0; i < kSteps; ++i)
            bullet->world.stepSimulation(kStep, 6, kStep);
        state.PauseTiming();
        bullet.reset();
        state.ResumeTiming();
    }
}

struct Nearest : PhysUserRaycastReport {
    // Must be set to a large value before a cast. Left at 0, the minimum would stay 0 whatever is
    // hit.
    float distance = 0;
    bool OnHit(const PhysRaycastHit& hit) override
    {
        // Takes the smallest distance, so the order in which hits are reported does not matter.
        distance = std::min(distance, hit.distance);
        return true;
    }
};

void RaysEngine(benchmark::State& state)
{
    LayerScene layer(false);
    const std::vector<btVector3> origins = RayOrigins();
    for (auto _ : state) {
        float sum = 0;
        for (const btVector3& o : origins) {
            Nearest nearest;
            // Beyond any real hit. A ray that hit nothing would add this to the sum and show up at
            // once in mean_distance.
            nearest.distance = 1e30f;
            layer.scene->RaycastAllShapes(PhysVec3{float(o.x()), float(o.y()), float(o.z())}, PhysVec3{0, 0, -1},
                                          nearest, PhysShapesType::All, ~0u, 100.0f);
            sum += nearest.distance;
        }
        benchmark::DoNotOptimize(sum);
        state.counters["mean_distance"] = sum / kRays;  // both sides must agree
    }
}

void RaysBaseline(benchmark::State& state)
{
    BulletScene bullet(false);
    const std::vector<btVector3> origins = RayOrigins();
    for (auto _ : state) {
        float sum = 0;
        for (const btVector3& o : origins) {
            // Ends 100 units below the origin, the same reach as the limit passed to
            // RaycastAllShapes.
            const btVector3 to = o - btVector3(0, 0, 100.0f);
            btCollisionWorld::ClosestRayResultCallback closest(o, to);
            bullet.world.rayTest(o, to, closest);
            // The fraction is of the whole ray: ground at height 0 under an origin at 20 gives
            // 0.2, so a distance of 20. A miss leaves it at 1 and would count as 100.
            sum += float(closest.m_closestHitFraction) * 100.0f;
        }
        benchmark::DoNotOptimize(sum);
        state.counters["mean_distance"] = sum / kRays;
    }
}

// The count is fixed for both box runs, so each side simulates three full falls.
BENCHMARK(BoxesEngine)->Name("boxes_on_ground/engine")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BoxesBaseline)->Name("boxes_on_ground/baseline")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RaysEngine)->Name("rays_on_ground/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(RaysBaseline)->Name("rays_on_ground/baseline")->Unit(benchmark::kMillisecond);

}  // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
