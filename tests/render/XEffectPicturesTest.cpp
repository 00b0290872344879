// Every effect kind's shipped file drawn on the OpenGL backend without a display: a small
// scene (a square facing the camera, lit by a known light) and the colours it must show.
// The simple and screen-refraction kinds draw through their own passes (the normal-map kind's
// pictures are its own test's); the kinds whose drawing lies with the special effects are
// driven through their files' techniques.

#include "EffectDrawDouble.h"
#include "RenderSceneDouble.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "fx/XEffect_ParticleSystem.h"
#include "render/XEffectFxKinds.h"
#include "render/XEffect_Fur.h"
#include "render/XEffect_MultiMap.h"
#include "render/XEffect_NormalMap.h"
#include "render/XEffect_ScreenRefraction.h"
#include "render/XEffect_Simple.h"
#include "render/XGraphicsWin32.h"
#include "render/XMaterial.h"
#include "render/XRenderItem.h"
#include "render/XTexture.h"
#include "render/XVertexDecl.h"
#include "support/GLGraphics.h"
#include "support/GLPictureDevice.h"
#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace effect_test;

constexpr int kSize = 32;
constexpr uint32_t kBlack = 0xFF000000u;

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kVertexFvf = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

// A square over the middle half of the screen (clip space with an identity camera), facing
// the camera (normal -z), in one vertex colour.
class Square : public XRenderableMesh {
public:
    explicit Square(uint32_t colour = 0xFFFFFFFFu)
    {
        const float c[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
        for (int i = 0; i < 4; ++i)
            vertices[i] = {c[i][0], c[i][1], 0.5f, 0, 0, -1, colour, (c[i][0] + 0.5f), (0.5f - c[i][1])};
    }
    bool IsSkinned() const override { return false; }
    bool HasVertexColors() const override { return false; }
    bool IsTranslucent() const override { return false; }
    void GetBoneMatrices(int, Mat4*) const override {}
    int GetBoneCount() const override { return 0; }
    int GetVertexShaderIndex() const override { return 0; }
    void BindGeometry() override { g_pGfxDevice->SetFVF(kVertexFvf); }
    void DrawGeometry() override { g_pGfxDevice->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, vertices, sizeof(Vertex)); }

    Vertex vertices[4];
};

// The same square skinned: every vertex follows bone 1 alone, which moves it right by a
// quarter of the screen's half width.
class SkinnedSquare : public XRenderableMesh {
public:
    struct SkinnedVertex {
        float x, y, z;
        float weights[3];
        uint8_t bones[4];
        float nx, ny, nz;
        float u, v;
    };
    SkinnedSquare()
    {
        const float c[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
        for (int i = 0; i < 4; ++i)
            vertices[i] = {c[i][0], c[i][1], 0.5f, {1, 0, 0}, {1, 0, 0, 0}, 0, 0, -1, c[i][0] + 0.5f, 0.5f - c[i][1]};
        const GfxVertexElement elements[] = {
            {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
            {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_BLENDWEIGHT, 0},
            {0, 24, GFX_DECLTYPE_UBYTE4, 0, GFX_DECLUSAGE_BLENDINDICES, 0},
            {0, 28, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
            {0, 40, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
            kGfxDeclEnd,
        };
        g_pGfxDevice->CreateVertexDeclaration(elements, &declaration);
        bones[1].SetTranslation(Vec3(0.25f, 0.0f, 0.0f));
    }
    ~SkinnedSquare() override { GfxRelease(declaration); }
    bool IsSkinned() const override { return true; }
    bool HasVertexColors() const override { return false; }
    bool IsTranslucent() const override { return false; }
    void GetBoneMatrices(int, Mat4* out) const override
    {
        out[0] = bones[0];
        out[1] = bones[1];
    }
    int GetBoneCount() const override { return 2; }
    int GetVertexShaderIndex() const override { return 1; }
    void BindGeometry() override { g_pGfxDevice->SetVertexDeclaration(declaration); }
    void DrawGeometry() override
    {
        g_pGfxDevice->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, vertices, sizeof(SkinnedVertex));
    }

    SkinnedVertex vertices[4];
    Mat4 bones[2];
    GfxVertexDeclaration* declaration = nullptr;
};

// A loaded texture of a row of texels, as the resource manager would hand it over.
class TexelRow : public XTextureBase {
public:
    explicit TexelRow(const std::vector<uint32_t>& argb)
    {
        g_pGfxDevice->CreateTexture(static_cast<uint32_t>(argb.size()), 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED,
                                    &m_texture);
        GfxLockedRect locked;
        if (m_texture && GfxSucceeded(m_texture->LockRect(0, locked, nullptr, 0))) {
            std::memcpy(locked.bits, argb.data(), argb.size() * 4);
            m_texture->UnlockRect(0);
        }
    }
    ~TexelRow() override { GfxRelease(m_texture); }
    bool Load(const char*, int) override { return false; }
    GfxBaseTexture* GetD3DTexture(int) const override { return m_texture; }

private:
    GfxTexture* m_texture = nullptr;
};

// A loaded texture of one colour, as the resource manager would hand it over.
class OneColour : public XTextureBase {
public:
    explicit OneColour(uint32_t argb)
    {
        g_pGfxDevice->CreateTexture(1, 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &m_texture);
        GfxLockedRect locked;
        if (m_texture && GfxSucceeded(m_texture->LockRect(0, locked, nullptr, 0))) {
            std::memcpy(locked.bits, &argb, 4);
            m_texture->UnlockRect(0);
        }
    }
    ~OneColour() override { GfxRelease(m_texture); }
    bool Load(const char*, int) override { return false; }
    GfxBaseTexture* GetD3DTexture(int) const override { return m_texture; }

private:
    GfxTexture* m_texture = nullptr;
};

class EffectPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pGraphics = &graphics;
        ASSERT_TRUE(graphics.Create({{}, kSize, kSize}));
        ASSERT_EQ(graphics.GetBackend(), GfxBackend::OpenGL);
        ASSERT_TRUE(CreateVertexDecls());
        scene.environment = &environment;
        environment.ambient = XColorFloat(0, 0, 0, 1);
        environment.intensity = 1.0f;
        item.radius = 1.0f;
    }
    void TearDown() override
    {
        XEffect::ReleaseAllEffects();
        ReleaseVertexDecls();
        g_pGraphics = nullptr;
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
    }
    // A light shining along +z, straight onto the square.
    TestLight& AddLight(float brightness)
    {
        lights.push_back(std::make_unique<TestLight>(XLIGHT_DIRECTIONAL, Vec3(), 0.0f));
        TestLight& light = *lights.back();
        light.desc.direction = Vec3(0, 0, 1);
        light.desc.diffuse = XColorFloat(brightness, brightness, brightness, 1.0f);
        environment.lights.push_back(&light);
        return light;
    }
    // The back buffer, top row first.
    std::vector<uint32_t> Pixels()
    {
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> pixels = ReadBackBuffer(*g_pGfxDevice, width, height);
        pixels.resize(kSize * kSize);
        return pixels;
    }
    uint32_t Centre(const std::vector<uint32_t>& pixels) { return pixels[(kSize / 2) * kSize + kSize / 2]; }
    uint32_t Corner(const std::vector<uint32_t>& pixels) { return pixels[2 * kSize + 2]; }
    void Save(const std::string& name)
    {
        const std::vector<uint32_t> pixels = Pixels();
        std::filesystem::create_directories(QDV_PICTURES_DIR);
        png::Write(std::string(QDV_PICTURES_DIR) + "/" + name + ".png", pixels.data(), kSize, kSize);
    }
    // Columns [x0, x1) of the screen in one colour, straight on the device.
    void ScreenQuad(int x0, int x1, uint32_t colour)
    {
        struct ScreenVertex {
            float x, y, z, rhw;
            uint32_t colour;
        };
        const float l = x0 - 0.5f, r = x1 - 0.5f, t = -0.5f, b = kSize - 0.5f;
        const ScreenVertex v[4] = {{l, t, 0.5f, 1, colour}, {r, t, 0.5f, 1, colour}, {l, b, 0.5f, 1, colour},
                                   {r, b, 0.5f, 1, colour}};
        g_pGfxDevice->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
        g_pGfxDevice->SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        g_pGfxDevice->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
        g_pGfxDevice->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
        g_pGfxDevice->SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
        g_pGraphics->SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
        g_pGfxDevice->SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE);
        g_pGfxDevice->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
    }
    // Draws every pass of a file's technique over the square, the parameters set by 'set'.
    void DrawTechnique(XEffectRecord& record, const char* technique, const std::function<void(GfxEffect*)>& set,
                       Square& square)
    {
        record.Load();
        GfxEffect* effect = record.GetEffect();
        ASSERT_NE(effect, nullptr);
        const Mat4 identity;
        effect->SetMatrix(effect->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), &identity.m[0][0]);
        effect->SetMatrix(effect->GetParameterBySemantic(0, "WORLD"), &identity.m[0][0]);
        set(effect);
        const GfxEffectHandle t = effect->GetTechniqueByName(technique);
        ASSERT_NE(t, 0u) << technique;
        effect->SetTechnique(t);
        graphics.BeginScene(XColorFloat(0, 0, 0, 1));
        g_pGraphics->SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
        uint32_t passes = 0;
        ASSERT_EQ(effect->Begin(&passes, GFX_FX_DONOTSAVESTATE), GFX_OK);
        for (uint32_t p = 0; p < passes; ++p) {
            effect->BeginPass(p);
            square.BindGeometry();
            square.DrawGeometry();
            effect->EndPass();
        }
        effect->End();
        graphics.EndScene();
    }

    RecordingMessageSink boxes;
    XGraphicsWin32 graphics{GfxBackend::OpenGL};
    ShippedEffects files;
    TestEffectView view;
    RenderSceneDouble scene;
    TestLightEnv environment;
    std::vector<std::unique_ptr<TestLight>> lights;
    XRenderItem item;
};

TEST_F(EffectPictureTest, SimpleLitSquareWithOneOrFiveLights)
{
    XMaterial material;
    auto* simple = dynamic_cast<XEffect_Simple*>(material.GetEffect());
    ASSERT_NE(simple, nullptr);
    material.GetShared().parameters.diffuse = XColorFloat(1, 1, 1, 1);
    OneColour texture(0xFFCC6633u);  // (0.8, 0.4, 0.2)
    simple->SetTexture(&texture, 0);
    simple->GetBlock().twoSided = true;
    environment.ambient = XColorFloat(0.2f, 0.2f, 0.2f, 1.0f);
    XEffect_Simple::Record().Load();
    Square square;

    // 0.2 ambient + 0.5 of one light, and the same light split over five lights (four in
    // the first pass, one added by the second).
    const uint32_t expected = 0xFF8F4724u;  // (0.8, 0.4, 0.2) x 0.7
    for (int count : {1, 5}) {
        environment.lights.clear();
        lights.clear();
        for (int i = 0; i < count; ++i)
            AddLight(0.5f / static_cast<float>(count));
        graphics.BeginScene(XColorFloat(0, 0, 0, 1));
        simple->Render(item, square, 0);
        graphics.EndScene();
        const std::vector<uint32_t> pixels = Pixels();
        EXPECT_TRUE(Near(Centre(pixels), expected, 2)) << std::hex << Centre(pixels) << " with " << count;
        EXPECT_EQ(Corner(pixels), kBlack);
    }
    Save("effect-simple");

    // Skinned: the square follows its bone four pixels to the right.
    {
        SkinnedSquare skinned;
        graphics.BeginScene(XColorFloat(0, 0, 0, 1));
        simple->Render(item, skinned, 0);
        graphics.EndScene();
        Save("effect-simple-skinned");
        const std::vector<uint32_t> pixels = Pixels();
        const int row = kSize / 2 * kSize;
        EXPECT_TRUE(Near(pixels[row + kSize * 3 / 4 + 2], expected, 2)) << std::hex << pixels[row + kSize * 3 / 4 + 2];
        EXPECT_EQ(pixels[row + kSize / 4 + 1], kBlack) << std::hex << pixels[row + kSize / 4 + 1];
    }

    // Unlit: the texture at full brightness.
    simple->GetBlock().lit = false;
    graphics.BeginScene(XColorFloat(0, 0, 0, 1));
    simple->Render(item, square, 0);
    graphics.EndScene();
    EXPECT_TRUE(Near(Centre(Pixels()), 0xFFCC6633u, 1)) << std::hex << Centre(Pixels());

    // Fog blended over by the fog pass: all the way at the far end.
    view.hasFog = true;
    view.fog.nearDistance = 0.0f;
    view.fog.farDistance = 0.25f;
    view.fog.colour = XColorFloat(0, 0, 1, 1);
    graphics.BeginScene(XColorFloat(0, 0, 0, 1));
    simple->Render(item, square, 0);
    graphics.EndScene();
    EXPECT_TRUE(Near(Centre(Pixels()), 0xFF0000FFu, 1)) << std::hex << Centre(Pixels());
}

TEST_F(EffectPictureTest, ScreenRefractionCompositesTheKeptPictureAndTheLitObject)
{
    XMaterial material;
    material.GetShared().SetEffectType(EFFECT_TYPE(5));
    ASSERT_TRUE(material.UpdateEffect());
    auto* refraction = dynamic_cast<XEffect_ScreenRefraction*>(material.GetEffect());
    ASSERT_NE(refraction, nullptr);
    material.GetShared().parameters.diffuse = XColorFloat(1, 1, 1, 1);
    OneColour texture(0xFF008000u);  // green 0.5
    refraction->SetTexture(&texture, 0);
    refraction->GetBlock().twoSided = true;
    AddLight(1.0f);
    XEffect_ScreenRefraction::Record().Load();
    ASSERT_TRUE(XEffect_ScreenRefraction::CreateTargets());
    Square square;

    // The scene so far, a dark red left half and a dark blue right half, then the three
    // steps around the refractive square.
    auto drawFrame = [&](const std::string& name) {
        graphics.BeginScene(XColorFloat(0, 0, 0, 1));
        ScreenQuad(0, kSize / 2, 0xFF400000u);
        ScreenQuad(kSize / 2, kSize, 0xFF000040u);
        XEffect_ScreenRefraction::BeginCapture();
        refraction->Render(item, square, 0);
        XEffect_ScreenRefraction::BeginDisplacement();
        refraction->Render(item, square, 0);
        XEffect_ScreenRefraction::Composite();
        graphics.EndScene();
        Save(name);
        return Pixels();
    };

    const std::vector<uint32_t> pixels = drawFrame("effect-screen-refraction");
    auto at = [&](int x, int y) { return pixels[y * kSize + x]; };
    // Outside the object the kept picture; over it the picture plus the object's light.
    EXPECT_TRUE(Near(at(2, 2), 0xFF400000u, 1)) << std::hex << at(2, 2);
    EXPECT_TRUE(Near(at(kSize - 3, 2), 0xFF000040u, 1)) << std::hex << at(kSize - 3, 2);
    EXPECT_TRUE(Near(at(kSize / 2 - 4, kSize / 2), 0xFF408000u, 2)) << std::hex << at(kSize / 2 - 4, kSize / 2);
    EXPECT_TRUE(Near(at(kSize / 2 + 4, kSize / 2), 0xFF008040u, 2)) << std::hex << at(kSize / 2 + 4, kSize / 2);

    // A view that turns the object's normal to point right, and glass that bends: just left
    // of the middle the object shows what lies right of it.
    view.view = Mat4(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1);
    refraction->GetBlock().refractionIndex = 1.5f;
    const std::vector<uint32_t> bent = drawFrame("effect-screen-refraction-bent");
    EXPECT_TRUE(Near(bent[(kSize / 2) * kSize + kSize / 2 - 1], 0xFF008040u, 2))
        << std::hex << bent[(kSize / 2) * kSize + kSize / 2 - 1];
    EXPECT_TRUE(Near(bent[(kSize / 2) * kSize + kSize / 2 - 6], 0xFF408000u, 2))
        << std::hex << bent[(kSize / 2) * kSize + kSize / 2 - 6];
    // Outside the object nothing bends.
    EXPECT_TRUE(Near(bent[2 * kSize + kSize / 2 - 1], 0xFF400000u, 1)) << std::hex << bent[2 * kSize + kSize / 2 - 1];
}

// The kinds driven through their files: each technique's passes over the square.
TEST_F(EffectPictureTest, KindsOfTheSpecialEffectsDrawTheirFiles)
{
    OneColour grey(0xFF808080u);
    OneColour red(0xFFFF0000u);
    OneColour sky(0xFF0080FFu);
    OneColour white(0xFFFFFFFFu);
    GfxCubeTexture* green = nullptr;
    ASSERT_EQ(g_pGfxDevice->CreateCubeTexture(1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &green), GFX_OK);
    for (uint32_t face = 0; face < kGfxCubeFaceCount; ++face) {
        GfxLockedRect locked;
        ASSERT_EQ(green->LockRect(static_cast<GfxCubeFace>(face), 0, locked, nullptr, 0), GFX_OK);
        const uint32_t colour = 0xFF00FF00u;
        std::memcpy(locked.bits, &colour, 4);
        green->UnlockRect(static_cast<GfxCubeFace>(face), 0);
    }
    auto bySemantic = [](GfxEffect* e, const char* s) { return e->GetParameterBySemantic(0, s); };

    struct Case {
        const char* name;
        XEffectRecord& record;
        const char* technique;
        uint32_t vertexColour;
        std::function<void(GfxEffect*)> set;
        uint32_t expected;
    };
    const Case cases[] = {
        // the particle's own colour on a white texture
        {"particles", XEffect_ParticleSystem::Record(), "Simple", 0xFFFF8000u,
         [&](GfxEffect* e) {
             const Mat4 identity;
             e->SetMatrix(bySemantic(e, "WORLDVIEWPROJ"), &identity.m[0][0]);
             e->SetBool(bySemantic(e, "TEXTUREENABLE"), false);
         },
         0xFFFF8000u},
    };
    for (const Case& c : cases) {
        Square square(c.vertexColour);
        DrawTechnique(c.record, c.technique, c.set, square);
        Save(std::string("effect-") + c.name);
        const std::vector<uint32_t> pixels = Pixels();
        EXPECT_TRUE(Near(Centre(pixels), c.expected, 2)) << c.name << " " << std::hex << Centre(pixels);
        EXPECT_EQ(Corner(pixels), kBlack) << c.name;
    }
    green->Release();
}

} // namespace

namespace {

// Vertical stripes four columns wide: red, then blue.
constexpr uint32_t kStripeA = 0xFFFF0000u;
constexpr uint32_t kStripeB = 0xFF0000FFu;
uint32_t Stripe(int x) { return (x / 4) % 2 ? kStripeA : kStripeB; }

// The frame step the kinds advance by.
struct PictureClocks {
    explicit PictureClocks(float step)
    {
        clocks.m_fFrameStep = step;
        g_pEngineClocks = &clocks;
    }
    ~PictureClocks() { g_pEngineClocks = nullptr; }
    XEngineClocks clocks;
};

// The left half of the square's normal map tilts the surface fully along +x, the right half
// not at all. A full tilt moves the lookup a tenth of the screen over the refraction index:
// with index 0.8, four columns.
std::vector<uint32_t> HalfTilted() { return {0xFFFF8080u, 0xFFFF8080u, 0xFFFF8080u, 0xFFFF8080u, 0xFF808080u,
                                             0xFF808080u, 0xFF808080u, 0xFF808080u}; }
constexpr int kFullShift = 4;

} // namespace

class RefractingPictureTest : public EffectPictureTest {
protected:
    void Stripes()
    {
        for (int x = 0; x < kSize; x += 4)
            ScreenQuad(x, x + 4, Stripe(x));
    }
    XMaterial& Make(XMaterial& material, int effectType)
    {
        material.GetShared().SetEffectType(EFFECT_TYPE(effectType));
        EXPECT_TRUE(material.UpdateEffect());
        material.GetShared().parameters.diffuse = XColorFloat(1, 1, 1, 1);
        return material;
    }
    void DrawItem(XMaterial& material, Square& square, int times = 1)
    {
        item.material = &material;
        item.effect = material.GetEffect();
        for (int i = 0; i < times; ++i)
            material.GetEffect()->Render(item, square, 0);
    }
    int Row() const { return kSize / 2; }
};

// Pixel 10 lies on the tilted half of the normal map, pixel 18 on the flat half.
TEST_F(RefractingPictureTest, WaterBendsTheStripesByItsLayersOffset)
{
    XEffect_Water::Record().Load();
    TexelRow normals(HalfTilted());
    XMaterial material;
    Make(material, 7);
    auto& water = static_cast<XEffect_Water&>(*material.GetEffect());
    water.GetBlock().refractionIndex = 0.8f;
    water.SetTexture(&normals, 1);
    Square square;

    const auto frame = [&](float speed, int items) {
        PictureClocks clocks(1.0f);
        water.ResetUVAnimation();
        water.GetBlock().layerASpeedU = speed;
        water.GetBlock().layerBSpeedU = speed;
        graphics.BeginScene(XColorFloat(0, 0, 0, 1));
        Stripes();
        DrawItem(material, square, items);
        graphics.EndScene();
        return Pixels();
    };
    const std::vector<uint32_t> still = frame(0.0f, 1);
    Save("effect-water");
    EXPECT_TRUE(Near(still[Row() * kSize + 10], Stripe(10 + kFullShift), 2)) << std::hex << still[Row() * kSize + 10];
    EXPECT_TRUE(Near(still[Row() * kSize + 18], Stripe(18), 2)) << std::hex << still[Row() * kSize + 18];
    EXPECT_TRUE(Near(still[Row() * kSize + 2], Stripe(2), 1)) << "outside the water nothing bends";

    // Both layers moved half a texture on: the flat half now lies under pixel 10.
    const std::vector<uint32_t> moved = frame(0.5f, 1);
    Save("effect-water-moved");
    EXPECT_TRUE(Near(moved[Row() * kSize + 10], Stripe(10), 2)) << std::hex << moved[Row() * kSize + 10];

    // Two water items in a row: the second reads the picture the first left.
    const std::vector<uint32_t> twice = frame(0.0f, 2);
    EXPECT_TRUE(Near(twice[Row() * kSize + 10], Stripe(10 + 2 * kFullShift), 2))
        << std::hex << twice[Row() * kSize + 10];
}

TEST_F(RefractingPictureTest, ARefractionPaneBendsByItsOwnNormalMap)
{
    XEffect_RefractionMap::Record().Load();
    OneColour tilted(0xFFFF8080u);
    OneColour flat(0xFF808080u);
    XMaterial material;
    Make(material, 4);
    auto& pane = static_cast<XEffect_RefractionMap&>(*material.GetEffect());
    pane.GetBlock().refractionIndex = 0.8f;
    Square square;
    for (const auto& [normals, shift] : {std::pair<OneColour*, int>{&tilted, kFullShift}, {&flat, 0}}) {
        pane.SetTexture(normals, 1);
        graphics.BeginScene(XColorFloat(0, 0, 0, 1));
        Stripes();
        DrawItem(material, square);
        graphics.EndScene();
        Save(shift ? "effect-refraction-map" : "effect-refraction-map-flat");
        const std::vector<uint32_t> pixels = Pixels();
        for (int x : {10, 13, 18})
            EXPECT_TRUE(Near(pixels[Row() * kSize + x], Stripe(x + shift), 2))
                << x << " " << std::hex << pixels[Row() * kSize + x];
    }
}

TEST_F(RefractingPictureTest, AMultiMapShowsEachLayerWhereTheMaskSaysSo)
{
    XEffect_MultiMap::Record().Load();
    TexelRow mask({0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u,
                   0xFF00FF00u});
    OneColour red(0xFFFF0000u);
    OneColour green(0xFF00FF00u);
    XMaterial material;
    Make(material, 8);
    auto& multi = static_cast<XEffect_MultiMap&>(*material.GetEffect());
    XEffect_MultiMap_Shared& block = multi.GetBlock();
    block.channels = MULTIMAP_CHANNELS_RED_AND_GREEN;
    block.textureScaleU = 1.0f;
    block.textureScaleV = 1.0f;
    multi.SetTexture(&mask, 0);
    block.textures[0][0] = &red;
    block.textures[1][0] = &green;
    environment.ambient = XColorFloat(1, 1, 1, 1);
    AddLight(0.0f);  // the ambient colour comes with the lights gathered
    Square square;
    graphics.BeginScene(XColorFloat(0, 0, 0, 1));
    DrawItem(material, square);
    graphics.EndScene();
    Save("effect-multi-map");
    const std::vector<uint32_t> pixels = Pixels();
    for (int x : {10, 13})
        EXPECT_TRUE(Near(pixels[Row() * kSize + x], 0xFFFF0000u, 2)) << x << " " << std::hex << pixels[Row() * kSize + x];
    for (int x : {18, 21})
        EXPECT_TRUE(Near(pixels[Row() * kSize + x], 0xFF00FF00u, 2)) << x << " " << std::hex << pixels[Row() * kSize + x];
    EXPECT_EQ(Corner(pixels), kBlack);
}

// Shells drawn one at a time over black: the base covers the square, each shell farther out
// covers less.
TEST_F(RefractingPictureTest, AFurShellStackIsOpaqueAtTheBaseAndThinsOutward)
{
    OneColour white(0xFFFFFFFFu);
    std::vector<int> covered;
    for (int shell : {0, 2, 4, 6}) {
        Square square;
        DrawTechnique(
            XEffect_Fur::Record(), "FurProgrammatic",
            [&](GfxEffect* e) {
                const auto h = [&](const char* s) { return e->GetParameterBySemantic(0, s); };
                e->SetInt(h("FUR_LAYERS"), 8);
                e->SetInt(h("FUR_LAYERNOW"), shell);
                e->SetFloat(h("FUR_SPACING"), 0.0f);
                e->SetFloat(h("FUR_U_COUNT"), 40.0f);
                e->SetFloat(h("FUR_V_COUNT"), 40.0f);
                e->SetFloat(h("FUR_RADIUS"), 2.5f);
                e->SetFloat(h("FUR_DARKRAMP"), 1.0f);
                const float emissive[3] = {1, 1, 1};
                e->SetFloatArray(h("MATERIALEMISSIVE"), emissive, 3);
                g_pGraphics->SetBlendMode(0, false);
            },
            square);
        const std::vector<uint32_t> pixels = Pixels();
        covered.push_back(static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
            return (p & 0xFFu) > 0x80u;
        })));
        Save("effect-fur-shell-" + std::to_string(shell));
    }
    EXPECT_EQ(covered[0], (kSize / 2) * (kSize / 2)) << "the base shell is solid";
    for (size_t i = 1; i < covered.size(); ++i)
        EXPECT_LT(covered[i], covered[i - 1]) << i;
    EXPECT_GT(covered[1], 0);
    g_pGraphics->SetBlendMode(-1, true);
}
