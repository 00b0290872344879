// What the scene answers the decal manager: which objects take decals and where they stand.

#include "scene/XCollisionObject.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneDecalObjects.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneDecalObjects, CollisionObjectsTakeDecalsOnlyWhenTheyAllowThem)
{
    const XSceneDecalObjects& objects = XSceneDecalObjects::Get();
    XCollisionObject refusing;
    XCollisionObject allowing;
    ASSERT_TRUE(allowing.SetTraitText("Collision.Allow Decals", "true"));
    XPlacedObjectMesh mesh;
    EXPECT_FALSE(objects.AllowsDecals(&refusing));
    EXPECT_TRUE(objects.AllowsDecals(&allowing));
    // Placed meshes answer through their mesh's own setting, which the decal manager reads.
    EXPECT_TRUE(objects.AllowsDecals(&mesh));
    EXPECT_TRUE(objects.AllowsDecals(nullptr));
}

TEST(SceneDecalObjects, PlacedObjectsStandAtTheirPlacement)
{
    const XSceneDecalObjects& objects = XSceneDecalObjects::Get();
    XPlacedObjectMesh mesh;
    ASSERT_TRUE(mesh.SetTraitText("Position.Placement", "(1 2 3) (0 0 0) (1 1 1)"));
    Mat4 world;
    ASSERT_TRUE(objects.GetWorldMatrix(&mesh, world));
    EXPECT_EQ(world.GetTranslation(), Vec3(1, 2, 3));
    XSceneObject plain;
    EXPECT_FALSE(objects.GetWorldMatrix(&plain, world));
    EXPECT_FALSE(objects.GetWorldMatrix(nullptr, world));
}

} // namespace
