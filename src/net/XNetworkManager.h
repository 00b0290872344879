#pragma once
// XNetworkManager, the game's front end to a session: it owns the connection manager between
// Start and Stop, pumps the transport and the connections once a frame, reports peers that
// joined or were lost and every game message to one listener (the game manager), then lets
// the distributed object manager replicate. A host hosts; a client joins one host by address
// (the run options' join address, or a browse answer) and its only peer is that host.
// Game thread only.

#include "net/XConnectionManager.h"

#include <cstdint>

class INetworkListener_Game;
class NetworkMessage;
class XDistributedObjectManager;
class XNetworkTransport;

class XNetworkManager {
public:
    enum SessionState : int {
        SESSION_NONE = 0,
        SESSION_HOST = 1,
        SESSION_CLIENT = 2,
    };

    // The program's transport and distributed object manager unless given.
    explicit XNetworkManager(XNetworkTransport* transport = nullptr);
    virtual ~XNetworkManager();
    XNetworkManager(const XNetworkManager&) = delete;
    XNetworkManager& operator=(const XNetworkManager&) = delete;

    // lifecycle
    // Creates and starts the connection manager (and opens the transport when it is closed).
    virtual bool Start();
    // Stops and deletes the connection manager; the session ends.
    virtual bool Stop();
    virtual void Update(float dt);

    // sessions
    // Starts when needed and accepts joins. False when the network could not start.
    virtual bool HostSession(int, int);
    // Joins the host at the address (host order) and port; false when the network could not
    // start. The session is active once the host accepted.
    virtual bool JoinSession(uint32_t hostAddress, uint16_t port);
    virtual bool EndSession();
    virtual void LeaveSession();
    virtual bool CancelSession();
    // Hosting, or joined and connected to the host.
    virtual bool IsSessionActive() const;
    int GetSessionState() const { return m_sessionState; }
    uint8_t GetStatus() const { return m_status; }
    bool IsHost() const { return m_sessionState == SESSION_HOST; }
    bool IsClient() const { return m_sessionState != SESSION_NONE && m_sessionState != SESSION_HOST; }
    // The player name the peer joined with (at most 15 characters); empty when unknown.
    virtual void GetPeerName(int handle, char (&out)[kPlayerNameSize]) const;
    // A client's connection to its host; 0 on a host or without a session.
    int GetHostConnection() const { return IsClient() ? m_hostConnection : 0; }

    // sending; flags 1 reliable, 0 not; false when nothing was sent
    virtual bool SendToAll(NetworkMessage* message, uint8_t flags);
    virtual bool SendTo(int handle, NetworkMessage* message, uint8_t flags);
    virtual bool SendToAllExcept(int handle, NetworkMessage* message, uint8_t flags);

    // The name a join carries (at most 15 characters).
    void SetPlayerName(const char* name);
    const char* GetPlayerName() const { return m_playerName; }

    void SetListener(INetworkListener_Game* listener) { m_pListener = listener; }
    INetworkListener_Game* GetListener() const { return m_pListener; }
    void SetDistributedObjectManager(XDistributedObjectManager* manager) { m_pObjects = manager; }
    XConnectionManager* GetConnectionManager() const { return m_pConnections; }
    XNetworkTransport& GetTransport() const;

protected:
    int m_sessionState = SESSION_NONE;
    uint8_t m_status = 0;
    int m_hostConnection = 0;

private:
    XNetworkTransport* m_pTransport;
    XConnectionManager* m_pConnections = nullptr;  // owned
    INetworkListener_Game* m_pListener = nullptr;
    XDistributedObjectManager* m_pObjects = nullptr;
    char m_playerName[kPlayerNameSize] = {};
};
