#pragma once
// XEngineCameraHost, the engine's side of what cameras and triggers ask of the systems above
// them (camera/XCameraHost.h). A camera switch reaches the application thread as thread message
// kMessageCameraChanged with both cameras as packed handles (PackHandle), never as pointers: a
// camera may be destroyed before the application thread reads the message. Trigger messages
// are broadcast in the scene; an area trigger moves the party's first member through the scene.
// Cinema mode takes the local player's control and gives it back, and hides the active HUD
// managers. Game thread only.

#include "camera/XCameraHost.h"

#include <cstdint>

class XEngineCameraHost : public XCameraHost {
public:
    void NotifyCameraSwitch(XObjectHandle newCamera, XObjectHandle oldCamera) override;
    // The scene.
    XSceneObject* GetWorld() const override;
    // The party's first member.
    bool IsLocalPlayer(const XSceneObject& object) const override;
    bool SwitchArea(const char* areaName, XSceneObject& player) override;
    // The party's local player: control taken (idling) and given back, its cinema callback;
    // the active HUD managers hidden on the way in.
    void EnterCinema() override;
    void LeaveCinema() override;
    void SetCinemaCallback(const char* name) override;
    // The control manager's look axes and input mode. The main HUD's hold flag and aim target
    // keep the base's answers until the main HUD exists.
    void GetLookAxes(int player, float& x, float& y) const override;
    bool IsGamepadActive() const override;

    // A handle as one message parameter: id in the high 32 bits, generation in the low.
    static uint64_t PackHandle(XObjectHandle handle);
    static XObjectHandle UnpackHandle(uint64_t packed);
};
