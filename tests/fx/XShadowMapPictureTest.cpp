// Shadows on OpenGL (EGL, 1280 x 720): a slab over a ground plane, lit by a shadow-casting
// directional light from the side and seen from straight above, drawn with the basic effect.
// The ground where the slab's shadow falls is darker than the open ground, by the light's
// share the test computes, and the two are equal with the shadow maps off.

#include "PostProcessTestSupport.h"
#include "render/RenderSceneDouble.h"
#include "render/XEffect_Basic.h"
#include "render/XMaterial.h"
#include "scene/XPlacedObject.h"
#include "support/GLGraphics.h"
#include "support/GLPictureDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// A horizontal square at height z, facing up.
class Slab : public XRenderableMesh {
public:
    Slab(float half, float z)
    {
        const float c[4][2] = {{-half, half}, {half, half}, {-half, -half}, {half, -half}};
        for (int i = 0; i < 4; ++i)
            vertices[i] = {c[i][0], c[i][1], z, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    }
    bool IsSkinned() const override { return false; }
    bool HasVertexColors() const override { return false; }
    bool IsTranslucent() const override { return false; }
    void GetBoneMatrices(int, Mat4*) const override {}
    int GetBoneCount() const override { return 0; }
    int GetVertexShaderIndex() const override { return 0; }
    void BindGeometry() override { g_pGfxDevice->SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1); }
    void DrawGeometry() override { g_pGfxDevice->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, vertices, sizeof(Vertex)); }

    Vertex vertices[4];
};

// A moving object of the party drawing its slab with a basic material in every pass.
class SlabObject : public XPlacedObject {
public:
    SlabObject(float half, float z) : slab(half, z)
    {
        SetMoveable(true);
        material.GetShared().SetEffectType(EFFECT_TYPE(0));
        material.UpdateEffect();
        material.GetShared().parameters.diffuse = XColorFloat(1, 1, 1, 1);
        item.owner = this;
        item.radius = 20.0f;
    }
    void SetupPrimitives() override
    {
        if (XScene* scene = g_pScene)
            scene->GetQueues().opaque.Add(item);
    }
    void Render(XRenderItem* record, int pass) override
    {
        XEffect* effect = material.GetEffect();
        if (pass == 0)
            effect->Render(*record, slab, 0);
        else if (pass == 3)
            effect->RenderShadow(*record, slab, 0);
    }

    Slab slab;
    XMaterial material;
    XRenderItem item;
};

// Seen from straight above, shadow maps from the post-processing set while 'shadows'.
class TopView final : public XEffectView {
public:
    TopView()
    {
        Mat4 view, projection;
        view.MakeLookAtRH(Vec3(0, 0, 50), Vec3(0, 0, 0), Vec3(0, 1, 0));
        projection.MakeOrthoRH(20.0f, 20.0f, 1.0f, 100.0f);
        viewProjection = view * projection;
        viewMatrix = view;
        g_pEffectView = this;
    }
    ~TopView() override { g_pEffectView = nullptr; }
    Mat4 GetViewProjection() const override { return viewProjection; }
    Mat4 GetView() const override { return viewMatrix; }
    Vec3 GetCameraPosition() const override { return Vec3(0, 0, 50); }
    bool ReceivesShadows(const XSceneObject*) const override { return true; }
    const XEffectShadowMaps* GetShadowMaps() const override
    {
        return shadows && passes ? passes->GetShadowMaps() : nullptr;
    }

    Mat4 viewProjection;
    Mat4 viewMatrix;
    bool shadows = true;
    XPostProcessMgr* passes = nullptr;
};

} // namespace

TEST(XShadowMapPicture, TheSlabsShadowDarkensTheGroundOnlyWithShadowsOn)
{
    GLGraphics gl(1280, 720);
    ASSERT_TRUE(gl.Created());
    PostProcessPasses set;
    SceneFixtureLite lite;
    RenderSceneDouble renderScene;
    TestLightEnv environment;
    renderScene.environment = &environment;
    environment.ambient = XColorFloat(0.1f, 0.1f, 0.1f, 1.0f);
    environment.intensity = 1.0f;
    const Vec3 direction = Vec3(1, 0, -1).Normalized();
    TestLight sunLight(XLIGHT_DIRECTIONAL, Vec3(), 0.0f);
    sunLight.desc.direction = direction;
    sunLight.desc.diffuse = XColorFloat(1, 1, 1, 1);
    sunLight.shadowCaster = true;
    environment.lights.push_back(&sunLight);
    TopView view;
    view.passes = &set.passes;

    SlabObject* ground = new SlabObject(10.0f, 0.0f);
    SlabObject* slab = new SlabObject(2.0f, 2.0f);
    lite.scene.GetParty().AddChild(ground);
    lite.scene.GetParty().AddChild(slab);

    XShadowLight sun;
    sun.caster = true;
    sun.type = XLIGHT_DIRECTIONAL;
    sun.position = Vec3(-20, 0, 20);
    sun.direction = direction;
    sun.area = 40.0f;
    sun.nearClip = 0.1f;
    sun.farClip = 100.0f;
    sun.slopeBias = 0.0f;
    XShadowMap& map = *set.passes.GetShadowMap(XPostProcessMgr::kDynamic);

    // The slab (x, y from -2 to 2, height 2) shadows the ground from x 0 to 4; from above the
    // ground shows from x 2 on. x 3 (pixel 640 + 3 x 64) is in the shadow, x -6 in the open.
    auto frame = [&](bool shadows) {
        view.shadows = shadows;
        map.RenderShadowMap(lite.scene, &sun, 2);
        EXPECT_TRUE(map.IsDrawn());
        gl.Graphics().BeginScene(XColorFloat(0, 0, 0, 1));
        ground->Render(&ground->item, 0);
        slab->Render(&slab->item, 0);
        gl.Graphics().EndScene();
        return gl.Pixels();
    };
    const std::vector<uint32_t> lit = frame(true);
    gl.Save(QDV_PICTURES_DIR, "shadow-on");
    const uint32_t shadowed = lit[360 * 1280 + 640 + 3 * 64];
    const uint32_t open = lit[360 * 1280 + 640 - 6 * 64];
    // Open ground: ambient 0.1 plus the light at 45 degrees; in the shadow only the ambient.
    const float openLevel = (0.1f + std::cos(3.14159265f / 4.0f)) * 255.0f;
    EXPECT_NEAR(static_cast<float>(open & 0xFF), openLevel, 4.0f) << std::hex << open;
    EXPECT_NEAR(static_cast<float>(shadowed & 0xFF), 0.1f * 255.0f, 4.0f) << std::hex << shadowed;

    const std::vector<uint32_t> plain = frame(false);
    gl.Save(QDV_PICTURES_DIR, "shadow-off");
    EXPECT_TRUE(Near(plain[360 * 1280 + 640 + 3 * 64], plain[360 * 1280 + 640 - 6 * 64], 1));
    EXPECT_TRUE(Near(plain[360 * 1280 + 640 - 6 * 64], open, 1));
}
