// libFuzzer target: one cooked mesh per input through the reader into Bullet shapes, which a
// ray, a sphere overlap and a capsule sweep then touch.

#include "platform/physics/PhysMesh.h"
#include "platform/physics/PhysScene.h"
#include "platform/physics/PhysSystem.h"
#include "support/PhysByteStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Counting : PhysUserRaycastReport {
    bool OnHit(const PhysRaycastHit&) override { return true; }
};

// Puts one shape into the scene, queries it and steps it once. The actor is gone again on return,
// so the caller can then release the mesh the shape points to.
void Probe(PhysScene& scene, PhysShapeDesc shape, bool dynamic)
{
    PhysActorDesc desc;
    desc.shapes.push_back(shape);
    // Declared outside the condition because desc keeps its address until CreateActor has run.
    PhysBodyDesc body;
    if (dynamic)
        desc.body = &body;
    PhysActor* actor = scene.CreateActor(desc);
    if (!actor)
        return;
    Counting rays;
    // The ray starts at z 100 and points down the z axis, passing close to the origin, where the
    // sphere is also placed.
    scene.RaycastAllShapes(PhysVec3{0.3f, 0.2f, 100}, PhysVec3{0, 0, -1}, rays, PhysShapesType::All);
    scene.CheckOverlapSphere(PhysSphere{PhysVec3{0.1f, 0.1f, 0.1f}, 1.0f}, PhysShapesType::All);
    PhysSweepHit hit;
    scene.LinearCapsuleSweep(PhysCapsule{{-5, 0, 0}, {-5, 0, 1}, 0.5f}, PhysVec3{10, 0, 0}, PHYS_SWEEP_STATICS | PHYS_SWEEP_DYNAMICS,
                             nullptr, 1, &hit);
    scene.Simulate(1.0f / 60.0f);
    scene.FetchResults(true);
    // The actor is released only after the step's results have been fetched.
    scene.ReleaseActor(*actor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // System and scene are made once and serve every input, so each input must take out what it
    // added.
    static PhysSystem* system = PhysSystem::Create(PhysSystem::kVersion, PhysSystemDesc{});
    static PhysScene* scene = system->CreateScene(PhysSceneDesc{});
    std::vector<uint8_t> bytes(data, data + size);

    PhysByteStream triangles(bytes);
    if (PhysTriangleMesh* mesh = system->CreateTriangleMesh(triangles)) {
        PhysShapeDesc shape;
        shape.type = PhysShapeType::Mesh;
        shape.triangleMesh = mesh;
        Probe(*scene, shape, false);
        system->ReleaseTriangleMesh(*mesh);
    }
    // The same bytes are read again from the start through a new stream, this time as a convex
    // hull, whatever the triangle reader made of them.
    PhysByteStream hull(bytes);
    if (PhysConvexMesh* mesh = system->CreateConvexMesh(hull)) {
        PhysShapeDesc shape;
        shape.type = PhysShapeType::Convex;
        shape.convexMesh = mesh;
        Probe(*scene, shape, true);
        system->ReleaseConvexMesh(*mesh);
    }
    return 0;
}
