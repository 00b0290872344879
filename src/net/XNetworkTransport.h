#pragma once
// XNetworkTransport moves network messages between peers over one non-blocking UDP socket.
// It keeps a registry of peer addresses under small integer ids (1 is the broadcast address;
// 0 and 2 are never given), one record of message lists per connection, a pool of packets,
// and the reliable channel: sequence numbers, acknowledgements, timed resends and a window of
// accepted sequences. Game thread only; the message pool it calls has its own lock.
//
// Each Update receives every waiting datagram (up to a per-update limit), then writes each
// connection's due messages into one packet and sends the packets. A reliable message is
// delivered to the connection exactly once and in sequence order, however often and in
// whatever order its copies arrive; it is acknowledged on every arrival that is not ahead of
// the window. A reliable message that goes unacknowledged for too many sends marks its
// connection failed. Peers are told apart by address and port. An address seen without a
// connection is kept only for a while and only up to a limit, so junk sources cannot grow the
// registry. Malformed datagrams and messages are dropped; nothing from the wire is trusted.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/THashMap.h"
#include "core/TList.h"
#include "net/INetworkClock.h"
#include "net/NetworkMessage.h"
#include "net/NetworkPacket.h"
#include "platform/net/UdpSocket.h"

#include <cstdint>
#include <memory>

class XMessageManager;

constexpr uint16_t kNetworkPort = 10000;
constexpr int kBroadcastAddressId = 1;

class INetworkTransportListener {
public:
    virtual ~INetworkTransportListener() = default;
    // True when the listener consumed the message; the transport releases it either way.
    virtual bool OnMessage(NetworkMessage* message, int senderAddressId)
    {
        (void)message;
        (void)senderAddressId;
        return false;
    }
};

// Where a reliable sequence stands against the next one expected, in wrapping 32-bit
// arithmetic: the expected one, ahead within the window (held until the gap fills), behind
// (delivered before), or too far ahead to take yet.
enum class ReliableArrival { Expected, Ahead, Behind, BeyondWindow };
ReliableArrival ClassifyReliableArrival(uint32_t sequence, uint32_t expected, unsigned window);

struct XNetworkStatistics {
    int packetsSent = 0;
    int bytesSent = 0;
    int packetsReceived = 0;
    int messagesReceived = 0;
    int bytesReceived = 0;
    int resends = 0;
    struct RoundTrip {
        float roundTrip;  // seconds
        float peerClock;  // seconds
    };
    TArray<RoundTrip> roundTrips;  // one per connection, rebuilt by the connection manager
    XPerfTimer updateTimer;
};

class XNetworkTransport {
public:
    enum { kReceivedList = 0, kOutgoingList = 1, kListCount = 4 };

    struct Config {
        uint32_t bindAddress = net::kAnyAddress;  // host order
        uint16_t port = kNetworkPort;
    };

    // The program's transport, on a real socket and the system clock, built on first use.
    static XNetworkTransport& GetInstance();
    static XNetworkSystemClock& GetSystemClock();

    XNetworkTransport(std::unique_ptr<net::IUdpSocket> socket, const INetworkClock& clock, XMessageManager& pool,
                      Config config);
    virtual ~XNetworkTransport();
    XNetworkTransport(const XNetworkTransport&) = delete;
    XNetworkTransport& operator=(const XNetworkTransport&) = delete;

    // lifecycle
    // Creates the socket without the broadcast option, binds it (a configured port of 0 takes
    // the one the system picks) and registers the broadcast address on its port. False when
    // the socket cannot be created or bound.
    virtual bool Open();
    // The port the transport is bound to, once open; the configured one before.
    uint16_t GetPort() const { return m_config.port; }
    bool IsOpen() const { return m_socket->IsOpen(); }
    virtual bool Close();
    // The per-frame pump. True when the receive loop ended because nothing was waiting.
    virtual bool Update();
    virtual bool Bind();

    // addresses
    // The id of the entry with this address and port; 0 when none.
    virtual int FindAddressId(const net::SocketAddressIn& address) const;
    // Fills 'ids' with the registry ids other than 0, 1 and 2, in id order; gives the count.
    virtual int GetConnectionIds(int* ids, int capacity) const;
    // A peer entered by the program (a host to join): kept until removed. 'hostAddress' and
    // 'port' in host order.
    int RegisterAddress(uint32_t hostAddress, uint16_t port = kNetworkPort);
    bool RemoveAddress(int addressId);
    bool GetAddress(int addressId, net::SocketAddressIn& out) const;

    // sending
    virtual bool SendPacket(int addressId, NetworkPacket* packet);
    // Queues the message to the connection (or, for id 1, at once to the broadcast address);
    // the transport keeps a reference while the message waits. True when queued.
    virtual bool QueueMessage(int addressId, NetworkMessage* message, uint8_t flags);
    virtual bool QueuePacket(int addressId, NetworkPacket* packet);
    // Sends the messages at once, unreliably, in one datagram to any registered address, with
    // or without a connection (session browsing). False when the address is unknown or they
    // do not fit one packet.
    bool SendDirect(int addressId, NetworkMessage* const* messages, int count);

    // connections
    virtual bool CreateConnection(int addressId);
    virtual bool DestroyConnection(int addressId);
    bool HasConnection(int addressId) const { return FindRecord(addressId) != nullptr; }
    // True once a reliable message to this peer went unacknowledged past the send limit.
    bool HasConnectionFailed(int addressId) const;
    // The first received message that is unreliable, or reliable while 'allowReliable'; the
    // caller receives the transport's reference. Null when none.
    virtual NetworkMessage* PopMessage(int addressId, bool allowReliable);
    virtual bool AcknowledgeMessage(int addressId, int listIndex, uint8_t flags, int32_t sequence);
    // Moves into 'ids' (emptied first) the address ids of the connections that received a
    // message or failed since the last call, each once: a caller that leaves quiet connections
    // alone learns which ones to look at.
    void TakeWokenConnections(TArray<int>& ids);
    virtual void DumpMessages(int addressId, int listIndex) const;
    int GetListLength(int addressId, int listIndex) const;

    virtual XNetworkStatistics& GetStatistics() { return m_statistics; }
    virtual void AddListener(INetworkTransportListener* listener);
    void RemoveListener(INetworkTransportListener* listener);

    // The datagram step of Update for one received datagram; public so fuzzing and tests can
    // feed datagrams without a socket.
    void ProcessDatagram(const uint8_t* data, int length, const net::SocketAddressIn& source);

    const INetworkClock& GetClock() const { return m_clock; }
    XMessageManager& GetMessagePool() { return m_pool; }

private:
    // One datagram; the broadcast option is on only while it goes to the broadcast address.
    bool SendDatagram(const NetworkPacket& packet, const net::SocketAddressIn& to);
    struct Entry {
        uint32_t sequence;
        float nextSendTime;
        int sendCount;
        NetworkMessage* message;
    };
    struct ConnectionRecord {
        int addressId = 0;
        TList<Entry> lists[kListCount];
        int reserved = 0;
        uint32_t nextUnreliableSequence = 0;
        uint32_t expectedReliableSequence = 0;
        uint32_t nextReliableSequence = 0;
        // Reliable messages taken ahead of the expected one: slot k holds expected + 1 + k.
        TArray<NetworkMessage*> heldAhead;
        bool failed = false;
        bool woken = false;      // in m_woken
        bool destroyed = false;  // released; deleted at the next flush
    };
    struct AddressEntry {
        int id;
        net::SocketAddressIn address;
        bool kept;  // entered by the program, or has a connection record
        double lastSeenMs;
        bool removed = false;  // dropped at the next Update; its id stays taken until then
    };

    NetworkPacket* AcquirePacket();
    void ReleasePacket(NetworkPacket* packet);
    ConnectionRecord* FindRecord(int addressId) const;
    // The index of the first record whose id is not below 'addressId'.
    int LowerRecordIndex(int addressId) const;
    // The index of the first address entry whose id is not below 'addressId'.
    int LowerAddressIndex(int addressId) const;
    void RemoveAddressAt(int index);
    void SetKept(AddressEntry& entry);
    void IndexAddress(const net::SocketAddressIn& address, int id);
    AddressEntry* FindAddress(int addressId);
    const AddressEntry* FindAddress(int addressId) const;
    int EnterAddress(const net::SocketAddressIn& address, bool kept);
    int SenderIdFor(const net::SocketAddressIn& source);
    void ExpireAddresses();
    ConnectionRecord* FindRecordBySource(const net::SocketAddressIn& source);
    void HandleWithConnection(ConnectionRecord& record, NetworkMessage* message);
    void Deliver(ConnectionRecord& record, NetworkMessage* message);
    void Acknowledge(int senderId, const NetworkMessage& message);
    bool OfferToListeners(NetworkMessage* message, int senderId);
    void FlushOutgoing();
    void SendQueued();
    void ReleaseRecord(ConnectionRecord& record);
    void Wake(ConnectionRecord& record);

    TAutoPtr<net::IUdpSocket> m_socket;
    const INetworkClock& m_clock;
    XMessageManager& m_pool;
    Config m_config;
    TArray<NetworkPacket*> m_packetPool;
    // Owned, in address-id order. Records and addresses are removed by marking them, and the
    // marked ones dropped once an Update, so that a flood's evictions near the front of these
    // arrays do not move them each time.
    TArray<ConnectionRecord*> m_connections;
    TArray<NetworkPacket*> m_outgoing;
    TArray<int> m_woken;  // address ids, see TakeWokenConnections
    TArray<AddressEntry> m_addresses;  // in id order
    // The id of each registered address under its family, port and host (the padding of a
    // socket address is no part of a peer's name): a datagram's sender is found without a walk
    // of the registry, which a flood of new addresses fills.
    THashMap<uint64_t, int> m_addressIds;
    int m_unkeptCount = 0;  // entries not kept
    int m_lastAddressId = 2;  // the first peer gets 3
    XNetworkStatistics m_statistics;
    TArray<INetworkTransportListener*> m_listeners;
    uint8_t m_scratch[kMaxMessageSize];
};
