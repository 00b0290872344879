#pragma once
// XNetworkConnection is one peer as this copy of the game sees it: it runs the join handshake,
// keeps itself alive with heartbeats, measures the round trip with clock probes, acknowledges
// the transport's reliable messages and collects the game messages that arrived. Game thread
// only. A connection that is not yet connected closes after 5 s of silence; a connected one is
// lost after a longer silence or when the transport gives up resending to it.

#include "core/TList.h"
#include "net/INetworkClock.h"
#include "net/NetworkMessages.h"

class XMessageManager;
class XNetworkTransport;

enum XCONNECTION_STATE : int {
    XCONNECTION_STATE_IDLE = 0,        // created, not started: Update does nothing
    XCONNECTION_STATE_JOINING = 1,     // this side asked a host for a connection
    XCONNECTION_STATE_ACCEPTING = 2,   // the host answered a join and waits for the confirmation
    XCONNECTION_STATE_CONFIRMING = 3,  // this side was accepted and confirms
    XCONNECTION_STATE_CONNECTED = 4,
    XCONNECTION_STATE_CLOSED = 5,      // Update does nothing; the manager removes the connection
};

class XNetworkConnection {
public:
    explicit XNetworkConnection(XNetworkTransport& transport);
    virtual ~XNetworkConnection();  // releases the game messages it still holds
    XNetworkConnection(const XNetworkConnection&) = delete;
    XNetworkConnection& operator=(const XNetworkConnection&) = delete;

    // The state machine, once per frame. False when the connection is closed or idle.
    virtual bool Update(float dt);
    // The clock's real-time count before which Update, while nothing arrives for this
    // connection and its transport record has not failed, only advances the peer clock by the
    // time given: known for an accepting connection (a host may hold hundreds of handshakes),
    // the lowest count for the others. A little early rather than late.
    int64_t GetIdleUntil() const;

    // Queues the message to the peer; a message of type 14 to 40 counts as a sign of life and
    // restarts the send timer. False when the transport did not take it.
    bool SendMessage(NetworkMessage* message, uint8_t flags);
    // The first game message, with the reference the list held; null when none.
    NetworkMessage* PopGameMessage();

    // Restarts the silence timer, makes the periodic message of the new state due at once and
    // remembers the old state.
    void SetState(int state);
    int GetState() const { return m_state; }
    int GetPreviousState() const { return m_previousState; }
    bool IsConnected() const { return m_state == XCONNECTION_STATE_CONNECTED; }

    int GetAddressId() const { return m_addressId; }
    void SetAddressId(int addressId) { m_addressId = addressId; }
    int GetJoinStatus() const { return m_joinStatus; }
    void SetJoinStatus(int status) { m_joinStatus = status; }
    bool IsNewConnection() const { return m_newConnection; }
    void ClearNewConnection() { m_newConnection = false; }
    const char* GetPlayerName() const { return m_playerName; }
    // At most 15 characters are kept.
    void SetPlayerName(const char* name);

    float GetRoundTrip() const { return m_roundTrip; }
    float GetPeerClock() const { return m_peerClock; }
    int GetGameMessageCount() const { return m_gameMessages.GetCount(); }

private:
    void HandleMessage(NetworkMessage* message);
    void SendPeriodic();
    // Acquires, fills and sends one unreliable message; false when the pool had none.
    template <class T, class Fill>
    bool SendNew(int type, Fill fill);

    XNetworkTransport& m_transport;
    XMessageManager& m_pool;
    const INetworkClock& m_clock;
    int m_addressId = 0;
    int m_state = XCONNECTION_STATE_IDLE;
    int m_previousState = XCONNECTION_STATE_IDLE;
    float m_roundTrip = 0.0f;
    float m_peerClock = 0.0f;
    XPerfTimer m_silenceTimer;  // reads long expired until first restarted
    XPerfTimer m_sendTimer;
    XPerfTimer m_probeTimer;
    XPerfTimer m_roundTripAgeTimer;
    int m_joinStatus = 0;
    bool m_newConnection = false;
    TList<NetworkMessage*> m_gameMessages;
    char m_playerName[kPlayerNameSize] = {};
};
