#include "scene/XPlacedObjectMesh.h"

#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XSpawnSetup.h"
#include "anim/XAnimControllerComplex.h"
#include "anim/XSkeleton.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "platform/anim/AnimModelFile.h"
#include "platform/anim/AnimModelInstance.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"
#include "scene/XSceneWin32.h"

#include <cmath>

XPlacedObjectMesh::XPlacedObjectMesh()
{
    SetTraitDefaults();
}

XPlacedObjectMesh::~XPlacedObjectMesh()
{
    m_controller.Reset();
}

const XTraitAttributeLink& XPlacedObjectMesh::ClassTraits()
{
    using C = XPlacedObjectMesh;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Model.Name", &C::m_modelName, nullptr},
        TDefaultTraitAttributes{"Animation.Sequence.Start", &C::m_startSequence, "(Move)(Idle)"},
        TDefaultTraitAttributes{"Animation.Ease In Time", &C::m_easeInTime, 0.0f},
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
    m_controller.Reset();
    m_meshInstance.Reset(instance);
    if (!instance)
        return;
    m_controller.Reset(new XAnimControllerComplex(instance, this));
    if (XSkeleton* skeleton = instance->GetSkeleton())
        skeleton->AttachOwner(this);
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
    UpdateAnimation();
    XPlacedObjectLit::Update();
    ExpireLastTrigger(GetTriggerHysteresis());
    // An object never saved (first frame) has not moved yet.
    m_previousPosition = m_positionSaved ? m_savedPosition : GetPosition();
}

void XPlacedObjectMesh::UpdateAnimation()
{
    if (!m_controller || !m_meshInstance)
        return;
    m_controller->Update();
    if (XSkeleton* skeleton = m_meshInstance->GetSkeleton())
        skeleton->UpdateWorldPose(false, true);
}

bool XPlacedObjectMesh::PlayAnimation(const char* name)
{
    return m_controller && m_controller->PlayByName(name);
}

bool XPlacedObjectMesh::PlayAnimationArgs(const XAnimArgs& request)
{
    return m_controller && m_controller->Play(request);
}

bool XPlacedObjectMesh::PlayIdleAnimation()
{
    if (!m_meshInstance || m_startSequence.Get().IsEmpty())
        return false;
    XAnimArgs request;
    request.Parse(m_startSequence.Get().GetText());
    if (m_easeInTime > 0.0f)
        request.SetBlend(m_easeInTime, true);
    return PlayAnimationArgs(request);
}

bool XPlacedObjectMesh::IsAnimating() const
{
    return m_controller && m_controller->GetControlCount() > 0;
}

void XPlacedObjectMesh::StopAllAnimations()
{
    if (m_controller)
        m_controller->StopAll();
}

bool XPlacedObjectMesh::IsAnimLODKind() const
{
    return DynamicCast(this, TypeId::XActorObject) != nullptr;
}

float XPlacedObjectMesh::GetAnimCameraDistance() const
{
    return m_meshInstance ? std::sqrt(m_meshInstance->GetCameraDistanceSq()) : 0.0f;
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
