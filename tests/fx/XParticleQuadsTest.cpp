// The quads an emitter writes: the corners of each orientation mode for a fixed camera, the
// 2048-quad limit, colours with fades and the tile rectangles, and the billboards of many
// particles written four and sixteen at a time exactly as one particle alone.
#include "FxTestSupport.h"

#include "support/MathExpect.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

Vec3 Corner(int vertex)
{
    const XParticleVertex& v = XParticleMgr::Instance().GetVertices()[vertex];
    return {v.x, v.y, v.z};
}

} // namespace

class ParticleQuads : public ParticleTest {
protected:
    XParticleEmitter* Make(const char* name, ParticleSetup setup, int count = 1)
    {
        Define(name, [=](XParticle& d) {
            d.spawnCount = count;
            d.fadeIn = false;
            d.fadeOut = false;
            setup(d);
        });
        XParticleEmitter* emitter = Spawn(name);
        EXPECT_NE(emitter, nullptr);
        for (int i = 0; emitter && i < emitter->GetSlotCount(); ++i) {
            XParticleSnapshot p;
            p.born = p.active = true;
            p.life = 1.0f;
            p.size = 1.0f;
            p.opacity = 1.0f;
            emitter->SetParticle(i, p);
        }
        return emitter;
    }

    FixedCamera camera;
};

TEST_F(ParticleQuads, CornersOfEachOrientation)
{
    struct Case {
        const char* name;
        ParticleSetup setup;
        Vec3 velocity;
        Vec3 length;  // L
        Vec3 width;   // W
    };
    const std::vector<Case> cases = {
        // aspect 2, size 1: 4 units along the camera's right, 2 along its up
        {"Billboard", [](XParticle& d) { d.aspectRatio = 2.0f; }, {}, {2, 0, 0}, {0, 0, 1}},
        // at rest the length lies along +z
        {"Velocity", [](XParticle& d) { d.orient = PARTICLE_ORIENT_VELOCITY; }, {}, {0, 0, 1}, {-1, 0, 0}},
        {"VelocityMoving", [](XParticle& d) { d.orient = PARTICLE_ORIENT_VELOCITY; }, {3, 0, 0}, {1, 0, 0},
         {0, 0, 1}},
        // without angles: L along +y and W along -x, in the horizontal plane
        {"Flat", [](XParticle& d) { d.orient = PARTICLE_ORIENT_FLAT; }, {}, {0, 1, 0}, {-1, 0, 0}},
        // speed 10 and factor 0.5: five times longer
        {"Stretched", [](XParticle& d) {
             d.orient = PARTICLE_ORIENT_VELOCITY;
             d.aspectVelocityFactor = 0.5f;
         },
         {0, 0, 10}, {0, 0, 5}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        XParticleEmitter* emitter = Make(c.name, c.setup);
        ASSERT_NE(emitter, nullptr) << c.name;
        XParticleSnapshot p = emitter->GetParticle(0);
        p.velocity = c.velocity;
        p.spinAngle = 0.0f;
        emitter->SetParticle(0, p);
        ASSERT_EQ(emitter->WriteQuads(&camera), 1) << c.name;
        const Vec3 l = c.length;
        const Vec3 w = c.width;
        EXPECT_TRUE(Vec3Near(Corner(0), -(l - w), 1e-4f)) << c.name;
        EXPECT_TRUE(Vec3Near(Corner(1), l + w, 1e-4f)) << c.name;
        EXPECT_TRUE(Vec3Near(Corner(2), -(l + w), 1e-4f)) << c.name;
        EXPECT_TRUE(Vec3Near(Corner(3), l - w, 1e-4f)) << c.name;
    }
}

TEST_F(ParticleQuads, The2049thQuadIsDropped)
{
    XParticleEmitter* emitter = Make("Crowd", [](XParticle&) {}, 2100);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->WriteQuads(&camera), XParticleMgr::kMaxQuads);
    const uint16_t* indices = XParticleMgr::Instance().GetIndices();
    EXPECT_EQ((std::vector<uint16_t>(indices + 6 * 2047, indices + 6 * 2048)),
              (std::vector<uint16_t>{8188, 8189, 8190, 8189, 8191, 8190}));
}

TEST_F(ParticleQuads, ColourWithFadesAndTheEndColour)
{
    XParticleEmitter* emitter = Make("Fading", [](XParticle& d) {
        d.fadeIn = true;
        d.fadeInTime = 0.1f;
        d.color = XColorFloat(1.0f, 0.5f, 0.0f, 1.0f);
    });
    ASSERT_NE(emitter, nullptr);
    XParticleSnapshot p = emitter->GetParticle(0);
    p.age = 0.05f;
    emitter->SetParticle(0, p);
    EXPECT_EQ(emitter->ComputeParticleColor(0, false), 0x80FF8000u);  // alpha 0.5 -> 128
    p.life = 9999.0f;  // endless: the birth opacity, no fades
    p.opacity = 0.25f;
    emitter->SetParticle(0, p);
    EXPECT_EQ(emitter->ComputeParticleColor(0, false) >> 24, 64u);
    EXPECT_EQ(emitter->ComputeParticleColor(0, true) >> 24, 0u);  // no bone chosen yet
}

TEST_F(ParticleQuads, TileRectangles)
{
    XParticleEmitter* random = Make("RandomTile", [](XParticle& d) {
        d.uvRandomTile = true;
        d.uvTilesU = 4;
        d.uvTilesV = 2;
    });
    ASSERT_NE(random, nullptr);
    random->GetRecords()[0].random = 13;
    EXPECT_EQ(random->GetParticleTileRect(0, false), (XParticleRect{0.25f, 0.5f, 0.5f, 1.0f}));

    XParticleEmitter* scaled = Make("ScaledTile", [](XParticle& d) {
        d.uvType = ANIMUV_TILED;
        d.uvScaled = true;
        d.uvTilesU = 2;
        d.uvTilesV = 2;
    });
    ASSERT_NE(scaled, nullptr);
    scaled->GetSlots().age[0] = 0.6f;  // floor(0.6 x 4) = tile 2: column 0, row 1
    EXPECT_EQ(scaled->GetParticleTileRect(0, false), (XParticleRect{0.0f, 0.5f, 0.5f, 1.0f}));
}

// Billboards of many particles are written in groups of four quads and their slots found
// sixteen at a time: with dead slots between, a count no multiple of four, fades, the end
// colour, velocity stretch and spin, every quad must hold the bytes the same particle gets
// when it is drawn alone, and the colour its rule gives.
TEST_F(ParticleQuads, ManyBillboardsMatchEachDrawnAlone)
{
    const ParticleSetup setup = [](XParticle& d) {
        d.fadeIn = true;
        d.fadeInTime = 0.2f;
        d.fadeOut = true;
        d.fadeOutTime = 0.6f;
        d.colorEndUse = true;
        d.colorEndTime = 0.4f;
        d.color = XColorFloat(1.0f, 0.5f, 0.25f, 1.0f);
        d.colorEnd = XColorFloat(0.0f, 1.0f, 0.5f, 1.0f);
        d.aspectRatio = 1.5f;
        d.aspectVelocityFactor = 0.25f;
    };
    constexpr int kCount = 45;
    // with dead slots between the living (gathered) and with one run of living slots
    for (const int gap : {7, 0}) {
        SCOPED_TRACE(gap);
        const std::string name = "Many" + std::to_string(gap);
        Define(name, [=](XParticle& d) {
            d.spawnCount = kCount;
            setup(d);
        });
        XParticleEmitter* many = Spawn(name.c_str());
        XParticleEmitter* alone = Make(("Alone" + std::to_string(gap)).c_str(), setup, 1);
        ASSERT_NE(many, nullptr);
        ASSERT_NE(alone, nullptr);
        const auto state = [gap](int i) {
            XParticleSnapshot p;
            p.born = p.active = gap == 0 || i % gap != 3;
            p.life = i % 11 == 5 ? 9999.0f : 1.2f + 0.1f * static_cast<float>(i % 4);
            p.age = 0.023f * static_cast<float>(i);
            p.size = 0.5f + 0.03f * static_cast<float>(i);
            p.opacity = 0.2f + 0.017f * static_cast<float>(i);
            p.position = Vec3(static_cast<float>(i), 0.5f * static_cast<float>(i), -0.25f * static_cast<float>(i));
            p.velocity = Vec3(0.0f, 0.1f * static_cast<float>(i), 1.0f);
            p.spinAngle = 0.1f * static_cast<float>(i);
            return p;
        };
        for (int i = 0; i < kCount; ++i)
            many->SetParticle(i, state(i));
        const int written = many->WriteQuads(&camera);
        const XParticleVertex* vertices = XParticleMgr::Instance().GetVertices();
        const std::vector<XParticleVertex> quads(vertices, vertices + 4 * written);
        std::vector<uint32_t> colours;
        for (int i = 0; i < kCount; ++i)
            if (many->GetSlots().IsLiving(i))
                colours.push_back(many->ComputeParticleColor(i, false));
        ASSERT_EQ(written, static_cast<int>(colours.size()));
        ASSERT_NE(written % 4, 0);  // the last group of four is a short one

        int quad = 0;
        for (int i = 0; i < kCount; ++i) {
            const XParticleSnapshot p = state(i);
            if (!p.IsLiving())
                continue;
            alone->SetParticle(0, p);
            ASSERT_EQ(alone->WriteQuads(&camera), 1);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(std::memcmp(&quads[4 * quad + k], &vertices[k], sizeof(XParticleVertex)), 0)
                    << "slot " << i << " vertex " << k;
                EXPECT_EQ(quads[4 * quad + k].colour, colours[quad]) << "slot " << i;
            }
            ++quad;
        }
    }
}
