#pragma once
// XCameraFixed, a camera placed in an area: its eye and look-at point are the "View" block it
// was placed with (its basis is built from them, so a placed camera needs only its centre and
// the point it looks at), and it runs its screen effects each frame. Its paths, look-at objects
// and blends come with the fixed and super cameras. Game thread only.

#include "camera/XCamera.h"

class XCameraFixed : public XCamera {
    QDV_DECLARE_TYPE(XCameraFixed, TypeId::XCameraFixed)

public:
    Vec3 GetDesiredEyePosition() const override { return GetView().center; }
    void ResetView() override { BuildBasis(); }
    void UpdateCamera() override
    {
        UpdateEffects();
        BuildBasis();
    }
};
