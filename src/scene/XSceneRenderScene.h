#pragma once
// XSceneRenderScene, the scene's answers to what the rendering core asks while it culls,
// queues and lights (render/XRenderScene.h). The scene's world render publishes its render scene
// as g_pRenderScene for the frame and takes it back at the end (XSceneRenderFrame), so
// meshes queue records only while a frame is drawn.
//
// Culling follows the current camera of the scene's host: its four side planes and its near
// plane, inside on their negative sides; without a camera nothing is culled. The occluders
// are the scene's, with the planes they built for this frame's camera. The record queues
// are the scene's draw queues. The light lists are the scene's light list's render lights.
// Game thread only.

#include "render/XRenderScene.h"

class XScene;
class XSceneCamera;

class XSceneRenderScene : public XRenderScene {
public:
    explicit XSceneRenderScene(XScene& scene) : m_scene(scene) {}

    bool IsMenuMode() const override;
    bool IsMainWorldPass() const override;
    bool IsSphereInFrustum(const XSphere& sphere) const override;
    bool IsBoxInFrustum(const XAABB& box) const override;
    XOcclusion TestOccluders(const XSphere& sphere) const override;
    XOcclusion TestOccluders(const XAABB& box) const override;
    Vec3 GetCameraPosition() const override;
    bool IgnoresOccluders(const XSceneObject* owner) const override;
    bool IsOrthographic(const XSceneObject* owner) const override;

    bool IsSmallQueueActive() const override { return m_smallQueue; }
    void SetSmallQueueActive(bool active) { m_smallQueue = active; }
    TArray<XRenderItem>& GetRecordQueue(XRecordQueue queue) override;

    const XRenderLightEnv* GetLightEnvironment(const XSceneObject* owner) const override;
    const TArray<const XRenderLight*>& GetGlobalLights(int list) const override;
    const XRenderLight* GetMainLight() const override;
    bool IsQuadScreen() const override { return false; }

    const char* GetCurrentAreaName() const override;

private:
    const XSceneCamera* Camera() const;

    XScene& m_scene;
    bool m_smallQueue = false;
};

// The scene's render scene as g_pRenderScene while it lives; the one before comes back after.
class XSceneRenderFrame {
public:
    explicit XSceneRenderFrame(XSceneRenderScene& scene);
    ~XSceneRenderFrame();
    XSceneRenderFrame(const XSceneRenderFrame&) = delete;
    XSceneRenderFrame& operator=(const XSceneRenderFrame&) = delete;

private:
    XRenderScene* m_previous;
};

// What an object's Render does with a record that carries a material: the record's sub-mesh
// draws it material by material with the pass. Nothing for other records.
void DrawRecordMaterials(XRenderItem* item, int pass);

