#include "net/XNetworkTransport.h"

#include "net/NetworkLog.h"
#include "net/NetworkMessages.h"
#include "net/XMessageManager.h"
#include "net/XNetworkTiming.h"

#include <algorithm>
#include <climits>

XNetworkSystemClock& XNetworkTransport::GetSystemClock()
{
    static XNetworkSystemClock clock;
    return clock;
}

XNetworkTransport& XNetworkTransport::GetInstance()
{
    static XNetworkTransport transport(net::CreateUdpSocket(), GetSystemClock(), XMessageManager::GetInstance(),
                                       Config());
    return transport;
}

XNetworkTransport::XNetworkTransport(std::unique_ptr<net::IUdpSocket> socket, const INetworkClock& clock,
                                     XMessageManager& pool, Config config)
    : m_socket(std::move(socket)), m_clock(clock), m_pool(pool), m_config(config)
{
}

XNetworkTransport::~XNetworkTransport()
{
    Close();
    for (auto& [id, record] : m_connections)
        ReleaseRecord(record);
    for (NetworkPacket* packet : m_outgoing)
        delete packet;
}

// ---- lifecycle

bool XNetworkTransport::Open()
{
    m_addresses[kBroadcastAddressId] =
        AddressEntry{net::SocketAddressIn::Make(net::kBroadcastAddress, m_config.port), true, 0.0};
    if (!m_socket->Create(false))
        return false;
    return Bind();
}

bool XNetworkTransport::Close()
{
    m_socket->Close();
    for (NetworkPacket* packet : m_packetPool)
        delete packet;
    m_packetPool.clear();
    return true;
}

bool XNetworkTransport::Bind()
{
    return m_socket->Bind(m_config.bindAddress, m_config.port);
}

NetworkPacket* XNetworkTransport::AcquirePacket()
{
    NetworkPacket* packet;
    if (m_packetPool.empty()) {
        packet = new NetworkPacket;
    } else {
        packet = m_packetPool.back();
        m_packetPool.pop_back();
        packet->Reset();
    }
    return packet;
}

void XNetworkTransport::ReleasePacket(NetworkPacket* packet)
{
    m_packetPool.push_back(packet);
}

bool XNetworkTransport::Update()
{
    m_statistics.updateTimer.Start(m_clock);
    ExpireAddresses();
    bool ranDry = false;
    const int limit = XNetworkTiming::Get().datagramsPerUpdate;
    for (int received = 0; received < limit && m_socket->IsOpen(); ++received) {
        NetworkPacket* packet = AcquirePacket();
        int length = kPacketBufferSize;
        net::SocketAddressIn source;
        const net::ReceiveStatus status = m_socket->Receive(packet->GetBuffer(), length, source);
        if (status == net::ReceiveStatus::Empty || status == net::ReceiveStatus::Failed) {
            ReleasePacket(packet);
            ranDry = true;
            break;
        }
        if (status == net::ReceiveStatus::Datagram) {
            packet->SetReceivedLength(length);
            packet->m_address = source;
            ProcessDatagram(packet->GetBuffer(), length, source);
        }
        ReleasePacket(packet);
    }
    if (!m_socket->IsOpen())
        ranDry = true;
    FlushOutgoing();
    SendQueued();
    m_statistics.updateTimer.Sample(m_clock);
    return ranDry;
}

// ---- addresses

int XNetworkTransport::EnterAddress(const net::SocketAddressIn& address, bool kept)
{
    // Ids are never 0, 1 or 2 and never one in use; the counter wraps rather than overflows.
    int id = m_lastAddressId;
    do {
        id = id >= INT_MAX ? 3 : id + 1;
    } while (m_addresses.count(id));
    m_lastAddressId = id;
    m_addresses[id] = AddressEntry{address, kept, m_clock.GetRealTimeMs()};
    return id;
}

int XNetworkTransport::RegisterAddress(uint32_t hostAddress, uint16_t port)
{
    const net::SocketAddressIn address = net::SocketAddressIn::Make(hostAddress, port);
    if (const int existing = FindAddressId(address); existing > kBroadcastAddressId) {
        m_addresses[existing].kept = true;
        return existing;
    }
    return EnterAddress(address, true);
}

bool XNetworkTransport::RemoveAddress(int addressId)
{
    return m_addresses.erase(addressId) != 0;
}

bool XNetworkTransport::GetAddress(int addressId, net::SocketAddressIn& out) const
{
    auto it = m_addresses.find(addressId);
    if (it == m_addresses.end())
        return false;
    out = it->second.address;
    return true;
}

int XNetworkTransport::FindAddressId(const net::SocketAddressIn& address) const
{
    for (const auto& [id, entry] : m_addresses)
        if (entry.address == address)
            return id;
    return 0;
}

int XNetworkTransport::GetConnectionIds(int* ids, int capacity) const
{
    int count = 0;
    for (const auto& [id, entry] : m_addresses) {
        if (count >= capacity)
            break;
        if (id > 2)
            ids[count++] = id;
    }
    return count;
}

int XNetworkTransport::SenderIdFor(const net::SocketAddressIn& source)
{
    if (const int id = FindAddressId(source)) {
        m_addresses[id].lastSeenMs = m_clock.GetRealTimeMs();
        return id;
    }
    const XNetworkTiming& timing = XNetworkTiming::Get();
    int unkept = 0;
    auto oldest = m_addresses.end();
    for (auto it = m_addresses.begin(); it != m_addresses.end(); ++it) {
        if (it->second.kept)
            continue;
        ++unkept;
        if (oldest == m_addresses.end() || it->second.lastSeenMs < oldest->second.lastSeenMs)
            oldest = it;
    }
    if (unkept >= timing.unconfirmedAddressLimit && oldest != m_addresses.end())
        m_addresses.erase(oldest);
    return EnterAddress(source, false);
}

void XNetworkTransport::ExpireAddresses()
{
    const double now = m_clock.GetRealTimeMs();
    const double lifetime = XNetworkTiming::Get().unconfirmedAddressLifetimeMs;
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        if (!it->second.kept && now - it->second.lastSeenMs > lifetime)
            it = m_addresses.erase(it);
        else
            ++it;
    }
}

// ---- sending

bool XNetworkTransport::SendPacket(int addressId, NetworkPacket* packet)
{
    auto it = m_addresses.find(addressId);
    if (it == m_addresses.end()) {
        NetworkPrint("Warning: XNetworkTransport, network address is not registered...\n");
        return false;
    }
    return m_socket->Send(packet->GetBuffer(), packet->GetLength(), it->second.address);
}

bool XNetworkTransport::QueuePacket(int addressId, NetworkPacket* packet)
{
    auto it = m_addresses.find(addressId);
    if (it == m_addresses.end())
        return false;
    packet->m_address = it->second.address;
    m_outgoing.push_back(packet);
    return true;
}

bool XNetworkTransport::QueueMessage(int addressId, NetworkMessage* message, uint8_t flags)
{
    if (!message || !m_addresses.count(addressId))
        return false;
    if (addressId == kBroadcastAddressId) {
        NetworkPacket* packet = AcquirePacket();
        packet->SetMarker();
        int length = 0;
        if (!message->Serialize(m_scratch, length) ||
            !NetworkPacket_Write::WriteMessageBuffer(*packet, m_scratch, length)) {
            ReleasePacket(packet);
            return false;
        }
        return QueuePacket(addressId, packet);
    }
    auto it = m_connections.find(addressId);
    if (it == m_connections.end())
        return false;
    ConnectionRecord& record = it->second;
    message->SetFlags(flags);
    // Sequences count in unsigned arithmetic so they wrap instead of overflowing.
    uint32_t& counter = (flags & kMessageFlagReliable) ? record.nextReliableSequence : record.nextUnreliableSequence;
    const uint32_t sequence = counter++;
    message->SetSequence(static_cast<int32_t>(sequence));
    message->AddRef();
    record.lists[kOutgoingList].push_back(Entry{sequence, 0.0f, 0, message});
    return true;
}

void XNetworkTransport::FlushOutgoing()
{
    const float now = m_clock.GetGameTime();
    const XNetworkTiming& timing = XNetworkTiming::Get();
    for (auto& [id, record] : m_connections) {
        std::list<Entry>& outgoing = record.lists[kOutgoingList];
        if (outgoing.empty())
            continue;
        NetworkPacket* packet = AcquirePacket();
        packet->SetMarker();
        for (auto it = outgoing.begin(); it != outgoing.end();) {
            NetworkMessage* message = it->message;
            const bool reliable = message->IsReliable();
            if (reliable && it->nextSendTime > now) {
                ++it;
                continue;
            }
            if (reliable && it->sendCount >= timing.reliableSendLimit) {
                record.failed = true;
                ++it;
                continue;
            }
            message->SetSequence(static_cast<int32_t>(it->sequence));
            int length = 0;
            if (!message->Serialize(m_scratch, length) ||
                !NetworkPacket_Write::WriteMessageBuffer(*packet, m_scratch, length))
                break;  // the packet is full: this entry and the rest wait for the next flush
            if (reliable) {
                it->nextSendTime = now + timing.resendIntervalSeconds;
                if (it->sendCount > 0)
                    ++m_statistics.resends;
                ++it->sendCount;
                ++it;
            } else {
                m_pool.ReleaseMessage(message);
                it = outgoing.erase(it);
            }
        }
        if (!QueuePacket(id, packet))
            ReleasePacket(packet);
    }
}

void XNetworkTransport::SendQueued()
{
    for (NetworkPacket* packet : m_outgoing) {
        if (m_socket->IsOpen())
            m_socket->Send(packet->GetBuffer(), packet->GetLength(), packet->m_address);
        ++m_statistics.packetsSent;
        m_statistics.bytesSent += packet->GetLength();
        ReleasePacket(packet);
    }
    m_outgoing.clear();
}

// ---- receiving

XNetworkTransport::ConnectionRecord* XNetworkTransport::FindRecordBySource(const net::SocketAddressIn& source,
                                                                          int& addressId)
{
    for (const auto& [id, entry] : m_addresses) {
        if (entry.address != source)
            continue;
        auto it = m_connections.find(id);
        if (it != m_connections.end()) {
            addressId = id;
            return &it->second;
        }
    }
    return nullptr;
}

void XNetworkTransport::ProcessDatagram(const uint8_t* data, int length, const net::SocketAddressIn& source)
{
    if (length < kPacketHeaderSize || length > kPacketBufferSize || data[0] != kPacketMarker)
        return;
    const int count = data[kPacketCountOffset];
    int recordId = 0;
    ConnectionRecord* record = FindRecordBySource(source, recordId);
    if (!record && count != 1)
        return;
    int handled = 0;
    int offset = kPacketHeaderSize;
    for (int i = 0; i < count; ++i) {
        if (length - offset < kMessageHeaderSize)
            break;
        const uint8_t* header = data + offset;
        const int messageLength = NetworkMessage::PeekLength(header);
        if (messageLength < kMessageHeaderSize || messageLength > length - offset)
            break;
        NetworkMessage* message = m_pool.AcquireMessage(NetworkMessage::PeekType(header));
        if (!message)
            break;
        offset += messageLength;
        if (!message->Deserialize(header, messageLength)) {
            m_pool.ReleaseMessage(message);  // malformed: dropped, the next message is judged on its own
            continue;
        }
        ++handled;
        const int senderId = record ? recordId : SenderIdFor(source);
        if (record) {
            m_addresses[recordId].lastSeenMs = m_clock.GetRealTimeMs();
            HandleWithConnection(*record, senderId, message);
            // A listener may have destroyed the connection while handling the message.
            record = FindRecordBySource(source, recordId);
            if (!record)
                break;
        } else {
            HandleWithoutConnection(message, senderId);
        }
    }
    ++m_statistics.packetsReceived;
    m_statistics.messagesReceived += handled;
    m_statistics.bytesReceived += length;
}

bool XNetworkTransport::OfferToListeners(NetworkMessage* message, int senderId)
{
    // A copy: a listener may add listeners while it handles the message.
    const std::vector<INetworkTransportListener*> listeners = m_listeners;
    for (INetworkTransportListener* listener : listeners)
        if (listener->OnMessage(message, senderId))
            return true;
    return false;
}

void XNetworkTransport::HandleWithoutConnection(NetworkMessage* message, int senderId)
{
    OfferToListeners(message, senderId);
    m_pool.ReleaseMessage(message);
}

void XNetworkTransport::Acknowledge(int senderId, const NetworkMessage& message)
{
    auto* ack = m_pool.Acquire<NetworkMessage_ACK>(NETWORK_MSG_TYPE_ACK);
    if (!ack)
        return;
    ack->m_ackFlags = message.GetFlags();
    ack->m_ackSequence = message.GetSequence();
    QueueMessage(senderId, ack, 0);
    m_pool.ReleaseMessage(ack);
}

void XNetworkTransport::Deliver(ConnectionRecord& record, int senderId, NetworkMessage* message)
{
    if (message->GetType() >= NETWORK_MSG_TYPE_BROWSE) {
        record.lists[kReceivedList].push_back(
            Entry{static_cast<uint32_t>(message->GetSequence()), 0.0f, 0, message});
        return;
    }
    OfferToListeners(message, senderId);
    m_pool.ReleaseMessage(message);
}

ReliableArrival ClassifyReliableArrival(uint32_t sequence, uint32_t expected, unsigned window)
{
    const uint32_t distance = sequence - expected;
    if (distance == 0)
        return ReliableArrival::Expected;
    if (distance <= window)
        return ReliableArrival::Ahead;
    return distance >= 0x80000000u ? ReliableArrival::Behind : ReliableArrival::BeyondWindow;
}

void XNetworkTransport::HandleWithConnection(ConnectionRecord& record, int senderId, NetworkMessage* message)
{
    if (!message->IsReliable()) {
        Deliver(record, senderId, message);
        return;
    }
    const unsigned window = XNetworkTiming::Get().reliableWindow;
    const uint32_t sequence = static_cast<uint32_t>(message->GetSequence());
    switch (ClassifyReliableArrival(sequence, record.expectedReliableSequence, window)) {
    case ReliableArrival::BeyondWindow:
        // Not acknowledged: the sender sends it again once the window has moved up to it.
        m_pool.ReleaseMessage(message);
        return;
    case ReliableArrival::Behind:
        Acknowledge(senderId, *message);  // its first acknowledgement may have been lost
        m_pool.ReleaseMessage(message);
        return;
    case ReliableArrival::Ahead: {
        Acknowledge(senderId, *message);
        if (record.heldAhead.size() < window)
            record.heldAhead.resize(window, nullptr);
        NetworkMessage*& slot = record.heldAhead[sequence - record.expectedReliableSequence - 1];
        if (slot)
            m_pool.ReleaseMessage(message);  // a second copy of one already held
        else
            slot = message;
        return;
    }
    case ReliableArrival::Expected:
        break;
    }
    Acknowledge(senderId, *message);
    // heldAhead[k] holds sequence expected + 1 + k. Taking the expected one shifts the window
    // by one; every held message that then stands first is delivered in turn.
    ++record.expectedReliableSequence;
    Deliver(record, senderId, message);
    while (!record.heldAhead.empty()) {
        NetworkMessage* next = record.heldAhead.front();
        record.heldAhead.erase(record.heldAhead.begin());
        record.heldAhead.push_back(nullptr);
        if (!next)
            break;
        ++record.expectedReliableSequence;
        Deliver(record, senderId, next);
    }
}

// ---- connections

bool XNetworkTransport::CreateConnection(int addressId)
{
    if (m_connections.count(addressId))
        return false;
    m_connections[addressId];
    auto it = m_addresses.find(addressId);
    if (it != m_addresses.end())
        it->second.kept = true;
    return true;
}

void XNetworkTransport::ReleaseRecord(ConnectionRecord& record)
{
    for (std::list<Entry>& list : record.lists) {
        for (Entry& entry : list)
            m_pool.ReleaseMessage(entry.message);
        list.clear();
    }
    for (NetworkMessage* held : record.heldAhead)
        if (held)
            m_pool.ReleaseMessage(held);
    record.heldAhead.clear();
}

bool XNetworkTransport::DestroyConnection(int addressId)
{
    auto it = m_connections.find(addressId);
    if (it == m_connections.end())
        return false;
    ReleaseRecord(it->second);
    m_connections.erase(it);
    return true;
}

bool XNetworkTransport::HasConnectionFailed(int addressId) const
{
    auto it = m_connections.find(addressId);
    return it != m_connections.end() && it->second.failed;
}

NetworkMessage* XNetworkTransport::PopMessage(int addressId, bool allowReliable)
{
    auto it = m_connections.find(addressId);
    if (it == m_connections.end())
        return nullptr;
    std::list<Entry>& received = it->second.lists[kReceivedList];
    for (auto entry = received.begin(); entry != received.end(); ++entry) {
        if (!entry->message->IsReliable() || allowReliable) {
            NetworkMessage* message = entry->message;
            received.erase(entry);
            return message;
        }
    }
    return nullptr;
}

bool XNetworkTransport::AcknowledgeMessage(int addressId, int listIndex, uint8_t flags, int32_t sequence)
{
    auto it = m_connections.find(addressId);
    if (it == m_connections.end() || listIndex < 0 || listIndex >= kListCount)
        return false;
    std::list<Entry>& list = it->second.lists[listIndex];
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if (entry->message->GetFlags() == flags && entry->sequence == static_cast<uint32_t>(sequence)) {
            m_pool.ReleaseMessage(entry->message);
            list.erase(entry);
            return true;
        }
    }
    return false;
}

int XNetworkTransport::GetListLength(int addressId, int listIndex) const
{
    auto it = m_connections.find(addressId);
    if (it == m_connections.end() || listIndex < 0 || listIndex >= kListCount)
        return 0;
    return static_cast<int>(it->second.lists[listIndex].size());
}

void XNetworkTransport::DumpMessages(int addressId, int listIndex) const
{
    auto it = m_connections.find(addressId);
    if (addressId == 0 || it == m_connections.end() || listIndex < 0 || listIndex >= kListCount)
        return;
    const std::list<Entry>& list = it->second.lists[listIndex];
    const char* const rule = "---------------------------------------------------->\n";
    if (!list.empty())
        NetworkPrint("%s", rule);
    int index = 0;
    for (const Entry& entry : list) {
        NetworkPrint("[%d] Message\n", index++);
        PrintMessageType("Message ID", entry.message->GetType());
        NetworkPrint("Flags: %d Seq: %d Len: %d\n", entry.message->GetFlags(), static_cast<int32_t>(entry.sequence),
                     entry.message->GetLength());
    }
    if (!list.empty())
        NetworkPrint("%s", rule);
}

void XNetworkTransport::AddListener(INetworkTransportListener* listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}
