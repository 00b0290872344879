// Ambient occlusion on OpenGL (EGL, 1280 x 720): a floor meeting a back wall, seen level from
// in front, over a white picture. Initialised, the occlusion darkens the wall just above the
// inner corner, where the floor's nearer samples surround it, and leaves the wall far above
// the corner white; not initialised, the picture stays white everywhere.

#include "PostProcessTestSupport.h"
#include "render/XEffect_Basic.h"
#include "render/XMaterial.h"
#include "scene/XPlacedObject.h"
#include "support/GLGraphics.h"
#include "support/GLPictureDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr float kFar = 40.0f;
constexpr float kEyeHeight = 4.0f;
constexpr float kWallDistance = 15.0f;   // the wall stands at y 5, the eye at y -10
const float kTanHalfFov = std::tan(3.14159265f / 6.0f);

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// A quad of four corners (a strip), with its normal.
class Quad : public XRenderableMesh {
public:
    Quad(const Vec3 (&corners)[4], const Vec3& normal)
    {
        for (int i = 0; i < 4; ++i)
            vertices[i] = {corners[i].x, corners[i].y, corners[i].z, normal.x, normal.y, normal.z, 0xFFFFFFFFu, 0, 0};
    }
    bool IsSkinned() const override { return false; }
    bool HasVertexColors() const override { return false; }
    bool IsTranslucent() const override { return false; }
    void GetBoneMatrices(int, Mat4*) const override {}
    int GetBoneCount() const override { return 0; }
    int GetVertexShaderIndex() const override { return 0; }
    void BindGeometry() override { g_pGfxDevice->SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1); }
    // Both windings, so the depth pass's culling keeps one of them whichever way it faces.
    void DrawGeometry() override
    {
        g_pGfxDevice->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, vertices, sizeof(Vertex));
        const Vertex flipped[4] = {vertices[0], vertices[2], vertices[1], vertices[3]};
        g_pGfxDevice->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, flipped, sizeof(Vertex));
    }

    Vertex vertices[4];
};

// An object of the party whose quad the depth pass draws through the basic effect.
class QuadObject : public XPlacedObject {
public:
    QuadObject(const Vec3 (&corners)[4], const Vec3& normal) : quad(corners, normal)
    {
        SetMoveable(true);
        material.GetShared().SetEffectType(EFFECT_TYPE(0));
        material.UpdateEffect();
        item.owner = this;
        item.radius = 30.0f;
    }
    void SetupPrimitives() override
    {
        if (XScene* scene = g_pScene)
            scene->GetQueues().opaque.Add(item);
    }
    void Render(XRenderItem* record, int pass) override
    {
        if (pass == 2)
            material.GetEffect()->RenderDepth(*record, quad, 0);
    }

    Quad quad;
    XMaterial material;
    XRenderItem item;
};

// Level, from (0, -10, 4) towards +y, 60 degrees high.
class FrontView final : public XEffectView {
public:
    FrontView()
    {
        Mat4 view, projection;
        view.MakeLookAtRH(Vec3(0, -10, kEyeHeight), Vec3(0, 5, kEyeHeight), Vec3(0, 0, 1));
        projection.MakePerspectiveFovRH(3.14159265f / 3.0f, static_cast<float>(kWidth) / kHeight, 1.0f, kFar);
        viewMatrix = view;
        viewProjection = view * projection;
        g_pEffectView = this;
    }
    ~FrontView() override { g_pEffectView = nullptr; }
    Mat4 GetViewProjection() const override { return viewProjection; }
    Mat4 GetView() const override { return viewMatrix; }
    Vec3 GetCameraPosition() const override { return Vec3(0, -10, kEyeHeight); }

    Mat4 viewProjection;
    Mat4 viewMatrix;
};

uint32_t Red(uint32_t argb) { return argb >> 16 & 0xFF; }

} // namespace

TEST(XAmbientOcclusionPicture, TheInnerCornerDarkensOnlyOnceInitialised)
{
    GLGraphics gl(static_cast<int>(kWidth), static_cast<int>(kHeight));
    ASSERT_TRUE(gl.Created());
    PostProcessPasses set;
    SceneFixtureLite lite;
    FrontView view;
    const Vec3 floor[4] = {Vec3(-10, -9, 0), Vec3(10, -9, 0), Vec3(-10, 5, 0), Vec3(10, 5, 0)};
    const Vec3 wall[4] = {Vec3(-10, 5, 0), Vec3(10, 5, 0), Vec3(-10, 5, 10), Vec3(10, 5, 10)};
    lite.scene.GetParty().AddChild(new QuadObject(floor, Vec3(0, 0, 1)));
    lite.scene.GetParty().AddChild(new QuadObject(wall, Vec3(0, -1, 0)));

    // The corner line (y 5, z 0) seen 4 below the eye at depth 15.
    const float cornerRow = kHeight / 2.0f + kEyeHeight / kWallDistance / kTanHalfFov * (kHeight / 2.0f);
    const uint32_t nearCorner = static_cast<uint32_t>(cornerRow) - 6;
    const uint32_t farAbove = 250;
    // The floor 14 pixels below the corner lies nearer than the wall by less than the falloff
    // (0.05 of the far distance), so it occludes the wall samples reaching down to it.
    const float floorSlope = (cornerRow + 14.0f - kHeight / 2.0f) / (kHeight / 2.0f) * kTanHalfFov;
    const float floorDepth = kEyeHeight / floorSlope;
    ASSERT_GT((kWallDistance - floorDepth) / kFar, 0.0f);
    ASSERT_LT((kWallDistance - floorDepth) / kFar, 0.05f);

    XScreenSpaceAmbientOcclusion& occlusion = *set.passes.GetAmbientOcclusion();
    auto frame = [&](const char* name) {
        occlusion.SetFarDistance(kFar);
        occlusion.RenderDepthBuffer(lite.scene);
        gl.Graphics().BeginScene(XColorFloat(1, 1, 1, 1));
        occlusion.Composite();
        gl.Graphics().EndScene();
        std::vector<uint32_t> pixels = gl.Pixels();
        gl.Save(QDV_PICTURES_DIR, name);
        return pixels;
    };
    auto at = [](const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return Red(pixels[y * kWidth + x]); };

    ASSERT_FALSE(occlusion.IsInitialised());
    const std::vector<uint32_t> plain = frame("ambient-occlusion-off");
    EXPECT_EQ(at(plain, 640, nearCorner), 255u);
    EXPECT_EQ(at(plain, 640, farAbove), 255u);

    ASSERT_TRUE(occlusion.Init());
    const std::vector<uint32_t> occluded = frame("ambient-occlusion-on");
    // At least one of the eight samples finds the floor: the wall loses an eighth or more.
    EXPECT_LE(at(occluded, 640, nearCorner), 255u * 7 / 8 + 2);
    EXPECT_GE(at(occluded, 640, farAbove), 253u);
    EXPECT_GE(at(occluded, 400, farAbove), 253u);
}
