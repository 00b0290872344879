#pragma once
// XEngineEffectView, the engine's answers to what the lit effects ask of the frame
// (render/XEffectView.h): the camera manager's current camera and the fog object of the
// scene's current area. The HUD's projections, the shadow maps and the glow range keep the
// view's defaults until the HUD and the post-processing passes provide them. One per engine,
// published as g_pEffectView while the effects are loaded; game thread only.

#include "render/XEffectView.h"

class XCamera;

class XEngineEffectView final : public XEffectView {
public:
    Mat4 GetViewProjection() const override;
    Mat4 GetView() const override;
    Vec3 GetCameraPosition() const override;
    XEffectDepthOfField GetDepthOfField() const override;
    bool IsGlowTransparentOcclusion() const override;
    bool GetFog(XEffectFog& fog) const override;

private:
    static const XCamera* Camera();
};
