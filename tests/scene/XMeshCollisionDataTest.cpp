// The cooked collision meshes of a mesh object as the physics side holds them: let go of and
// made again from their own streams, as the physics scene's rebuild needs, per set.

#include "PlacedMeshWorld.h"

#include "render/XMeshObjectShared.h"
#include "scene/XMeshCollisionData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Whether the physics mesh holds its system mesh.
bool HoldsSystemMesh(const XPhysicsMesh& mesh)
{
    if (mesh.GetKind() == XPhysicsMesh::KIND_TRIANGLE_MESH)
        return static_cast<const XPhysicsTriangleMeshPhysX&>(mesh).GetMesh() != nullptr;
    return static_cast<const XPhysicsConvexMeshPhysX&>(mesh).GetMesh() != nullptr;
}

TEST(MeshCollisionData, PhysicsMeshesAreReleasedAndMadeAgainFromTheirStreamsInEverySet)
{
    PlacedMeshWorld world;
    // The crate's cooked box once more, in a set cooked at scale 2.
    XMeshObject* crate = world.AddMesh("Name = crate\nShape = Box\nSize = 2 2 2\n", [](XMeshObject& built) {
        XMeshObjectShared& shared = built.GetShared();
        ASSERT_EQ(shared.GetPhysicsRecords().GetCount(), 1);
        XCookedMeshGroup group;
        const float scale[3] = {2.0f, 2.0f, 2.0f};
        std::memcpy(group.key, scale, sizeof scale);
        group.records.Add(shared.GetPhysicsRecords()[0]);
        shared.GetPhysicsGroups().Add(group);
    });
    ASSERT_NE(crate, nullptr);
    XMeshCollisionData data(*crate);
    ASSERT_EQ(data.GetMeshCount(), 2);
    ASSERT_EQ(data.GetPhysicsMeshes(-1)->GetCount(), 1);
    ASSERT_EQ(data.GetPhysicsMeshes(0)->GetCount(), 1);
    EXPECT_EQ(data.GetPhysicsMeshes(1), nullptr);
    const XPhysicsMesh& unscaled = *(*data.GetPhysicsMeshes(-1))[0];
    const XPhysicsMesh& scaled = *(*data.GetPhysicsMeshes(0))[0];
    EXPECT_TRUE(HoldsSystemMesh(unscaled));
    EXPECT_TRUE(HoldsSystemMesh(scaled));

    data.ReleasePhysicsMeshes();
    EXPECT_FALSE(HoldsSystemMesh(unscaled));
    EXPECT_FALSE(HoldsSystemMesh(scaled));
    // Made again twice over: each time from the start of its stream, not where the last read
    // left it.
    for (int round = 0; round < 2; ++round) {
        data.CreatePhysicsMeshes();
        EXPECT_TRUE(HoldsSystemMesh(unscaled)) << round;
        EXPECT_TRUE(HoldsSystemMesh(scaled)) << round;
        data.ReleasePhysicsMeshes();
    }
    EXPECT_EQ(data.GetMeshCount(), 2) << "the meshes stay, only their system meshes go";
}

}  // namespace
