#pragma once
// XEffectHandles, the parameter handles the lit effect kinds draw with, looked up in one loaded
// effect (by semantic; the few lower-case names by name) and kept until the kind's effect is
// loaded again. A parameter the file lacks keeps handle 0, which every setter ignores, so one
// table serves every kind. Game thread only.

#include "platform/gfx/GfxEffect.h"

class XEffectRecord;

constexpr int kEffectLightElements = 4;

struct XEffectHandles {
    // members of a "lights[%i]" element
    enum LightMember { kPos, kDir, kAmbient, kDiffuse, kSpecular, kAttenuation, kSpot, kLightMemberCount };
    // members of a "lightsPS[%i]" element
    enum PixelLightMember { kPixelDiffuse, kPixelSpecular, kPixelLightMemberCount };

    // Looks every handle up when the record's effect is not the one looked up last; false
    // while the record has no effect.
    bool Bind(const XEffectRecord& record);

    GfxEffect* effect = nullptr;
    unsigned serial = 0;

    // technique selection and transforms
    GfxEffectHandle vsTechnique = 0, psTechnique = 0, worldViewProjection = 0, world = 0, view = 0,
                    worldMatrixArray = 0, cameraPosition = 0;
    // material
    GfxEffectHandle textureDiffuse = 0, textureEnable = 0, vertexColorEnable = 0, ambient = 0, totalAmbient = 0,
                    materialDiffuse = 0, materialEmissive = 0, materialSpecular = 0, materialPower = 0,
                    specularEnable = 0, opacity = 0;
    // texture animation
    GfxEffectHandle uvAnimEnable = 0, offsetU = 0, offsetV = 0, scaleU = 0, scaleV = 0;
    // lights
    GfxEffectHandle lightCount = 0, lightDirIni = 0, lightDirNum = 0, lightPointIni = 0, lightPointNum = 0,
                    lightSpotIni = 0, lightSpotNum = 0;
    GfxEffectHandle lights[kEffectLightElements][kLightMemberCount] = {};
    GfxEffectHandle lightsPS[kEffectLightElements][kPixelLightMemberCount] = {};
    // shadows
    GfxEffectHandle textureShadow = 0, textureShadowStatic = 0, staticShadowBlocking = 0, shadowProjection = 0,
                    shadowBias = 0, shadowBlur = 0, shadowMapSize = 0, shadowFadeNear = 0, shadowFadeRange = 0,
                    shadowDetailEnable = 0, textureShadowDetail = 0, shadowProjectionDetail = 0,
                    shadowDetailBlur = 0;
    // sampling
    GfxEffectHandle minFilter = 0, magFilter = 0, mipFilter = 0, mipLodBias = 0;
    // depth of field
    GfxEffectHandle dofFocalDist = 0, dofNearBlurDist = 0, dofFarBlurDist = 0, dofFarBlurLimit = 0, dofEnable = 0;
    // glow and emissive
    GfxEffectHandle glowEnable = 0, glowBright = 0, glowTexture = 0, glowTextured = 0, emissiveBright = 0,
                    emissiveEnable = 0, emissiveGlow = 0;
    // fog
    GfxEffectHandle fogEnable = 0, fogColor = 0, fogNear = 0, fogFar = 0;
    // lightmap, detail and environment
    GfxEffectHandle lightmapTexture = 0, lightmapEnable = 0, textureDetail = 0, detailTextureScale = 0,
                    detailTextureEnable = 0, envMapTexture = 0, envMapK = 0, envMapEnable = 0,
                    envMapUseRefractionIndex = 0, envMapRZero = 0;
    // the normal-map kind's own
    GfxEffectHandle passesTotal = 0, normalFogNear = 0, normalFogRange = 0, envMapMask = 0, decal = 0;
    // screen refraction
    GfxEffectHandle textureBackBuffer = 0, textureNormal = 0, textureSpecular = 0, textureDisplacement = 0,
                    textureLighting = 0, textureDepth = 0, refractionIndex = 0, refractionK = 0;
    // water's two scrolling normal layers
    GfxEffectHandle offsetUA = 0, offsetVA = 0, scaleUA = 0, scaleVA = 0, offsetUB = 0, offsetVB = 0, scaleUB = 0,
                    scaleVB = 0;
    // multi-map layers
    GfxEffectHandle textureMultiMask = 0, multiMap = 0, multiFirst = 0, multiTextureScale = 0, offsetUV = 0,
                    useDiffuse = 0;
    // fur shells
    GfxEffectHandle furLayers = 0, furSpacing = 0, furLayerNow = 0, furMotion = 0, furShelf = 0, furRadius = 0,
                    furUCount = 0, furVCount = 0, furLenVar = 0, furDarkRamp = 0, furSampleRadius = 0;
};
