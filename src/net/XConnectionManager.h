#pragma once
// XConnectionManager owns every connection of this copy of the game. It accepts joins while
// hosting, updates each connection once per frame, removes the closed ones, sends messages to
// one peer or to all connected peers, and reports peers that joined or were lost. Connections
// are named by handles given here (from 1, never reused within a run); address ids belong to
// the transport and the game never sees them. Game thread only.

#include "core/TArray.h"
#include "core/THashMap.h"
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

    // Handshakes in progress at once. A JOIN from a new address past them takes the place of
    // the oldest unanswered one, so a stranger's flood from made-up addresses cannot hold the
    // host for everyone: a real joiner's handshake lasts until this many JOINs came after it
    // (a quarter of a second under 2,000 a second, many round trips on a LAN).
    static constexpr int kMaxHandshakes = 512;

    // A JOIN received while hosting creates an accepting connection, the oldest unanswered one
    // giving way when kMaxHandshakes are in progress; true for every JOIN received while
    // hosting, false for everything else.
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
    int GetConnectionCount() const { return m_liveCount; }

private:
    struct Slot {
        int handle;
        XNetworkConnection* connection;  // owned; null once removed (the slot goes at the next Update)
        bool accepted = false;           // made for a peer's JOIN
        bool reported = false;           // PopNewConnection gave it to the game
        bool handshake = false;          // accepted and, when last looked at, accepting
        int addressId = 0;               // the connection's, as SetSlotAddress gave it
        // A handshake is left alone until this count of the clock unless the transport wakes
        // it; the frames' time it missed is owed to it.
        int64_t idleUntil = INT64_MIN;
        float owedDt = 0.0f;
        float roundTrip = 0.0f;  // its round trip and peer clock after its last update
        float peerClock = 0.0f;
    };

    // Deletes the connection of slot 'index' and its transport record and address; the slot
    // itself is dropped at the next Update, so a flood's evictions move no array.
    void DeleteSlot(int index);
    // The index of the slot of 'handle', live or removed; -1 when none.
    int FindSlot(int handle) const;
    // Gives the connection of slot 'index' its address and files it under it.
    void SetSlotAddress(int index, int addressId);
    void UnfileSlot(const Slot& slot);
    // The oldest slot of an unanswered handshake, or -1; clears the marks that went stale.
    int OldestHandshake();

    XNetworkTransport& m_transport;
    TArray<Slot> m_connections;  // in handle order
    // The handle of each address's connection, and how many slots are marked handshakes: a
    // JOIN in a flood is answered without a walk of every slot.
    THashMap<int, int> m_handlesByAddress;
    int m_handshakes = 0;
    int m_liveCount = 0;  // slots with a connection
    TArray<int> m_woken;  // scratch of Update
    bool m_sharedAddresses = false;  // some address had two connections at once
    int m_lastHandle = 0;
    TList<int> m_lostConnections;
    int m_state = XCONNECTION_MANAGER_IDLE;
};
