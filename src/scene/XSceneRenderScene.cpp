/*
 * Answers the rendering core's questions from the scene: camera tests, occluders, record queues
 * and lights. It holds no copies of these but looks them up on each call, so a change of camera,
 * area or light list shows at once. XSceneRenderFrame makes it reachable through g_pRenderScene
 * for the length of a block.
 */
#include "scene/XSceneRenderScene.h"

#include "core/XGlobalManagers.h"
#include "render/XMesh.h"
#include "scene/XLightEnv.h"
#include "scene/XOccluder.h"
#include "scene/XPlacedObjectLit.h"
#include "scene/XScene.h"
#include "scene/XSceneCamera.h"
#include "scene/XSceneLightList.h"
#include "scene/XTerrainObject.h"

#include <cmath>

void DrawRecordMaterials(XRenderItem* item, int pass)
{
    if (item && item->material && item->mesh)
        item->mesh->RenderMaterials(*item, pass);
}


// ---- XSceneRenderScene ------------------------------------------------------------------------

const XSceneCamera* XSceneRenderScene::Camera() const { return m_scene.GetHost().GetCurrentCamera(); }

bool XSceneRenderScene::IsMenuMode() const { return m_scene.GetHost().IsInterfaceMenuMode(); }

bool XSceneRenderScene::IsMainWorldPass() const { return g_bWorldPass && !m_scene.IsSecondaryPass(); }

bool XSceneRenderScene::IsSphereInFrustum(const XSphere& sphere) const
{
    const XSceneCamera* camera = Camera();
    // Without a camera nothing is culled: spheres and boxes all count as inside.
    return !camera || camera->IsSphereInFrustum(sphere.centre, sphere.radius);
}

bool XSceneRenderScene::IsBoxInFrustum(const XAABB& box) const
{
    const XSceneCamera* camera = Camera();
    return !camera || camera->IsBoxInFrustum(box);
}

XOcclusion XSceneRenderScene::TestOccluders(const XSphere& sphere) const
{
    // The scene's sphere test gives yes or no, so a sphere is never reported as partly occluded;
    // the box test can report that.
    return m_scene.IsSphereOccluded(sphere.centre, sphere.radius) ? XOCCLUSION_FULL : XOCCLUSION_NONE;
}

XOcclusion XSceneRenderScene::TestOccluders(const XAABB& box) const
{
    // The strongest answer of the visible occluders.
    XOcclusion result = XOCCLUSION_NONE;
    for (const XSceneObject* object : m_scene.GetOccluders()) {
        const XOccluder* occluder = XCast<XOccluder>(object);
        if (!occluder || !occluder->IsVisible())
            continue;
        // A full answer ends the search, while a partial one is kept because a later occluder may
        // still hide the box fully. Partly then occluded gives FULL; two partly answers stay
        // PARTIAL and are not added up.
        const int answer = occluder->TestBox(box.min, box.max);
        if (answer == XOccluder::BOX_OCCLUDED)
            return XOCCLUSION_FULL;
        if (answer == XOccluder::BOX_PARTLY_OCCLUDED)
            result = XOCCLUSION_PARTIAL;
    }
    return result;
}

Vec3 XSceneRenderScene::GetCameraPosition() const
{
    const XSceneCamera* camera = Camera();
    return camera ? camera->GetEyePosition() : Vec3();
}

bool XSceneRenderScene::IgnoresOccluders(const XSceneObject* owner) const
{
    return owner && owner->IgnoresOccluders();
}

bool XSceneRenderScene::IsOrthographic(const XSceneObject* owner) const { return owner && owner->IsOrthographic(); }

TArray<XRenderItem>& XSceneRenderScene::GetRecordQueue(XRecordQueue queue)
{
    XSceneDrawQueues& queues = m_scene.GetQueues();
    switch (queue) {
    case XRecordQueue::Opaque: return queues.opaque;
    case XRecordQueue::Deferred: return queues.deferred;
    case XRecordQueue::Small: return queues.small;
    case XRecordQueue::Current: break;
    }
    // Reached for Current: the queue selected at the moment, or the blended queue when none is
    // selected.
    return queues.current ? *queues.current : queues.blended;
}

const XRenderLightEnv* XSceneRenderScene::GetLightEnvironment(const XSceneObject* owner) const
{
    // HUD and menu objects are lit by the interface's own lights, so they still draw on menu
    // screens, where no area lights them.
    if (owner && DynamicCast(owner, TypeId::XHudObject))
        return &m_scene.GetHudLights();
    // An owner that is neither a HUD object, a lit placed object nor terrain gets null, so callers
    // must allow for a missing environment.
    if (const XPlacedObjectLit* lit = XCast<XPlacedObjectLit>(owner))
        return lit->GetLightEnvironment();
    if (const XTerrainObject* terrain = XCast<XTerrainObject>(owner))
        return terrain->GetLightEnv();
    return nullptr;
}

const TArray<const XRenderLight*>& XSceneRenderScene::GetGlobalLights(int list) const
{
    // Static because the method returns a reference; a local empty array would be gone by the time
    // the caller reads it.
    static const TArray<const XRenderLight*> none;
    const XSceneLightList* lights = m_scene.GetLightList();
    return lights ? lights->GetRenderLights(list) : none;
}

const XRenderLight* XSceneRenderScene::GetMainLight() const
{
    const XSceneLightList* lights = m_scene.GetLightList();
    return lights ? lights->GetMainRenderLight() : nullptr;
}

const char* XSceneRenderScene::GetCurrentAreaName() const
{
    const XArea* area = m_scene.GetCurrentArea();
    return area ? area->GetName() : nullptr;
}

// ---- XSceneRenderFrame ------------------------------------------------------------------------

XSceneRenderFrame::XSceneRenderFrame(XSceneRenderScene& scene) : m_previous(g_pRenderScene)
{
    // The former scene is kept and put back by the destructor, so frames can nest: one opened
    // inside another hands g_pRenderScene back to the outer one. This holds as long as they end in
    // reverse order, as block-scoped objects do.
    g_pRenderScene = &scene;
}

XSceneRenderFrame::~XSceneRenderFrame() { g_pRenderScene = m_previous; }
