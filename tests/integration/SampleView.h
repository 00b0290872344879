#pragma once
// What drawing the sample game the way the engine does needs beside the world: the camera
// manager published around it, with triggers broadcasting into the scene, and a scene host
// whose current camera is the manager's, as the engine's host gives it.

#include "SampleWorld.h"

#include "app/XEngineSceneCamera.h"
#include "camera/XCameraHost.h"
#include "camera/XCameraSceneHost.h"
#include "core/XGlobalManagers.h"
#include "scene/XSceneWin32.h"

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

// The camera manager published before the scene is made and withdrawn after it is gone.
using PublishedCameras = TPublishedCameras<SampleCameraHost>;
