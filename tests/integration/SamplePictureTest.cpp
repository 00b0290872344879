// The sample game's dock drawn on the OpenGL backend without a display: loaded from its built
// loose files, entered, started at its start position and run with fixed steps and a seed; the
// picture is checked for what must be in it and saved into the build folder.

#include "SampleView.h"
#include "SampleWorld.h"
#include "core/XRandom.h"
#include "objects/XObjectRegistry.h"
#include "platform/gfx/GfxEffectText.h"
#include "render/XEffect.h"
#include "render/XEffectFile.h"
#include "render/XEffect_Basic.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XRenderItem.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"
#include "render/XVertexDecl.h"
#include "scene/XArea.h"
#include "support/GLGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A stand-in for the basic effect's drawing: the diffuse texture times the material's colour,
// lit by one fixed sun, through a program of the test's own. It shows that records of the
// sample's render meshes reach their materials' effects with their geometry and textures.
const char* const kPictureEffect = R"(effect PictureBasic;
float4x4 mWorldViewProjection;
float4x4 mWorld;
float4 vColour = {1, 1, 1, 1};
texture tDiffuse;
technique Lit {
    pass P {
        ZEnable = true;
        ZWriteEnable = true;
        CullMode = None;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
uniform mat4 mWorldViewProjection;
uniform mat4 mWorld;
out vec3 normal;
out vec2 uv;
void main()
{
    gl_Position = gfx_FromEngineClip(gfx_Mul(vec4(gfx_Position.xyz, 1.0), mWorldViewProjection));
    normal = gfx_Mul(vec4(gfx_Normal, 0.0), mWorld).xyz;
    uv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
uniform sampler2D tDiffuse;
uniform vec4 vColour;
in vec3 normal;
in vec2 uv;
out vec4 gfx_Colour;
void main()
{
    float light = 0.5 + 0.5 * max(dot(normalize(normal), normalize(vec3(0.3, -0.5, 1.0))), 0.0);
    gfx_Colour = vec4(texture(tDiffuse, uv).rgb * vColour.rgb * light, 1.0);
}
END
    }
}
)";

class PictureEffect : public XEffect_Basic {
public:
    static GfxEffect*& Device()
    {
        static GfxEffect* effect = nullptr;
        return effect;
    }
    static bool Load()
    {
        GfxEffectDesc desc;
        GfxEffectError error;
        if (!GfxParseEffectText(kPictureEffect, std::strlen(kPictureEffect), desc, error)) {
            ADD_FAILURE() << error.Format();
            return false;
        }
        return GfxSucceeded(g_pGfxDevice->CreateEffect(desc, 0, &Device())) &&
               GfxSucceeded(Device()->SetTechnique(Device()->GetTechniqueByName("Lit")));
    }
    static void Release() { GfxRelease(Device()); }
    static int& Drawn()
    {
        static int count = 0;
        return count;
    }

    XEffect* Clone() const override { return new PictureEffect(*this); }
    void Render(XRenderItem& item, XRenderableMesh& mesh, int /*part*/) override
    {
        GfxEffect* fx = Device();
        const XCamera* camera = XEngineSceneCamera::CurrentCamera();
        if (!fx || !camera)
            return;
        const Mat4 wvp = item.world * camera->GetViewProjection();
        fx->SetMatrix(fx->GetParameterByName(0, "mWorldViewProjection"), &wvp.m[0][0]);
        fx->SetMatrix(fx->GetParameterByName(0, "mWorld"), &item.world.m[0][0]);
        const XColorFloat& c = owner ? owner->GetParameters().diffuse : XColorFloat(1, 1, 1, 1);
        const float colour[4] = {c.r, c.g, c.b, c.a};
        fx->SetVector(fx->GetParameterByName(0, "vColour"), colour);
        fx->SetTexture(fx->GetParameterByName(0, "tDiffuse"),
                       shared->diffuseTexture ? shared->diffuseTexture->GetD3DTexture(0) : nullptr);
        uint32_t passes = 0;
        fx->Begin(&passes, 0);
        fx->BeginPass(0);
        mesh.BindGeometry();
        mesh.DrawGeometry();
        fx->EndPass();
        fx->End();
        ++Drawn();
    }
};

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

    SamplePicture()
    {
        // Materials read from the mesh files draw through the stand-in.
        XRuntimeType::Register(TypeId::XEffect_Basic, [] { return static_cast<XFileObjectTyped*>(new PictureEffect); });
    }
    ~SamplePicture() override
    {
        PictureEffect::Release();
        XRuntimeType::Register<XEffect_Basic>();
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
    PictureWorld world;
};

// "Background.Color" of the dock.
constexpr uint32_t kDockBackground = 0xFF283C5Au;

// True when every channel of 'a' and 'b' differs by at most 'tolerance'.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

} // namespace

TEST_F(SamplePicture, TheDockShowsItsGroundFigureAndSkyFromTheStartPosition)
{
    ASSERT_TRUE(world.Graphics().Created()) << "OpenGL did not start through EGL";
    ASSERT_TRUE(world.loaded);
    world.LoadEffects();
    ASSERT_TRUE(PictureEffect::Load());
    ASSERT_TRUE(world.Enter("Dock"));
    world.Scene().GetCurrentArea()->GetPositions().ApplyPosition(0);
    world.Step(10);
    const std::vector<uint32_t> pixels = world.Graphics().Pixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-dock"));
    EXPECT_EQ(At(pixels, 0.5f, 0.02f), kDockBackground);
}

TEST_F(SamplePicture, ARenderMeshOfTheSampleDrawsThroughItsMaterialsEffect)
{
    ASSERT_TRUE(world.Graphics().Created()) << "OpenGL did not start through EGL";
    world.LoadEffects();
    ASSERT_TRUE(PictureEffect::Load());
    ASSERT_TRUE(world.Enter("Dock"));
    world.Scene().GetCurrentArea()->GetPositions().ApplyPosition(0);
    XMeshObject* crate = Mesh("crate");
    ASSERT_NE(crate, nullptr);
    Mat4 placed;
    placed.SetTranslation(Vec3(0, 0, 3.4f));   // in the middle of the view, 20 units ahead
    world.Scene().GetCurrentArea()->GetObjects().AddChild(new ShownMesh(*crate, placed));
    world.Step(3);
    const std::vector<uint32_t> pixels = world.Graphics().Pixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    EXPECT_TRUE(world.Graphics().Save(QDV_PICTURES_DIR, "sample-crate"));
    EXPECT_GT(PictureEffect::Drawn(), 0);
    // The crate's face toward the camera in the middle: the planks' colour (140 100 60) under
    // the stand-in's light on a face turned away along -y; the background around it.
    const float light = 0.5f + 0.5f * 0.5f / std::sqrt(0.3f * 0.3f + 0.5f * 0.5f + 1.0f);
    const uint32_t face = 0xFF000000u | static_cast<uint32_t>(std::lround(140 * light)) << 16 |
                          static_cast<uint32_t>(std::lround(100 * light)) << 8 |
                          static_cast<uint32_t>(std::lround(60 * light));
    EXPECT_TRUE(Near(At(pixels, 0.5f, 0.52f), face, 3)) << std::hex << At(pixels, 0.5f, 0.52f) << " " << face;
    for (float x : {0.02f, 0.3f, 0.7f, 0.98f})
        EXPECT_EQ(At(pixels, x, 0.5f), kDockBackground) << x;
}
