// The decal manager on the null device: where a decal lands on a known triangle, how its rings
// reuse records oldest first, what the shared quads hold, and which records are drawn.

#include "core/XRandom.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneObject.h"
#include "render/XDecalMgr.h"
#include "render/XEffect_Basic.h"
#include "render/XEffectFile.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XTexture.h"
#include "render/XVertexBuffer.h"
#include "core/XResourcePaths.h"
#include "support/NullGraphics.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

namespace {

constexpr float kPi = 3.14159265f;


// A scene object that may carry a mesh object (a placed mesh).
class Placed : public XSceneObject {
public:
    XMeshObject* GetMeshObject() const override { return meshObject; }
    XMeshObject* meshObject = nullptr;
};

// The scene's side: world matrices by object, and objects that refuse decals.
class Objects : public XDecalObjects {
public:
    bool AllowsDecals(const XSceneObject* object) const override { return refused != object; }
    bool GetWorldMatrix(const XSceneObject* object, Mat4& out) const override
    {
        auto it = worlds.find(object);
        if (it == worlds.end())
            return false;
        out = it->second;
        return true;
    }
    const XSceneObject* refused = nullptr;
    std::map<const XSceneObject*, Mat4> worlds;
};

class DecalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(graphics.Created()); }

    // Decals follow their objects by handle.
    XObjectRegistry::Scope registry;
    NullGraphics graphics;
    XTexture scorch;
    XTexture glow;
};

TEST_F(DecalTest, PlacementOnAKnownTriangle)
{
    XDecalMgr decals;
    // A sloping triangle; the decal goes to its centroid with its normal.
    const Vec3 a(0, 0, 0), b(4, 0, 1), c(0, 4, 2);
    const Vec3 normal = Cross(b - a, c - a).Normalized();
    const Vec3 centroid = (a + b + c) * (1.0f / 3.0f);
    decals.AddDecal(centroid, normal, &scorch, false, 2.0f, false, nullptr, nullptr, -1);
    ASSERT_EQ(decals.GetLiveCount(false), 1);
    const Mat4& m = decals.GetDecal(false, 0).matrix;

    // A tenth of a unit off the surface, along the normal.
    const Vec3 lifted = centroid + normal * 0.1f;
    EXPECT_NEAR(m.GetTranslation().x, lifted.x, 1e-5f);
    EXPECT_NEAR(m.GetTranslation().y, lifted.y, 1e-5f);
    EXPECT_NEAR(m.GetTranslation().z, lifted.z, 1e-5f);
    // Three perpendicular axes of length 'size', the second the normal.
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(m.GetRow(row).Length(), 2.0f, 1e-4f) << row;
    EXPECT_NEAR(Dot(m.GetRow(1).Normalized(), normal), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(m.GetRow(0), m.GetRow(1)), 0.0f, 1e-4f);
    EXPECT_NEAR(Dot(m.GetRow(0), m.GetRow(2)), 0.0f, 1e-4f);
    EXPECT_NEAR(Dot(m.GetRow(1), m.GetRow(2)), 0.0f, 1e-4f);
    // The quad's corners lie in a plane parallel to the triangle's, 0.1 above it, on a square
    // one unit wide (0.5 x size), centred on the centroid.
    const Vec3 corners[4] = {{-0.25f, 0, -0.25f}, {0.25f, 0, -0.25f}, {-0.25f, 0, 0.25f}, {0.25f, 0, 0.25f}};
    Vec3 world[4];
    for (int i = 0; i < 4; ++i) {
        world[i] = m.GetRow(0) * corners[i].x + m.GetRow(1) * corners[i].y + m.GetRow(2) * corners[i].z +
                   m.GetTranslation();
        EXPECT_NEAR(Dot(world[i] - a, normal), 0.1f, 1e-4f) << i;
        EXPECT_NEAR((world[i] - lifted).Length(), std::sqrt(0.5f), 1e-4f) << i;
    }
    EXPECT_NEAR((world[1] - world[0]).Length(), 1.0f, 1e-4f);
    EXPECT_NEAR((world[2] - world[0]).Length(), 1.0f, 1e-4f);
}

TEST_F(DecalTest, AFloorDecalTurnsByAWholeDegreeAngle)
{
    XDecalMgr decals;
    for (int i = 0; i < 20; ++i) {
        decals.AddDecal(Vec3(1, 2, 0), Vec3(0, 0, 1), &scorch, true, 1.0f, false, nullptr, nullptr, -1);
        const Vec3 right = decals.GetDecal(true, i).matrix.GetRow(0);
        EXPECT_NEAR(right.z, 0.0f, 1e-6f);
        const float degrees = std::atan2(right.y, right.x) * 180.0f / kPi;
        const float whole = std::round(degrees);
        EXPECT_NEAR(degrees, whole, 1e-3f) << degrees;
        // (right x normal) lies in the floor too.
        EXPECT_NEAR(decals.GetDecal(true, i).matrix.GetRow(2).z, 0.0f, 1e-6f);
    }
}

TEST_F(DecalTest, RingsReuseTheirOldestRecordFirst)
{
    XDecalMgr decals;
    Placed wall;
    for (int i = 0; i < XDecalMgr::kRingSize; ++i)
        decals.AddDecal(Vec3(static_cast<float>(i), 0, 0), Vec3(0, 1, 0), &scorch, false, 1.0f, true, &wall,
                        nullptr, 3);
    EXPECT_EQ(decals.GetLiveCount(false), XDecalMgr::kRingSize);
    EXPECT_FALSE(decals.HasWrapped(false));
    EXPECT_EQ(decals.GetLiveCount(true), 0);

    // The 501st replaces the first, reset first: no object, no bone, one-sided.
    decals.AddDecal(Vec3(-7, 0, 0), Vec3(0, 1, 0), &glow, false, 1.0f, false, nullptr, nullptr, -1);
    EXPECT_TRUE(decals.HasWrapped(false));
    EXPECT_EQ(decals.GetWriteIndex(false), 1);
    EXPECT_EQ(decals.GetLiveCount(false), XDecalMgr::kRingSize);
    const XDecal& first = decals.GetDecal(false, 0);
    EXPECT_EQ(first.texture, &glow);
    EXPECT_TRUE(first.object.IsNull());
    EXPECT_EQ(first.bone, -1);
    EXPECT_FALSE(first.twoSided);
    EXPECT_NEAR(first.matrix.GetTranslation().x, -7.0f, 1e-6f);
    // The next ones follow in order; the others are untouched.
    decals.AddDecal(Vec3(-8, 0, 0), Vec3(0, 1, 0), &glow, false, 1.0f, false, nullptr, nullptr, -1);
    EXPECT_NEAR(decals.GetDecal(false, 1).matrix.GetTranslation().x, -8.0f, 1e-6f);
    EXPECT_NEAR(decals.GetDecal(false, 2).matrix.GetTranslation().x, 2.0f, 1e-6f);
    EXPECT_EQ(decals.GetDecal(false, 2).object, XObjectHandle::Of(&wall));

    // Removing an object's decals reaches the wrapped ring's records too.
    decals.AddDecal(Vec3(0, 0, 0), Vec3(0, 1, 0), &glow, true, 1.0f, false, &wall, nullptr, -1);
    decals.RemoveObjectDecals(&wall);
    for (int i = 2; i < XDecalMgr::kRingSize; ++i)
        EXPECT_FALSE(decals.GetDecal(false, i).active) << i;
    EXPECT_TRUE(decals.GetDecal(false, 0).active);
    EXPECT_FALSE(decals.GetDecal(true, 0).active);

    decals.Clear();
    EXPECT_EQ(decals.GetLiveCount(false), 0);
    EXPECT_EQ(decals.GetLiveCount(true), 0);
    EXPECT_FALSE(decals.HasWrapped(false));
    EXPECT_EQ(decals.GetDecal(false, 5).texture, nullptr);
    EXPECT_EQ(decals.GetDecal(false, XDecalMgr::kRingSize).texture, nullptr);
    EXPECT_EQ(decals.GetDecal(true, -1).texture, nullptr);
}

TEST_F(DecalTest, NothingIsPlacedWithoutATextureOrOnSurfacesThatRefuseDecals)
{
    XDecalMgr decals;
    Objects objects;
    decals.SetObjects(&objects);
    decals.AddDecal(Vec3(), Vec3(0, 0, 1), nullptr, false, 1.0f, false, nullptr, nullptr, -1);
    EXPECT_EQ(decals.GetLiveCount(false), 0);

    // A placed mesh whose mesh says "Collision.Allow Decals" false.
    XMeshObject mesh;
    ASSERT_TRUE(mesh.GetShared().SetTraitText("Collision.Allow Decals", "false"));
    Placed placedMesh;
    placedMesh.meshObject = &mesh;
    decals.AddDecal(Vec3(), Vec3(0, 0, 1), &scorch, false, 1.0f, false, &placedMesh, nullptr, -1);
    EXPECT_EQ(decals.GetLiveCount(false), 0);
    ASSERT_TRUE(mesh.GetShared().SetTraitText("Collision.Allow Decals", "true"));
    decals.AddDecal(Vec3(), Vec3(0, 0, 1), &scorch, false, 1.0f, false, &placedMesh, nullptr, -1);
    EXPECT_EQ(decals.GetLiveCount(false), 1);

    // An object the scene refuses (a collision object with the setting off).
    Placed collision;
    objects.refused = &collision;
    decals.AddDecal(Vec3(), Vec3(0, 0, 1), &scorch, true, 1.0f, false, &collision, nullptr, -1);
    EXPECT_EQ(decals.GetLiveCount(true), 0);
}

TEST_F(DecalTest, QuadVariantsMapTheAtlasQuartersWithWhiteVertices)
{
    XDecalMgr decals;
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    auto* vertices = static_cast<const Vertex*>(decals.GetVertexBuffer()->Lock());
    ASSERT_NE(vertices, nullptr);
    struct Expected {
        int variant;
        float u[4], v[4];
    };
    const Expected cases[] = {
        {0, {0.0f, 0.5f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.5f, 0.5f}},
        {1, {0.5f, 1.0f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.5f, 0.5f}},
        {3, {0.5f, 1.0f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f, 1.0f}},
        {4, {0.5f, 0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.5f, 0.5f}},
        {6, {0.5f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 1.0f, 1.0f}},
    };
    for (const Expected& c : cases)
        for (int corner = 0; corner < 4; ++corner) {
            const Vertex& v = vertices[4 * c.variant + corner];
            EXPECT_EQ(v.u, c.u[corner]) << c.variant << " " << corner;
            EXPECT_EQ(v.v, c.v[corner]) << c.variant << " " << corner;
        }
    for (int i = 0; i < 4 * XDecalMgr::kVariants; ++i) {
        EXPECT_EQ(vertices[i].colour, 0xFFFFFFFFu) << i;
        EXPECT_EQ(vertices[i].y, 0.0f);
        EXPECT_EQ(std::fabs(vertices[i].x), 0.25f);
        EXPECT_EQ(std::fabs(vertices[i].z), 0.25f);
    }
    decals.GetVertexBuffer()->Unlock();
    // Every record's quad is one of the eight.
    for (int i = 0; i < XDecalMgr::kRingSize; ++i) {
        const int first = decals.GetDecal(false, i).firstVertex;
        EXPECT_EQ(first % 4, 0);
        EXPECT_LT(first, 4 * XDecalMgr::kVariants);
    }
}

TEST_F(DecalTest, DrawnRecordsFollowTheirObjectsBonesAndSubMeshes)
{
    TempFolder folder;
    std::ifstream in(std::string(QDV_FIXTURES_DIR) + "/../../data/sample/effects/BasicHLSL.fx", std::ios::binary);
    folder.WriteFile("media/PC/effects/BasicHLSL.fx",
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    XResourcePathState paths;
    paths.m_strRootPath = folder.Path().c_str();
    XEffectLoadSettings settings;
    settings.paths = &paths;
    SetEffectLoadSettings(settings);
    XEffect_Basic::Record().Load();

    XDecalMgr decals;
    Objects objects;
    decals.SetObjects(&objects);
    Placed moving;
    Mat4 world;
    world.SetTranslation(Vec3(10, 0, 0));
    objects.worlds[&moving] = world;
    Placed unknown;  // the scene gives no matrix for it
    XMesh hiddenPart;
    hiddenPart.SetVisible(false);

    decals.AddDecal(Vec3(1, 0, 0), Vec3(0, 0, 1), &scorch, false, 1.0f, false, nullptr, nullptr, -1);
    decals.AddDecal(Vec3(1, 0, 0), Vec3(0, 0, 1), &scorch, false, 1.0f, false, &moving, nullptr, -1);
    decals.AddDecal(Vec3(1, 0, 0), Vec3(0, 0, 1), &glow, false, 1.0f, false, &unknown, nullptr, -1);
    decals.AddDecal(Vec3(1, 0, 0), Vec3(0, 0, 1), &glow, false, 1.0f, false, nullptr, &hiddenPart, -1);

    Mat4 m;
    ASSERT_TRUE(decals.GetDrawMatrix(decals.GetDecal(false, 0), m));
    EXPECT_NEAR(m.GetTranslation().x, 1.0f, 1e-6f);
    ASSERT_TRUE(decals.GetDrawMatrix(decals.GetDecal(false, 1), m));
    EXPECT_NEAR(m.GetTranslation().x, 11.0f, 1e-6f);
    EXPECT_FALSE(decals.GetDrawMatrix(decals.GetDecal(false, 2), m));
    EXPECT_FALSE(decals.GetDrawMatrix(decals.GetDecal(false, 3), m));

    // A decal whose object was destroyed is never drawn, even by a record nobody deactivated.
    {
        auto gone = std::make_unique<Placed>();
        objects.worlds[gone.get()] = world;
        decals.AddDecal(Vec3(1, 0, 0), Vec3(0, 0, 1), &scorch, false, 1.0f, false, gone.get(), nullptr, -1);
        ASSERT_TRUE(decals.GetDrawMatrix(decals.GetDecal(false, 4), m));
        objects.worlds.erase(gone.get());
    }
    EXPECT_FALSE(decals.GetDrawMatrix(decals.GetDecal(false, 4), m));

    GfxDeviceNull& device = graphics.Device();
    device.BeginScene();
    device.ResetCounts();
    decals.RenderDecals(false);
    EXPECT_EQ(device.CallCount(GfxNullCall::DrawPrimitive), 2u);
    // A hidden object's decals wait for it to show again.
    moving.SetVisible(false);
    device.ResetCounts();
    decals.RenderDecals(false);
    EXPECT_EQ(device.CallCount(GfxNullCall::DrawPrimitive), 1u);
    // The additive ring is empty: nothing is drawn or set.
    device.ResetCounts();
    decals.RenderDecals(true);
    EXPECT_EQ(device.DrawCount(), 0u);
    device.EndScene();

    XEffect_Basic::Record().Release();
    SetEffectLoadSettings({});
}

} // namespace
