#pragma once
// The sample game's scene loaded in this process from its built loose files, the way the engine
// loads it, over a scene host of the test's choosing, with fixed steps of 1/30 s that run the
// engine's frame: the current camera's update, the world update, the view and the world render.
// It draws on the null backend unless the test gives another graphics object.

#include "audio/XAudioTypes.h"
#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraTypes.h"
#include "input/XControlSet.h"
#include "camera/XTrigger.h"
#include "core/HashNameNoCase.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "game/actors/XActorTypes.h"
#include "game/enemies/XMonster.h"
#include "game/items/XItemTypes.h"
#include "hud/XHudLogic.h"
#include "menus/XMenuTypes.h"
#include "fx/XParticleTypes.h"
#include "fx/XResourceHandlerParticle.h"
#include "anim/XAnimTypes.h"
#include "objects/XObjectModelTypes.h"
#include "physics/XPhysXSystem.h"
#include "render/XEffect.h"
#include "render/XEffectFile.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "render/XRenderTypes.h"
#include "render/XResourceHandlerMesh.h"
#include "render/XResourceHandlerTexture.h"
#include "render/XVertexDecl.h"
#include "resources/XResourceMgr.h"
#include "scene/XSceneLightList.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"
#include "support/NullGraphics.h"
#include "support/NullSceneHost.h"
#include "support/ScopedWorkingDirectory.h"

#include <string>
#include <utility>
#include <vector>

// The physics system the engine makes before its scene, published as g_pPhysics.
struct SamplePhysics {
    SamplePhysics() { g_pPhysics = &system; }
    ~SamplePhysics() { g_pPhysics = nullptr; }
    XPhysXSystem system;
};

template <class Host, class GraphicsT = NullGraphics>
class TSampleWorld {
public:
    TSampleWorld()
    {
        g_pEngineClocks = &m_clocks;
        RegisterObjectModelTypes();
        RegisterAnimTypes();
        RegisterRenderTypes();
        RegisterSceneTypes();
        RegisterAudioTypes();
        RegisterCameraTypes();
        RegisterHudTypes();
        RegisterMenuTypes();
        RegisterParticleTypes();
        RegisterItemTypes();
        // The scene's party holds the local player.
        RegisterActorTypes();
        RegisterEnemyTypes();
        // The scene's gamepad control sets.
        RegisterInputTypes();
        m_resources.SetPathState(&m_paths);
        g_pMeshTable = &meshes;
        InstallTextureHandlers(m_resources);
        InstallMeshHandler(m_resources);
        InstallParticleHandler(m_resources);
        m_resources.Start(false);
        m_resources.ReadResourceList("media\\PC\\resources.txt");
        m_resources.LoadGlobalResources();
        g_pScene = &m_scene;
        m_scene.SetHost(&host);
        m_scene.SetLightList(&m_lights);
        m_scene.Initialize();
        m_scene.RestoreDefaults();
        m_scene.SetLoadAllRegions(true);
        loaded = m_scene.LoadScene();
        m_scene.SetLoadAllRegions(false);
        m_scene.Start();
    }
    ~TSampleWorld()
    {
        m_scene.ReleaseArea();
        g_pScene = nullptr;
        m_resources.Shutdown();
        m_resources.SetPathState(nullptr);
        g_pMeshTable = nullptr;
        g_pEngineClocks = nullptr;
    }

    // Fixed steps of 1/30 s: the world update and the world render, as the engine's frame.
    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            m_clocks.m_fGameTime += 1.0f / 30.0f;
            m_clocks.m_fRealTime += 1.0f / 30.0f;
            ++m_clocks.m_nTickCount;
            // As the engine's frame: the current camera's update before the world's, its view
            // before the draw.
            XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
            if (camera)
                camera->UpdateFrame();
            m_scene.Update();
            if (g_pCameraMgr && (camera = g_pCameraMgr->GetCurrentCamera()))
                camera->SetupView();
            m_scene.RenderWorld();
        }
    }
    // The effects of every kind from the tree's effect files, on the world's device, as the
    // engine loads them after its graphics object; they go with the graphics object.
    void LoadEffects()
    {
        XEffectLoadSettings settings;
        settings.paths = &m_paths;
        SetEffectLoadSettings(settings);
        CreateVertexDecls();
        XEffect::LoadAllEffects();
    }
    bool Enter(const char* areaName) { return m_scene.SetCurrentArea(m_scene.FindArea(areaName), 0); }
    bool IsLoaded(const char* resource) const { return m_resources.FindRecord(HashNameNoCase(resource)) != nullptr; }
    // The sample's textures that stand loaded, in a fixed order.
    std::vector<std::string> LoadedTextures() const
    {
        std::vector<std::string> names;
        for (const char* name : {"sample_white", "harbor_stone", "dock_planks", "dock_water", "pier_rope"}) {
            if (IsLoaded(name))
                names.push_back(name);
        }
        return names;
    }

    // The names of the mesh table's meshes, in load order.
    std::vector<std::string> MeshNames() const
    {
        std::vector<std::string> names;
        for (const XMeshObject* mesh : meshes.GetMeshObjects())
            names.push_back(mesh->GetName());
        return names;
    }

    // Declared first of the world's members, so it is made before and goes after the scene.
    XMeshTable meshes;
    Host host;
    bool loaded = false;
    XSceneWin32& Scene() { return m_scene; }
    XSceneLightList& Lights() { return m_lights; }
    XEngineClocks& Clocks() { return m_clocks; }
    const XResourcePathState& Paths() const { return m_paths; }
    GraphicsT& Graphics() { return m_graphics; }

private:
    ScopedWorkingDirectory m_data{QDV_SAMPLE_DIR "/loose"};
    GraphicsT m_graphics;
    SamplePhysics m_physics;
    XEngineClocks m_clocks;
    XResourcePathState m_paths;
    XResourceMgr& m_resources = XResourceMgr::GetInstance();
    XSceneLightList m_lights;
    XSceneWin32 m_scene;
};

// A scene host that records the script handlers the scene calls and the world-running flag.
struct SampleHost : NullSceneHost {
    bool worldRunning = false;
    std::vector<std::string> handlers;
    void SetWorldRunning(bool running) override { worldRunning = running; }
    void ApplyImpactEffect(const char*, const Vec3&) override {}
    void StartTimeEffect(float, float, float, float, const char*, const char*) override {}
    void NotifySceneChanged() override {}
    void CallScriptHandler(XSceneObject& object, const char* handler) override
    {
        handlers.push_back(std::string(object.GetName()) + ":" + handler);
    }
};

using SampleWorld = TSampleWorld<SampleHost>;

// The sample host with the camera operations the engine's host forwards to the camera manager.
struct SampleCameraSceneHost : SampleHost {
    XSceneObject* GetGlobalCamera() const override { return g_pCameraMgr ? g_pCameraMgr->GetGlobalCamera() : nullptr; }
    void UseGlobalCamera() override
    {
        if (g_pCameraMgr)
            g_pCameraMgr->UseGlobalCamera();
    }
    void CreateGlobalCamera() override
    {
        if (g_pCameraMgr)
            g_pCameraMgr->Initialize();
    }
    bool HasCurrentCamera() const override { return g_pCameraMgr && g_pCameraMgr->GetCurrentCamera(); }
    float GetCameraFieldOfView() const override { return g_pCameraMgr ? g_pCameraMgr->GetFieldOfView() : 0.0f; }
    void FadeCamera(bool fadeIn, bool immediate) override
    {
        if (g_pCameraMgr)
            g_pCameraMgr->FadeCurrentCamera(fadeIn, immediate);
    }
    void SetGlobalCameraView(const Vec3 (&view)[5], const Vec3& lookAt) override
    {
        if (g_pCameraMgr)
            g_pCameraMgr->SetGlobalCameraView(view, lookAt);
    }
    bool GetCameraFlag(const char* key) const override { return g_pCameraMgr && g_pCameraMgr->GetCameraFlag(key); }
    void RenderCameraEffects() override
    {
        if (g_pCameraMgr)
            g_pCameraMgr->RenderCameraEffects();
    }
    void RestoreFrameCamera() override
    {
        if (g_pCameraMgr)
            g_pCameraMgr->RestoreFrameCamera();
    }
    void TestTrigger(XSceneObject& trigger, XSceneObject& object) override
    {
        if (XTrigger* kind = XCast<XTrigger>(&trigger))
            kind->RunTest(object);
    }
};

// The camera manager, published before the scene is made (the scene's start creates the player
// camera through its host) and withdrawn after it is gone.
template <class CameraHost>
struct TPublishedCameras {
    TPublishedCameras()
    {
        mgr.SetHost(&host);
        previous = std::exchange(g_pCameraMgr, &mgr);
    }
    ~TPublishedCameras() { g_pCameraMgr = previous; }

    CameraHost host;
    XCameraMgr mgr;
    XCameraMgr* previous = nullptr;
};
