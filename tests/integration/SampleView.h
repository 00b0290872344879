#pragma once
// What drawing the sample game the way the engine does needs beside the world: a camera
// manager published before the scene is made (the scene's start creates the player camera
// through its host) and withdrawn after it is gone, and a scene host whose current camera is
// the manager's, as the engine's host gives it.

#include "app/XEngineSceneCamera.h"
#include "camera/XCameraHost.h"
#include "camera/XCameraMgr.h"
#include "camera/XCameraSceneHost.h"
#include "core/XGlobalManagers.h"
#include "scene/XSceneWin32.h"

#include <utility>

struct SampleViewHost : XCameraSceneHost {
    const XSceneCamera* GetCurrentCamera() const override
    {
        camera.SetCamera(XEngineSceneCamera::CurrentCamera());
        return camera.GetCamera() ? &camera : nullptr;
    }
    mutable XEngineSceneCamera camera;
};

// Broadcasts of the cameras' triggers go into the scene.
struct SampleCameraHost : XCameraHost {
    XSceneObject* GetWorld() const override { return g_pScene; }
};

struct PublishedCameras {
    PublishedCameras()
    {
        mgr.SetHost(&host);
        previous = std::exchange(g_pCameraMgr, &mgr);
    }
    ~PublishedCameras() { g_pCameraMgr = previous; }
    PublishedCameras(const PublishedCameras&) = delete;
    PublishedCameras& operator=(const PublishedCameras&) = delete;

    SampleCameraHost host;
    XCameraMgr mgr;
    XCameraMgr* previous = nullptr;
};
