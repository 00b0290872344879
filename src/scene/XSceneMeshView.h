#pragma once
// XSceneMeshView, the view the scene's placed meshes are drawn for: the render scene's camera,
// frustum and occluders (g_pRenderScene), and the engine frame. Drawing a mesh object through
// it chooses the level and fade of the object and hands each render sub-mesh of that level to
// its own culling and queueing. Without a render scene nothing is drawn. Game thread only.

#include "core/XMatrix.h"
#include "render/XMeshObject.h"
#include "render/XMeshView.h"

class XSceneObject;

class XSceneMeshView : public XMeshView {
public:
    Vec3 GetEyePosition() const override;
    bool IsSphereInFrustum(const Vec3& centre, float radius) const override;
    bool IsSphereOccluded(const Vec3& centre, float radius) const override;
    bool IsOcclusionEnabled() const override { return true; }
    int GetFrameNumber() const override;

    // The mesh object at 'world' for 'owner'; false when nothing of it was handed on.
    static bool DrawMeshObject(XSceneObject* owner, XMeshObject& mesh, const Mat4& world,
                               const XMeshDrawRequest& request);
    // Whether the mesh object at 'world' is seen; false without a mesh, true without a render
    // scene (nothing then culls it).
    static bool IsMeshInView(XMeshObject* mesh, const Mat4& world);
    // A shadow map is being drawn (only shadow casters draw then). The render passes that
    // draw them come with the shadow maps; until then there is none.
    static bool IsShadowPass() { return false; }
};
