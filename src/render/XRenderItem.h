#pragma once
// XRenderItem, the draw record that geometry producers (sub-meshes, particle emitters,
// billboards) fill while the scene sets up a frame, and that the scene's record queues hold by
// value. It begins with the world matrix so that an item can go wherever a matrix is expected.
// The scene's sorts and draw loops read the owner, the material and its first effect, the
// stage-0 texture, the sort depth and the two ordering flags; producers own the other fields.
// A sub-mesh fills the world matrix, owner, mesh object instance, mesh, the transformed bounding
// sphere, the squared sort distance (in 'depth'), the fade alpha and the translucent,
// draw-first and HUD flags. The world-pass flag tells drawing code whether the world is being
// drawn.

#include "core/XMatrix.h"
#include "core/XVector.h"

class XSceneObject;
class XMaterial;
class XEffect;
class XMesh;
class XMeshObject;
class GfxBaseTexture;

struct XRenderItem {
    Mat4 world;
    XSceneObject* owner = nullptr;
    XMaterial* material = nullptr;
    XEffect* effect = nullptr;     // the material's first effect
    int effectCount = 0;           // how many effects the material has
    GfxBaseTexture* texture = nullptr;
    float depth = 0.0f;            // sort distance: squared distance from the camera for meshes
    bool firstInOrder = false;     // blended records drawn before the others ("Transparent.Draw First")
    bool smallLast = false;        // small records drawn after the others
    int part = 0;                  // the producer's own index
    XMeshObject* meshObject = nullptr;
    XMesh* mesh = nullptr;
    Vec3 centre;                   // the bounding sphere in world space
    float radius = 0.0f;
    float fadeAlpha = 1.0f;
    bool translucent = false;
    bool hud = false;              // drawn with the HUD's orthographic projection
};

// Set while the world is drawn (and by the world update); cleared before the HUD.
extern bool g_bWorldPass;
