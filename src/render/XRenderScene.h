#pragma once
// XRenderScene, what the rendering core asks of the scene while it culls, queues, lights and
// names the lightmaps of render meshes: the current camera's frustum and position, the
// occluders, the record queues, the light environments and global light lists, and the
// current area. The scene implements it (it lies above this layer) and sets g_pRenderScene;
// without one, meshes queue nothing and effects collect no light. Game thread only.

#include "core/TArray.h"
#include "core/XShapes.h"
#include "render/XRenderItem.h"

class XRenderLight;
class XRenderLightEnv;
class XSceneObject;

enum class XRecordQueue {
    Opaque,
    Current,   // the blended records unless the scene has switched it
    Deferred,  // screen-refractive geometry
    Small,
};

// What an occluder test answers.
enum XOcclusion : int {
    XOCCLUSION_NONE = 0,
    XOCCLUSION_PARTIAL = 1,
    XOCCLUSION_FULL = 2,
};

class XRenderScene {
public:
    virtual ~XRenderScene() = default;

    // culling
    virtual bool IsMenuMode() const = 0;
    virtual bool IsMainWorldPass() const = 0;
    virtual bool IsSphereInFrustum(const XSphere& sphere) const = 0;
    virtual bool IsBoxInFrustum(const XAABB& box) const = 0;
    // The strongest answer of the enabled occluders.
    virtual XOcclusion TestOccluders(const XSphere& sphere) const = 0;
    virtual XOcclusion TestOccluders(const XAABB& box) const = 0;
    virtual Vec3 GetCameraPosition() const = 0;
    // "Render.Ignore Occluders" of a placed object; the orthographic flag of a HUD object.
    virtual bool IgnoresOccluders(const XSceneObject* owner) const = 0;
    virtual bool IsOrthographic(const XSceneObject* owner) const = 0;

    // queueing
    // Whether geometry goes to the small record queue (the scene's flag for it).
    virtual bool IsSmallQueueActive() const = 0;
    virtual TArray<XRenderItem>& GetRecordQueue(XRecordQueue queue) = 0;

    // lighting
    // The light environment that lights 'owner', or null.
    virtual const XRenderLightEnv* GetLightEnvironment(const XSceneObject* owner) const = 0;
    // The two global light lists (0 and 1), walked second list first.
    virtual const TArray<const XRenderLight*>& GetGlobalLights(int list) const = 0;
    virtual const XRenderLight* GetMainLight() const = 0;
    // The screen is split into quarters.
    virtual bool IsQuadScreen() const = 0;

    // The current area's name, or null without one.
    virtual const char* GetCurrentAreaName() const = 0;
};

extern XRenderScene* g_pRenderScene;
