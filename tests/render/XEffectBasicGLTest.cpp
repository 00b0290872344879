// The basic effect drawn on the OpenGL backend without a display, with the shipped effect
// file: a textured quad lit by a directional and a point light, then fogged, checked pixel by
// pixel against the lighting worked out here.

#include "render/RenderSceneDouble.h"
#include "render/XEffectView.h"
#include "render/XEffect_Basic.h"
#include "render/XGraphicsWin32.h"
#include "render/XMaterial.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"
#include "support/GLGraphics.h"
#include "support/PngWriter.h"
#include "support/RecordingMessageSink.h"
#include "support/SampleEffectRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Feeds a handful of vertices through the basic effect on a real graphics device, reads the back
// buffer and compares chosen pixels with colours computed on the CPU. The fixture points
// g_pGraphics and g_pEffectView at its own members, loads the effect and sets up one ambient term
// and one main light. Draw then runs scene, effect and readback for whatever mesh a test passes
// in. QuadMesh and SkinnedQuadMesh supply geometry already in clip space, since FogView returns
// identity matrices, so a pixel position converts directly to a vertex position. Near absorbs
// rounding differences between the GPU and the CPU arithmetic.
constexpr int kSize = 32;

// The field order must follow the layout kLitVertexFvf describes: position, normal, diffuse
// colour, one texture coordinate pair. That makes 24 + 4 + 8 = 36 bytes, and DrawPrimitiveUP gets
// the same size as its stride.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kLitVertexFvf = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

// The whole view at depth 0.5 facing the camera (-Z), clockwise on screen, texture corner
// (0, 0) at the top left.
class QuadMesh final : public XRenderableMesh {
public:
    bool IsSkinned() const override { return false; }
    // The vertex colours are opaque white, so they leave the product of texel and light unchanged
    // and the expected value needs no term for them.
    bool HasVertexColors() const override { return true; }
    bool IsTranslucent() const override { return false; }
    void GetBoneMatrices(int, Mat4*) const override {}
    int GetBoneCount() const override { return 0; }
    int GetVertexShaderIndex() const override { return 0; }
    void BindGeometry() override { g_pGraphics->SetFVF(kLitVertexFvf); }
    void DrawGeometry() override
    {
        // Four strip vertices give two triangles. With identity transforms x and y from -1 to 1
        // span the whole target, and the normal of -Z faces both the lights and the camera.
        const LitVertex v[4] = {
            {-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
            {1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
            {-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 1},
            {1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 1, 1},
        };
        g_pGraphics->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(LitVertex));
    }
};

class FogView final : public XEffectView {
public:
    Mat4 GetViewProjection() const override { return Mat4(); }
    Mat4 GetView() const override { return Mat4(); }
    Vec3 GetCameraPosition() const override { return camera; }
    bool GetFog(XEffectFog& out) const override
    {
        // The values are written even when fog is off; the return value alone tells the effect
        // whether to use them.
        out = values;
        return fog;
    }

    // Two units in front of z = 0 puts the camera 2.5 from the quad's plane at z = 0.5, the 2.5 in
    // the expected fog distance.
    Vec3 camera{0, 0, -2};
    bool fog = false;
    // Starting at 0 and ending at 5 reduces the fog factor to distance / 5.
    XEffectFog values{0.0f, 5.0f, XColorFloat(0, 0, 1, 1)};
};

std::vector<uint32_t> ReadBackBuffer()
{
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels = ReadBackBuffer(*g_pGfxDevice, width, height);
    // Forces exactly 1024 entries, so the pixel indexing in the tests stays in range even if the
    // readback returns fewer.
    pixels.resize(kSize * kSize);
    return pixels;
}

// A shift of 16 picks red, 8 green and 0 blue; 0x80 gives 128 / 255, about 0.502.
float Channel(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

uint32_t Pack(float r, float g, float b)
{
    // Clamps before scaling so that a channel above 1 can't spill into its neighbour, then rounds
    // to nearest: 0.6 becomes 153, or 0x99.
    auto byte = [](float c) { return static_cast<uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Colour channels only: the fog pass blends the target's alpha too, which nothing reads.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    // Shifts 0, 8 and 16 cover blue, green and red; the loop ends before the alpha byte at 24.
    for (int shift = 0; shift < 24; shift += 8) {
        // The bytes become signed before the subtraction, as an unsigned difference would wrap to
        // a huge value when b is the larger.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// The basic effect loaded on an OpenGL graphics object 32 pixels square, an untextured white
// material, an ambient of 0.1 and the main light shining into the view at 0.5.
class BasicEffectGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pGraphics = &graphics;
        ASSERT_TRUE(graphics.Create({{}, kSize, kSize}));
        // A null backend would draw no pixels to compare, so the fixture stops here if that is
        // what it got.
        ASSERT_NE(graphics.GetBackend(), GfxBackend::Null);
        XEffect_Basic::LoadEffect();
        ASSERT_TRUE(XEffect_Basic::Record().IsLoaded());
        // The first technique that validates must be the full lighting one; a later one here would
        // mean the device had rejected it.
        ASSERT_EQ(XEffect_Basic::Record().GetEffect()->FindNextValidTechnique(0),
                  XEffect_Basic::Record().Technique(BASIC_TECHNIQUE_BASIC));
        // White diffuse and black emissive reduce the lit colour to texel times light.
        material.GetShared().parameters.diffuse = XColorFloat(1, 1, 1, 1);
        material.GetShared().parameters.emissive = XColorFloat(0, 0, 0, 1);
        effect.SetOwner(&material);
        environment.ambient = XColorFloat(0.1f, 0.1f, 0.1f, 1.0f);
        environment.intensity = 1.0f;
        // The light travels along +Z against normals of -Z, so the cosine is 1 and the full 0.5
        // arrives.
        sun.desc.direction = Vec3(0, 0, 1);
        sun.desc.diffuse = XColorFloat(0.5f, 0.5f, 0.5f, 1);
        scene.environment = &environment;
        scene.globals[0].Add(&sun);
        // The same light is in the global list and is the main light, yet it must count once: the
        // tests expect 0.1 + 0.5 and not 0.1 + 1.0.
        scene.mainLight = &sun;
        g_pEffectView = &view;
        // The quad's corners lie sqrt(1 + 1 + 0.25) = 1.5 from the origin, so a radius of 2
        // encloses it.
        item.radius = 2.0f;
    }
    // Fails the test for every message box recorded since construction, then undoes the globals.
    // The effect is released while the graphics object still exists, because the fixture's members
    // are destroyed after TearDown returns.
    void TearDown() override
    {
        // Every program built.
        for (const auto& box : boxes.Boxes())
            ADD_FAILURE() << box.text;
        g_pEffectView = nullptr;
        XEffect_Basic::ReleaseEffect();
        g_pGraphics = nullptr;
    }
    // Clears to opaque black, lets the effect run however many passes it needs, and reads the
    // target after the scene has ended. The result is row by row from the top left, so pixel (x,
    // y) is at y * kSize + x.
    std::vector<uint32_t> Draw(XRenderableMesh& mesh)
    {
        graphics.BeginScene(XColorFloat(0, 0, 0, 1));
        effect.Render(item, mesh, 0);
        graphics.EndScene();
        return ReadBackBuffer();
    }

    // Declared first, so it is constructed before the graphics object and destroyed after it.
    RecordingMessageSink boxes;
    XGraphicsWin32 graphics{GfxBackend::OpenGL};
    SampleEffectRoot root{"BasicHLSL"};
    RenderSceneDouble scene;
    TestLightEnv environment;
    TestLight sun{XLIGHT_DIRECTIONAL, {}, 0};
    FogView view;
    XMaterial material;
    XEffect_Basic effect;
    XRenderItem item;
};

// The steps run in sequence on one fixture and depend on what earlier ones left behind: the
// texture stays set on the effect, while the lamp is dropped before the two-pass check.
TEST_F(BasicEffectGL, LightsTexturesAndFogsAMesh)
{
    // 2 x 2 texels, one colour a quarter of the view.
    const uint32_t texels[4] = {0xFFFF8040u, 0xFF40FF80u, 0xFF8040FFu, 0xFFFFFFFFu};
    GfxTexture* raw = nullptr;
    ASSERT_EQ(g_pGfxDevice->CreateTexture(2, 2, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &raw), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(raw->LockRect(0, locked, nullptr, 0), GFX_OK);
    // Copies row by row because the locked pitch may be wider than the 8 bytes of two texels. The
    // bottom row starts at texels[2].
    for (int row = 0; row < 2; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + row * locked.pitch, &texels[row * 2], 8);
    raw->UnlockRect(0);
    XTexture texture;
    texture.SetTexture(raw);
    effect.SetTexture(&texture, 0);

    // At z = -1 the lamp is 1.5 from the quad's plane, hence the 1.5 in the expected value, and
    // its range of 10 reaches every corner.
    TestLight lamp(XLIGHT_POINT, {0, 0, -1}, 10);
    lamp.desc.diffuse = XColorFloat(1.0f, 0.5f, 0.25f, 1);
    lamp.desc.attenuation0 = 1.0f;
    // Together with the constant term this makes the attenuation 1 / (1 + d * d).
    lamp.desc.attenuation2 = 1.0f;
    environment.lights = {&lamp};
    QuadMesh mesh;

    // What the effect should draw at the centre of pixel (px, py): the texel times the ambient
    // and the two lights, then the fog blended over it.
    auto expected = [&](int px, int py, bool fogged) {
        // Integer coordinates count as pixel centres, so no half is added: pixel 8 gives 16 / 32 -
        // 1 = -0.5. Rows grow downwards while clip-space y grows upwards, hence the reversed sign
        // below.
        const float x = 2.0f * px / kSize - 1.0f;
        const float y = 1.0f - 2.0f * py / kSize;
        // The row picks 0 or 2 and the column adds 0 or 1, so (24, 8) reads texels[1].
        const uint32_t texel = texels[(py < kSize / 2 ? 0 : 2) + (px < kSize / 2 ? 0 : 1)];
        const float d = std::sqrt(x * x + y * y + 1.5f * 1.5f);
        // The cosine to the normal times the attenuation. At pixel (8, 8), d * d is 0.25 + 0.25 +
        // 2.25 = 2.75, so the factor is 0.905 / 3.75, about 0.241, and red receives 0.841 in
        // total.
        const float point = (1.5f / d) / (1.0f + d * d);
        const float light[3] = {0.1f + 0.5f + 1.0f * point, 0.1f + 0.5f + 0.5f * point, 0.1f + 0.5f + 0.25f * point};
        float rgb[3];
        // The cap comes before the fog because the fog blends over the finished lit colour. These
        // lights stay below it: the brightest spot, at the centre, gets 0.6 + 1 / 3.25, about
        // 0.908.
        for (int c = 0; c < 3; ++c)
            rgb[c] = std::min(Channel(texel, 16 - 8 * c) * light[c], 1.0f);
        if (fogged) {
            // The fog uses the straight-line distance to the camera and not the depth. At (8, 8)
            // that is sqrt(6.75) = 2.598 and a factor of 0.52; depth alone would give 0.5 and move
            // red by about 4 levels, beyond the tolerance of 3.
            const float distance = std::sqrt(x * x + y * y + 2.5f * 2.5f);
            const float f = std::clamp(distance / 5.0f, 0.0f, 1.0f);
            const float fogColour[3] = {0, 0, 1};
            for (int c = 0; c < 3; ++c)
                rgb[c] = rgb[c] * (1.0f - f) + fogColour[c] * f;
        }
        return Pack(rgb[0], rgb[1], rgb[2]);
    };

    // One point in each texel's quarter, then one nearer the middle and one near a corner, where
    // the lamp's strength and the fog distance differ.
    const int probes[][2] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}, {20, 12}, {2, 29}};
    for (bool fogged : {false, true}) {
        view.fog = fogged;
        const std::vector<uint32_t> pixels = Draw(mesh);
        std::filesystem::create_directories(QDV_PICTURES_DIR);
        png::Write(std::string(QDV_PICTURES_DIR) + (fogged ? "/basic-effect-fogged.png" : "/basic-effect-lit.png"),
                   pixels.data(), kSize, kSize);
        for (const auto& p : probes) {
            const uint32_t got = pixels[p[1] * kSize + p[0]];
            const uint32_t want = expected(p[0], p[1], fogged);
            EXPECT_TRUE(Near(got, want, 3)) << std::hex << "pixel " << std::dec << p[0] << "," << p[1] << std::hex
                                            << (fogged ? " fogged" : " lit") << ": 0x" << got << " wanted 0x" << want;
        }
    }

    // Five directional lights: four in the first pass, the fifth added by the second.
    view.fog = false;
    // Sized once and never grown afterwards, since the environment keeps pointers to its elements.
    std::vector<TestLight> suns(4, TestLight(XLIGHT_DIRECTIONAL, {}, 0));
    environment.lights.clear();
    for (TestLight& light : suns) {
        light.desc.direction = Vec3(0, 0, 1);
        light.desc.diffuse = XColorFloat(0.1f, 0.1f, 0.1f, 1);
        environment.lights.push_back(&light);
    }
    const std::vector<uint32_t> lit = Draw(mesh);
    for (const auto& p : probes) {
        const uint32_t texel = texels[(p[1] < kSize / 2 ? 0 : 2) + (p[0] < kSize / 2 ? 0 : 1)];
        // Ambient, main light and four suns add up to 1.0, so the texel should come back
        // unchanged. Without the second pass the factor would be 0.9, turning 255 into about 230.
        const float k = 0.1f + 0.5f + 4 * 0.1f;
        const uint32_t want = Pack(Channel(texel, 16) * k, Channel(texel, 8) * k, Channel(texel, 0) * k);
        const uint32_t got = lit[p[1] * kSize + p[0]];
        EXPECT_TRUE(Near(got, want, 3)) << std::hex << "two passes, pixel " << std::dec << p[0] << "," << p[1]
                                        << std::hex << ": 0x" << got << " wanted 0x" << want;
    }

    // Screen-space quads draw through the same effect: the texture as it is, then half of a
    // plain red quad blended over it.
    graphics.BeginScene(XColorFloat(0, 0, 0, 1));
    graphics.DrawTexturedQuad(0, 0, kSize, kSize, 0xFFFFFFFFu, raw, false);
    // The quad covers the left half, so probes at x = 16 and beyond still expect the bare texel.
    // Its alpha of 0x80 gives a weight of 128 / 255.
    graphics.DrawTexturedQuad(0, 0, kSize / 2, kSize, 0x80FF0000u, nullptr, true);
    graphics.EndScene();
    const std::vector<uint32_t> screen = ReadBackBuffer();
    for (const auto& p : probes) {
        const uint32_t texel = texels[(p[1] < kSize / 2 ? 0 : 2) + (p[0] < kSize / 2 ? 0 : 1)];
        uint32_t want = texel;
        if (p[0] < kSize / 2) {
            const float a = 128.0f / 255.0f;
            // For the bottom left texel 0x8040FF, red becomes 63.75 + 128 = 192, green 32 and blue
            // 127.
            want = Pack(Channel(texel, 16) * (1 - a) + a, Channel(texel, 8) * (1 - a), Channel(texel, 0) * (1 - a));
        }
        const uint32_t got = screen[p[1] * kSize + p[0]];
        EXPECT_TRUE(Near(got, want, 3)) << std::hex << "screen pixel " << std::dec << p[0] << "," << p[1] << std::hex
                                        << ": 0x" << got << " wanted 0x" << want;
    }

    // Every pass of every technique builds its programs.
    GfxEffect* fx = XEffect_Basic::Record().GetEffect();
    for (int technique = 0; technique < 4; ++technique) {
        ASSERT_EQ(fx->SetTechnique(XEffect_Basic::Record().Technique(technique)), GFX_OK);
        uint32_t passes = 0;
        ASSERT_EQ(fx->Begin(&passes, GFX_FX_DONOTSAVESTATE), GFX_OK);
        // The basic technique holds a first lighting pass, an additive one and a fog pass.
        EXPECT_EQ(passes, technique == BASIC_TECHNIQUE_BASIC ? 3u : 1u);
        for (uint32_t pass = 0; pass < passes; ++pass) {
            // Nothing is drawn; beginning the pass is enough to need its programs. A message box
            // raised here fails the test in TearDown.
            EXPECT_EQ(fx->BeginPass(pass), GFX_OK);
            fx->EndPass();
        }
        fx->End();
    }
}

// A skinned quad over the whole view with two bones a vertex, half on each: the first bone
// halves it, the second leaves it, so it covers the middle three quarters.
class SkinnedQuadMesh final : public XRenderableMesh {
public:
    // The mesh is local to the test body, so the declaration is released before TearDown and while
    // the device still exists.
    ~SkinnedQuadMesh() override { GfxRelease(declaration); }
    bool IsSkinned() const override { return true; }
    bool HasVertexColors() const override { return false; }
    bool IsTranslucent() const override { return false; }
    void GetBoneMatrices(int, Mat4* out) const override
    {
        // Fills exactly the two entries GetBoneCount promises; z keeps a scale of 1, so the depth
        // is unchanged.
        out[0].MakeScaling(Vec3(0.5f, 0.5f, 1.0f));
        out[1] = Mat4();
    }
    int GetBoneCount() const override { return 2; }
    int GetVertexShaderIndex() const override { return 2; }
    void BindGeometry() override
    {
        // Created on the first bind, when the device exists, and kept for later binds.
        if (!declaration) {
            // The offsets mirror the Vertex struct in DrawGeometry: 12 bytes of position, 12 of
            // normal, one weight at 24 and four bone indices at 28, 32 bytes in all. Change both
            // together.
            const GfxVertexElement elements[] = {
                {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
                {0, 24, GFX_DECLTYPE_FLOAT1, 0, GFX_DECLUSAGE_BLENDWEIGHT, 0},
                {0, 28, GFX_DECLTYPE_UBYTE4, 0, GFX_DECLUSAGE_BLENDINDICES, 0},
                kGfxDeclEnd,
            };
            // A failure leaves this function but not the test, so the draw would still go on
            // without a declaration set.
            ASSERT_EQ(g_pGfxDevice->CreateVertexDeclaration(elements, &declaration), GFX_OK);
        }
        g_pGraphics->SetVertexDeclaration(declaration);
    }
    void DrawGeometry() override
    {
        struct Vertex {
            float x, y, z, nx, ny, nz, weight;
            uint8_t bones[4];
        };
        // Only the first bone's weight is stored and the second takes the remainder. A corner at x
        // = 1 lands at 0.5 * 0.5 + 0.5 * 1 = 0.75.
        const Vertex v[4] = {
            {-1, 1, 0.5f, 0, 0, -1, 0.5f, {0, 1, 0, 0}},
            {1, 1, 0.5f, 0, 0, -1, 0.5f, {0, 1, 0, 0}},
            {-1, -1, 0.5f, 0, 0, -1, 0.5f, {0, 1, 0, 0}},
            {1, -1, 0.5f, 0, 0, -1, 0.5f, {0, 1, 0, 0}},
        };
        g_pGraphics->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    }

    GfxVertexDeclaration* declaration = nullptr;
};

TEST_F(BasicEffectGL, SkinnedMeshesBlendTheirBones)
{
    SkinnedQuadMesh mesh;
    const std::vector<uint32_t> pixels = Draw(mesh);
    // 0.75 of the half-width of 16 pixels: from pixel 4 to pixel 28, lit 0.1 + 0.5.
    const uint32_t lit = Pack(0.6f, 0.6f, 0.6f);
    // These points sit just inside the edges at 4 and 28. With the first bone alone the quad would
    // span 8 to 24 and miss (5, 5); with the second alone it would also cover the outside points.
    const int inside[][2] = {{5, 5}, {16, 16}, {27, 20}};
    const int outside[][2] = {{2, 2}, {30, 16}, {16, 30}};
    for (const auto& p : inside)
        EXPECT_TRUE(Near(pixels[p[1] * kSize + p[0]], lit, 3)) << p[0] << "," << p[1] << std::hex << " 0x"
                                                                 << pixels[p[1] * kSize + p[0]];
    // No tolerance here: these pixels must still hold the clear colour exactly.
    for (const auto& p : outside)
        EXPECT_TRUE(Near(pixels[p[1] * kSize + p[0]], 0xFF000000u, 0)) << p[0] << "," << p[1];
}

} // namespace
