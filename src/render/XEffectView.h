#pragma once
// XEffectView, what the lit effects ask of the frame they draw in and of the layers above the
// rendering core: the current camera (its matrices, position, depth-of-field and glow
// settings), the main HUD's two projections and which owners are HUD objects, the fog of the
// scene's current area, whether an owner receives shadows, the shadow maps and the glow range
// of the post-processing passes, what fur sways with (wind and bones), and the one thing
// effects tell it: that glowing objects are drawn this frame. The layers above implement it
// and set g_pEffectView; without one the effects draw with identity matrices, no fog, no
// shadows, no wind and no depth of field.
// Game thread only.

#include "core/XColor.h"
#include "core/XMatrix.h"
#include "core/XVector.h"

class GfxBaseTexture;
class XSceneObject;

struct XEffectFog {
    float nearDistance = 0.0f;  // "Fog.Near"
    float farDistance = 0.0f;   // "Fog.Far"
    XColorFloat colour;         // "Fog.Color"
};

struct XEffectDepthOfField {
    bool enable = false;        // "Cam.Depth of Field.Enable"
    float focalDistance = 0.0f;
    float aperture = 0.0f;
};

// The shadow maps a shadowed draw samples: the dynamic one with its projection, the static one
// and the detail map with its projection.
struct XEffectShadowMaps {
    GfxBaseTexture* dynamicMap = nullptr;
    GfxBaseTexture* staticMap = nullptr;
    Mat4 projection;
    GfxBaseTexture* detailMap = nullptr;
    Mat4 detailProjection;
};

class XEffectView {
public:
    virtual ~XEffectView() = default;

    // the current camera
    virtual Mat4 GetViewProjection() const = 0;
    virtual Mat4 GetView() const = 0;
    virtual Vec3 GetCameraPosition() const = 0;
    virtual XEffectDepthOfField GetDepthOfField() const { return {}; }
    // "Cam.Normal Fog.Near" and "Cam.Normal Fog.Range" of the current camera.
    virtual void GetNormalFog(float& nearDistance, float& range) const
    {
        nearDistance = 8.0f;
        range = 4.0f;
    }
    // "Cam.Glow.Transparent Occlusion" of the current camera.
    virtual bool IsGlowTransparentOcclusion() const { return false; }
    // "Cam.Glow.Enable" of the current camera.
    virtual bool IsGlowEnabled() const { return false; }
    // The current camera's far clip distance.
    virtual float GetFarClip() const { return 1000.0f; }

    // what fur moves with
    // The summed force, in world orientation, of the scene's winds that reach 'position' at
    // 'time' (each within its "Wind.Range").
    virtual Vec3 GetWindForce(const Vec3& /*position*/, float /*time*/) const { return Vec3(); }
    // The world position of bone 'name' of the owner's mesh object: 'index' is -1 until the bone
    // is found and is remembered by the caller; false without a skeleton or such a bone.
    virtual bool GetBonePosition(const XSceneObject* /*owner*/, const char* /*name*/, int& /*index*/,
                                 Vec3& /*position*/) const
    {
        return false;
    }

    // the main HUD
    virtual bool IsHudObject(const XSceneObject* /*owner*/) const { return false; }
    virtual Mat4 GetHudOrthographicProjection() const { return Mat4(); }
    virtual Mat4 GetHudPerspectiveProjection() const { return Mat4(); }

    // The fog object of the current area; false without one.
    virtual bool GetFog(XEffectFog& /*fog*/) const { return false; }

    // shadows and glow
    virtual bool ReceivesShadows(const XSceneObject* /*owner*/) const { return false; }
    // The shadow maps while they are enabled, else null.
    virtual const XEffectShadowMaps* GetShadowMaps() const { return nullptr; }
    // Parts farther from the camera than this draw no glow mask.
    virtual float GetGlowRange() const { return 1.0e30f; }
    virtual void NoteGlowingObjects() {}
};

extern XEffectView* g_pEffectView;
