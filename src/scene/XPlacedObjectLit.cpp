/*
 * Ties a placed object's update to its fade and finds the light environment it is lit by.
 * FindLightEnv does the search and keeps the result in m_lightEnv; GetLightEnvironment goes
 * through it, the setters by name write the same field, and Reset clears it. A null there means
 * both none found and not yet searched, so a failed search runs again at the next call.
 */
#include "scene/XPlacedObjectLit.h"

#include "core/XGlobalManagers.h"
#include "objects/XContainer.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XRenderLight.h"
#include "scene/XAreaBase.h"
#include "scene/XLightEnv.h"
#include "scene/XSceneWin32.h"

XPlacedObjectLit::XPlacedObjectLit() : m_fade(this) {}

void XPlacedObjectLit::Update()
{
    if (!m_fade.Update())
        return;
    XPlacedObjectSound::Update();
}

void XPlacedObjectLit::Reset(bool keepVisibility)
{
    XPlacedObject::Reset(keepVisibility);
    m_fade.Reset();
    m_lightEnv = nullptr;
}

float XPlacedObjectLit::GetHeight() const
{
    const XMeshObject* mesh = GetMeshObject();
    if (!mesh)
        return 0.0f;
    const XPlacement& shape = mesh->GetShared().GetCollidablePlacement();
    return (shape.GetPosition().z + shape.scale.z) * GetPlacement().scale.z;
}

Vec3 XPlacedObjectLit::GetBoundsCenter() const
{
    const XMeshObject* mesh = GetMeshObject();
    return mesh ? mesh->GetShared().GetCollidablePlacement().GetPosition() : Vec3{};
}

XLightEnv* XPlacedObjectLit::FindLightEnv() const
{
    if (m_lightEnv)
        return m_lightEnv;
    // An attached object relies on its parent alone: under a parent that is not lit the result is
    // null and the containers are not tried.
    if (const XPlacedObject* parent = GetParent()) {
        if (const auto* lit = XCast<XPlacedObjectLit>(parent))
            m_lightEnv = lit->FindLightEnv();
        return m_lightEnv;
    }
    for (XObjectMgr* manager = XSceneObject::GetParentMgr(); manager; manager = manager->GetParentMgr()) {
        const auto* container = XCast<XContainer>(manager);
        if (container && container->GetLightEnv()) {
            m_lightEnv = XCast<XLightEnv>(container->GetLightEnv());
            break;
        }
    }
    return m_lightEnv;
}

const XRenderLightEnv* XPlacedObjectLit::GetLightEnvironment() const
{
    return FindLightEnv();
}

void XPlacedObjectLit::SetLightEnvironmentByName(const char* name)
{
    SetLightEnvironmentIn(g_pScene ? g_pScene->GetCurrentArea() : nullptr, name);
}

void XPlacedObjectLit::SetLightEnvironmentIn(XAreaBase* area, const char* name)
{
    // Cleared first, so a failed lookup leaves null and the next FindLightEnv searches the parent
    // or the containers anew.
    m_lightEnv = nullptr;
    if (!name || !*name || !area)
        return;
    m_lightEnv = XCast<XLightEnv>(area->FindLightEnv(name));
}
