#pragma once
// What drawing the sample game the way the engine does needs beside the world: the camera
// manager published around it, with triggers broadcasting into the scene, a scene host whose
// current camera is the manager's and whose basic effect is the engine's, as the engine's host
// gives them, and the engine's view of the frame for the lit effects.

#include "SampleWorld.h"

#include "app/XEngineBasicEffect.h"
#include "app/XEngineEffectView.h"
#include "app/XEngineSceneCamera.h"
#include "camera/XAbsentCameraHost.h"
#include "core/XGlobalManagers.h"
#include "scene/XSceneWin32.h"

#include <utility>

struct SampleViewHost : SampleCameraSceneHost {
    const XSceneCamera* GetCurrentCamera() const override
    {
        camera.SetCamera(XEngineSceneCamera::CurrentCamera());
        return camera.GetCamera() ? &camera : nullptr;
    }
    XSceneBasicEffect* GetBasicEffect() const override { return &basicEffect; }
    mutable XEngineSceneCamera camera;
    mutable XEngineBasicEffect basicEffect;
};

// The engine's view of the frame published as g_pEffectView while it lives.
struct PublishedEffectView {
    PublishedEffectView() : previous(std::exchange(g_pEffectView, &view)) {}
    ~PublishedEffectView() { g_pEffectView = previous; }
    PublishedEffectView(const PublishedEffectView&) = delete;
    PublishedEffectView& operator=(const PublishedEffectView&) = delete;

    XEngineEffectView view;
    XEffectView* previous = nullptr;
};

// Broadcasts of the cameras' triggers go into the scene.
struct SampleCameraHost : XAbsentCameraHost {
    XSceneObject* GetWorld() const override { return g_pScene; }
};

// The camera manager published before the scene is made and withdrawn after it is gone.
using PublishedCameras = TPublishedCameras<SampleCameraHost>;
