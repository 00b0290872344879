/*
 * Answers the mesh code's questions about eye, frustum, occlusion and frame from the engine's
 * globals, with fixed answers while those are null. DrawMeshObject has the mesh prepare itself
 * against such a view, then draws the sub-meshes of the level it settled on.
 */
#include "scene/XSceneMeshView.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "render/XMesh.h"
#include "render/XRenderScene.h"

Vec3 XSceneMeshView::GetEyePosition() const
{
    return g_pRenderScene ? g_pRenderScene->GetCameraPosition() : Vec3{};
}

bool XSceneMeshView::IsSphereInFrustum(const Vec3& centre, float radius) const
{
    return g_pRenderScene && g_pRenderScene->IsSphereInFrustum(XSphere(centre, radius));
}

bool XSceneMeshView::IsSphereOccluded(const Vec3& centre, float radius) const
{
    // Partial occlusion still counts as visible; a sphere is hidden just when the answer is
    // XOCCLUSION_FULL.
    return g_pRenderScene && g_pRenderScene->TestOccluders(XSphere(centre, radius)) == XOCCLUSION_FULL;
}

int XSceneMeshView::GetFrameNumber() const
{
    return g_pEngineClocks ? g_pEngineClocks->m_nTickCount : 0;
}

bool XSceneMeshView::DrawMeshObject(XSceneObject* owner, XMeshObject& mesh, const Mat4& world,
                                    const XMeshDrawRequest& request)
{
    if (!g_pRenderScene)
        return false;
    const XSceneMeshView view;
    if (!mesh.PrepareDraw(request, world, &view, false))
        return false;
    // Must follow PrepareDraw, which is given the view and the request for choosing the level.
    XMeshObject* level = mesh.GetDrawnLevel();
    for (XFileObjectTyped* object : level->GetSubMeshes())
        if (XMesh* subMesh = XCast<XMesh>(object))
            subMesh->Draw(owner, level, world);
    return true;
}

bool XSceneMeshView::IsMeshInView(XMeshObject* mesh, const Mat4& world)
{
    if (!mesh)
        return false;
    if (!g_pRenderScene)
        return true;
    const XSceneMeshView view;
    return mesh->IsVisible(world, view);
}
