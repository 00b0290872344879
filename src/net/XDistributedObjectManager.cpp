/*
 * Keeps replicated objects in step between a host and its clients. On the host, each peer has a
 * view that holds copies of the registered objects, announces new ones and sends changed states at
 * a limited rate; a client sends only its own player's state. Incoming messages are first filtered
 * by role and sender, then offered to the aggregates, and last handled by the host's or the
 * client's half. The host checks and applies a peer's action before relaying it, while a client
 * acts on what its host sends. Objects are listed here without being owned, so each keeps a
 * pointer back to the manager and leaves the list when destroyed.
 */
#include "net/XDistributedObjectManager.h"

#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "net/NetworkLog.h"
#include "net/NetworkMessages.h"
#include "net/XMessageManager.h"
#include "net/XNetworkManager.h"
#include "net/XNetworkTransport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The context is the manager itself, as its constructor passes this along with the function.
void AddFrameState(XFrameHasher& hasher, const void* context)
{
    hasher.AddU32(static_cast<const XDistributedObjectManager*>(context)->GetRandomSeed());
}

// A message from the pool for the length of one send.
template <class T>
struct Pooled {
    // Null when the pool gave no message, so users test it before filling it in.
    T* message;
    explicit Pooled(int type) : message(XMessageManager::GetInstance().Acquire<T>(type)) {}
    ~Pooled()
    {
        if (message)
            XMessageManager::GetInstance().ReleaseMessage(message);
    }
    // A copy would hand the same message back to the pool a second time.
    Pooled(const Pooled&) = delete;
    Pooled& operator=(const Pooled&) = delete;
};

bool IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The type id and object id fields of the messages that name a player.
struct PlayerRef {
    // These point into the message itself, so the host can overwrite the ids in place before it
    // relays the message.
    int32_t* typeId;
    int32_t* objectId;
};

// The cast is unchecked: T has to be the class that belongs to the message's type, which the
// switch in GetPlayerRef sees to.
template <class T>
PlayerRef RefOf(NetworkMessage& message)
{
    auto& m = static_cast<T&>(message);
    return {&m.m_typeId, &m.m_objectId};
}

bool GetPlayerRef(NetworkMessage& message, PlayerRef& out)
{
    switch (message.GetType()) {
    case NETWORK_MSG_TYPE_GAME_FIRE: out = RefOf<NetworkMessage_GAME_FIRE>(message); return true;
    case NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS: out = RefOf<NetworkMessage_GAME_SWITCHWEAPONS>(message); return true;
    case NETWORK_MSG_TYPE_GAME_SWITCHHANDS: out = RefOf<NetworkMessage_GAME_SWITCHHANDS>(message); return true;
    case NETWORK_MSG_TYPE_GAME_ANIMDROP: out = RefOf<NetworkMessage_GAME_ANIMDROP>(message); return true;
    case NETWORK_MSG_TYPE_GAME_ANIMRAISE: out = RefOf<NetworkMessage_GAME_ANIMRAISE>(message); return true;
    case NETWORK_MSG_TYPE_GAME_ANIMJUMP: out = RefOf<NetworkMessage_GAME_ANIMJUMP>(message); return true;
    case NETWORK_MSG_TYPE_GAME_ANIMJUMPLAND: out = RefOf<NetworkMessage_GAME_ANIMJUMPLAND>(message); return true;
    default: return false;
    }
}

// One of types 24 to 30 done by a player; false when a value is out of its range. On the host
// a peer's shot also waits for its gun, as the host's own player's does: a shot before the
// gun's refire time or without the energy is dropped, neither fired nor relayed.
bool ApplyPlayerAction(NetworkMessage& message, XDistributedPlayer& player, bool onHost)
{
    switch (message.GetType()) {
    case NETWORK_MSG_TYPE_GAME_FIRE: {
        const auto& m = static_cast<const NetworkMessage_GAME_FIRE&>(message);
        // A negative count is raised to 0 before the unsigned comparison, as -1 would become
        // 4294967295 and let nearly any barrel through. With 2 barrels, 0 and 1 pass and 2 is
        // refused.
        if (!IsFinite(m.m_aim) || m.m_barrel >= uint32_t(std::max(player.GetBarrelCount(m.m_hand), 0)))
            return false;
        const int barrel = int(m.m_barrel);
        // The barrel is selected before the gun is asked and fired, so both calls meet the barrel
        // the message names. A shot refused below leaves that selection in place.
        if (player.GetSelectedBarrel(m.m_hand) != barrel)
            player.SelectBarrel(m.m_hand, barrel);
        if (onHost && !player.CanFireNow(m.m_hand))
            return false;
        player.Fire(m.m_hand, m.m_aim);
        return true;
    }
    case NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS: {
        const auto& m = static_cast<const NetworkMessage_GAME_SWITCHWEAPONS&>(message);
        // The same guard as for barrels: a count of 0 or less refuses every weapon index.
        if (m.m_weapon >= uint32_t(std::max(player.GetWeaponCount(m.m_hand), 0)))
            return false;
        player.SwitchWeapons(m.m_hand, m.m_second, int(m.m_weapon));
        return true;
    }
    case NETWORK_MSG_TYPE_GAME_SWITCHHANDS: player.SwitchHands(); return true;
    case NETWORK_MSG_TYPE_GAME_ANIMDROP: player.PlayDropAnimation(); return true;
    case NETWORK_MSG_TYPE_GAME_ANIMRAISE: player.PlayRaiseAnimation(); return true;
    case NETWORK_MSG_TYPE_GAME_ANIMJUMP:
        player.Jump(int(static_cast<const NetworkMessage_GAME_ANIMJUMP&>(message).m_jumpKind));
        return true;
    case NETWORK_MSG_TYPE_GAME_ANIMJUMPLAND: player.Land(); return true;
    default: return false;
    }
}

// True only when the object took its full state. An object with no variables gives false, since
// there is nothing to read.
bool ReadStateWhole(XDistributedObject& object, const NetworkMessage_GAMEOBJECTSTATE& state)
{
    // The length comes from the sender; it is bounded before it is converted to int and used to
    // read from the array.
    if (state.m_stateLength > kObjectStateCapacity)
        return false;
    const int size = object.GetStateSize();
    return object.ReadState(state.m_state, int(state.m_stateLength)) == size && size > 0;
}

// Fills a state message with the object's ids and its whole state; false when it did not fit.
bool FillState(NetworkMessage_GAMEOBJECTSTATE& message, XDistributedObject& object)
{
    message.m_typeId = object.GetTypeId();
    message.m_objectId = object.GetObjectId();
    const int length = object.WriteState(message.m_state, int(kObjectStateCapacity));
    message.m_stateLength = uint32_t(length);
    // WriteState gives 0 both when the state does not fit and when the object has no variables;
    // the size tells the two apart, and the empty state counts as filled.
    return length > 0 || object.GetStateSize() == 0;
}

} // namespace

// ---- views

XDistributedObjectView::XDistributedObjectView(XDistributedObjectManager& manager, int handle,
                                               XDistributedObject* player)
    : m_manager(manager), m_handle(handle), m_pPlayer(player)
{
}

// The view owns its copies; deleting one does not touch the registered object it was made from.
XDistributedObjectView::~XDistributedObjectView()
{
    for (int i = 0; i < m_copies.GetCount(); ++i)
        delete m_copies[i];
    m_copies.RemoveAll();
}

// Copies are matched by network id and not by address, because a copy is a different object from
// its original.
int XDistributedObjectView::FindCopyIndex(int objectId) const
{
    for (int i = 0; i < m_copies.GetCount(); ++i)
        if (m_copies[i]->GetObjectId() == objectId)
            return i;
    return -1;
}

const XDistributedObject* XDistributedObjectView::FindCopy(int objectId) const
{
    const int index = FindCopyIndex(objectId);
    return index < 0 ? nullptr : m_copies[index];
}

// False when the pool has no message, the state does not fit or the send fails. The caller picks
// the delivery, as only some states have to go reliably.
bool XDistributedObjectView::SendState(XDistributedObject& copy, bool reliable)
{
    Pooled<NetworkMessage_GAMEOBJECTSTATE> state(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
    if (!state.message || !FillState(*state.message, copy))
        return false;
    return m_manager.Send(m_handle, *state.message, reliable);
}

void XDistributedObjectView::AddObject(const XDistributedObject& object)
{
    // Update calls this for the whole list each frame, so an object already copied has to be a
    // cheap no-op. The peer's own player is left out because that peer made it itself and learns
    // its id from GAME_OBJECT_ID_ASSIGN.
    if (&object == m_pPlayer || FindCopyIndex(object.GetObjectId()) >= 0)
        return;
    auto* copy = new XDistributedObject(object);
    m_copies.Add(copy);
    {
        // The enclosing block returns this message to the pool before SendState takes one of its
        // own.
        Pooled<NetworkMessage_GAMEOBJECTADD> add(NETWORK_MSG_TYPE_GAME_OBJECT_ADD);
        if (!add.message) {
            NetworkPrint("ERROR: XDistributedObjectView::AddObject - failed to add object\n");
            return;
        }
        add.message->m_typeId = object.GetTypeId();
        add.message->m_objectId = object.GetObjectId();
        add.message->m_ownerId = object.GetOwnerId();
        const XDistributedObjectInitMessage* init = object.GetInitMessage();
        // Without creation data, or when the data does not fit, the length is 0; a client then
        // names the player itself.
        add.message->m_dataLength =
            init ? uint32_t(init->Write(add.message->m_data, int(kObjectCreationDataCapacity))) : 0;
        m_manager.Send(m_handle, *add.message, true);
    }
    // The state follows the add because a client refuses a state for an id it does not know. It
    // goes out at once and reliably, without waiting for the variables to be dirty.
    SendState(*copy, true);
}

void XDistributedObjectView::RemoveObject(const XDistributedObject& object)
{
    // The peer's own player was never copied or announced to it, so there is nothing to take back.
    if (&object == m_pPlayer)
        return;
    const int index = FindCopyIndex(object.GetObjectId());
    if (index < 0)
        return;
    Pooled<NetworkMessage_GAMEOBJECTREMOVE> remove(NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE);
    if (remove.message) {
        remove.message->m_objectId = object.GetObjectId();
        m_manager.Send(m_handle, *remove.message, true);
    }
    delete m_copies[index];
    m_copies.RemoveAt(index);
}

void XDistributedObjectView::Update(float dt)
{
    // Adding from the list each frame is also how a newly joined peer hears of objects registered
    // before it came: its first update announces them.
    for (int i = 0; i < m_manager.GetObjectCount(); ++i)
        AddObject(*m_manager.GetObject(i));
    const float now = m_manager.GetGameTime();
    for (int i = 0; i < m_copies.GetCount(); ++i) {
        XDistributedObject& copy = *m_copies[i];
        // The variables run on the copy, so each peer's view follows changes separately, although
        // the copies are bound to the same members.
        copy.UpdateVariables(dt);
        // Both conditions have to hold: a change made inside the interval waits until the time has
        // passed, and an unchanged object sends nothing.
        if (now > copy.GetNextStateTime() && copy.IsDirty()) {
            copy.SetNextStateTime(now + XDistributedObjectManager::kStateInterval);
            SendState(copy, copy.GetReplicationMode() == XDistributedObject::REPLICATION_RELIABLE);
        }
    }
}

// ---- the manager

XDistributedObjectManager::XDistributedObjectManager() : m_pFrameStateHash(g_pFrameStateHash)
{
    // The hash is remembered from construction, so the destructor unregisters from the same one
    // even if the global has changed since.
    if (m_pFrameStateHash)
        m_pFrameStateHash->Register("distributed objects", AddFrameState, this);
}

XDistributedObjectManager::~XDistributedObjectManager()
{
    if (m_pFrameStateHash)
        m_pFrameStateHash->Unregister(AddFrameState, this);
    // The views go before the object list is cleared; nothing is sent to the peers here.
    for (int i = 0; i < m_peers.GetCount(); ++i)
        delete m_peers[i].view;
    m_peers.RemoveAll();
    // The objects can outlive the manager. With the pointer cleared, their destructors do not call
    // ForgetObject on it.
    for (int i = 0; i < m_objects.GetCount(); ++i)
        m_objects[i]->m_pManager = nullptr;
    m_objects.RemoveAll();
}

// A network manager set on this object takes precedence over the global one; the result is null
// when neither exists.
XNetworkManager* XDistributedObjectManager::GetNetworkManager() const
{
    return m_pNetworkMgr ? m_pNetworkMgr : g_pNetworkMgr;
}

float XDistributedObjectManager::GetGameTime() const
{
    // The cast gives both arms of the choice the same interface type; a clock set on the manager
    // replaces the system one.
    return (m_pClock ? *m_pClock : static_cast<const INetworkClock&>(XNetworkTransport::GetSystemClock())).GetGameTime();
}

void XDistributedObjectManager::SeedRandom(uint32_t seed)
{
    // PlaceAtRandomStart draws its start positions from this generator.
    m_random.Seed(seed);
}

bool XDistributedObjectManager::IsHost() const
{
    const XNetworkManager* network = GetNetworkManager();
    return network && network->IsHost();
}

// ---- objects

int XDistributedObjectManager::FindObjectIndex(const XDistributedObject* object) const
{
    for (int i = 0; i < m_objects.GetCount(); ++i)
        if (m_objects[i] == object)
            return i;
    return -1;
}

void XDistributedObjectManager::Append(XDistributedObject* object)
{
    // The pointer back is what IsRegistered reports and what makes the object's destructor leave
    // the list, so it is set and cleared together with the list entry.
    object->m_pManager = this;
    m_objects.Add(object);
}

bool XDistributedObjectManager::AddObject(XDistributedObject* object)
{
    if (!object || FindObjectIndex(object) >= 0)
        return false;
    if (!GetNetworkManager()) {
        // Without a network manager the ids are even numbers: a count of 3 gives id 6 and leaves
        // the count at 4.
        object->SetObjectId(2 * m_offlineCount++);
        NetworkPrint("XDOM: AddObject Rand: %d\n", object->GetObjectId());
    } else if (IsHost()) {
        // Only the host hands out network ids. On a client the object is still added, but keeps
        // the id it already has.
        object->SetObjectId(m_nextId++);
    }
    Append(object);
    return true;
}

// For an object whose id came from the host. Unlike AddObject, it refuses when there is no network
// manager.
bool XDistributedObjectManager::AddObjectNoId(XDistributedObject* object)
{
    if (!object || !GetNetworkManager() || FindObjectIndex(object) >= 0)
        return false;
    Append(object);
    return true;
}

bool XDistributedObjectManager::RemoveObject(XDistributedObject* object)
{
    if (!GetNetworkManager())
        return false;
    const int index = FindObjectIndex(object);
    if (index < 0)
        return false;
    // The views tell their peers while the object still has its id and place in the list. The
    // object itself is not deleted; that is left to its owner.
    for (int i = 0; i < m_peers.GetCount(); ++i)
        m_peers[i].view->RemoveObject(*object);
    m_objects.RemoveAt(index);
    object->m_pManager = nullptr;
    return true;
}

bool XDistributedObjectManager::RemoveObjectById(int id)
{
    XDistributedObject* object = FindObject(id);
    if (!object || !RemoveObject(object))
        return false;
    // Only a player this manager had created is destroyed through the host interface; anything
    // else is just unregistered. By then the player is off both lists, so its destructor has no
    // manager to call.
    for (int i = 0; i < m_createdPlayers.GetCount(); ++i) {
        if (m_createdPlayers[i] == object) {
            m_createdPlayers.RemoveAt(i);
            if (m_pHost)
                m_pHost->DestroyNetworkPlayer(object);
            break;
        }
    }
    return true;
}

XDistributedObject* XDistributedObjectManager::FindObject(int id) const
{
    for (int i = 0; i < m_objects.GetCount(); ++i)
        if (m_objects[i]->GetObjectId() == id)
            return m_objects[i];
    return nullptr;
}

XDistributedObject* XDistributedObjectManager::FindObjectOrLocal(int id) const
{
    // The local player is tried separately because it need not be in the list, as on a client that
    // has not been given its id.
    if (XDistributedObject* object = FindObject(id))
        return object;
    XDistributedObject* local = m_pHost ? m_pHost->GetLocalPlayer() : nullptr;
    return local && local->GetObjectId() == id ? local : nullptr;
}

XDistributedObject* XDistributedObjectManager::FindObjectOf(const XSceneObject* object) const
{
    // Objects that belong to no scene object hold null there, so a null argument would match one
    // of them by mistake.
    if (!object)
        return nullptr;
    for (int i = 0; i < m_objects.GetCount(); ++i)
        if (m_objects[i]->GetSceneObject() == object)
            return m_objects[i];
    XDistributedObject* local = m_pHost ? m_pHost->GetLocalPlayer() : nullptr;
    return local && local->GetSceneObject() == object ? local : nullptr;
}

// Reached from the object's destructor. Unlike RemoveObject it needs no network manager, and it
// also clears the pointers that peers and their views hold to the object, which would dangle
// otherwise.
void XDistributedObjectManager::ForgetObject(XDistributedObject* object)
{
    const int index = FindObjectIndex(object);
    if (index < 0)
        return;
    for (int i = 0; i < m_peers.GetCount(); ++i) {
        m_peers[i].view->RemoveObject(*object);
        if (m_peers[i].player == object) {
            m_peers[i].player = nullptr;
            m_peers[i].view->ForgetPlayer();
        }
    }
    m_objects.RemoveAt(index);
    object->m_pManager = nullptr;
    // The index steps back after a removal so that the entry moved into the gap is looked at too.
    for (int i = 0; i < m_createdPlayers.GetCount(); ++i)
        if (m_createdPlayers[i] == object)
            m_createdPlayers.RemoveAt(i--);
}

// ---- peers

int XDistributedObjectManager::FindPeerIndex(int handle) const
{
    for (int i = 0; i < m_peers.GetCount(); ++i)
        if (m_peers[i].handle == handle)
            return i;
    return -1;
}

XDistributedObjectView* XDistributedObjectManager::FindView(int handle) const
{
    const int index = FindPeerIndex(handle);
    return index < 0 ? nullptr : m_peers[index].view;
}

XDistributedObject* XDistributedObjectManager::GetPeerPlayer(int handle) const
{
    const int index = FindPeerIndex(handle);
    return index < 0 ? nullptr : m_peers[index].player;
}

// 0 stands for no peer, which AddPeer keeps free by refusing handles of 0 and below. The test for
// null matters because an entry whose player was forgotten also holds null.
int XDistributedObjectManager::GetPeerHandle(const XDistributedObject* object) const
{
    for (int i = 0; i < m_peers.GetCount(); ++i)
        if (object && m_peers[i].player == object)
            return m_peers[i].handle;
    return 0;
}

bool XDistributedObjectManager::AddPeer(int handle)
{
    XNetworkManager* network = GetNetworkManager();
    // Only a host with a game attached takes peers, and a handle can have one entry at a time.
    if (handle <= 0 || !network || !network->IsHost() || !m_pHost || FindPeerIndex(handle) >= 0)
        return false;
    char name[kPlayerNameSize];
    network->GetPeerName(handle, name);
    auto* init = new XPlayerNetNetworkInitMessage();
    init->SetName(name);
    XDistributedObject* player = m_pHost->CreateNetworkPlayer(init->GetName());
    if (!player) {
        // No object has taken a reference yet, so the message is deleted directly and not through
        // Release.
        delete init;
        return false;
    }
    player->SetInitMessage(init);
    m_createdPlayers.Add(player);
    // This gives the player its id, so it comes before the id is sent to the peer below. The view
    // gets the player as well, to leave it out of what it announces.
    AddObject(player);
    auto* view = new XDistributedObjectView(*this, handle, player);
    m_peers.Add(PeerEntry{handle, view, player, false});
    Pooled<NetworkMessage_GAMEOBJECTIDASSIGN> assign(NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN);
    if (assign.message) {
        assign.message->m_objectId = player->GetObjectId();
        Send(handle, *assign.message, true);
    }
    return true;
}

void XDistributedObjectManager::ExpectPeersLoaded()
{
    // Clearing the mark lets each peer's next GAME_CLIENT_LOADED earn one start position again, as
    // after a change of area.
    for (int i = 0; i < m_peers.GetCount(); ++i)
        m_peers[i].placed = false;
}

bool XDistributedObjectManager::RemovePeer(int handle)
{
    const int index = FindPeerIndex(handle);
    if (index < 0)
        return false;
    // The entry is copied and taken off the list before its view is deleted. The removals below go
    // through the remaining views, so they neither reach the deleted one nor send to the peer that
    // left.
    PeerEntry entry = m_peers[index];
    m_peers.RemoveAt(index);
    delete entry.view;
    if (!entry.player)
        return true;
    // What the peer's player owned (its holograms) leaves with it.
    const int playerId = entry.player->GetObjectId();
    // Walking backwards keeps the indices still to come valid as entries are removed, and the
    // bound is tested again in case a removal took out more than one. The player itself is
    // skipped, since RemoveObjectById below also has it destroyed.
    for (int i = m_objects.GetCount() - 1; i >= 0; --i)
        if (i < m_objects.GetCount() && m_objects[i]->GetOwnerId() == playerId && m_objects[i] != entry.player)
            RemoveObject(m_objects[i]);
    RemoveObjectById(playerId);
    return true;
}

void XDistributedObjectManager::AddAggregate(XDistributedObjectAggregate* aggregate)
{
    if (!aggregate)
        return;
    // An aggregate is listed once, so a message is not offered to it twice. The manager does not
    // delete aggregates.
    for (int i = 0; i < m_aggregates.GetCount(); ++i)
        if (m_aggregates[i] == aggregate)
            return;
    m_aggregates.Add(aggregate);
}

void XDistributedObjectManager::RemoveAggregate(XDistributedObjectAggregate* aggregate)
{
    for (int i = 0; i < m_aggregates.GetCount(); ++i)
        if (m_aggregates[i] == aggregate)
            m_aggregates.RemoveAt(i--);
}

// ---- sending

bool XDistributedObjectManager::Send(int handle, NetworkMessage& message, bool reliable)
{
    XNetworkManager* network = GetNetworkManager();
    return network && network->SendTo(handle, &message, reliable ? kMessageFlagReliable : 0);
}

// Used for relayed actions and start placements, which are sent once, so delivery is reliable
// without a choice.
bool XDistributedObjectManager::SendToAllExcept(int handle, NetworkMessage& message)
{
    XNetworkManager* network = GetNetworkManager();
    return network && network->SendToAllExcept(handle, &message, kMessageFlagReliable);
}

// ---- the frame

void XDistributedObjectManager::Update(float dt)
{
    XNetworkManager* network = GetNetworkManager();
    if (!network || !network->IsSessionActive())
        return;
    // The variables run before any state is written, so what is sent below reflects this frame.
    // They run on a client too, for the remote players it holds.
    for (int i = 0; i < m_objects.GetCount(); ++i)
        m_objects[i]->UpdateVariables(dt);
    if (network->IsHost()) {
        for (int i = 0; i < m_peers.GetCount(); ++i)
            m_peers[i].view->Update(dt);
    } else if (network->IsClient()) {
        SendLocalPlayerState(dt);
    }
}

void XDistributedObjectManager::SendLocalPlayerState(float dt)
{
    XDistributedObject* player = m_pHost ? m_pHost->GetLocalPlayer() : nullptr;
    if (!player)
        return;
    // A registered player already ran its variables with the list.
    if (FindObjectIndex(player) < 0)
        player->UpdateVariables(dt);
    const float now = GetGameTime();
    if (!(now > player->GetNextStateTime()) || !player->IsDirty())
        return;
    // The time moves on before the message is acquired and filled, so a failure below also waits
    // out the interval before the next try.
    player->SetNextStateTime(now + kStateInterval);
    Pooled<NetworkMessage_GAMEOBJECTSTATE> state(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
    if (!state.message)
        return;
    if (!FillState(*state.message, *player))
        return;
    // The host refuses a player's state under any other type id, so it is written here whatever
    // the object holds.
    state.message->m_typeId = kTypeIdPlayer;
    XNetworkManager* network = GetNetworkManager();
    // Update has already found a network manager, so it is used without a test. No flag is set:
    // this state is not sent reliably.
    network->SendToAll(state.message, 0);
}

// ---- messages

bool XDistributedObjectManager::HandleMessage(NetworkMessage& message, int sender)
{
    const int type = message.GetType();
    // The bounds and the comparisons below rely on the numeric order of the message types, so a
    // type inserted between them changes who may send what.
    if (type < NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN || type > NETWORK_MSG_TYPE_GAME_OPTIONS ||
        type == NETWORK_MSG_TYPE_GAME_STATE)
        return false;
    XNetworkManager* network = GetNetworkManager();
    if (!network)
        return false;
    // Stays null on a client; the last line uses that to choose between the two handlers.
    XDistributedObject* player = nullptr;
    if (network->IsHost()) {
        // Only a peer with an entry speaks, only about its own player, and never with the
        // types only a host sends.
        const int index = FindPeerIndex(sender);
        if (index < 0 || !m_peers[index].player)
            return false;
        if (type <= NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE || type == NETWORK_MSG_TYPE_GAME_RESPAWN ||
            type >= NETWORK_MSG_TYPE_GAME_PLAYER_STATS)
            return false;
        player = m_peers[index].player;
    } else if (network->IsClient()) {
        // A client listens only to its host's connection. Sender 0 is refused on its own, so it
        // cannot match a host connection that is 0.
        if (sender == 0 || sender != network->GetHostConnection() || type == NETWORK_MSG_TYPE_GAME_CLIENT_LOADED)
            return false;
    } else {
        return false;
    }
    // Aggregates see a message only after the sender checks have passed, and the first one to take
    // it ends the handling.
    for (int i = 0; i < m_aggregates.GetCount(); ++i)
        if (m_aggregates[i]->HandleMessage(message, sender))
            return true;
    return player ? HandleOnHost(message, *player, sender) : HandleOnClient(message);
}

bool XDistributedObjectManager::HandleOnHost(NetworkMessage& message, XDistributedObject& player, int sender)
{
    const int type = message.GetType();
    if (type == NETWORK_MSG_TYPE_GAME_OBJECT_STATE) {
        const auto& state = static_cast<const NetworkMessage_GAMEOBJECTSTATE&>(message);
        // The ids in the message have to name the sender's own player; a peer cannot move anyone
        // else.
        if (state.m_typeId != kTypeIdPlayer || state.m_objectId != player.GetObjectId())
            return false;
        // The placement is judged before anything is read, so a refused state leaves the player's
        // other variables unchanged as well. The sender's index is used untested because
        // HandleMessage has already found its entry.
        if (!TakesPlacement(player, state, m_peers[FindPeerIndex(sender)]))
            return false;
        return ReadStateWhole(player, state);
    }
    if (type == NETWORK_MSG_TYPE_GAME_CLIENT_LOADED) {
        // One start per peer and area load: later respawns are the host's own decision.
        PeerEntry& peer = m_peers[FindPeerIndex(sender)];
        if (peer.placed)
            return false;
        // The mark is set only when a start was given, so a peer that found no start positions can
        // ask again.
        peer.placed = PlaceAtRandomStart(player, sender);
        return peer.placed;
    }
    PlayerRef ref;
    if (!GetPlayerRef(message, ref) || !player.GetPlayer())
        return false;
    if (!ApplyPlayerAction(message, *player.GetPlayer(), true))
        return false;
    // Relayed as the sender's own player, whatever ids it wrote.
    *ref.typeId = kTypeIdPlayer;
    *ref.objectId = player.GetObjectId();
    // The relay comes after the action was accepted, so a shot or weapon switch the host refused
    // does not reach the other clients.
    SendToAllExcept(sender, message);
    return true;
}

bool XDistributedObjectManager::TakesPlacement(const XDistributedObject& player,
                                               const NetworkMessage_GAMEOBJECTSTATE& state, PeerEntry& peer)
{
    const XDistributedPlayer* actions = player.GetPlayer();
    const XDistributedVariable* first = player.GetVariableCount() > 0 ? player.GetVariable(0) : nullptr;
    // The check applies only when the first variable in the state is a placement. Without one, or
    // without an actor to ask, there is nothing to judge and the state goes on to the normal read.
    if (!actions || !first || (first->GetKind() != XDistributedVariable::KIND_PLACEMENT &&
                               first->GetKind() != XDistributedVariable::KIND_PLACEMENT_INTERPOLATED))
        return true;
    Vec3 to;
    // The minimum is taken while the length is unsigned; a huge value converted first could turn
    // negative.
    const int length = int(std::min<uint32_t>(state.m_stateLength, kObjectStateCapacity));
    if (!static_cast<const XDistributedVariable_Placement*>(first)->PeekPosition(state.m_state, length, to))
        return true;   // too short: the whole read refuses it
    // The copy lags its last placement by one glide at most.
    const float now = GetGameTime();
    // A negative time means no placement was accepted yet and gives 0. Otherwise, with one
    // accepted at 10.0 and now at 10.2, the player is allowed 0.2 seconds of travel plus the
    // glide.
    const float since = peer.stateTime < 0.0f ? 0.0f : std::max(now - peer.stateTime, 0.0f);
    if (!IsFinite(to) || !actions->CanReach(to, since + XDistributedVariable::kInterpolationSeconds)) {
        // Logged only for the first refusal in a row; an accepted placement arms the message
        // again.
        if (!peer.jumped)
            NetworkPrint("XDistributedObjectManager: peer %d's placement refused: its player cannot be there\n", peer.handle);
        peer.jumped = true;
        return false;
    }
    // Moved only on acceptance, so after refusals the time allowed keeps growing: accepted at 10.0
    // and refused at 10.1, a state at 10.5 is judged on 0.5 seconds.
    peer.stateTime = now;
    peer.jumped = false;
    return true;
}

// True from a refused placement until the next accepted one; false for an unknown handle.
bool XDistributedObjectManager::IsPeerPlacementRefused(int handle) const
{
    const int index = FindPeerIndex(handle);
    return index >= 0 && m_peers[index].jumped;
}

bool XDistributedObjectManager::PlaceAtRandomStart(XDistributedObject& player, int sender)
{
    const int count = m_pHost ? m_pHost->GetStartPositionCount() : 0;
    if (count <= 0)
        return false;
    const int index = int(m_random.Next(uint32_t(count)));
    NetworkPrint("WAYPOINT: %d\n", index);
    // The host moves its own player object first, so the state filled in below already holds the
    // start position.
    m_pHost->PlaceAtStartPosition(player, index);
    {
        Pooled<NetworkMessage_GAME_RESPAWN> respawn(NETWORK_MSG_TYPE_GAME_RESPAWN);
        if (respawn.message) {
            respawn.message->m_typeId = kTypeIdPlayer;
            respawn.message->m_objectId = player.GetObjectId();
            // The peer gets the index and not a placement, because a client ignores states for its
            // own player and looks the start position up itself.
            respawn.message->m_waypoint = index;
            Send(sender, *respawn.message, true);
        }
    }
    // The other peers get the new placement now and reliably, without waiting for their views to
    // find the player dirty.
    Pooled<NetworkMessage_GAMEOBJECTSTATE> state(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
    if (state.message && FillState(*state.message, player))
        SendToAllExcept(sender, *state.message);
    return true;
}

bool XDistributedObjectManager::AddRemotePlayer(const NetworkMessage& message)
{
    const auto& add = static_cast<const NetworkMessage_GAMEOBJECTADD&>(message);
    XDistributedObject* local = m_pHost ? m_pHost->GetLocalPlayer() : nullptr;
    // Only players are created from an add. An id already in use, by a listed object or by the
    // local player, is refused so that ids stay unique here.
    if (add.m_typeId != kTypeIdPlayer || !m_pHost || FindObject(add.m_objectId) ||
        (local && local->GetObjectId() == add.m_objectId))
        return false;
    char name[XPlayerNetNetworkInitMessage::kNameSize];
    // A length beyond the array counts as 0, and ReadName needs at least 24 bytes, so such an add
    // gives the fallback name and not a refusal.
    const uint32_t length = add.m_dataLength <= kObjectCreationDataCapacity ? add.m_dataLength : 0;
    if (!XPlayerNetNetworkInitMessage::ReadName(add.m_data, length, name))
        std::snprintf(name, sizeof(name), "%s", "Nameless");
    XDistributedObject* player = m_pHost->CreateNetworkPlayer(name);
    if (!player)
        return false;
    // The ids are set before the player joins the list, because AddObjectNoId assigns none and
    // later messages find it by them.
    player->SetObjectId(add.m_objectId);
    player->SetOwnerId(add.m_ownerId);
    player->SetRemote(true);
    // Listed as created here so that RemoveObjectById has the host interface destroy it when the
    // remove message comes.
    m_createdPlayers.Add(player);
    AddObjectNoId(player);
    return true;
}

bool XDistributedObjectManager::HandleOnClient(NetworkMessage& message)
{
    XDistributedObject* local = m_pHost ? m_pHost->GetLocalPlayer() : nullptr;
    switch (message.GetType()) {
    case NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN:
        if (!local)
            return false;
        // The id is in place before the player registers, so registration can already rely on it.
        local->SetObjectId(static_cast<const NetworkMessage_GAMEOBJECTIDASSIGN&>(message).m_objectId);
        local->RegisterWithNetwork();
        return true;
    case NETWORK_MSG_TYPE_GAME_OBJECT_ADD:
        return AddRemotePlayer(message);
    case NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE:
        return RemoveObjectById(static_cast<const NetworkMessage_GAMEOBJECTREMOVE&>(message).m_objectId);
    case NETWORK_MSG_TYPE_GAME_OBJECT_STATE: {
        const auto& state = static_cast<const NetworkMessage_GAMEOBJECTSTATE&>(message);
        // The local player is this machine's own: the host places it through GAME_RESPAWN only.
        XDistributedObject* object = FindObject(state.m_objectId);
        if (!object || object == local || (local && local->GetObjectId() == state.m_objectId))
            return false;
        return ReadStateWhole(*object, state);
    }
    case NETWORK_MSG_TYPE_GAME_RESPAWN: {
        const auto& respawn = static_cast<const NetworkMessage_GAME_RESPAWN&>(message);
        // With 8 start positions, 0 to 7 are accepted. A local player is only ever obtained from
        // the host interface, so that pointer is not null when the count is asked.
        if (!local || respawn.m_objectId != local->GetObjectId() || respawn.m_waypoint < 0 ||
            respawn.m_waypoint >= m_pHost->GetStartPositionCount())
            return false;
        m_pHost->PlaceAtStartPosition(*local, respawn.m_waypoint);
        return true;
    }
    case NETWORK_MSG_TYPE_GAME_PLAYER_STATS: {
        const auto& stats = static_cast<const NetworkMessage_GAME_PLAYER_STATS&>(message);
        // An infinite or NaN value is dropped here and never reaches the player.
        if (!local || stats.m_objectId != local->GetObjectId() || !local->GetPlayer() ||
            !std::isfinite(stats.m_value))
            return false;
        local->GetPlayer()->SetStatistic(stats.m_value);
        return true;
    }
    case NETWORK_MSG_TYPE_GAME_PLAYER_DEATH: {
        const auto& death = static_cast<const NetworkMessage_GAME_PLAYER_DEATH&>(message);
        // Looks only at registered objects; a local player outside the list is not found.
        XDistributedObject* object = death.m_typeId == kTypeIdPlayer ? FindObject(death.m_objectId) : nullptr;
        if (!object || !object->GetPlayer())
            return false;
        object->GetPlayer()->Die();
        return true;
    }
    case NETWORK_MSG_TYPE_GAME_ACTOR_HIT:
        if (!m_pHost)
            return false;
        m_pHost->PlayActorHit();
        return true;
    case NETWORK_MSG_TYPE_GAME_SCORE: {
        const auto& score = static_cast<const NetworkMessage_GAME_SCORE&>(message);
        for (int i = 0; i < kScoreEntryCount; ++i) {
            // An id of 0 marks an entry to skip. A known id without an actor is passed over too,
            // and the message still counts as handled.
            XDistributedObject* object = score.m_objectIds[i] ? FindObject(int(score.m_objectIds[i])) : nullptr;
            if (!object && local && score.m_objectIds[i] && local->GetObjectId() == int(score.m_objectIds[i]))
                object = local;
            if (object && object->GetPlayer())
                object->GetPlayer()->SetScores(score.m_firstScores[i], score.m_secondScores[i]);
        }
        return true;
    }
    case NETWORK_MSG_TYPE_GAME_OPTIONS:
        if (!m_pHost)
            return false;
        m_pHost->SetMatchOptions(static_cast<const NetworkMessage_GAME_OPTIONS&>(message));
        return true;
    default:
        break;
    }
    // What is left are the player actions relayed by the host, which has written the player type
    // and the acting player's id into them.
    PlayerRef ref;
    if (!GetPlayerRef(message, ref) || *ref.typeId != kTypeIdPlayer)
        return false;
    bool acted = false;
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        XDistributedObject* object = m_objects[i];
        // The action stands before the or, so it still runs for a further match after one has
        // acted. The gun is not asked here, since the host has already decided that the shot
        // counts.
        if (object->GetObjectId() == *ref.objectId && object->GetTypeId() == kTypeIdPlayer && object->GetPlayer())
            acted = ApplyPlayerAction(message, *object->GetPlayer(), false) || acted;
    }
    return acted;
}
