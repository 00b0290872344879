/*
 * Gives physics tests a fresh system and scene, and short ways to fill them. The shape builders
 * fill in a shape and pass it to Single, which makes the actor; mesh builders cook their triangles
 * into a memory stream and create the mesh from it. Run then advances the scene in fixed steps.
 * Errors from the system and from cooking collect in one recording output, which has to outlive
 * the system.
 */
#pragma once
// A system and one scene at the engine's gravity and timing, with builders for the bodies the
// physics layer's tests put in it.

#include "platform/physics/PhysCooking.h"
#include "platform/physics/PhysMesh.h"
#include "platform/physics/PhysScene.h"
#include "platform/physics/PhysSystem.h"
#include "support/PhysByteStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Keeps error texts for a test to inspect; assert violations are answered with Ignore so that the
// test carries on to its own checks.
struct PhysRecordingOutput : PhysUserOutputStream {
    std::vector<std::string> errors;
    void ReportError(PhysErrorCode, const char* message, const char*, int) override { errors.push_back(message); }
    PhysAssertResponse ReportAssertViolation(const char*, const char*, int) override { return PhysAssertResponse::Ignore; }
    void Print(const char*) override {}
};

inline PhysPose PoseAt(float x, float y, float z)
{
    PhysPose pose;
    pose.position = PhysVec3{x, y, z};
    return pose;
}

class PhysTestWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        PhysSystemDesc desc;
        desc.outputStream = &output;
        system = PhysSystem::Create(PhysSystem::kVersion, desc);
        ASSERT_NE(system, nullptr);
        system->SetParameter(PhysParameter::SkinWidth, 0.001f);
        PhysSceneDesc sceneDesc;
        sceneDesc.gravity = PhysVec3{0.0f, 0.0f, -32.152233f};
        scene = system->CreateScene(sceneDesc);
        ASSERT_NE(scene, nullptr);
        scene->SetTiming(1.0f / 120.0f, 6, PhysTimeStepMethod::Fixed);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the system may still
        // be null here. The scene needs no release of its own, as it goes with the system.
        if (system)
            system->Release();
    }

    PhysActor* Single(const PhysShapeDesc& shape, const PhysVec3& at, bool dynamic, const PhysPose* rotation = nullptr)
    {
        PhysActorDesc desc;
        desc.shapes.push_back(shape);
        // Declared outside the if because the description keeps only a pointer to it, which must
        // stay valid until CreateActor has run.
        PhysBodyDesc body;
        if (dynamic)
            desc.body = &body;
        desc.globalPose = rotation ? *rotation : PhysPose{};
        // Set after the pose is copied, so only the orientation of 'rotation' counts and its
        // position is overwritten.
        desc.globalPose.position = at;
        return scene->CreateActor(desc);
    }

    PhysActor* Box(const PhysVec3& at, const PhysVec3& halfExtents, bool dynamic, uint16_t group = 0,
                   const PhysPose* rotation = nullptr)
    {
        PhysShapeDesc shape;
        shape.type = PhysShapeType::Box;
        shape.dimensions = halfExtents;
        shape.group = group;
        return Single(shape, at, dynamic, rotation);
    }

    PhysActor* Sphere(const PhysVec3& at, float radius, bool dynamic, uint16_t group = 0)
    {
        PhysShapeDesc shape;
        shape.type = PhysShapeType::Sphere;
        shape.radius = radius;
        shape.group = group;
        return Single(shape, at, dynamic);
    }

    PhysTriangleMesh* CookTriangles(const std::vector<PhysVec3>& points, const std::vector<uint32_t>& indices)
    {
        PhysCooking* cooking = PhysGetCooking(PhysSystem::kVersion);
        cooking->Init(nullptr, &output);
        PhysTriangleMeshDesc desc;
        desc.numVertices = uint32_t(points.size());
        desc.numTriangles = uint32_t(indices.size() / 3);
        desc.points = points.data();
        desc.triangles = indices.data();
        PhysByteStream stream;
        // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(cooking->CookTriangleMesh(desc, stream));
        return system->CreateTriangleMesh(stream);
    }

    // A square grid of n x n cells, 2 triangles each, spanning [-half, half] at height z.
    PhysTriangleMesh* Grid(int n, float half, float z = 0.0f)
    {
        // Holds (n + 1) * (n + 1) points, row by row along x; n must be at least 1, as it is a
        // divisor.
        std::vector<PhysVec3> points;
        std::vector<uint32_t> indices;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                points.push_back(PhysVec3{-half + 2 * half * i / n, -half + 2 * half * j / n, z});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // For n = 2, the cell i = 1, j = 1 has a = 4, b = 5, c = 7, d = 8, giving
                // triangles 4,5,8 and 4,8,7, both counter-clockwise seen from +z.
                const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
        return CookTriangles(points, indices);
    }

    PhysActor* StaticMesh(PhysTriangleMesh* mesh, uint16_t group = 0, const PhysPose& pose = PhysPose{})
    {
        PhysShapeDesc shape;
        shape.type = PhysShapeType::Mesh;
        shape.triangleMesh = mesh;
        shape.group = group;
        return Single(shape, pose.position, false, &pose);
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // Matches the fixed step length set in SetUp, so Run(120) advances the scene by one
            // second.
            scene->Simulate(1.0f / 120.0f);
            scene->FlushStream();
            scene->FetchResults(true);
        }
    }

    PhysRecordingOutput output;
    PhysSystem* system = nullptr;
    PhysScene* scene = nullptr;
};
