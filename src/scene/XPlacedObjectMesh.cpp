#include "scene/XPlacedObjectMesh.h"

#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XSpawnSetup.h"
#include "render/XMeshObject.h"
#include "scene/XSceneWin32.h"

XPlacedObjectMesh::XPlacedObjectMesh()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XPlacedObjectMesh::ClassTraits()
{
    using C = XPlacedObjectMesh;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Model.Name", &C::m_modelName, nullptr},
    };
    return traits.Link();
}

bool XPlacedObjectMesh::InitSpawn(const XSpawnSetup& setup)
{
    const XMeshObject* mesh = XCast<XMeshObject>(setup.definition);
    if (!mesh)
        return false;
    SetName(mesh->GetName());
    InitSpawned(setup.definition, setup.placement, true);
    return true;
}

void XPlacedObjectMesh::InitSpawned(XFileObjectTyped* definition, const XPlacement* placement, bool)
{
    SetPlacementOrDefault(placement);
    if (const XMeshObject* mesh = XCast<XMeshObject>(definition))
        m_modelName = mesh->GetName();
}

void XPlacedObjectMesh::Update()
{
    XPlacedObjectLit::Update();
    ExpireLastTrigger(GetTriggerHysteresis());
    // An object never saved (first frame) has not moved yet.
    m_previousPosition = m_positionSaved ? m_savedPosition : GetPosition();
}

void XPlacedObjectMesh::PostUpdate()
{
    XPlacedObjectLit::PostUpdate();
    m_savedPosition = GetPosition();
    m_positionSaved = true;
}

void XPlacedObjectMesh::SettlePosition(const Vec3& position)
{
    m_previousPosition = m_savedPosition = position;
    m_positionSaved = true;
}

void XPlacedObjectMesh::SetLastTrigger(XObjectHandle trigger, const Vec3& position)
{
    m_lastTrigger = trigger;
    m_lastTriggerPosition = position;
}

void XPlacedObjectMesh::ExpireLastTrigger(float hysteresis)
{
    if (m_lastTrigger.IsNull())
        return;
    if (!m_lastTrigger.Resolve() || DistanceSquared(GetPosition(), m_lastTriggerPosition) >= hysteresis)
        m_lastTrigger = XObjectHandle();
}

float GetTriggerHysteresis() { return g_pScene ? g_pScene->GetTriggerHysteresis() : 0.05f; }
