#include "net/XNetworkManager.h"

#include "core/XGlobalManagers.h"
#include "net/INetworkListener_Game.h"
#include "net/XDistributedObjectManager.h"
#include "net/XMessageManager.h"
#include "net/XNetworkTransport.h"

#include <cstdio>

XNetworkManager::XNetworkManager(XNetworkTransport* transport) : m_pTransport(transport) {}

XNetworkManager::~XNetworkManager()
{
    Stop();
}

XNetworkTransport& XNetworkManager::GetTransport() const
{
    return m_pTransport ? *m_pTransport : XNetworkTransport::GetInstance();
}

bool XNetworkManager::Start()
{
    if (m_pConnections)
        return true;
    XNetworkTransport& transport = GetTransport();
    if (!transport.IsOpen() && !transport.Open())
        return false;
    m_pConnections = new XConnectionManager(transport);
    m_pConnections->Start();
    return true;
}

bool XNetworkManager::Stop()
{
    if (m_pConnections) {
        m_pConnections->Stop();
        delete m_pConnections;
        m_pConnections = nullptr;
    }
    m_sessionState = SESSION_NONE;
    m_hostConnection = 0;
    return false;
}

void XNetworkManager::Update(float dt)
{
    if (!m_pConnections)
        return;
    m_pConnections->Update(dt);
    GetTransport().Update();
    // New peers first, so the game knows a peer before any of its messages.
    while (int handle = m_pConnections->PopNewConnection())
        if (m_pListener)
            m_pListener->OnNetworkEvent(INetworkListener_Game::EVENT_PEER_CONNECTED, &handle);
    while (int handle = m_pConnections->PopLostConnection()) {
        if (handle == m_hostConnection && IsClient())
            m_hostConnection = -1;  // the session is over; no later handle is the host
        if (m_pListener)
            m_pListener->OnNetworkEvent(INetworkListener_Game::EVENT_PEER_LEFT, &handle);
    }
    int sender = 0;
    while (NetworkMessage* message = m_pConnections->PopGameMessage(sender)) {
        if (m_pListener)
            m_pListener->OnNetworkMessage(message, sender);
        XMessageManager::GetInstance().ReleaseMessage(message);
    }
    XDistributedObjectManager* objects = m_pObjects ? m_pObjects : g_pDistributedObjectMgr;
    if (objects)
        objects->Update(dt);
}

// ---- sessions

bool XNetworkManager::HostSession(int, int)
{
    if (IsClient() || !Start())
        return false;
    m_pConnections->Host();
    m_sessionState = SESSION_HOST;
    return true;
}

bool XNetworkManager::JoinSession(uint32_t hostAddress, uint16_t port)
{
    if (m_sessionState != SESSION_NONE || !Start())
        return false;
    m_hostConnection = m_pConnections->Join(hostAddress, port, m_playerName[0] ? m_playerName : nullptr);
    m_sessionState = SESSION_CLIENT;
    return m_hostConnection > 0;
}

bool XNetworkManager::EndSession()
{
    if (!IsHost())
        return false;
    Stop();
    return true;
}

void XNetworkManager::LeaveSession()
{
    if (IsClient())
        Stop();
}

bool XNetworkManager::CancelSession()
{
    if (m_sessionState == SESSION_NONE)
        return false;
    Stop();
    return true;
}

bool XNetworkManager::IsSessionActive() const
{
    if (!m_pConnections)
        return false;
    if (IsHost())
        return true;
    const XNetworkConnection* host = IsClient() ? m_pConnections->GetConnection(m_hostConnection) : nullptr;
    return host && host->IsConnected();
}

void XNetworkManager::SetPlayerName(const char* name)
{
    std::snprintf(m_playerName, sizeof(m_playerName), "%s", name ? name : "");
}

void XNetworkManager::GetPeerName(int handle, char (&out)[kPlayerNameSize]) const
{
    const XNetworkConnection* connection = m_pConnections ? m_pConnections->GetConnection(handle) : nullptr;
    std::snprintf(out, sizeof(out), "%s", connection ? connection->GetPlayerName() : "");
}

// ---- sending

bool XNetworkManager::SendToAll(NetworkMessage* message, uint8_t flags)
{
    return m_pConnections && message && m_pConnections->SendMessage(0, message, flags);
}

bool XNetworkManager::SendTo(int handle, NetworkMessage* message, uint8_t flags)
{
    return m_pConnections && message && handle > 0 && m_pConnections->SendMessage(handle, message, flags);
}

bool XNetworkManager::SendToAllExcept(int handle, NetworkMessage* message, uint8_t flags)
{
    return m_pConnections && message && m_pConnections->SendToAllExcept(handle, message, flags);
}
