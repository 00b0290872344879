/*
 * Keeps the peers' connections in an array of slots sorted by handle, with a map from address id
 * to handle beside it. Slots come from Join or from a JOIN message reaching OnMessage; Update then
 * drives them and queues lost handles, and the game collects the results through the Pop methods.
 * Deleting a connection only empties its slot, so code that walks the slots must expect a null
 * connection until the next Update closes the gaps. The handshake count, the live count and the
 * address map have to change together with the slots.
 */
#include "net/XConnectionManager.h"

#include "net/NetworkLog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

XConnectionManager::XConnectionManager(XNetworkTransport& transport) : m_transport(transport) {}

XConnectionManager::~XConnectionManager()
{
    // The transport must not keep calling a manager that is gone, nor keep records of its peers.
    m_transport.RemoveListener(this);
    // A slot emptied earlier may still be in the array, so the null check prevents a second
    // delete.
    for (int i = m_connections.GetCount() - 1; i >= 0; --i)
        if (m_connections[i].connection)
            DeleteSlot(i);
}

bool XConnectionManager::Start()
{
    m_transport.AddListener(this);
    return true;
}

bool XConnectionManager::Stop()
{
    return false;
}

void XConnectionManager::Host()
{
    m_state = XCONNECTION_MANAGER_HOSTING;
}

int XConnectionManager::Join(uint32_t hostAddress, uint16_t port, const char* playerName)
{
    const int addressId = m_transport.RegisterAddress(hostAddress, port);
    m_transport.CreateConnection(addressId);
    const int handle = CreateConnection();
    XNetworkConnection* connection = GetConnection(handle);
    // CreateConnection appends, so the new slot is the last one.
    SetSlotAddress(m_connections.GetCount() - 1, addressId);
    if (playerName)
        connection->SetPlayerName(playerName);
    connection->SetState(XCONNECTION_STATE_JOINING);
    m_state = XCONNECTION_MANAGER_JOINING;
    return handle;
}

bool XConnectionManager::OnMessage(NetworkMessage* message, int senderAddressId)
{
    if (message->GetType() != NETWORK_MSG_TYPE_JOIN || m_state != XCONNECTION_MANAGER_HOSTING)
        return false;
    auto* join = static_cast<NetworkMessage_JOIN*>(message);
    // A repeated JOIN from an address that already has a connection stops here, so it makes no
    // second slot.
    if (senderAddressId == 0 || join->m_request != 1 || FindHandleByAddress(senderAddressId))
        return true;
    // Never reported to the game, so it leaves without a word.
    if (m_handshakes >= kMaxHandshakes) {
        // The search may itself lower m_handshakes by clearing stale marks, hence the second test.
        // With 512 marked and three stale ones ahead of the oldest, the count falls to 509 and
        // nobody is evicted.
        const int oldest = OldestHandshake();
        if (m_handshakes >= kMaxHandshakes && oldest >= 0)
            DeleteSlot(oldest);
    }
    CreateConnection();
    Slot& slot = m_connections[m_connections.GetCount() - 1];
    slot.accepted = true;
    slot.handshake = true;
    ++m_handshakes;
    XNetworkConnection* connection = slot.connection;
    SetSlotAddress(m_connections.GetCount() - 1, senderAddressId);
    connection->SetState(XCONNECTION_STATE_ACCEPTING);
    connection->SetJoinStatus(1);
    // The name field need not be terminated on the wire: never read past its 16 bytes.
    char name[kPlayerNameSize];
    std::memcpy(name, join->m_playerName, kPlayerNameSize);
    // At most 15 characters remain. The check below compares bytes as unsigned, so those from 0x80
    // up are kept.
    name[kPlayerNameSize - 1] = 0;
    // A name is shown and traced: control characters from a peer would act on a terminal.
    for (char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            *c = '?';
    connection->SetPlayerName(name);
    m_transport.CreateConnection(senderAddressId);
    return true;
}

int XConnectionManager::OldestHandshake()
{
    // The slots are in the order they were made; the connected peers before the oldest
    // handshake are few.
    for (int i = 0; i < m_connections.GetCount(); ++i) {
        Slot& slot = m_connections[i];
        if (!slot.handshake || !slot.connection)
            continue;
        if (slot.connection->GetState() == XCONNECTION_STATE_ACCEPTING)
            return i;
        // The connection has left the accepting state since Update last looked, so it no longer
        // counts towards the limit and must not be evicted.
        slot.handshake = false;
        --m_handshakes;
    }
    return -1;
}

void XConnectionManager::SetSlotAddress(int index, int addressId)
{
    Slot& slot = m_connections[index];
    // This must run before addressId is overwritten, because the old id is the key it looks up. A
    // new slot has id 0, which is never filed, so nothing happens then.
    UnfileSlot(slot);
    slot.addressId = addressId;
    slot.connection->SetAddressId(addressId);
    // The first connection of an address is the one found under it.
    if (addressId == 0)
        return;
    if (!m_handlesByAddress.LookupPointer(addressId))
        m_handlesByAddress.SetAt(addressId, slot.handle);
    else
        m_sharedAddresses = true;
}

void XConnectionManager::UnfileSlot(const Slot& slot)
{
    const int* filed = m_handlesByAddress.LookupPointer(slot.addressId);
    // Only the slot the map names may remove the entry; a later connection of the same address was
    // never filed.
    if (!filed || *filed != slot.handle)
        return;
    m_handlesByAddress.RemoveKey(slot.addressId);
    // Another connection of the same address (two joins of one host) is then the one found.
    if (m_sharedAddresses)
        for (const Slot& other : m_connections)
            if (other.connection && other.handle != slot.handle && other.addressId == slot.addressId) {
                // The walk goes in handle order, so the lowest remaining handle takes over. If
                // handles 3 and 4 share an address, removing 3 files 4. m_sharedAddresses is never
                // cleared, so one shared address enables this walk for the rest of the run.
                m_handlesByAddress.SetAt(slot.addressId, other.handle);
                return;
            }
}

// The slot must still hold a connection. The array keeps its size, so Update can call this in the
// middle of its loop without shifting indices.
void XConnectionManager::DeleteSlot(int index)
{
    Slot& slot = m_connections[index];
    UnfileSlot(slot);
    if (slot.handshake)
        --m_handshakes;
    slot.handshake = false;
    XNetworkConnection* connection = slot.connection;
    slot.connection = nullptr;
    --m_liveCount;
    // Both transport calls read the address id from the connection, so the delete comes last.
    m_transport.DestroyConnection(connection->GetAddressId());
    m_transport.RemoveAddress(connection->GetAddressId());
    delete connection;
}

int XConnectionManager::FindSlot(int handle) const
{
    // Handles grow with each slot made, and dropping slots keeps the order.
    const auto* slot = std::lower_bound(m_connections.begin(), m_connections.end(), handle,
                                        [](const auto& entry, int key) { return entry.handle < key; });
    // An emptied slot is still found until the next Update, so callers must check its connection
    // for null.
    return slot != m_connections.end() && slot->handle == handle ? int(slot - m_connections.begin()) : -1;
}

bool XConnectionManager::Update(float dt)
{
    if (m_state == XCONNECTION_MANAGER_IDLE)
        return false;
    // Closed connections go, and with them the slots removed since the last Update, in one pass.
    // A handshake left alone since its last update is as that update left it, accepting.
    const int64_t now = m_transport.GetClock().GetCount();
    // 'kept' is where the next surviving slot goes. With handles 4, 5 and 6 and 5 removed, 6 moves
    // to index 1, 'kept' ends at 2 and one slot is cut from the end. Order is preserved, as
    // FindSlot needs.
    int kept = 0;
    for (int i = 0; i < m_connections.GetCount(); ++i) {
        XNetworkConnection* connection = m_connections[i].connection;
        if (!connection)
            continue;
        if (m_connections[i].handshake && now < m_connections[i].idleUntil) {
            if (kept != i)
                m_connections[kept] = m_connections[i];
            ++kept;
            continue;
        }
        // Read again for each slot, since a closed connection can set the state to idle within
        // this loop.
        const bool joiningOrJoined = m_state == XCONNECTION_MANAGER_JOINING || m_state == XCONNECTION_MANAGER_JOINED;
        if (connection->GetState() == XCONNECTION_STATE_CLOSED) {
            // A connection made by Join is reported even if it never got through; an accepted one
            // only if PopNewConnection had announced it.
            if (!m_connections[i].accepted || m_connections[i].reported)
                m_lostConnections.AddTail(m_connections[i].handle);
            DeleteSlot(i);
            if (joiningOrJoined)
                m_state = XCONNECTION_MANAGER_IDLE;
            continue;
        }
        if (joiningOrJoined && connection->IsConnected())
            m_state = XCONNECTION_MANAGER_JOINED;
        if (kept != i)
            m_connections[kept] = m_connections[i];
        ++kept;
    }
    m_connections.RemoveAt(kept, m_connections.GetCount() - kept);

    // A handshake that nothing reached and whose next deed is not due is left alone: under a
    // flood of JOINs the host holds hundreds of them, and each does something about once a second.
    m_transport.TakeWokenConnections(m_woken);
    // The transport names connections by address id, so each is traced to its slot through the
    // map. This waits until the gaps are closed, and INT64_MIN makes the slot due in the loop
    // below.
    for (const int addressId : m_woken)
        if (const int* handle = m_handlesByAddress.LookupPointer(addressId))
            if (const int index = FindSlot(*handle); index >= 0)
                m_connections[index].idleUntil = INT64_MIN;
    XNetworkStatistics& statistics = m_transport.GetStatistics();
    statistics.roundTrips.Clear();
    for (Slot& slot : m_connections) {
        if (slot.handshake && now < slot.idleUntil) {
            // The skipped time is handed over in one sum: after 60 frames of 0.016 the next update
            // gets 0.96 plus its own dt.
            slot.owedDt += dt;
        } else {
            XNetworkConnection& connection = *slot.connection;
            connection.Update(slot.owedDt + dt);
            slot.owedDt = 0.0f;
            if (slot.handshake && connection.GetState() != XCONNECTION_STATE_ACCEPTING) {
                slot.handshake = false;
                --m_handshakes;
            }
            // Once the handshake is over the slot is due in every Update.
            slot.idleUntil = slot.handshake ? connection.GetIdleUntil() : INT64_MIN;
            slot.roundTrip = connection.GetRoundTrip();
            slot.peerClock = connection.GetPeerClock();
        }
        // A skipped slot has an old peer clock, so the time owed is added to bring it up to now;
        // after an update that time is 0.
        statistics.roundTrips.Add({slot.roundTrip, slot.peerClock + slot.owedDt});
    }
    return true;
}

bool XConnectionManager::RemoveConnection(int handle)
{
    const int index = FindSlot(handle);
    if (index < 0 || !m_connections[index].connection)
        return false;
    // The handle is not put in m_lostConnections, so PopLostConnection will not report a removal
    // the caller asked for.
    DeleteSlot(index);
    return true;
}

bool XConnectionManager::SendMessage(int handle, NetworkMessage* message, uint8_t flags)
{
    if (handle != 0) {
        XNetworkConnection* connection = GetConnection(handle);
        if (connection && connection->IsConnected()) {
            connection->SendMessage(message, flags);
            return true;
        }
    } else if (SendToAllExcept(0, message, flags)) {
        // Handles start at 1, so excluding 0 excludes nobody. With no connected peer this fails
        // and falls through to the error below.
        return true;
    }
    NetworkPrint("XConnectionManager::SendMessage: Error, bad address (%x)\n", handle);
    if (message)
        PrintMessageType("Failed Message ID", message->GetType());
    return false;
}

// True when at least one connected peer was sent the message.
bool XConnectionManager::SendToAllExcept(int handle, NetworkMessage* message, uint8_t flags)
{
    bool sent = false;
    for (Slot& slot : m_connections) {
        if (slot.handle != handle && slot.connection && slot.connection->IsConnected()) {
            slot.connection->SendMessage(message, flags);
            sent = true;
        }
    }
    return sent;
}

int XConnectionManager::PopNewConnection()
{
    for (Slot& slot : m_connections) {
        if (slot.connection && slot.connection->IsNewConnection()) {
            slot.connection->ClearNewConnection();
            // Update reads this mark to decide whether the later loss of an accepted peer is
            // reported.
            slot.reported = true;
            return slot.handle;
        }
    }
    return 0;
}

int XConnectionManager::PopLostConnection()
{
    auto* head = m_lostConnections.GetHead();
    if (!head)
        return 0;
    // The value is copied out before its node is removed. Handles were added at the tail, so the
    // earliest loss comes first.
    const int handle = head->value;
    m_lostConnections.RemoveNode(head);
    return handle;
}

// Each call starts again at the first slot, so a lower handle's waiting messages are all handed
// out before a higher one's.
NetworkMessage* XConnectionManager::PopGameMessage(int& outHandle)
{
    for (Slot& slot : m_connections) {
        if (!slot.connection || !slot.connection->IsConnected())
            continue;
        if (NetworkMessage* message = slot.connection->PopGameMessage()) {
            outHandle = slot.handle;
            return message;
        }
    }
    outHandle = 0;
    return nullptr;
}

int XConnectionManager::FindHandleByAddress(int addressId) const
{
    if (addressId != 0) {
        const int* handle = m_handlesByAddress.LookupPointer(addressId);
        return handle ? *handle : 0;
    }
    // Id 0 is never filed in the map, so connections without an address are found by walking the
    // slots.
    for (const Slot& slot : m_connections)
        if (slot.connection && slot.connection->GetAddressId() == addressId)
            return slot.handle;
    return 0;
}

bool XConnectionManager::HasConnected() const
{
    for (const Slot& slot : m_connections)
        if (slot.connection && slot.connection->IsConnected())
            return true;
    return false;
}

// Null for an unknown handle and for a removed one. The pointer dies with DeleteSlot, so keep the
// handle rather than the pointer.
XNetworkConnection* XConnectionManager::GetConnection(int handle) const
{
    const int index = FindSlot(handle);
    return index >= 0 ? m_connections[index].connection : nullptr;
}

int XConnectionManager::CreateConnection()
{
    // Incremented first, so the first handle is 1 and 0 stays free to mean none or everyone.
    // Appending rising handles keeps the array sorted for FindSlot.
    const int handle = ++m_lastHandle;
    m_connections.Add(Slot{handle, new XNetworkConnection(m_transport)});
    ++m_liveCount;
    return handle;
}
