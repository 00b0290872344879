#include "scene/XPlacedObjectMesh.h"

#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XSpawnSetup.h"
#include "anim/XSkeleton.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "platform/anim/AnimModelFile.h"
#include "platform/anim/AnimModelInstance.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"
#include "scene/XSceneWin32.h"

XPlacedObjectMesh::XPlacedObjectMesh()
{
    SetTraitDefaults();
}

XPlacedObjectMesh::~XPlacedObjectMesh() = default;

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
    if (const XMeshObject* mesh = XCast<XMeshObject>(definition)) {
        m_modelName = mesh->GetName();
        SetMeshInstance(mesh->Clone());
    }
}

void XPlacedObjectMesh::SetMeshInstance(XMeshObject* instance)
{
    m_meshInstance.Reset(instance);
}

void XPlacedObjectMesh::ResolveLinks()
{
    XPlacedObjectLit::ResolveLinks();
    if (m_meshInstance || m_modelName.Get().IsEmpty())
        return;
    if (const XMeshObject* mesh = XMeshTable::FindMeshObject(m_modelName.Get().GetText())) {
        SetMeshInstance(mesh->Clone());
        PlayIdleAnimation();
    }
}

void XPlacedObjectMesh::Update()
{
    XPlacedObjectLit::Update();
    ExpireLastTrigger(GetTriggerHysteresis());
    // An object never saved (first frame) has not moved yet.
    m_previousPosition = m_positionSaved ? m_savedPosition : GetPosition();
    AnimModelInstance* instance = m_meshInstance ? m_meshInstance->GetModelInstance() : nullptr;
    if (!instance)
        return;
    if (g_pEngineClocks)
        instance->SetModelClock(instance->GetModelClock() + g_pEngineClocks->m_fFrameStep);
    if (XSkeleton* skeleton = m_meshInstance->GetSkeleton())
        skeleton->UpdateWorldPose(instance, GetWorldMatrix());
}

bool XPlacedObjectMesh::PlayAnimation(const char* name)
{
    AnimModelInstance* instance = m_meshInstance ? m_meshInstance->GetModelInstance() : nullptr;
    const AnimFile* model = m_meshInstance ? m_meshInstance->GetShared().GetModelFile() : nullptr;
    const int index = model ? m_meshInstance->GetShared().FindAnimationIndex(name) : -1;
    if (!instance || index < 0)
        return false;
    StopAllAnimations();
    return instance->PlayControlledAnimation(instance->GetModelClock(), model->animations[index]) != nullptr;
}

bool XPlacedObjectMesh::IsAnimating() const
{
    const AnimModelInstance* instance = m_meshInstance ? m_meshInstance->GetModelInstance() : nullptr;
    return instance && instance->GetControlCount() > 0;
}

void XPlacedObjectMesh::StopAllAnimations()
{
    AnimModelInstance* instance = m_meshInstance ? m_meshInstance->GetModelInstance() : nullptr;
    while (instance && instance->GetControlCount() > 0)
        instance->FreeControl(instance->GetControl(0));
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
