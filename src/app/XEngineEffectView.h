#pragma once
// XEngineEffectView, the engine's answers to what the lit effects ask of the frame
// (render/XEffectView.h): the camera manager's current camera, the fog object and the winds of
// the scene's current area. The shadow maps and the glow range come from the post-processing passes;
// the HUD's projections are the main HUD's, and HUD objects are those of the interface. One per engine,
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
    void GetNormalFog(float& nearDistance, float& range) const override;
    bool GetFog(XEffectFog& fog) const override;
    bool ReceivesShadows(const XSceneObject* owner) const override;
    const XEffectShadowMaps* GetShadowMaps() const override;
    float GetGlowRange() const override;
    void NoteGlowingObjects() override;
    // The winds of the current area that reach the position.
    Vec3 GetWindForce(const Vec3& position, float time) const override;
    // The interface's HUD mesh objects and the main HUD's projections (the defaults without it).
    bool IsHudObject(const XSceneObject* owner) const override;
    Mat4 GetHudOrthographicProjection() const override;
    Mat4 GetHudPerspectiveProjection() const override;

private:
    static const XCamera* Camera();
};
