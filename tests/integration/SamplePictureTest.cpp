// The sample game's dock drawn on the OpenGL backend without a display: loaded from its built
// loose files, entered, started at its start position and run with fixed steps and a seed; the
// picture is checked for what must be in it and saved into the build folder.

#include "SampleView.h"
#include "SampleWorld.h"
#include "anim/XSkeleton.h"
#include "camera/XAreaPositions.h"
#include "core/XRandom.h"
#include "hud/XHudObjectMgrBase.h"
#include "objects/XObjectRegistry.h"
#include "platform/anim/AnimModelFile.h"
#include "platform/anim/AnimModelInstance.h"
#include "render/XMeshObjectShared.h"
#include "render/XMesh.h"
#include "scene/XArea.h"
#include "support/GLGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A placed object that queues the render sub-meshes of one of the mesh table's objects at its
// world matrix, as a placed mesh does.
class ShownMesh : public XPlacedObject {
public:
    ShownMesh(XMeshObject& mesh, const Mat4& world) : m_mesh(mesh), m_world(world) {}
    void SetupPrimitives() override
    {
        for (XFileObjectTyped* object : m_mesh.GetSubMeshes())
            if (XMesh* sub = XCast<XMesh>(object))
                sub->Draw(this, &m_mesh, m_world);
    }

private:
    XMeshObject& m_mesh;
    Mat4 m_world;
};

using PictureWorld = TSampleWorld<SampleViewHost, GLGraphics>;

class SamplePicture : public testing::Test {
protected:
    static void SetUpTestSuite() { SeedSharedRandomGenerators(7); }

    // The pictures are of the world: the HUD pass, which also lays the camera's fade-in over
    // the first frames, stays out of them.
    SamplePicture()
    {
        for (const TAutoPtr<XSceneObject>& screen : world.Scene().GetHudScreens().GetChildren()) {
            if (auto* hud = XCast<XHudObjectMgrBase>(screen.Get()))
                hud->SetDisplayed(false);
        }
    }

    // The pixel at a fraction of the picture's width and height.
    uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) const
    {
        const uint32_t px = static_cast<uint32_t>(x * (kWidth - 1)), py = static_cast<uint32_t>(y * (kHeight - 1));
        return pixels[py * kWidth + px];
    }

    XMeshObject* Mesh(const char* name)
    {
        for (XMeshObject* mesh : world.meshes.GetMeshObjects())
            if (std::strcmp(mesh->GetName(), name) == 0)
                return mesh;
        return nullptr;
    }

    XObjectRegistry::Scope registry;
    PublishedCameras cameras;
    PublishedEffectView view;
    PictureWorld world;
};

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
int Red(uint32_t argb) { return Channel(argb, 16); }
int Green(uint32_t argb) { return Channel(argb, 8); }
int Blue(uint32_t argb) { return Channel(argb, 0); }

// The sum of the channels' differences.
int Difference(uint32_t a, uint32_t b)
{
    return std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
}

// Where a world point lands in the picture, as fractions of its width and height.
bool Project(const Vec3& point, float& x, float& y)
{
    const XCamera* camera = XEngineSceneCamera::CurrentCamera();
    if (!camera)
        return false;
    const Vec3 clip = Vec3TransformCoord(point, camera->GetViewProjection());
    x = (clip.x + 1.0f) / 2.0f;
    y = (1.0f - clip.y) / 2.0f;
    return x > 0.0f && x < 1.0f && y > 0.0f && y < 1.0f;
}

} // namespace

TEST_F(SamplePicture, TheDockShowsItsSkyTerrainAndFigureFromTheStartPosition)
{
    ASSERT_TRUE(world.Graphics().Created()) << "OpenGL did not start through EGL";
    ASSERT_TRUE(world.loaded);
    world.LoadEffects();
    ASSERT_TRUE(world.Enter("Dock"));
    XAreaPositions::Of(world.Scene().GetCurrentArea())->ApplyPosition(0);
    world.Step(10);
    const std::vector<uint32_t> pixels = world.Graphics().Pixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-dock"));

    // The sky box's blue above the horizon, the grass of the terrain below it.
    for (float x : {0.05f, 0.5f, 0.95f}) {
        const uint32_t sky = At(pixels, x, 0.03f);
        EXPECT_GT(Blue(sky), Red(sky) + 30) << std::hex << sky;
        EXPECT_GT(Blue(sky), Green(sky)) << std::hex << sky;
        const uint32_t ground = At(pixels, x, 0.95f);
        EXPECT_GT(Green(ground), Red(ground) + 10) << std::hex << ground;
        EXPECT_GT(Green(ground), Blue(ground) + 10) << std::hex << ground;
    }

    // The figure stands where the camera projects it: the picture without it differs there,
    // and only around it.
    XSceneObject* walker = world.Scene().FindObject("Walker", WALK_WHOLE_SCENE, TypeId::XPlacedObjectMesh);
    ASSERT_NE(walker, nullptr);
    float x = 0, y = 0;
    ASSERT_TRUE(Project(walker->GetPosition() + Vec3(0, 0, 0.9f), x, y));
    walker->SetVisible(false);
    world.Step(1);
    const std::vector<uint32_t> without = world.Graphics().Pixels();
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-dock-without-figure"));
    EXPECT_GT(Difference(At(pixels, x, y), At(without, x, y)), 60)
        << std::hex << At(pixels, x, y) << " " << At(without, x, y);
    for (float far : {0.02f, 0.98f})
        EXPECT_LE(Difference(At(pixels, far, 0.9f), At(without, far, 0.9f)), 3) << far;
}

TEST_F(SamplePicture, ARenderMeshOfTheSampleDrawsThroughItsMaterialsEffect)
{
    ASSERT_TRUE(world.Graphics().Created()) << "OpenGL did not start through EGL";
    world.LoadEffects();
    ASSERT_TRUE(world.Enter("Dock"));
    XAreaPositions::Of(world.Scene().GetCurrentArea())->ApplyPosition(0);
    world.Step(3);
    const std::vector<uint32_t> before = world.Graphics().Pixels();
    XMeshObject* crate = Mesh("crate");
    ASSERT_NE(crate, nullptr);
    Mat4 placed;
    placed.SetTranslation(Vec3(0, 0, 3.4f));   // in the middle of the view, 20 units ahead
    world.Scene().GetCurrentArea()->GetObjects().AddChild(new ShownMesh(*crate, placed));
    world.Step(1);
    const std::vector<uint32_t> pixels = world.Graphics().Pixels();
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-crate"));
    // The crate covers the middle of the picture, and nothing else changes.
    EXPECT_GT(Difference(At(pixels, 0.5f, 0.5f), At(before, 0.5f, 0.5f)), 60);
    for (float x : {0.02f, 0.3f, 0.7f, 0.98f})
        EXPECT_LE(Difference(At(pixels, x, 0.5f), At(before, x, 0.5f)), 3) << x;
}

TEST_F(SamplePicture, AWalkersLegsSwingApartInTheFrameAsItsSkeletonWalks)
{
    ASSERT_TRUE(world.Graphics().Created()) << "OpenGL did not start through EGL";
    world.LoadEffects();
    ASSERT_TRUE(world.Enter("Dock"));
    XAreaPositions::Of(world.Scene().GetCurrentArea())->ApplyPosition(0);
    world.Step(3);
    XMeshObject* walker = Mesh("walker");
    ASSERT_NE(walker, nullptr);
    // An instance of its own, which nothing but this test poses.
    std::unique_ptr<XMeshObject> figure(walker->Clone());
    Mat4 placed;
    placed.SetTranslation(Vec3(0, 0, 3.4f));   // in the middle of the view, 20 units ahead
    world.Scene().GetCurrentArea()->GetObjects().AddChild(new ShownMesh(*figure, placed));

    // At rest, then at the walk's first key, where the legs swing furthest apart.
    figure->GetSkeleton()->UpdateWorldPose(nullptr, placed);
    world.Step(1);
    const std::vector<uint32_t> standing = world.Graphics().Pixels();
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-walker-standing"));
    AnimModelInstance* instance = figure->GetModelInstance();
    const int walk = figure->GetShared().FindAnimationIndex("Walk");
    ASSERT_GE(walk, 0);
    ASSERT_NE(instance->PlayControlledAnimation(0.0f, figure->GetShared().GetModelFile()->animations[walk]), nullptr);
    instance->SetModelClock(0.0f);
    figure->GetSkeleton()->UpdateWorldPose(instance, placed);
    world.Step(1);
    const std::vector<uint32_t> striding = world.Graphics().Pixels();
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-walker-striding"));

    // The legs' pixels change (a figure drawn rigid would stand the same); well above the
    // head nothing does.
    float left = 0, bottom = 0, right = 0, top = 0;
    ASSERT_TRUE(Project(placed.GetTranslation() + Vec3(-0.8f, 0, 0), left, bottom));
    ASSERT_TRUE(Project(placed.GetTranslation() + Vec3(0.8f, 0, 0.9f), right, top));
    int changed = 0;
    for (float y = top; y <= bottom; y += 0.5f / kHeight)
        for (float x = left; x <= right; x += 0.5f / kWidth)
            changed += Difference(At(standing, x, y), At(striding, x, y)) > 60;
    EXPECT_GT(changed, 20) << "the legs did not move";
    float headX = 0, aboveY = 0;
    ASSERT_TRUE(Project(placed.GetTranslation() + Vec3(0, 0, 2.3f), headX, aboveY));
    EXPECT_LE(Difference(At(standing, headX, aboveY), At(striding, headX, aboveY)), 3);
}
