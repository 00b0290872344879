#pragma once
// What the camera tests share: a published object registry, engine clocks the test advances,
// a camera manager published as g_pCameraMgr with a recording host, and the null graphics
// device (1280 x 720, aspect 16:9) that cameras hand their transforms to.

#include "camera/XCameraFixed.h"
#include "camera/XCameraGlobal.h"
#include "camera/XAbsentCameraHost.h"
#include "camera/XCameraMgr.h"
#include "camera/XCameraTypes.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectRegistry.h"
#include "scene/XSceneTypes.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class RecordingCameraHost : public XAbsentCameraHost {
public:
    struct Switch {
        XObjectHandle newCamera;
        XObjectHandle oldCamera;
    };
    void NotifyCameraSwitch(XObjectHandle newCamera, XObjectHandle oldCamera) override
    {
        switches.push_back({newCamera, oldCamera});
    }
    void EnterCinema() override { calls.push_back("enter"); }
    void LeaveCinema() override { calls.push_back("leave"); }
    void ClearCinemaHud() override { calls.push_back("clear hud"); }
    void SetCinemaCallback(const char* name) override { callbacks.push_back(name ? name : "<cleared>"); }
    XSceneObject* GetWorld() const override { return world; }
    bool IsLocalPlayer(const XSceneObject& object) const override { return &object == player; }
    bool SwitchArea(const char* areaName, XSceneObject&) override
    {
        areaSwitches.push_back(areaName);
        return true;
    }

    std::vector<Switch> switches;
    std::vector<std::string> calls;
    std::vector<std::string> callbacks;
    std::vector<std::string> areaSwitches;
    XSceneObject* world = nullptr;
    const XSceneObject* player = nullptr;
};

class CameraTest : public testing::Test {
protected:
    CameraTest()
    {
        XRuntimeType::UnregisterAll();
        RegisterObjectModelTypes();
        RegisterSceneTypes();
        RegisterCameraTypes();
        m_previousClocks = std::exchange(g_pEngineClocks, &m_clocks);
        m_clocks.m_fGameTime = 1.0f;   // a timer started at game time 0 would count as stopped
        m_clocks.m_fFrameStep = 1.0f / 30.0f;
        m_mgr.SetHost(&m_host);
        m_previousMgr = std::exchange(g_pCameraMgr, &m_mgr);
    }
    ~CameraTest() override
    {
        g_pCameraMgr = m_previousMgr;
        g_pEngineClocks = m_previousClocks;
    }

    // The next frame, 'seconds' of game time later.
    void Advance(float seconds)
    {
        ++m_clocks.m_nTickCount;
        m_clocks.m_fGameTime += seconds;
        m_clocks.m_fFrameStep = seconds;
    }

    // First, so that it outlives every object of the test.
    XObjectRegistry::Scope m_registry;
    NullGraphics m_graphics;
    XEngineClocks m_clocks;
    RecordingCameraHost m_host;
    XCameraMgr m_mgr;

private:
    XEngineClocks* m_previousClocks = nullptr;
    XCameraMgr* m_previousMgr = nullptr;
};
