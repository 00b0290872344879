#pragma once
// XEffectFrame, what the lit effects and the decals read of the frame being drawn: the current
// camera's matrices and settings, the current area's fog, the HUD's projections and the shadow
// maps. The scene fills g_effectFrame before it draws the world (the camera and the area lie
// above this layer); the effects also report back through it that something glows this frame.
// Game thread only.

#include "core/XColor.h"
#include "core/XMatrix.h"
#include "core/XVector.h"

class GfxBaseTexture;

struct XEffectFrame {
    // the current camera
    Mat4 viewProjection;
    Mat4 view;
    Vec3 cameraPosition;
    bool depthOfField = false;       // "Cam.Depth of Field.Enable"
    float focalDistance = 0.0f;      // "Cam.Depth of Field.Focal Distance"
    float aperture = 0.0f;           // "Cam.Depth of Field.Aperture"
    bool glowTransparentOcclusion = false;  // "Cam.Glow.Transparent Occlusion"

    // the main HUD's projections, for HUD items and 3-D HUD objects
    Mat4 hudOrthographic;
    Mat4 hudPerspective;

    // the current area's fog object, when it has one
    bool fog = false;
    float fogNear = 0.0f;            // "Fog.Near"
    float fogFar = 0.0f;             // "Fog.Far"
    XColorFloat fogColour;           // "Fog.Color"

    // shadow maps, when the graphics object has them enabled
    bool shadows = false;
    GfxBaseTexture* shadowMap = nullptr;
    GfxBaseTexture* staticShadowMap = nullptr;
    Mat4 shadowProjection;
    GfxBaseTexture* detailShadowMap = nullptr;
    Mat4 detailShadowProjection;

    // Items farther than this from the camera draw no glow mask.
    float glowRange = 1.0e30f;
    // Textures are unbound after every draw, even between draws of the same block.
    bool unbindTextures = false;

    // Set by the effects when a glowing material was drawn: the glow post-process runs.
    bool glowingObjects = false;
};

extern XEffectFrame g_effectFrame;
