// The normal-map effect drawn on the OpenGL backend without a display, with the shipped effect
// file: a white quad facing the camera whose normal map leans left on its left half and right
// on its right half, lit by two directional lights from either side. Each half is as bright
// as its own normal turned to each light, worked out here, and a flat map lights both halves
// alike.

#include "render/RenderSceneDouble.h"
#include "render/XEffectView.h"
#include "render/XEffect_NormalMap.h"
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

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// The whole view at depth 0.5 facing the camera (-Z), u along +X: the tangent is +X.
class TangentQuad final : public XRenderableMesh {
public:
    ~TangentQuad() override { GfxRelease(declaration); }
    bool IsSkinned() const override { return false; }
    bool HasVertexColors() const override { return false; }
    bool IsTranslucent() const override { return false; }
    void GetBoneMatrices(int, Mat4*) const override {}
    int GetBoneCount() const override { return 0; }
    int GetVertexShaderIndex() const override { return 0; }
    void BindGeometry() override
    {
        if (!declaration) {
            const GfxVertexElement elements[] = {
                {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
                {0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
                {0, 32, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_TANGENT, 0},
                kGfxDeclEnd,
            };
            ASSERT_EQ(g_pGfxDevice->CreateVertexDeclaration(elements, &declaration), GFX_OK);
        }
        g_pGraphics->SetVertexDeclaration(declaration);
    }
    void DrawGeometry() override
    {
        struct Vertex {
            float x, y, z, nx, ny, nz, u, v, tx, ty, tz;
        };
        const Vertex v[4] = {
            {-1, 1, 0.5f, 0, 0, -1, 0, 0, 1, 0, 0},
            {1, 1, 0.5f, 0, 0, -1, 1, 0, 1, 0, 0},
            {-1, -1, 0.5f, 0, 0, -1, 0, 1, 1, 0, 0},
            {1, -1, 0.5f, 0, 0, -1, 1, 1, 1, 0, 0},
        };
        g_pGraphics->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    }

    GfxVertexDeclaration* declaration = nullptr;
};

class FrontView final : public XEffectView {
public:
    Mat4 GetViewProjection() const override { return Mat4(); }
    Mat4 GetView() const override { return Mat4(); }
    Vec3 GetCameraPosition() const override { return Vec3(0, 0, -2); }
};

// A texture of 8 x 1 texels: the left four 'left', the right four 'right'.
GfxTexture* MakeTexture(uint32_t left, uint32_t right)
{
    GfxTexture* raw = nullptr;
    if (g_pGfxDevice->CreateTexture(8, 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &raw) != GFX_OK)
        return nullptr;
    GfxLockedRect locked;
    if (raw->LockRect(0, locked, nullptr, 0) == GFX_OK) {
        uint32_t texels[8];
        for (int i = 0; i < 8; ++i)
            texels[i] = i < 4 ? left : right;
        std::memcpy(locked.bits, texels, sizeof texels);
        raw->UnlockRect(0);
    }
    return raw;
}

// A tangent-space normal stored as a texel: each component from -1..1 to 0..255.
uint32_t NormalTexel(float x, float y, float z)
{
    auto byte = [](float c) { return static_cast<uint32_t>(std::lround((c * 0.5f + 0.5f) * 255.0f)); };
    return 0xFF000000u | byte(x) << 16 | byte(y) << 8 | byte(z);
}

int Red(uint32_t argb) { return static_cast<int>(argb >> 16 & 0xFF); }

} // namespace

TEST(NormalMapEffectGL, TwoSideLightsBrightenEachHalfAsItsNormalsLean)
{
    RecordingMessageSink boxes;
    XGraphicsWin32 graphics{GfxBackend::OpenGL};
    SampleEffectRoot root{"NormalMap"};
    g_pGraphics = &graphics;
    ASSERT_TRUE(graphics.Create({{}, kWidth, kHeight}));
    ASSERT_NE(graphics.GetBackend(), GfxBackend::Null);
    XEffect_NormalMap::LoadEffect();
    ASSERT_TRUE(XEffect_NormalMap::Record().IsLoaded());

    RenderSceneDouble scene;
    TestLightEnv environment;
    environment.ambient = XColorFloat(0, 0, 0, 1);
    environment.intensity = 1.0f;
    scene.environment = &environment;
    FrontView view;
    g_pEffectView = &view;
    XMaterial material;
    material.GetShared().SetEffectType(EFFECT_TYPE(3));
    ASSERT_TRUE(material.UpdateEffect());
    material.GetShared().parameters.diffuse = XColorFloat(1, 1, 1, 1);
    material.GetShared().parameters.specular = XColorFloat(0, 0, 0, 1);
    material.GetShared().parameters.emissive = XColorFloat(0, 0, 0, 1);
    XEffect* effect = material.GetEffect();
    ASSERT_NE(dynamic_cast<XEffect_NormalMap*>(effect), nullptr);
    XRenderItem item;
    item.radius = 2.0f;

    // Leaning 0.6 out of the surface's plane towards -X on the left, +X on the right.
    constexpr float kLean = 0.6f;
    constexpr float kUp = 0.8f;
    GfxTexture* white = MakeTexture(0xFFFFFFFFu, 0xFFFFFFFFu);
    GfxTexture* leaning = MakeTexture(NormalTexel(-kLean, 0, kUp), NormalTexel(kLean, 0, kUp));
    GfxTexture* flat = MakeTexture(NormalTexel(0, 0, 1), NormalTexel(0, 0, 1));
    ASSERT_TRUE(white && leaning && flat);
    XTexture diffuse, normals, flatNormals;
    diffuse.SetTexture(white);
    normals.SetTexture(leaning);
    flatNormals.SetTexture(flat);
    effect->SetTexture(&diffuse, 0);

    // Two lights shining into the view at 45 degrees, one rightwards from the left, one
    // leftwards from the right, each of diffuse 0.5.
    const float s = std::sqrt(0.5f);
    TestLight fromLeft(XLIGHT_DIRECTIONAL, {}, 0);
    fromLeft.desc.direction = Vec3(s, 0, s);
    fromLeft.desc.diffuse = XColorFloat(0.5f, 0.5f, 0.5f, 1);
    TestLight fromRight(XLIGHT_DIRECTIONAL, {}, 0);
    fromRight.desc.direction = Vec3(-s, 0, s);
    fromRight.desc.diffuse = XColorFloat(0.5f, 0.5f, 0.5f, 1);

    // The quad's normal is -Z and its tangent +X, so a map normal (x, y, z) faces (x, -y, -z);
    // a light of direction d lights it by max(0, n . -d).
    auto lit = [&](float mapX, const std::vector<const TestLight*>& lights) {
        const float n[3] = {mapX, 0.0f, -std::sqrt(1.0f - mapX * mapX)};
        float sum = 0.0f;
        for (const TestLight* light : lights) {
            const Vec3& d = light->desc.direction;
            sum += 0.5f * std::max(0.0f, -(n[0] * d.x + n[1] * d.y + n[2] * d.z));
        }
        return static_cast<int>(std::lround(std::min(sum, 1.0f) * 255.0f));
    };
    TangentQuad quad;
    auto render = [&](XTexture& map, const std::vector<const TestLight*>& lights, const char* name) {
        effect->SetTexture(&map, 1);
        environment.lights.assign(lights.begin(), lights.end());
        graphics.BeginScene(XColorFloat(0, 0, 0, 1));
        effect->Render(item, quad, 0);
        graphics.EndScene();
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> pixels = ReadBackBuffer(*g_pGfxDevice, width, height);
        pixels.resize(kWidth * kHeight);
        std::filesystem::create_directories(QDV_PICTURES_DIR);
        png::Write(std::string(QDV_PICTURES_DIR) + "/" + name + ".png", pixels.data(), kWidth, kHeight);
        return pixels;
    };
    auto left = [](const std::vector<uint32_t>& p) { return Red(p[16 * kWidth + 8]); };
    auto right = [](const std::vector<uint32_t>& p) { return Red(p[16 * kWidth + 56]); };

    const std::vector<uint32_t> leftLight = render(normals, {&fromLeft}, "normal-map-left-light");
    EXPECT_NEAR(left(leftLight), lit(-kLean, {&fromLeft}), 3);
    EXPECT_NEAR(right(leftLight), lit(kLean, {&fromLeft}), 3);
    EXPECT_GT(left(leftLight), right(leftLight) + 80);

    const std::vector<uint32_t> rightLight = render(normals, {&fromRight}, "normal-map-right-light");
    EXPECT_NEAR(left(rightLight), lit(-kLean, {&fromRight}), 3);
    EXPECT_NEAR(right(rightLight), lit(kLean, {&fromRight}), 3);

    const std::vector<uint32_t> both = render(normals, {&fromLeft, &fromRight}, "normal-map-two-lights");
    EXPECT_NEAR(left(both), lit(-kLean, {&fromLeft, &fromRight}), 3);
    EXPECT_NEAR(right(both), lit(kLean, {&fromLeft, &fromRight}), 3);

    const std::vector<uint32_t> even = render(flatNormals, {&fromLeft}, "normal-map-flat");
    EXPECT_NEAR(left(even), lit(0.0f, {&fromLeft}), 3);
    EXPECT_NEAR(right(even), left(even), 1);

    for (const auto& box : boxes.Boxes())
        ADD_FAILURE() << box.text;
    effect->SetTexture(nullptr, 0);
    effect->SetTexture(nullptr, 1);
    g_pEffectView = nullptr;
    XEffect_NormalMap::ReleaseEffect();
    g_pGraphics = nullptr;
}
