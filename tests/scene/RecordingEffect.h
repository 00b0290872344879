#pragma once
// A basic effect that records what the scene's geometry gives it, a host that hands out a
// test camera and that effect, and a scene on the null device whose resource manager loads
// textures from the fixture's folder.

#include "SceneTestSupport.h"
#include "TestCamera.h"
#include "support/ImageFileBuilder.h"
#include "support/NullGraphics.h"
#include "support/ResourceFile.h"

#include "render/XResourceHandlerTexture.h"
#include "scene/XSceneBasicEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RecordingEffect : public XSceneBasicEffect {
public:
    std::vector<GfxBaseTexture*> textures;  // at each commit
    Mat4 world;
    Mat4 worldViewProjection;
    int begins = 0;
    int ends = 0;
    GfxBaseTexture* current = nullptr;

    void SelectTechnique() override {}
    void SetMatrices(const Mat4& w, const Mat4& wvp) override
    {
        world = w;
        worldViewProjection = wvp;
    }
    void SetDiffuseTexture(GfxBaseTexture* texture) override { current = texture; }
    void SetTextureTransform(const Mat4&) override {}
    void Begin(bool, bool, bool) override { ++begins; }
    void CommitChanges() override { textures.push_back(current); }
    void End() override { ++ends; }
};

class CameraHost : public RecordingHost {
public:
    TestCamera camera{Vec3(0, 0, 0), Vec3(0, 1, 0)};
    RecordingEffect effect;
    bool drawOverride = false;
    const XSceneCamera* GetCurrentCamera() const override { return &camera; }
    XSceneBasicEffect* GetBasicEffect() const override { return const_cast<RecordingEffect*>(&effect); }
    bool IsInterfaceDrawOverride() const override { return drawOverride; }
};

class TexturedScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(graphics.Created());
        fixture.scene.SetHost(&host);
        InstallTextureHandlers(XResourceMgr::GetInstance());
        graphics.Device().ResetCounts();
    }
    void TearDown() override
    {
        fixture.scene.SetHost(&fixture.host);
        XResourceMgr::GetInstance().Shutdown();
    }
    // A file of the textures folder.
    void WriteTexture(const char* name, const std::string& bytes)
    {
        WriteResourceFile(*XResourceMgr::GetInstance().GetPathState(), RESOURCE_PATH_TEXTURES,
                          RESOURCE_SUBFOLDER_MEDIA_PC, name, bytes);
    }

    NullGraphics graphics;
    SceneFixture fixture;
    CameraHost host;
};
