// Where an emitter's pass puts its render item (overlay, refraction, opaque or blended list),
// the passes it sits out (shadow maps; the main pass for emitters drawn in the secondary
// pass), an interface emitter's own draw, and the interface remap of the particle effect.
#include "FxTestSupport.h"

#include "fx/XEffect_ParticleSystem.h"
#include "render/XEffect.h"
#include "scene/SceneTestSupport.h"
#include "support/MathExpect.h"

#include <vector>

namespace {

// A host with a frame step and the camera above.
class SteppingHost : public RecordingHost {
public:
    float GetFrameTime() const override { return 0.1f; }
    bool HasCurrentCamera() const override { return true; }
    const XSceneCamera* GetCurrentCamera() const override { return &camera; }
    FixedCamera camera;
};

class NoShadows : public XEffectPartRenderer {
public:
    void RenderPart(const Mat4&, XRenderableMesh&, int) override {}
};

} // namespace

class ParticleDrawLists : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        scene.scene.SetHost(&host);
    }

    // A one-shot emitter whose particles are all born on its first pass.
    XParticleEmitter* Make(const char* name, ParticleSetup setup)
    {
        Define(name, [=](XParticle& d) {
            d.timeScale = 1.0f;
            d.spawnCount = 3;
            d.spaceEvenly = false;
            d.lifespan = 5.0f;
            d.texture = "";
            d.refractionMap = "";
            setup(d);
        });
        return Spawn(name);
    }

    SteppingHost host;  // outlives the scene, which calls it as it goes
    SceneFixture scene;
    XSceneDrawQueues& queues = scene.scene.GetQueues();
};

TEST_F(ParticleDrawLists, TheItemGoesToTheListOfItsKind)
{
    struct Case {
        const char* name;
        ParticleSetup setup;
        bool overlayPhase;
        TArray<XRenderItem> XSceneDrawQueues::*list;
    };
    const std::vector<Case> cases = {
        {"Blended", [](XParticle&) {}, false, &XSceneDrawQueues::blended},
        {"Opaque", [](XParticle& d) { d.blendMode = BLEND_MODE_NONE; }, false, &XSceneDrawQueues::opaque},
        {"Refracting", [](XParticle& d) { d.translucencyFactor = 0.5f; }, false, &XSceneDrawQueues::deferred},
        {"OverRefraction", [](XParticle& d) { d.translucencyFactor = 0.5f; }, true, &XSceneDrawQueues::overlay},
    };
    for (const Case& c : cases) {
        XParticleEmitter* emitter = Make(c.name, c.setup);
        ASSERT_NE(emitter, nullptr) << c.name;
        queues.ClearAll();
        scene.scene.SetDrawingHud(c.overlayPhase);
        emitter->SetupPrimitives();
        scene.scene.SetDrawingHud(false);
        const int total = queues.blended.GetCount() + queues.opaque.GetCount() + queues.deferred.GetCount() +
                          queues.overlay.GetCount();
        EXPECT_EQ(total, 1) << c.name;
        ASSERT_EQ((queues.*c.list).GetCount(), 1) << c.name;
        EXPECT_EQ((queues.*c.list)[0].owner, emitter) << c.name;
        EXPECT_EQ(queues.objects.GetCount(), 1) << c.name;
    }
}

TEST_F(ParticleDrawLists, ShadowMapsAndTheSecondaryPassWait)
{
    XParticleEmitter* emitter = Make("Sparks", [](XParticle&) {});
    ASSERT_NE(emitter, nullptr);
    NoShadows shadows;
    XEffect::s_pShadowRenderer = &shadows;
    emitter->SetupPrimitives();
    XEffect::s_pShadowRenderer = nullptr;
    EXPECT_EQ(Born(*emitter), 0);  // nothing moved, nothing queued
    EXPECT_EQ(queues.objects.GetCount(), 0);

    emitter->SetDeferredDraw(true);
    queues.ClearAll();
    emitter->SetupPrimitives();
    EXPECT_EQ(Born(*emitter), 0);
    ASSERT_EQ(queues.secondary.GetCount(), 1);
    EXPECT_EQ(queues.secondary[0], emitter);
    scene.scene.RunSecondaryPass();  // sets the listed objects up again, now for real
    EXPECT_EQ(Born(*emitter), 3);
    EXPECT_EQ(queues.objects.GetCount(), 1);
}

TEST_F(ParticleDrawLists, AnInterfaceEmitterDrawsItsOwnOverlayItem)
{
    XParticleEmitter* emitter = Make("Confetti", [](XParticle&) {});
    ASSERT_NE(emitter, nullptr);
    queues.ClearAll();
    queues.overlay.Add(XRenderItem());  // left from another object: emptied first
    scene.scene.SetDrawingHud(true);
    emitter->RenderHudObj();
    scene.scene.SetDrawingHud(false);
    ASSERT_EQ(queues.overlay.GetCount(), 1);
    ASSERT_EQ(queues.sortedOverlay.GetCount(), 1);
    EXPECT_TRUE(queues.sortedOverlay[0]->hud);
    EXPECT_EQ(queues.sortedOverlay[0]->owner, emitter);
    EXPECT_EQ(emitter->GetQuadCount(), 3);  // drawn: its quads were written
}

TEST(ParticleEffectRemap, InterfaceLayoutToTheBackBuffer)
{
    struct Case {
        float x, y;
        bool proportionalY;
        float expectedX, expectedY;
        float rowScaleY;
    };
    const float sy = 1200.0f / 720.0f;
    const Case cases[] = {
        {640, 360, true, 960, 600, sy},
        {640, 360, false, 960, 600, 1.5f},
        {0, 0, true, 0, 0, sy},
        {0, 0, false, 0, 60, 1.5f},
    };
    for (const Case& c : cases) {
        Mat4 world;
        world.MakeTranslation(Vec3(c.x, c.y, 0.0f));
        XEffect_ParticleSystem::RemapToBackBuffer(world, 1920.0f, 1200.0f, c.proportionalY);
        EXPECT_NEAR(world.m[3][0], c.expectedX, 1e-3f) << c.x << "," << c.y << " " << c.proportionalY;
        EXPECT_NEAR(world.m[3][1], c.expectedY, 1e-3f) << c.x << "," << c.y << " " << c.proportionalY;
        EXPECT_NEAR(world.GetRow(0).Length(), 1.5f, 1e-5f);
        EXPECT_NEAR(world.GetRow(1).Length(), c.rowScaleY, 1e-5f);
        EXPECT_NEAR(world.GetRow(2).Length(), c.rowScaleY, 1e-5f);
    }
}
