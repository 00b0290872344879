#pragma once
// What the effects read of a scene light and of a light environment. The scene's lights and
// light environments implement these (the rendering core lies below the scene); effects only
// read them, on the game thread.

#include "core/XColor.h"
#include "core/XVector.h"

#include <cstdint>

enum XRenderLightType : int32_t {
    XLIGHT_POINT = 1,
    XLIGHT_SPOT = 2,
    XLIGHT_DIRECTIONAL = 3,
};

// The device-style light description.
struct XRenderLightDesc {
    int32_t type = XLIGHT_POINT;
    XColorFloat diffuse;
    XColorFloat specular;
    XColorFloat ambient;
    Vec3 position;
    Vec3 direction;
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;  // inner cone angle (radians)
    float phi = 0.0f;    // outer cone angle (radians)
};

struct XRenderShadowSettings {
    float bias = 0.0f;
    float blur = 0.0f;
    bool detailEnable = false;
    float detailBlur = 0.0f;
    float fadeClipNear = 0.0f;
    float fadeClipFar = 0.0f;
};

class XRenderLight {
public:
    virtual ~XRenderLight() = default;
    virtual bool IsLightEnabled() const = 0;
    virtual const XRenderLightDesc& GetLightDesc() const = 0;
    // The light's position in the world.
    virtual Vec3 GetLightPosition() const = 0;
    virtual bool IsShadowCaster() const = 0;
    virtual XRenderShadowSettings GetShadowSettings() const = 0;
};

class XRenderLightEnv {
public:
    virtual ~XRenderLightEnv() = default;
    virtual int GetLightCount() const = 0;
    virtual const XRenderLight* GetLight(int index) const = 0;
    // "QuadScreen.Ambient" when 'quadScreen', otherwise "Ambient", as floats.
    virtual XColorFloat GetAmbientColour(bool quadScreen) const = 0;
    virtual float GetAmbientIntensity() const = 0;
};
