#pragma once
// XEngineCameraHost, the engine's side of what cameras and triggers ask of the systems above
// them (camera/XCameraHost.h). A camera switch reaches the application thread as thread message
// kMessageCameraChanged with both cameras as packed handles (PackHandle), never as pointers: a
// camera may be destroyed before the application thread reads the message. Trigger messages
// are broadcast in the scene; an area trigger moves the party's first member through the scene.
// Entering cinema mode hides the active HUD managers; the player hooks of cinema mode keep the
// base's do-nothing forms until the local player exists. Game thread only.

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
    // The control manager's look axes and input mode. The main HUD's hold flag and aim target
    // keep the base's answers until the main HUD exists.
    void GetLookAxes(int player, float& x, float& y) const override;
    bool IsGamepadActive() const override;
    void EnterCinema() override;

    // A handle as one message parameter: id in the high 32 bits, generation in the low.
    static uint64_t PackHandle(XObjectHandle handle);
    static XObjectHandle UnpackHandle(uint64_t packed);
};
