#pragma once
// XRenderItem, the draw record that geometry producers (sub-meshes, particle emitters,
// billboards) fill while the scene sets up a frame, and that the scene's queues hold by value.
// The scene's sorts and draw loops read the owner, the material and its first effect, the
// stage-0 texture, the camera depth and two ordering flags; the producers own every other
// field they add. The world-pass flag tells drawing code whether the world is being drawn.

class XSceneObject;
class XMaterial;
class XEffect;
class GfxBaseTexture;

class XRenderItem {
public:
    XSceneObject* owner = nullptr;
    XMaterial* material = nullptr;
    XEffect* effect = nullptr;     // the material's first effect
    int effectCount = 0;           // how many effects the material has
    GfxBaseTexture* texture = nullptr;
    float depth = 0.0f;            // distance from the camera
    bool firstInOrder = false;     // blended records drawn before the others
    bool smallLast = false;        // small records drawn after the others
    int part = 0;                  // the producer's own index
};

// Set while the world is drawn (and by the world update); cleared before the HUD.
extern bool g_bWorldPass;
