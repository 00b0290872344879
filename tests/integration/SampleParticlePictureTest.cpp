// The Dock's particle systems on the OpenGL backend without a display: after two seconds of
// fixed steps the picture differs from the same frame without the emitters where the camera
// projects the crate smoke, and the picture is saved into the build folder.

#include "SampleView.h"
#include "SampleWorld.h"
#include "camera/XAreaPositions.h"
#include "core/XRandom.h"
#include "fx/XParticleEmitter.h"
#include "objects/XObjectRegistry.h"
#include "scene/XArea.h"
#include "support/GLGraphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Frames of 1/30 s reach the emitters through the host's frame time.
struct ParticleViewHost : SampleViewHost {
    float GetFrameTime() const override { return 1.0f / 30.0f; }
};

int Difference(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift : {0, 8, 16})
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

bool Project(const Vec3& point, int& px, int& py)
{
    const XCamera* camera = XEngineSceneCamera::CurrentCamera();
    if (!camera)
        return false;
    const Vec3 clip = Vec3TransformCoord(point, camera->GetViewProjection());
    px = static_cast<int>((clip.x + 1.0f) / 2.0f * kWidth);
    py = static_cast<int>((1.0f - clip.y) / 2.0f * kHeight);
    return px > 20 && px < kWidth - 20 && py > 20 && py < kHeight - 20;
}

} // namespace

TEST(SampleParticlePicture, TheCrateSmokeShowsWhereTheCameraProjectsIt)
{
    SeedSharedRandomGenerators(7);
    XObjectRegistry::Scope registry;
    PublishedCameras cameras;
    PublishedEffectView view;
    TSampleWorld<ParticleViewHost, GLGraphics> world;
    ASSERT_TRUE(world.Graphics().Created()) << "OpenGL did not start through EGL";
    ASSERT_TRUE(world.loaded);
    world.LoadEffects();
    ASSERT_TRUE(world.Enter("Dock"));
    XAreaPositions::Of(world.Scene().GetCurrentArea())->ApplyPosition(0);
    world.Step(60);
    const std::vector<uint32_t> with = world.Graphics().Pixels();
    ASSERT_EQ(with.size(), static_cast<size_t>(kWidth) * kHeight);
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-dock-particles"));

    XAreaBase* dock = world.Scene().GetCurrentArea();
    auto* smoke = XCast<XParticleEmitter>(dock->FindObject("Crate Smoke", 0, TypeId::XParticleEmitter));
    ASSERT_NE(smoke, nullptr);
    ASSERT_GT(smoke->CountLiving(), 0);
    int px = 0, py = 0;
    ASSERT_TRUE(Project(smoke->GetPosition() + Vec3(0, 0, 1.0f), px, py));
    for (const char* name : {"Lantern Sparks", "Sea Spray", "Crate Smoke"})
        if (auto* emitter = XCast<XParticleEmitter>(dock->FindObject(name, 0, TypeId::XParticleEmitter)))
            emitter->Deactivate();
    world.Step(1);
    const std::vector<uint32_t> without = world.Graphics().Pixels();
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-dock-without-particles"));
    // The smoke rises from the crate: pixels above the projected point change, far corners not.
    int changed = 0;
    for (int y = py - 60; y < py + 20; ++y)
        for (int x = px - 40; x < px + 40; ++x)
            if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                changed += Difference(with[y * kWidth + x], without[y * kWidth + x]) > 12 ? 1 : 0;
    EXPECT_GT(changed, 20);
    EXPECT_LE(Difference(with[5 * kWidth + 5], without[5 * kWidth + 5]), 3);
}
