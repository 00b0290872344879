#pragma once
// XCameraGlobal, the player camera ("Main_Camera"), owned by the camera manager. So far it
// holds its view where it is placed (a start position sets it) and runs the screen effects
// each frame; following the local player comes with the player. Game thread only.

#include "camera/XCamera.h"

class XCameraGlobal : public XCamera {
    QDV_DECLARE_TYPE(XCameraGlobal, TypeId::XCameraGlobal)

public:
    bool IsGlobalCamera() const override { return true; }
    Vec3 GetDesiredEyePosition() const override { return GetView().center; }
    void UpdateCamera() override { UpdateEffects(); }
};
