#pragma once
// What the effect-kind tests draw with: the shipped effect files under a temporary root, a mesh
// that records every pass drawn with the values the pass was drawn with, and readers of an
// effect's parameters by semantic.

#include "RenderSceneDouble.h"
#include "core/XResourcePaths.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxEffect.h"
#include "render/XEffect.h"
#include "render/XEffectFile.h"
#include "render/XEffectView.h"
#include "render/XEffectRecord.h"
#include "render/XMaterial.h"
#include "render/XRenderItem.h"
#include "render/XRenderableMesh.h"
#include "support/NullGraphics.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace effect_test {

inline const std::string kSampleEffects = std::string(QDV_FIXTURES_DIR) + "/../../data/sample/effects";

// The shipped effect files as loose files; loading settings go back to their defaults after.
class ShippedEffects {
public:
    ShippedEffects()
    {
        for (const auto& entry : std::filesystem::directory_iterator(kSampleEffects)) {
            std::ifstream in(entry.path(), std::ios::binary);
            m_folder.WriteFile("media/PC/effects/" + entry.path().filename().string(),
                               std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        m_paths.m_strRootPath = m_folder.Path().c_str();
        XEffectLoadSettings settings;
        settings.paths = &m_paths;
        SetEffectLoadSettings(settings);
    }
    ~ShippedEffects() { SetEffectLoadSettings({}); }
    ShippedEffects(const ShippedEffects&) = delete;
    ShippedEffects& operator=(const ShippedEffects&) = delete;

private:
    TempFolder m_folder;
    XResourcePathState m_paths;
};

inline float Float(GfxEffect* effect, const char* semantic)
{
    return effect->GetFloat(effect->GetParameterBySemantic(0, semantic));
}
inline int Int(GfxEffect* effect, const char* semantic)
{
    return effect->GetInt(effect->GetParameterBySemantic(0, semantic));
}
inline bool Bool(GfxEffect* effect, const char* semantic)
{
    return effect->GetBool(effect->GetParameterBySemantic(0, semantic));
}
inline std::vector<float> Floats(GfxEffect* effect, const char* semantic, int count)
{
    std::vector<float> out(static_cast<size_t>(count));
    effect->GetValue(effect->GetParameterBySemantic(0, semantic), out.data(),
                     static_cast<uint32_t>(count * sizeof(float)));
    return out;
}

// One pass as the mesh saw it drawn.
struct DrawnPass {
    int pass = -1;
    int lightCount = -1;
    int vsTechnique = -1;
    uint32_t alphaBlend = 0;
    uint32_t source = 0;
    uint32_t destination = 0;
    uint32_t zWrite = 0;
};

// A mesh that draws nothing and records each pass of 'effect' it was asked to draw in; the
// render states are read from the device (the null device keeps them).
class RecordingMesh : public XRenderableMesh {
public:
    bool IsSkinned() const override { return skinned; }
    bool HasVertexColors() const override { return false; }
    bool IsTranslucent() const override { return translucent; }
    void GetBoneMatrices(int, Mat4*) const override {}
    int GetBoneCount() const override { return 0; }
    int GetVertexShaderIndex() const override { return vertexShaderIndex; }
    void BindGeometry() override {}
    void DrawGeometry() override
    {
        DrawnPass drawn;
        if (auto* core = dynamic_cast<GfxEffectCore*>(effect))
            drawn.pass = core->GetActivePass();
        drawn.lightCount = Int(effect, "LIGHTCOUNT");
        drawn.vsTechnique = Int(effect, "VSTECHNIQUE");
        drawn.alphaBlend = state(GFX_RS_ALPHABLENDENABLE);
        drawn.source = state(GFX_RS_SRCBLEND);
        drawn.destination = state(GFX_RS_DESTBLEND);
        drawn.zWrite = state(GFX_RS_ZWRITEENABLE);
        passes.push_back(drawn);
    }

    GfxEffect* effect = nullptr;
    std::function<uint32_t(GfxRenderState)> state;
    bool skinned = false;
    bool translucent = false;
    int vertexShaderIndex = 0;
    std::vector<DrawnPass> passes;
};

// The frame as a test sets it: camera matrices, fog, depth of field, glow settings; installs
// itself as g_pEffectView for its lifetime.
class TestEffectView final : public XEffectView {
public:
    TestEffectView() { g_pEffectView = this; }
    ~TestEffectView() override { g_pEffectView = nullptr; }
    TestEffectView(const TestEffectView&) = delete;
    TestEffectView& operator=(const TestEffectView&) = delete;

    Mat4 GetViewProjection() const override { return viewProjection; }
    Mat4 GetView() const override { return view; }
    Vec3 GetCameraPosition() const override { return camera; }
    XEffectDepthOfField GetDepthOfField() const override { return depthOfField; }
    bool IsGlowTransparentOcclusion() const override { return glowTransparentOcclusion; }
    bool GetFog(XEffectFog& out) const override
    {
        out = fog;
        return hasFog;
    }
    float GetGlowRange() const override { return glowRange; }
    void NoteGlowingObjects() override { glowingObjects = true; }

    Mat4 viewProjection;
    Mat4 view;
    Vec3 camera;
    XEffectDepthOfField depthOfField;
    bool glowTransparentOcclusion = false;
    bool hasFog = false;
    XEffectFog fog;
    float glowRange = 1.0e30f;
    bool glowingObjects = false;
};

// A material of one kind drawn on the null device with the shipped files, lit by directional
// lights of a light environment; 'Draw' records the passes its effect draws.
class KindTest : public ::testing::Test {
protected:
    // Makes the material's effect of 'effectType' with its effect loaded.
    void Start(int effectType, XEffectRecord& record)
    {
        ASSERT_TRUE(graphics.Created());
        material.GetShared().SetEffectType(EFFECT_TYPE(effectType));
        ASSERT_TRUE(material.UpdateEffect());
        m_record = &record;
        record.Load();
        effect = record.GetEffect();
        ASSERT_NE(effect, nullptr);
        scene.environment = &environment;
        mesh.effect = effect;
        mesh.state = [this](GfxRenderState s) { return graphics.Device().GetRenderStateValue(s); };
        item.radius = 1.0f;
        graphics.Device().BeginScene();
    }
    void TearDown() override
    {
        graphics.Device().EndScene();
        if (m_record)
            m_record->Release();
    }
    void SetLights(int count)
    {
        environment.lights.clear();
        lights.clear();
        for (int i = 0; i < count; ++i) {
            lights.push_back(std::make_unique<TestLight>(XLIGHT_DIRECTIONAL, Vec3(), 0.0f));
            lights.back()->desc.direction = Vec3(0, 0, -1);
            environment.lights.push_back(lights.back().get());
        }
    }
    std::vector<DrawnPass> Draw()
    {
        mesh.passes.clear();
        material.GetEffect()->Render(item, mesh, 0);
        return mesh.passes;
    }

    NullGraphics graphics;
    ShippedEffects files;
    TestEffectView view;
    RenderSceneDouble scene;
    TestLightEnv environment;
    std::vector<std::unique_ptr<TestLight>> lights;
    XMaterial material;
    GfxEffect* effect = nullptr;
    RecordingMesh mesh;
    XRenderItem item;

private:
    XEffectRecord* m_record = nullptr;
};

} // namespace effect_test
