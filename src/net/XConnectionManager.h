#pragma once
// XConnectionManager owns every connection of this copy of the game. It accepts joins while
// hosting, updates each connection once per frame, removes the closed ones, sends messages to
// one peer or to all connected peers, and reports peers that joined or were lost. Connections
// are named by handles given here (from 1, never reused within a run); address ids belong to
// the transport and the game never sees them. Game thread only.

#include "core/TArray.h"
#include "core/TList.h"
#include "net/XNetworkConnection.h"
#include "net/XNetworkTransport.h"

enum XCONNECTION_MANAGER_STATE : int {
    XCONNECTION_MANAGER_IDLE = 0,
    XCONNECTION_MANAGER_HOSTING = 1,  // accepts joins
    XCONNECTION_MANAGER_JOINING = 2,
    XCONNECTION_MANAGER_JOINED = 3,
};

class XConnectionManager : public INetworkTransportListener {
public:
    explicit XConnectionManager(XNetworkTransport& transport);
    ~XConnectionManager() override;
    XConnectionManager(const XConnectionManager&) = delete;
    XConnectionManager& operator=(const XConnectionManager&) = delete;

    // Handshakes in progress at once: a flood of JOINs from new addresses waits its turn
    // instead of making a connection each.
    static constexpr int kMaxHandshakes = 8;

    // A JOIN received while hosting creates an accepting connection, unless kMaxHandshakes are
    // in progress already; true for every JOIN received while hosting, false for everything else.
    bool OnMessage(NetworkMessage* message, int senderAddressId) override;

    // lifecycle
    // Registers the manager as a listener of the transport.
    virtual bool Start();
    virtual bool Stop();
    // Removes closed connections, then updates the others; only while hosting or joining.
    virtual bool Update(float dt);
    // Deletes the connection and its transport record and address; false when there is none.
    virtual bool RemoveConnection(int handle);

    // sessions
    void Host();
    // Registers the host's address, creates a joining connection for it and gives its handle.
    // The join carries 'playerName' (at most 15 characters), or the default name without one.
    int Join(uint32_t hostAddress, uint16_t port = kNetworkPort, const char* playerName = nullptr);
    int GetState() const { return m_state; }

    // sending: handle 0 means every connected peer
    bool SendMessage(int handle, NetworkMessage* message, uint8_t flags);
    bool SendToAllExcept(int handle, NetworkMessage* message, uint8_t flags);

    // reports
    // The first connection (by handle) newly connected, its flag cleared; 0 when none.
    int PopNewConnection();
    // The first handle removed since the last call; 0 when none. A peer's handshake that ended
    // before PopNewConnection reported it is no peer the game heard of, and is not reported.
    int PopLostConnection();
    // The first game message of the connected connections in handle order, with its handle;
    // null and handle 0 when none. The caller receives the message's reference.
    NetworkMessage* PopGameMessage(int& outHandle);

    // lookups
    int FindHandleByAddress(int addressId) const;
    bool HasConnected() const;
    XNetworkConnection* GetConnection(int handle) const;
    // A connection in state 0 under the next handle.
    int CreateConnection();
    int GetConnectionCount() const { return m_connections.GetCount(); }

private:
    struct Slot {
        int handle;
        XNetworkConnection* connection;  // owned
        bool accepted = false;           // made for a peer's JOIN
        bool reported = false;           // PopNewConnection gave it to the game
    };

    void DeleteSlot(int index);

    XNetworkTransport& m_transport;
    TArray<Slot> m_connections;  // in handle order
    int m_lastHandle = 0;
    TList<int> m_lostConnections;
    int m_state = XCONNECTION_MANAGER_IDLE;
};
