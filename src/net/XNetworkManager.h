#pragma once
// XNetworkManager, the game's front end to a session: it owns the connection manager between
// Start and Stop, pumps the transport and the connections once a frame, reports peers that
// joined or were lost and every game message to one listener (the game manager), then lets
// the distributed object manager replicate. A host hosts; a client joins one host by address
// (the run options' join address, or a browse answer) and its only peer is that host.
//
// Sessions use the protocol's own messages, their layouts unchanged. A browse is a BROWSE
// sent straight (unconnected) to each browse address; a host that is open answers with one
// datagram of BROWSE_RESPONSE fragments: its session name and details, 8 bytes of text
// each. In the lobby the host sends every peer the player list the same way (the names,
// each player's ready flag), reliably; a client sends its ready flag as a BROWSE_RESPONSE
// of its own, and the host starts the match with XBOXLIVE_START_GAME once every player is
// ready. Texts from other machines are cut to their buffers and terminated; a fragment from
// anyone but the host (or, on the host, but a joined peer) is dropped. Game thread only.

#include "core/TArray.h"
#include "net/XConnectionManager.h"
#include "platform/net/SocketAddress.h"

#include <cstdint>

class INetworkListener_Game;
class NetworkMessage;
class XDistributedObjectManager;
class XNetworkTransport;

class XNetworkManager : public INetworkTransportListener {
public:
    enum SessionState : int {
        SESSION_NONE = 0,
        SESSION_HOST = 1,
        SESSION_CLIENT = 2,
    };
    enum SessionStatus : uint8_t {
        STATUS_NONE = 0,
        STATUS_LOBBY = 3,    // a joined session is ready for the lobby
        STATUS_STARTED = 7,  // the host started the match
    };
    static constexpr int kTextSize = 64;  // session names, details and what the screens copy
    static constexpr int kMaxSessions = 16;
    static constexpr int kMaxPlayers = 8;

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
    virtual bool JoinSessionAt(uint32_t hostAddress, uint16_t port);
    virtual bool EndSession();
    virtual void LeaveSession();
    virtual bool CancelSession();
    // Hosting, or joined and connected to the host.
    virtual bool IsSessionActive() const;
    // Not started yet, or started in this copy.
    bool IsMatchStarted() const { return m_bStarted; }

    // browsing and the lobby
    // Where a browse asks (host order addresses and ports); the LAN broadcast address on the
    // transport's port when none is set.
    void SetBrowseAddresses(const TArray<net::SocketAddressIn>& addresses);
    // A run option's address list: "a.b.c.d" or "a.b.c.d:port" entries separated by commas,
    // 'defaultPort' where none is given. False, with 'out' empty, when any entry is not one.
    static bool ParseAddressList(const char* text, uint16_t defaultPort, TArray<net::SocketAddressIn>& out);
    // What a browse answer shows of this host's session.
    void SetSessionText(const char* name, const char* details);
    // Forgets the sessions found so far and asks every browse address.
    virtual bool BrowseSessions();
    // Joins the session found at that index.
    virtual bool JoinSession(int index);
    virtual int GetSessionCount() const { return m_sessions.GetCount(); }
    // Copy at most 'inOutLength' - 1 characters and a terminator; 'inOutLength' becomes the
    // characters copied. Nothing is written for an index outside the list.
    virtual void GetSessionName(int index, char* buffer, int& inOutLength) const;
    virtual void GetSessionDetails(int index, char* buffer, int& inOutLength) const;
    virtual int GetPlayerCount() const { return m_players.GetCount(); }
    virtual void GetPlayerName(int index, char* buffer, int& inOutLength) const;
    virtual bool IsPlayerReady(int index) const;
    virtual void ToggleReady();
    int GetSessionState() const { return m_sessionState; }
    uint8_t GetStatus() const { return m_status; }
    bool IsHost() const { return m_sessionState == SESSION_HOST; }
    bool IsClient() const { return m_sessionState != SESSION_NONE && m_sessionState != SESSION_HOST; }
    // The player name the peer joined with (at most 15 characters); empty when unknown.
    virtual void GetPeerName(int handle, char (&out)[kPlayerNameSize]) const;
    // A client's connection to its host; 0 on a host or without a session.
    int GetHostConnection() const { return IsClient() ? m_hostConnection : 0; }
    // A client whose connection to its host still stands: joining, or joined. False once a
    // join timed out or the host was lost.
    bool HasHostConnection() const { return IsClient() && m_hostConnection > 0; }
    // The address a found session answered from; false for an index outside the list.
    bool GetSessionAddress(int index, net::SocketAddressIn& out) const;

    // sending; flags 1 reliable, 0 not; false when nothing was sent. To all: every connected
    // peer, and quietly nothing while there is none.
    virtual bool SendToAll(NetworkMessage* message, uint8_t flags);
    virtual bool SendTo(int handle, NetworkMessage* message, uint8_t flags);
    virtual bool SendToAllExcept(int handle, NetworkMessage* message, uint8_t flags);

    // The name the host's own lobby entry carries (at most 15 characters), and the one a join
    // carries: 'joinName' when one is given, else the same. A join plays under its name from
    // then on.
    void SetPlayerName(const char* name, const char* joinName = nullptr);
    const char* GetPlayerName() const { return m_playerName; }

    void SetListener(INetworkListener_Game* listener) { m_pListener = listener; }
    INetworkListener_Game* GetListener() const { return m_pListener; }
    void SetDistributedObjectManager(XDistributedObjectManager* manager) { m_pObjects = manager; }
    XConnectionManager* GetConnectionManager() const { return m_pConnections; }
    XNetworkTransport& GetTransport() const;

    // The transport's messages without a connection: browse requests and answers.
    bool OnMessage(NetworkMessage* message, int senderAddressId) override;

protected:
    int m_sessionState = SESSION_NONE;
    uint8_t m_status = 0;
    int m_hostConnection = 0;

private:
    struct FoundSession {
        net::SocketAddressIn address;
        char name[kTextSize];
        char details[kTextSize];
        int playerCount;
    };
    struct LobbyPlayer {
        int handle;  // 0: this copy's own player
        char name[kPlayerNameSize];
        bool ready;
    };

    // A session message from a connection; true when it was one (never passed on).
    bool HandleSessionMessage(NetworkMessage* message, int sender);
    void SendBrowseAnswer(int addressId);
    void SendRoster();
    void SendReady();
    void OnPeerJoined(int handle);
    void OnPeerLost(int handle);
    void StartWhenReady();
    int FindPlayer(int handle) const;
    void EndLobby();

    XNetworkTransport* m_pTransport;
    TArray<net::SocketAddressIn> m_browseAddresses;
    TArray<FoundSession> m_sessions;
    TArray<LobbyPlayer> m_players;
    char m_sessionName[kTextSize] = {};
    char m_sessionDetails[kTextSize] = {};
    bool m_bBrowsing = false;
    bool m_bReady = false;
    bool m_bStarted = false;
    bool m_bListening = false;
    XConnectionManager* m_pConnections = nullptr;  // owned
    INetworkListener_Game* m_pListener = nullptr;
    XDistributedObjectManager* m_pObjects = nullptr;
    char m_playerName[kPlayerNameSize] = {};
    char m_joinName[kPlayerNameSize] = {};
};
