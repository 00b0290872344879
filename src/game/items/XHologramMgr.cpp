/*
 * Runs holograms from creation to removal over one list whose entries pair a raw pointer with a
 * handle. The host serves a client's request through CreatePeerHologram and then Deploy, while a
 * client that receives an announcement goes through HandleAdd and straight to Activate. Walks of
 * the list pass each entry through Live, so one whose object was destroyed elsewhere is skipped
 * until Update unlinks it. Expiry takes two steps: the hologram is marked and the event broadcast,
 * and a later Update destroys it. Setup has to run before anything is created, because a kind is
 * an index into the definitions it collects.
 */
#include "game/items/XHologramMgr.h"

#include "anim/XAnimId.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/items/XHologram.h"
#include "game/items/XInventory.h"
#include "game/items/XItemBarrel.h"
#include "net/NetworkLog.h"
#include "net/NetworkMessages.h"
#include "net/XMessageManager.h"
#include "net/XNetworkManager.h"
#include "objects/XRuntimeType.h"
#include "objects/XSceneStates.h"
#include "objects/XTraitEnums.h"
#include "physics/XCollidable.h"
#include "physics/XSceneGraph.h"
#include "render/XDecalMgr.h"
#include "scene/XScene.h"

#include <cmath>

namespace {

constexpr int kSinglePlayerMode = 1;

// Callers test the result: without a scene, creation fails and the broadcasts are left out.
XScene* Scene()
{
    return XScene::Current();
}

// "NAME of OWNER" then the text, then where the hologram stands: one trace line per step of a
// deployment between machines.
void TraceHologram(const XHologram& hologram, const char* what)
{
    const XSceneObject* owner = hologram.GetOwner();
    const Vec3 at = hologram.GetPlacement().GetPosition();
    TraceMessage("hologram %s of %s %s at %.3f %.3f %.3f", hologram.GetName(), owner ? owner->GetName() : "nobody", what,
                 double(at.x), double(at.y), double(at.z));
}

}  // namespace

// The host may be null: holograms are then timed here, and PublishDeploy does no more than trace.
// The hash callback gets this object as its context, so the destructor has to unregister the same
// pair.
XHologramMgr::XHologramMgr(const XHologramHost* host) : m_host(host), m_holograms(kListBlockSize)
{
    if (g_pFrameStateHash)
        g_pFrameStateHash->Register("holograms", &XHologramMgr::AddFrameState, this);
}

XHologramMgr::~XHologramMgr()
{
    // Unregistered first, so that no hash can walk the list while it is being torn down.
    if (g_pFrameStateHash)
        g_pFrameStateHash->Unregister(&XHologramMgr::AddFrameState, this);
    RemoveAll();
    m_definitions.RemoveAll();
    // The manager joined in Setup may have been replaced or destroyed since. The pointer is only
    // compared, and used just when it is still the current manager.
    if (m_pJoined && m_pJoined == GetObjectManager())
        m_pJoined->RemoveAggregate(this);
}

XDistributedObjectManager* XHologramMgr::GetObjectManager() const
{
    return m_pObjects ? m_pObjects : g_pDistributedObjectMgr;
}

bool XHologramMgr::Setup(const XInventory& inventory)
{
    m_definitions.RemoveAll();
    const XItemList& list = inventory.GetList(XItem::KIND_HARD_HOLOGRAM);
    for (uint32_t stage = 0; stage < kMaxDefinitions; ++stage) {
        for (XItem* item : list) {
            auto* hologram = static_cast<XItemHardHologram*>(item);
            if (hologram && hologram->GetStage() == stage) {
                // The position in this list becomes the kind. With stages 0, 1 and 3 in the
                // inventory, three definitions are kept and kind 2 is the stage 3 hologram. Of two
                // items with the same stage, the first in the inventory's list wins.
                m_definitions.Add(hologram);
                break;
            }
        }
    }
    if (XDistributedObjectManager* objects = GetObjectManager()) {
        objects->AddAggregate(this);
        m_pJoined = objects;
    }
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
    // A null handle has nothing to resolve, so the raw pointer is returned as it stands. Otherwise
    // the pointer counts only while the handle still resolves to that same address, and the object
    // itself is not read to find out.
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
    // The caller gets a copy, which can be walked while the list itself changes. It does not keep
    // the holograms alive.
    TArray<XHologram*> live;
    for (const Entry& entry : m_holograms) {
        if (XHologram* hologram = Live(entry))
            live.Add(hologram);
    }
    return live;
}

XHologram* XHologramMgr::CreateHologram(int kind, const XSceneObject* nearObject, const XPlacement* placement)
{
    XItemHardHologram* definition = GetDefinition(kind);
    if (!definition)
        return nullptr;
    XScene* scene = Scene();
    if (nearObject) {
        const Vec3 position = nearObject->GetPosition();
        // Starts as the object's own position, so without a scene or scene graph the difference is
        // 0 and any maximum height of 0 or more passes.
        Vec3 ground = position;
        if (XSceneGraph* graph = scene ? scene->GetSceneGraph() : nullptr)
            graph->GetGroundPoint(ground);
        if (std::fabs(ground.z - position.z) > definition->GetMaximumHeight())
            return nullptr;
    }
    const char* templateName = definition->GetTemplateName();
    // No scene means no template and so no hologram, even when the height test was passed.
    auto* templ = scene ? XCast<XPlacedObject>(scene->FindSceneObject(templateName)) : nullptr;
    if (!templ)
        return nullptr;
    // The new object gets the template's class, so the scene's template decides what is built; the
    // cast below then checks that it really is a hologram.
    XFileObjectTyped* created = CreateObjectByTypeId(templ->GetTypeId());
    auto* hologram = XCast<XHologram>(created);
    if (!hologram) {
        // A template of another kind makes no hologram.
        delete created;
        return nullptr;
    }
    if (placement) {
        hologram->Reset(false);
        hologram->ResetToPlacement(*placement);
    }
    hologram->SetName(definition->GetName());
    const auto* templMesh = XCast<XPlacedObjectMesh>(templ);
    hologram->SetMeshName(templMesh ? templMesh->GetModelName() : "");
    hologram->RefreshMesh();
    hologram->ApplyTemplate(*templ, true);
    // Deploy reads the limit from the hologram and not from the definition, so it has to be copied
    // here.
    hologram->SetMaxCount(static_cast<int>(definition->GetMaxCount()));
    return hologram;
}

void XHologramMgr::AddToScene(XHologram* hologram)
{
    if (!hologram)
        return;
    // Without a scene nothing takes ownership, and the hologram remains the caller's to remove.
    if (XScene* scene = Scene())
        scene->GetWorldSpawnMgr().AddChild(hologram);
}

bool XHologramMgr::IsNetworkHost() const
{
    // Asks the network manager, unlike IsTimedHere, which asks the XHologramHost. With no object
    // manager or no network the answer is false.
    const XDistributedObjectManager* objects = GetObjectManager();
    const XNetworkManager* network = objects ? objects->GetNetworkManager() : nullptr;
    return network && network->IsHost();
}

bool XHologramMgr::IsTimedHere() const
{
    if (!m_host)
        return true;
    // False on a client, so Deploy leaves the lifetime timer unstarted there; the host's clock
    // decides, and its removal message reaches the client's copy through HandleRemove.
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
    // Walks from the newest back. With a max count of 3 and the owner's holograms A, B, C from
    // oldest to newest, C counts 1, B 2 and A 3, so A expires and B, C and the new one stay. One
    // that is marked expired but not yet removed still counts.
    for (Node* node = m_holograms.GetTail(); node; node = node->prev) {
        XHologram* other = Live(node->value);
        if (!other || other->GetOwner() != owner)
            continue;
        if (++count >= hologram->GetMaxCount()) {
            if (XScene* scene = Scene())
                BroadcastEvent(*scene, MESSAGE_HOLOGRAM_EXPIRED, other, nullptr, false, nullptr, 0.0f);
            // Only marked, not destroyed: Update removes it on its next pass, so those told by the
            // broadcast are not left with a dead object at once.
            other->SetExpired(true);
            break;
        }
    }

    hologram->SetLifespan(definition->GetLifespan());
    PublishDeploy(hologram, kind);
    if (IsTimedHere())
        hologram->GetLifetimeTimer().Start();
    // Listing comes last, and HandleDeployRequest relies on that: finding the hologram in the list
    // is how it knows that Deploy went through, as Deploy returns nothing.
    Activate(hologram, *definition);
}

void XHologramMgr::Activate(XHologram* hologram, const XItemHardHologram& definition)
{
    hologram->PlayAnimationId(XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE));
    const uint32_t group = definition.GetVisibility() == HOLOGRAM_VISIBILITY_TRANSPARENT ? kTransparentGroup : 0;
    hologram->CreateCollidable(group, false, nullptr);
    hologram->SetDeployed(true);
    // The handle is taken now, while the object is known to be alive, for Live to check later.
    // Adding at the tail keeps the list oldest first, which Deploy's walk from the tail depends
    // on.
    m_holograms.AddTail(Entry{hologram, hologram->GetHandle()});
}

void XHologramMgr::PublishDeploy(XHologram* hologram, int kind)
{
    if (!m_host || !m_host->IsNetworkGame()) {
        TraceHologram(*hologram, "deployed");
        return;
    }
    XDistributedObjectManager* objects = GetObjectManager();
    XNetworkManager* network = objects ? objects->GetNetworkManager() : nullptr;
    if (!network)
        return;
    if (network->IsHost()) {
        if (const XDistributedObject* owner = objects->FindObjectOf(hologram->GetOwner()))
            hologram->GetDistributed().SetOwnerId(owner->GetObjectId());
        // The kind and placement are what HandleAdd decodes on a client to build its copy. They
        // and the owner id are set before registration, because registering is what gets the
        // hologram announced and a client drops an announcement without them.
        auto* init = new XHologramNetworkInitMessage();
        init->kind = kind;
        init->placement = hologram->GetPlacement();
        hologram->GetDistributed().SetInitMessage(init);
        hologram->RegisterWithNetwork(objects);
        TraceHologram(*hologram, "published");
        return;
    }
    auto* request = XMessageManager::GetInstance().Acquire<NetworkMessage_GAME_DEPLOY_HOLOGRAM>(
        NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM);
    // Without a message the host is not asked, yet Deploy still goes on to list the hologram
    // locally.
    if (!request)
        return;
    // Any value the answer can be matched with; never 0, which means no request.
    if (++m_nextRequest == 0)
        ++m_nextRequest;
    // HandleDeployAnswer finds the hologram by this number. After 4294967295 the counter wraps to
    // 0 and is raised once more to 1.
    hologram->SetRequestHandle(m_nextRequest);
    request->m_requestHandle = m_nextRequest;
    request->m_kind = kind;
    request->m_placement.placement = hologram->GetPlacement();
    network->SendToAll(request, kMessageFlagReliable);
    XMessageManager::GetInstance().ReleaseMessage(request);
    TraceHologram(*hologram, "requested");
}

// Also works for a hologram that was never listed, as after a refused Deploy. Everything that
// needs the object, from the network to the decals and the list, is undone before it is destroyed.
void XHologramMgr::RemoveHologram(XHologram* hologram)
{
    if (!hologram)
        return;
    if (hologram->IsRegistered())
        hologram->UnregisterFromNetwork();
    // An owner standing on its hologram stands on nothing once it goes.
    if (const auto* owner = XCast<XPlacedObject>(hologram->GetOwner()))
        if (XCollidable* collidable = owner->GetCollidable())
            if (collidable->GetLastContactObject() == XObjectHandle::Of(hologram))
                collidable->ClearContact();
    if (g_pDecalMgr)
        g_pDecalMgr->RemoveObjectDecals(hologram);
    // Has to come before the destruction, since FindNode resolves the handle. It finds nothing
    // when RemoveNode has unlinked the entry already.
    if (Node* node = FindNode(hologram))
        m_holograms.RemoveNode(node);
    hologram->SetDeployed(false);
    // A parent manager owns its child and must destroy it itself; a direct delete is right only
    // for a hologram that was never added to one.
    if (XObjectMgr* parent = hologram->GetParentMgr())
        parent->DestroyChild(hologram);
    else
        delete hologram;
}

void XHologramMgr::RemoveNode(Node* node)
{
    // Read before the node is unlinked, because the entry goes with the node. A dead entry is
    // dropped without touching its hologram.
    XHologram* hologram = Live(node->value);
    m_holograms.RemoveNode(node);
    if (hologram)
        RemoveHologram(hologram);
}

void XHologramMgr::RemoveAll()
{
    // Each pass unlinks the head whether or not its hologram is alive, so the loop ends even with
    // dead entries in the list.
    while (Node* node = m_holograms.GetHead())
        RemoveNode(node);
    m_holograms.RemoveAll();
}

void XHologramMgr::Update()
{
    XScene* scene = Scene();
    for (Node* node = m_holograms.GetHead(); node;) {
        // Taken before anything else, as the current node may be removed below.
        Node* next = node->next;
        XHologram* hologram = Live(node->value);
        if (!hologram) {
            m_holograms.RemoveNode(node);
            node = next;
            continue;
        }
        hologram->SetVisible(true, false);
        if (hologram->IsRegistered() && IsNetworkHost())
            hologram->CaptureNetworkState();
        // With a lifespan of 10 s, STATE_DEATH starts once 8 s have passed, the broadcast comes at
        // 10 s, and the next Update destroys the hologram.
        const float lifespan = hologram->GetLifespan();
        const XTimer& lifetime = hologram->GetLifetimeTimer();
        if (hologram->IsExpired()) {
            // Marked by an earlier pass or by Deploy's max count. This test comes first, so a
            // marked hologram is not broadcast again from here.
            RemoveNode(node);
        } else if (lifetime.IsExpired(lifespan) || hologram->AreAllDestructiblesDestroyed()) {
            if (scene)
                BroadcastEvent(*scene, MESSAGE_HOLOGRAM_EXPIRED, hologram, nullptr, false, nullptr, 0.0f);
            hologram->SetExpired(true);
        } else if (lifetime.IsExpired(lifespan - kDeathTime) && hologram->GetCurrentState() != STATE_DEATH) {
            // The state test above keeps STATE_DEATH from being set anew every frame of the last
            // seconds.
            hologram->SetState(STATE_DEATH, false);
        }
        node = next;
    }
}

// ---- messages

XHologram* XHologramMgr::FindHologram(const XDistributedObject* object) const
{
    if (!object)
        return nullptr;
    for (const Entry& entry : m_holograms) {
        XHologram* hologram = Live(entry);
        // The distributed object is part of the hologram, so comparing addresses is enough.
        if (hologram && &hologram->GetDistributed() == object)
            return hologram;
    }
    return nullptr;
}

bool XHologramMgr::IsFromHost(int sender) const
{
    const XDistributedObjectManager* objects = GetObjectManager();
    const XNetworkManager* network = objects ? objects->GetNetworkManager() : nullptr;
    // False on the host itself, which therefore ignores additions, removals and answers. A sender
    // of 0 is refused outright, so it cannot match a host connection that is 0 as well.
    return network && network->IsClient() && sender != 0 && sender == network->GetHostConnection();
}

bool XHologramMgr::HandleMessage(NetworkMessage& message, int sender)
{
    switch (message.GetType()) {
    case NETWORK_MSG_TYPE_GAME_OBJECT_ADD: return HandleAdd(message, sender);
    case NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE: return HandleRemove(message, sender);
    case NETWORK_MSG_TYPE_GAME_OBJECT_STATE:
        // State messages are only traced here; returning false leaves them unconsumed.
        if (static_cast<const NetworkMessage_GAMEOBJECTSTATE&>(message).m_typeId == kTypeIdHologram)
            NetworkPrint("Received: NETWORK_MSG_TYPE_GAME_OBJECT_STATE\n");
        return false;
    case NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM: return HandleDeployRequest(message, sender);
    case NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK: return HandleDeployAnswer(message, sender);
    default: return false;
    }
}

XHologram* XHologramMgr::CreatePeerHologram(int kind, const XPlacement& placement, XSceneObject* owner)
{
    // No near object is passed, so the maximum-height test is skipped for a peer's hologram.
    XHologram* hologram = CreateHologram(kind, nullptr, &placement);
    if (!hologram)
        return nullptr;
    // Only a humanoid owns a hologram.
    hologram->SetOwner(owner && DynamicCast(owner, TypeId::XHumanoid) ? owner : nullptr);
    // A hologram left without an owner still enters the scene. Deploy then refuses it and
    // HandleDeployRequest removes it, whereas HandleAdd lists it ownerless.
    AddToScene(hologram);
    TraceHologram(*hologram, "made for a peer");
    return hologram;
}

bool XHologramMgr::HandleAdd(NetworkMessage& message, int sender)
{
    const auto& add = static_cast<const NetworkMessage_GAMEOBJECTADD&>(message);
    // Every object add passes here first; a player's is the object manager's, not an error.
    if (add.m_typeId != kTypeIdHologram)
        return false;
    // Only the host announces holograms.
    if (!IsFromHost(sender))
        return true;
    // A stated length above the capacity becomes 0 instead of being clamped, so the message is
    // dropped as having no data and nothing is read past the array.
    const uint32_t length = add.m_dataLength <= kObjectCreationDataCapacity ? add.m_dataLength : 0;
    // Data too short for its fields counts as none.
    if (length < XHologramNetworkInitMessage::kSize) {
        NetworkPrint("Received: pMessageAdd contains no init message\n");
        return true;
    }
    XDistributedObjectManager* objects = GetObjectManager();
    // Once the host's answer has registered our own copy under this id, the announcement of the
    // same hologram must not build a second one; only its owner id is taken over.
    if (XDistributedObject* known = objects->FindObject(add.m_objectId)) {
        known->SetOwnerId(add.m_ownerId);
        NetworkPrint("We already have this hologram... it's ours...\n");
        return true;
    }
    NetworkPrint("Received: NETWORK_MSG_TYPE_GAME_OBJECT_ADD\n");
    XDistributedObject* owner = objects->FindObjectOrLocal(add.m_ownerId);
    if (!owner)
        return true;
    XHologramNetworkInitMessage init;
    // Decode is given the number of definitions so that it can refuse a kind outside them.
    if (!init.Decode(add.m_data, length, GetDefinitionCount()))
        return true;
    XItemHardHologram* definition = GetDefinition(init.kind);
    XHologram* hologram = CreatePeerHologram(init.kind, init.placement, owner->GetSceneObject());
    if (!hologram)
        return true;
    // Both ids are the host's and are set before registration, so that the copy is registered
    // under the id later messages will use.
    hologram->GetDistributed().SetObjectId(add.m_objectId);
    hologram->GetDistributed().SetOwnerId(add.m_ownerId);
    hologram->RegisterWithNetwork(objects);
    // Activate and not Deploy: max count, lifespan and publishing are the host's business. The
    // definition is not null here, since CreateHologram fails without one.
    Activate(hologram, *definition);
    return true;
}

bool XHologramMgr::HandleRemove(NetworkMessage& message, int sender)
{
    NetworkPrint("Received: NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE\n");
    XDistributedObjectManager* objects = GetObjectManager();
    const auto& remove = static_cast<const NetworkMessage_GAMEOBJECTREMOVE&>(message);
    XDistributedObject* object = objects->FindObject(remove.m_objectId);
    // False passes the removal of any other object on to whoever handles it next.
    if (!object || object->GetTypeId() != kTypeIdHologram)
        return false;
    // Only the host removes a hologram; a peer's attempt is swallowed here.
    if (!IsFromHost(sender))
        return true;
    NetworkPrint("Removing Hologram...\n");
    // A hologram object that is not in the list is left to the object manager, which removes it
    // or, failing that, forgets it.
    if (XHologram* hologram = FindHologram(object))
        RemoveHologram(hologram);
    else if (!objects->RemoveObject(object))
        objects->ForgetObject(object);
    return true;
}

bool XHologramMgr::HandleDeployRequest(NetworkMessage& message, int sender)
{
    NetworkPrint("Received: NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM\n");
    // Requests go to the host, from a peer that has a player there.
    XDistributedObjectManager* objects = GetObjectManager();
    if (!IsNetworkHost())
        return true;
    XDistributedObject* player = objects->GetPeerPlayer(sender);
    if (!player || !player->GetSceneObject())
        return true;
    if (objects->IsPeerPlacementRefused(sender)) {
        TraceMessage("hologram request refused: the peer's player went further than it can");
        return true;
    }
    const auto& request = static_cast<const NetworkMessage_GAME_DEPLOY_HOLOGRAM&>(message);
    if (!IsFinitePlacement(request.m_placement.placement))
        return true;
    // Only what the peer's player could deploy itself: the kind its hologram level gives, beside it.
    const int level = m_host ? m_host->GetHologramLevel(player->GetSceneObject()) : 0;
    // At level 3 only kind 2 is accepted. Level 0, which is also what a missing m_host gives,
    // allows none.
    if (level <= 0 || request.m_kind != level - 1) {
        TraceMessage("hologram request of kind %d refused: the peer's level is %d", request.m_kind, level);
        return true;
    }
    const Vec3 away = request.m_placement.placement.GetPosition() - player->GetSceneObject()->GetPosition();
    // The reach of 12 is compared squared, so an offset of exactly 12 along one axis gives 144 and
    // passes. Written as a negated "within reach", the test also refuses a distance that is not a
    // number.
    if (!(away.LengthSquared() <= kPeerDeployReach * kPeerDeployReach)) {
        TraceMessage("hologram request refused: %.1f from the peer's player", double(away.Length()));
        return true;
    }
    XHologram* hologram = CreatePeerHologram(request.m_kind, request.m_placement.placement, player->GetSceneObject());
    if (!hologram)
        return true;
    Deploy(hologram, request.m_kind);
    if (!HasHologram(hologram)) {
        // Not deployed (its owner is no humanoid): it must not stay in the scene unlisted.
        RemoveHologram(hologram);
        return true;
    }
    XNetworkManager* network = objects->GetNetworkManager();
    auto* answer = XMessageManager::GetInstance().Acquire<NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK>(
        NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK);
    if (!answer)
        return true;
    answer->m_requestHandle = request.m_requestHandle;
    // The host branch of PublishDeploy registers the hologram during Deploy, so the id is read
    // only after that.
    answer->m_objectId = hologram->GetDistributed().GetObjectId();
    answer->m_success = true;
    network->SendToAll(answer, kMessageFlagReliable);
    XMessageManager::GetInstance().ReleaseMessage(answer);
    return true;
}

bool XHologramMgr::HandleDeployAnswer(NetworkMessage& message, int sender)
{
    const auto& answer = static_cast<const NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK&>(message);
    XHologram* match = nullptr;
    // Holograms with no open request hold 0, so an answer carrying 0 would match the first of
    // them.
    if (IsFromHost(sender) && answer.m_requestHandle != 0) {
        for (const Entry& entry : m_holograms) {
            XHologram* hologram = Live(entry);
            if (hologram && hologram->GetRequestHandle() == answer.m_requestHandle) {
                match = hologram;
                break;
            }
        }
    }
    // A match exists only if IsFromHost held, which needs an object manager; testing the match
    // first keeps a null manager from being used.
    XDistributedObjectManager* objects = GetObjectManager();
    // An id another object holds already would make two objects answer to it.
    if (!match || match->IsRegistered() || objects->FindObjectOrLocal(answer.m_objectId)) {
        NetworkPrint("NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK: hologram not found...\n");
        return false;
    }
    // Cleared so that a repeated answer finds no hologram. The id is set before registration, as
    // in HandleAdd.
    match->SetRequestHandle(0);
    match->GetDistributed().SetObjectId(answer.m_objectId);
    match->RegisterWithNetwork(objects);
    return true;
}

void XHologramMgr::AddFrameState(XFrameHasher& hasher, const void* context)
{
    const auto* manager = static_cast<const XHologramMgr*>(context);
    hasher.AddI32(manager->m_definitions.GetCount());
    // The count is taken from the live holograms and not from the list, so it agrees with the
    // entries that follow and a destroyed one is never read.
    const TArray<XHologram*> holograms = manager->GetHolograms();
    hasher.AddI32(holograms.GetCount());
    for (const XHologram* hologram : holograms) {
        hasher.AddText(hologram->GetName());
        hologram->AddFrameState(hasher);
    }
}
