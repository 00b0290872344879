#include "game/items/XHologramMgr.h"

#include "anim/XAnimId.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "game/items/XHologram.h"
#include "game/items/XInventory.h"
#include "game/items/XItemBarrel.h"
#include "objects/XRuntimeType.h"
#include "objects/XSceneStates.h"
#include "objects/XTraitEnums.h"
#include "physics/XSceneGraph.h"
#include "render/XDecalMgr.h"
#include "scene/XScene.h"

#include <cmath>

namespace {

constexpr int kSinglePlayerMode = 1;

XScene* Scene()
{
    return XScene::Current();
}

}  // namespace

XHologramMgr::XHologramMgr(const XHologramHost* host) : m_host(host), m_holograms(kListBlockSize)
{
    if (g_pFrameStateHash)
        g_pFrameStateHash->Register("holograms", &XHologramMgr::AddFrameState, this);
}

XHologramMgr::~XHologramMgr()
{
    if (g_pFrameStateHash)
        g_pFrameStateHash->Unregister(&XHologramMgr::AddFrameState, this);
    RemoveAll();
    m_definitions.RemoveAll();
}

bool XHologramMgr::Setup(const XInventory& inventory)
{
    m_definitions.RemoveAll();
    const XItemList& list = inventory.GetList(XItem::KIND_HARD_HOLOGRAM);
    for (uint32_t stage = 0; stage < kMaxDefinitions; ++stage) {
        for (XItem* item : list) {
            auto* hologram = static_cast<XItemHardHologram*>(item);
            if (hologram && hologram->GetStage() == stage) {
                m_definitions.Add(hologram);
                break;
            }
        }
    }
    // Joining the distributed object manager as an aggregate comes with the distributed
    // objects.
    return true;
}

XItemHardHologram* XHologramMgr::GetDefinition(int kind) const
{
    // A kind may come from a peer: a negative one must not read before the list.
    if (kind < 0 || kind >= m_definitions.GetCount())
        return nullptr;
    return m_definitions[kind];
}

XHologram* XHologramMgr::Live(const Entry& entry)
{
    if (entry.handle.IsNull())
        return entry.hologram;
    return entry.handle.Resolve() == entry.hologram ? entry.hologram : nullptr;
}

XHologramMgr::Node* XHologramMgr::FindNode(const XHologram* hologram) const
{
    if (!hologram)
        return nullptr;
    for (Node* node = m_holograms.GetHead(); node; node = node->next) {
        if (node->value.hologram == hologram && Live(node->value))
            return node;
    }
    return nullptr;
}

bool XHologramMgr::HasHologram(const XSceneObject* hologram) const
{
    // Compared, never read: the object asked about may be gone already.
    if (!hologram)
        return false;
    for (const Entry& entry : m_holograms) {
        if (static_cast<const XSceneObject*>(entry.hologram) == hologram && Live(entry))
            return true;
    }
    return false;
}

TArray<XHologram*> XHologramMgr::GetHolograms() const
{
    TArray<XHologram*> live;
    for (const Entry& entry : m_holograms) {
        if (XHologram* hologram = Live(entry))
            live.Add(hologram);
    }
    return live;
}

XHologram* XHologramMgr::CreateHologram(int kind, const XSceneObject* nearObject)
{
    XItemHardHologram* definition = GetDefinition(kind);
    if (!definition)
        return nullptr;
    XScene* scene = Scene();
    if (nearObject) {
        const Vec3 position = nearObject->GetPosition();
        Vec3 ground = position;
        if (XSceneGraph* graph = scene ? scene->GetSceneGraph() : nullptr)
            graph->GetGroundPoint(ground);
        if (std::fabs(ground.z - position.z) > definition->GetMaximumHeight())
            return nullptr;
    }
    const char* templateName = definition->GetTemplateName();
    auto* templ = scene ? XCast<XPlacedObject>(scene->FindSceneObject(templateName)) : nullptr;
    if (!templ)
        return nullptr;
    XFileObjectTyped* created = CreateObjectByTypeId(templ->GetTypeId());
    auto* hologram = XCast<XHologram>(created);
    if (!hologram) {
        // A template of another kind makes no hologram.
        delete created;
        return nullptr;
    }
    hologram->SetName(definition->GetName());
    const auto* templMesh = XCast<XPlacedObjectMesh>(templ);
    hologram->SetMeshName(templMesh ? templMesh->GetModelName() : "");
    hologram->RefreshMesh();
    hologram->ApplyTemplate(*templ, true);
    hologram->SetMaxCount(static_cast<int>(definition->GetMaxCount()));
    return hologram;
}

void XHologramMgr::AddToScene(XHologram* hologram)
{
    if (!hologram)
        return;
    if (XScene* scene = Scene())
        scene->GetWorldSpawnMgr().AddChild(hologram);
}

bool XHologramMgr::IsTimedHere() const
{
    if (!m_host)
        return true;
    return m_host->GetGameMode() == kSinglePlayerMode || (m_host->IsNetworkGame() && m_host->IsNetworkHost());
}

void XHologramMgr::Deploy(XHologram* hologram, int kind)
{
    XItemHardHologram* definition = GetDefinition(kind);
    XSceneObject* owner = hologram ? hologram->GetOwner() : nullptr;
    // A hologram listed already would be removed, and destroyed, twice.
    if (!owner || !definition || HasHologram(hologram))
        return;

    // One of the owner's holograms goes when the new one reaches the max count: the owner
    // keeps its max count - 1 newest and the new one.
    int count = 0;
    for (Node* node = m_holograms.GetTail(); node; node = node->prev) {
        XHologram* other = Live(node->value);
        if (!other || other->GetOwner() != owner)
            continue;
        if (++count >= hologram->GetMaxCount()) {
            if (XScene* scene = Scene())
                BroadcastEvent(*scene, MESSAGE_HOLOGRAM_EXPIRED, other, nullptr, false, nullptr, 0.0f);
            other->SetExpired(true);
            break;
        }
    }

    hologram->SetLifespan(definition->GetLifespan());
    // Publishing the deployment to the peers (the host's registration, a client's request)
    // comes with the distributed objects.
    if (IsTimedHere())
        hologram->GetLifetimeTimer().Start();
    hologram->PlayAnimationId(XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE));
    const uint32_t group = definition->GetVisibility() == HOLOGRAM_VISIBILITY_TRANSPARENT ? kTransparentGroup : 0;
    hologram->CreateCollidable(group, false, nullptr);
    hologram->SetDeployed(true);
    m_holograms.AddTail(Entry{hologram, hologram->GetHandle()});
}

void XHologramMgr::RemoveHologram(XHologram* hologram)
{
    if (!hologram)
        return;
    // Leaving the distributed object manager (and, on the host, every peer's copy) comes with
    // the distributed objects.
    if (g_pDecalMgr)
        g_pDecalMgr->RemoveObjectDecals(hologram);
    if (Node* node = FindNode(hologram))
        m_holograms.RemoveNode(node);
    hologram->SetDeployed(false);
    if (XObjectMgr* parent = hologram->GetParentMgr())
        parent->DestroyChild(hologram);
    else
        delete hologram;
}

void XHologramMgr::RemoveNode(Node* node)
{
    XHologram* hologram = Live(node->value);
    m_holograms.RemoveNode(node);
    if (hologram)
        RemoveHologram(hologram);
}

void XHologramMgr::RemoveAll()
{
    while (Node* node = m_holograms.GetHead())
        RemoveNode(node);
    m_holograms.RemoveAll();
}

void XHologramMgr::Update()
{
    XScene* scene = Scene();
    for (Node* node = m_holograms.GetHead(); node;) {
        Node* next = node->next;
        XHologram* hologram = Live(node->value);
        if (!hologram) {
            m_holograms.RemoveNode(node);
            node = next;
            continue;
        }
        hologram->SetVisible(true, false);
        const float lifespan = hologram->GetLifespan();
        const XTimer& lifetime = hologram->GetLifetimeTimer();
        if (hologram->IsExpired()) {
            RemoveNode(node);
        } else if (lifetime.IsExpired(lifespan) || hologram->AreAllDestructiblesDestroyed()) {
            if (scene)
                BroadcastEvent(*scene, MESSAGE_HOLOGRAM_EXPIRED, hologram, nullptr, false, nullptr, 0.0f);
            hologram->SetExpired(true);
        } else if (lifetime.IsExpired(lifespan - kDeathTime) && hologram->GetCurrentState() != STATE_DEATH) {
            hologram->SetState(STATE_DEATH, false);
        }
        node = next;
    }
}

void XHologramMgr::AddFrameState(XFrameHasher& hasher, const void* context)
{
    const auto* manager = static_cast<const XHologramMgr*>(context);
    hasher.AddI32(manager->m_definitions.GetCount());
    const TArray<XHologram*> holograms = manager->GetHolograms();
    hasher.AddI32(holograms.GetCount());
    for (const XHologram* hologram : holograms) {
        hasher.AddText(hologram->GetName());
        hologram->AddFrameState(hasher);
    }
}
