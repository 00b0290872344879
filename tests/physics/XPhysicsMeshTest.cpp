/*
 * Checks how convex and triangle meshes are built from cooked streams and when they give up the
 * system mesh they hold. Each test cooks a tiny shape through the global physics system, hands the
 * stream to a mesh wrapper and then compares the wrapper's pointer with the SDK's count of live
 * meshes. A stream is used up by a creation, so it must be rewound before it can serve another.
 */
#include "physics/XPhysicsMesh.h"

#include "core/XGlobalManagers.h"
#include "physics/XPhysXMemoryStream.h"
#include "physics/XPhysXSystem.h"
#include "platform/physics/PhysCooking.h"
#include "platform/physics/PhysMesh.h"
#include "support/PhysicsTestWorld.h"

#include <gtest/gtest.h>

#include <memory>

class XPhysicsMeshTest : public ::testing::Test {
protected:
    void SetUp() override { g_pPhysics = new XPhysXSystem(); }
    // Runs after the test body's locals are destroyed, so the mesh wrappers there still find the
    // physics system when they go.
    void TearDown() override
    {
        delete g_pPhysics;
        g_pPhysics = nullptr;
    }

    static XPhysXMemoryStream CookedHull()
    {
        const PhysVec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        PhysConvexMeshDesc desc;
        desc.numVertices = 4;
        desc.points = points;
        XPhysXMemoryStream stream;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(g_pPhysics->GetCooking()->CookConvexMesh(desc, stream));
        return stream;
    }

    static XPhysXMemoryStream CookedTriangle()
    {
        const PhysVec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const uint32_t triangle[] = {0, 1, 2};
        PhysTriangleMeshDesc desc;
        desc.numVertices = 3;
        desc.numTriangles = 1;
        desc.points = points;
        desc.triangles = triangle;
        XPhysXMemoryStream stream;
        EXPECT_TRUE(g_pPhysics->GetCooking()->CookTriangleMesh(desc, stream));
        return stream;
    }

    PhysSystem& Sdk() { return *g_pPhysics->GetSDK(); }
};

TEST_F(XPhysicsMeshTest, KindsAndNamesComeFromTheConstructor)
{
    XPhysXMemoryStream triangleStream = CookedTriangle();
    XPhysicsTriangleMeshPhysX triangle(triangleStream, "Floor");
    EXPECT_EQ(triangle.GetKind(), XPhysicsMesh::KIND_TRIANGLE_MESH);
    EXPECT_TRUE(triangle.GetName() == "Floor");
    ASSERT_NE(triangle.GetMesh(), nullptr);
    EXPECT_EQ(triangle.GetMesh()->GetTriangleCount(), 1u);
    EXPECT_EQ(triangle.GetSubMesh(), nullptr);
    // Never bound: no bone. Bound: the sub-mesh's first bone binding, none without bindings.
    EXPECT_EQ(triangle.GetBoneIndex(), -1);
    const std::unique_ptr<XMesh> loose = MakeTestSubMesh("Floor", -1), boned = MakeTestSubMesh("Floor", 4);
    // The 2 is added behind the 4 given above, so an answer of 4 shows that the first binding is
    // used.
    boned->GetShared().boneBindings.Add(2);
    EXPECT_EQ(triangle.SetSubMesh(loose.get()), loose.get());
    EXPECT_EQ(triangle.GetBoneIndex(), -1);
    triangle.SetSubMesh(boned.get());
    EXPECT_EQ(triangle.GetBoneIndex(), 4);
    XPhysicsMesh base;
    EXPECT_EQ(base.GetKind(), XPhysicsMesh::KIND_NONE);
    EXPECT_FALSE(base.Create(triangleStream));
}

TEST_F(XPhysicsMeshTest, ReleasingTwiceReleasesTheSystemMeshOnce)
{
    XPhysXMemoryStream stream = CookedHull();
    XPhysicsConvexMeshPhysX hull(stream, "Crate");
    ASSERT_NE(hull.GetMesh(), nullptr);
    // The SDK's own count shows whether the mesh really went; the wrapper's pointer alone could be
    // null while the mesh lived on.
    EXPECT_EQ(Sdk().GetConvexMeshCount(), 1u);
    hull.Release();
    EXPECT_EQ(hull.GetMesh(), nullptr);
    EXPECT_EQ(Sdk().GetConvexMeshCount(), 0u);
    hull.Release();  // a double release would be a double free under the sanitizer
    EXPECT_EQ(Sdk().GetConvexMeshCount(), 0u);
}

TEST_F(XPhysicsMeshTest, ReCreatingAConvexMeshKeepsTheOneItHasAndATriangleMeshReplacesIt)
{
    XPhysXMemoryStream hullStream = CookedHull();
    XPhysicsConvexMeshPhysX hull(hullStream, "Crate");
    PhysConvexMesh* first = hull.GetMesh();
    // Rewound so that a failed read cannot be the reason the pointer stays the same.
    hullStream.SetReadPosition(0);
    EXPECT_TRUE(hull.Create(hullStream));
    EXPECT_EQ(hull.GetMesh(), first);
    EXPECT_EQ(Sdk().GetConvexMeshCount(), 1u);

    XPhysXMemoryStream triangleStream = CookedTriangle();
    XPhysicsTriangleMeshPhysX triangle(triangleStream, "Floor");
    triangleStream.SetReadPosition(0);
    EXPECT_TRUE(triangle.Create(triangleStream));
    EXPECT_EQ(Sdk().GetTriangleMeshCount(), 1u);  // the old one went
    // Without rewinding, the stream is at its end: creation fails and leaves no mesh.
    EXPECT_FALSE(triangle.Create(triangleStream));
    // The failed creation has already given up the earlier mesh, so the count drops to 0 and the
    // old one is not kept as a fallback.
    EXPECT_EQ(triangle.GetMesh(), nullptr);
    EXPECT_EQ(Sdk().GetTriangleMeshCount(), 0u);
}

TEST_F(XPhysicsMeshTest, ATruncatedStreamFailsTheCreation)
{
    XPhysXMemoryStream whole = CookedTriangle();
    // Nothing at all, a short beginning, and everything but the last byte: one missing byte is
    // enough to fail.
    for (uint32_t n : {0u, 8u, whole.GetSize() - 1}) {
        XPhysXMemoryStream cut;
        cut.StoreBuffer(whole.GetData(), n);
        XPhysicsTriangleMeshPhysX triangle(cut, "Cut");
        EXPECT_EQ(triangle.GetMesh(), nullptr) << n;
    }
    EXPECT_EQ(Sdk().GetTriangleMeshCount(), 0u);
}

TEST_F(XPhysicsMeshTest, WithoutPhysicsNothingIsCreated)
{
    XPhysXMemoryStream stream = CookedHull();
    delete g_pPhysics;
    // Null makes the delete in TearDown do nothing. The stream had to be cooked first, since
    // CookedHull goes through this pointer.
    g_pPhysics = nullptr;
    XPhysicsConvexMeshPhysX hull(stream, "Crate");
    EXPECT_EQ(hull.GetMesh(), nullptr);
}
