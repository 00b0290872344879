// Particles drawn on the OpenGL backend (EGL, software): an additive billboard's centre takes
// its colour added to the background, and a flat quad covers the square the test works out.
#include "render/EffectDrawDouble.h"

#include "fx/XEffect_ParticleSystem.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleMgr.h"
#include "render/XGraphicsWin32.h"
#include "render/XRenderItem.h"
#include "render/XVertexDecl.h"
#include "support/GLGraphics.h"
#include "support/GLPictureDevice.h"
#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSize = 64;
constexpr uint32_t kBackground = 0x333333u;

// One living particle of size 'size' at the emitter's origin, with a definition of its own.
struct OneParticle {
    OneParticle(PARTICLE_ORIENT orient, XColorFloat colour, const Vec3& at, float size)
    {
        definition.spawnCount = 1;
        definition.orient = orient;
        definition.fadeIn = false;
        definition.fadeOut = false;
        definition.blendMode = BLEND_MODE_ADDITIVE;
        definition.color = colour;
        definition.texture = "";
        definition.refractionMap = "";
        definition.SetupEffect();
        Mat4 placement;
        placement.MakeTranslation(at);
        emitter.SetTransform(placement, false);
        emitter.SetDefinition(&definition);
        emitter.ResetParticles();
        XParticleSnapshot p;
        p.born = p.active = true;
        p.life = 1.0f;
        p.size = size;
        p.opacity = 1.0f;
        p.position = at;
        emitter.SetParticle(0, p);
    }
    ~OneParticle() { emitter.Deactivate(); }

    XParticle definition;
    XParticleEmitter emitter;
};

} // namespace

class ParticlePictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pGraphics = &graphics;
        ASSERT_TRUE(graphics.Create({{}, kSize, kSize}));
        ASSERT_EQ(graphics.GetBackend(), GfxBackend::OpenGL);
        ASSERT_TRUE(CreateVertexDecls());
        XEffect_ParticleSystem::RegisterKind();
        XEffect_ParticleSystem::Record().Load();
        ASSERT_TRUE(XEffect_ParticleSystem::Record().IsLoaded());
    }
    void TearDown() override
    {
        XEffect::ReleaseAllEffects();
        ReleaseVertexDecls();
        g_pGraphics = nullptr;
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
    }
    // The emitters drawn in the main pass over the background, in clip space (identity view).
    std::vector<uint32_t> Draw(const std::vector<XParticleEmitter*>& emitters, const char* name)
    {
        graphics.BeginScene(XColorFloat(0.2f, 0.2f, 0.2f, 1.0f));
        for (XParticleEmitter* emitter : emitters) {
            XRenderItem item;
            item.owner = emitter;
            emitter->Render(&item, 0);
        }
        graphics.EndScene();
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> pixels = ReadBackBuffer(*g_pGfxDevice, width, height);
        pixels.resize(kSize * kSize);
        std::filesystem::create_directories(QDV_PICTURES_DIR);
        png::Write(std::string(QDV_PICTURES_DIR) + "/" + name + ".png", pixels.data(), kSize, kSize);
        for (uint32_t& pixel : pixels)
            pixel &= 0xFFFFFFu;
        return pixels;
    }

    RecordingMessageSink boxes;
    XGraphicsWin32 graphics{GfxBackend::OpenGL};
    effect_test::ShippedEffects files;
};

TEST_F(ParticlePictures, AnAdditiveBillboardAndAFlatQuad)
{
    OneParticle spark(PARTICLE_ORIENT_BILLBOARD, XColorFloat(1.0f, 0.5f, 0.0f, 1.0f), Vec3(0, 0, 0), 0.25f);
    const std::vector<uint32_t> alone = Draw({&spark.emitter}, "particles-billboard");
    EXPECT_EQ(spark.emitter.GetQuadCount(), 1);
    const uint32_t centre = alone[(kSize / 2) * kSize + kSize / 2];
    // 0x33 under every channel, the particle's colour added on top
    EXPECT_TRUE(Near(centre, 0xFFB333u, 2)) << std::hex << centre;
    EXPECT_TRUE(Near(alone[2 * kSize + 2], kBackground, 1)) << std::hex << alone[2 * kSize + 2];

    // Flat, size 0.25 at (0.5, 0.5): x and y from 0.25 to 0.75 of clip space, the pixels from
    // 40 to 56 across and (y up) rows 8 to 24 down.
    OneParticle tile(PARTICLE_ORIENT_FLAT, XColorFloat(0.0f, 0.0f, 1.0f, 1.0f), Vec3(0.5f, 0.5f, 0), 0.25f);
    const std::vector<uint32_t> both = Draw({&spark.emitter, &tile.emitter}, "particles-flat");
    int inside = 0;
    int outsideChanged = 0;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t pixel = both[y * kSize + x];
            const bool inSquare = x >= 41 && x < 55 && y >= 9 && y < 23;
            const bool onEdge = x >= 39 && x < 57 && y >= 7 && y < 25;
            if (inSquare)
                inside += Near(pixel, 0x3333FFu, 2) ? 1 : 0;
            else if (!onEdge && alone[y * kSize + x] != pixel)
                ++outsideChanged;
        }
    }
    EXPECT_EQ(inside, 14 * 14);
    EXPECT_EQ(outsideChanged, 0);
}
