#include "net/XConnectionManager.h"

#include "net/NetworkLog.h"

#include <cstring>

XConnectionManager::XConnectionManager(XNetworkTransport& transport) : m_transport(transport) {}

XConnectionManager::~XConnectionManager()
{
    // The transport must not keep calling a manager that is gone, nor keep records of its peers.
    m_transport.RemoveListener(this);
    while (!m_connections.IsEmpty())
        DeleteSlot(m_connections.GetCount() - 1);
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
    connection->SetAddressId(addressId);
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
    if (senderAddressId == 0 || join->m_request != 1 || FindHandleByAddress(senderAddressId))
        return true;
    int handshakes = 0;
    for (const Slot& slot : m_connections)
        if (slot.accepted && slot.connection->GetState() == XCONNECTION_STATE_ACCEPTING)
            ++handshakes;
    if (handshakes >= kMaxHandshakes)
        return true;
    const int handle = CreateConnection();
    m_connections[m_connections.GetCount() - 1].accepted = true;
    XNetworkConnection* connection = GetConnection(handle);
    connection->SetAddressId(senderAddressId);
    connection->SetState(XCONNECTION_STATE_ACCEPTING);
    connection->SetJoinStatus(1);
    // The name field need not be terminated on the wire: never read past its 16 bytes.
    char name[kPlayerNameSize];
    std::memcpy(name, join->m_playerName, kPlayerNameSize);
    name[kPlayerNameSize - 1] = 0;
    connection->SetPlayerName(name);
    m_transport.CreateConnection(senderAddressId);
    return true;
}

void XConnectionManager::DeleteSlot(int index)
{
    XNetworkConnection* connection = m_connections[index].connection;
    m_transport.DestroyConnection(connection->GetAddressId());
    m_transport.RemoveAddress(connection->GetAddressId());
    m_connections.RemoveAt(index);
    delete connection;
}

bool XConnectionManager::Update(float dt)
{
    if (m_state == XCONNECTION_MANAGER_IDLE)
        return false;
    for (int i = 0; i < m_connections.GetCount();) {
        XNetworkConnection* connection = m_connections[i].connection;
        const bool joiningOrJoined = m_state == XCONNECTION_MANAGER_JOINING || m_state == XCONNECTION_MANAGER_JOINED;
        if (connection->GetState() == XCONNECTION_STATE_CLOSED) {
            if (!m_connections[i].accepted || m_connections[i].reported)
                m_lostConnections.AddTail(m_connections[i].handle);
            DeleteSlot(i);
            if (joiningOrJoined)
                m_state = XCONNECTION_MANAGER_IDLE;
            continue;
        }
        if (joiningOrJoined && connection->IsConnected())
            m_state = XCONNECTION_MANAGER_JOINED;
        ++i;
    }
    XNetworkStatistics& statistics = m_transport.GetStatistics();
    statistics.roundTrips.Clear();
    for (Slot& slot : m_connections) {
        slot.connection->Update(dt);
        statistics.roundTrips.Add({slot.connection->GetRoundTrip(), slot.connection->GetPeerClock()});
    }
    return true;
}

bool XConnectionManager::RemoveConnection(int handle)
{
    for (int i = 0; i < m_connections.GetCount(); ++i) {
        if (m_connections[i].handle == handle) {
            DeleteSlot(i);
            return true;
        }
    }
    return false;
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
        return true;
    }
    NetworkPrint("XConnectionManager::SendMessage: Error, bad address (%x)\n", handle);
    if (message)
        PrintMessageType("Failed Message ID", message->GetType());
    return false;
}

bool XConnectionManager::SendToAllExcept(int handle, NetworkMessage* message, uint8_t flags)
{
    bool sent = false;
    for (Slot& slot : m_connections) {
        if (slot.handle != handle && slot.connection->IsConnected()) {
            slot.connection->SendMessage(message, flags);
            sent = true;
        }
    }
    return sent;
}

int XConnectionManager::PopNewConnection()
{
    for (Slot& slot : m_connections) {
        if (slot.connection->IsNewConnection()) {
            slot.connection->ClearNewConnection();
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
    const int handle = head->value;
    m_lostConnections.RemoveNode(head);
    return handle;
}

NetworkMessage* XConnectionManager::PopGameMessage(int& outHandle)
{
    for (Slot& slot : m_connections) {
        if (!slot.connection->IsConnected())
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
    for (const Slot& slot : m_connections)
        if (slot.connection->GetAddressId() == addressId)
            return slot.handle;
    return 0;
}

bool XConnectionManager::HasConnected() const
{
    for (const Slot& slot : m_connections)
        if (slot.connection->IsConnected())
            return true;
    return false;
}

XNetworkConnection* XConnectionManager::GetConnection(int handle) const
{
    for (const Slot& slot : m_connections)
        if (slot.handle == handle)
            return slot.connection;
    return nullptr;
}

int XConnectionManager::CreateConnection()
{
    const int handle = ++m_lastHandle;
    m_connections.Add(Slot{handle, new XNetworkConnection(m_transport), false, false});
    return handle;
}
