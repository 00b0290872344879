/*
 * Turns datagrams into messages for listeners or per-connection lists, and queued messages back
 * into datagrams. Update drives both directions: received bytes pass through ProcessDatagram,
 * HandleWithConnection and Deliver, and then FlushOutgoing packs each connection's due entries
 * into packets that SendQueued puts on the socket. Acknowledgements queued while receiving
 * therefore leave in the same Update. Messages are reference counted through the shared pool, and
 * each path that takes a message over must store or release that one reference. Addresses and
 * connection records are two arrays sorted by the same ids, in which removal only marks an element
 * until Update compacts the array.
 */
#include "net/XNetworkTransport.h"

#include "core/XGlobalManagers.h"
#include "net/NetworkLog.h"
#include "net/NetworkMessages.h"
#include "net/XMessageManager.h"
#include "net/XNetworkTiming.h"

#include <algorithm>
#include <climits>

namespace {

// A peer's name in the registry: family, port and host, without the address's padding. The
// bits are mixed (one to one, so keys stay apart): the table hashes a key by folding its
// halves, and a flood's addresses and ports counting up together would cancel out there.
uint64_t AddressKey(const net::SocketAddressIn& address)
{
    // Family, port and host fill separate bits, 0 to 15, 16 to 31 and 32 to 63, so two different
    // peers can't share a key before the mixing.
    uint64_t key = uint64_t(address.family) | uint64_t(address.portNetworkOrder) << 16 |
                   uint64_t(address.addressNetworkOrder) << 32;
    // Each step can be undone: the shifted xor is reversible, and multiplying by an odd number
    // modulo 2^64 is too. Changing a multiplier to an even one would let two peers collide.
    key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ull;
    key = (key ^ (key >> 27)) * 0x94D049BB133111EBull;
    return key ^ (key >> 31);
}

} // namespace

XNetworkSystemClock& XNetworkTransport::GetSystemClock()
{
    static XNetworkSystemClock clock;
    return g_pNetworkSystemClock ? *g_pNetworkSystemClock : clock;
}

XNetworkTransport& XNetworkTransport::GetInstance()
{
    // A transport set in the global takes precedence, and the static one is then not built. The
    // static one is returned unopened, so Open must still be called on it.
    if (g_pNetworkTransport)
        return *g_pNetworkTransport;
    static XNetworkTransport transport(net::CreateUdpSocket(), GetSystemClock(), XMessageManager::GetInstance(),
                                       Config());
    return transport;
}

// Takes ownership of the socket but only refers to the clock and the pool. Both must outlive the
// transport, since the destructor still releases messages into the pool.
XNetworkTransport::XNetworkTransport(std::unique_ptr<net::IUdpSocket> socket, const INetworkClock& clock,
                                     XMessageManager& pool, Config config)
    : m_socket(socket.release()), m_clock(clock), m_pool(pool), m_config(config)
{
}

XNetworkTransport::~XNetworkTransport()
{
    // Close frees only the idle packets. Packets still waiting in m_outgoing belong to neither the
    // pool nor a record, so they are deleted separately below.
    Close();
    for (ConnectionRecord* record : m_connections) {
        ReleaseRecord(*record);
        delete record;
    }
    for (NetworkPacket* packet : m_outgoing)
        delete packet;
}

// ---- lifecycle

bool XNetworkTransport::Open()
{
    if (!m_socket->Create(false) || !Bind())
        return false;
    // Bind has to come first, because the broadcast entry uses m_config.port, which Bind replaces
    // when it was 0. Opening again after a Close finds the entry already there and adds no second
    // one.
    if (!FindAddress(kBroadcastAddressId)) {
        const net::SocketAddressIn broadcast = net::SocketAddressIn::Make(net::kBroadcastAddress, m_config.port);
        m_addresses.Add(AddressEntry{kBroadcastAddressId, broadcast, true, 0.0});
        IndexAddress(broadcast, kBroadcastAddressId);
    }
    return true;
}

bool XNetworkTransport::Close()
{
    // Connections, addresses and queued packets survive a Close. Only the socket and the idle
    // packets go, so the transport can be opened again with its registry intact.
    m_socket->Close();
    for (NetworkPacket* packet : m_packetPool)
        delete packet;
    m_packetPool.RemoveAll();
    return true;
}

bool XNetworkTransport::Bind()
{
    if (!m_socket->Bind(m_config.bindAddress, m_config.port))
        return false;
    // Port 0 took the one the system picked: that is the transport's port from now on.
    if (m_config.port == 0)
        m_config.port = m_socket->GetLocalPort();
    return true;
}

NetworkPacket* XNetworkTransport::AcquirePacket()
{
    NetworkPacket* packet;
    if (m_packetPool.IsEmpty()) {
        packet = new NetworkPacket;
    } else {
        // Taken from the end so that no other element moves. A reused packet still holds its last
        // contents and needs the Reset, which a new one does not.
        packet = m_packetPool[m_packetPool.GetCount() - 1];
        m_packetPool.RemoveAt(m_packetPool.GetCount() - 1);
        packet->Reset();
    }
    return packet;
}

void XNetworkTransport::ReleasePacket(NetworkPacket* packet)
{
    // There is no check for a packet already in the pool: releasing one twice would hand the same
    // buffer to two users.
    m_packetPool.Add(packet);
}

bool XNetworkTransport::Update()
{
    m_statistics.updateTimer.Start(m_clock);
    // Expiry compacts the address array and shifts its entries, so it runs before any datagram is
    // looked up in it.
    ExpireAddresses();
    bool ranDry = false;
    const int limit = XNetworkTiming::Get().datagramsPerUpdate;
    // With the limit of 256, a burst of 300 datagrams has 256 read now and false returned; the
    // other 44 wait in the socket for the next call. A receive that gives neither a datagram nor
    // an end of data still uses up one turn, so the loop is bounded.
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
    // Flushing fills m_outgoing and sending empties it, so the order matters: swapped, each
    // connection's packet would wait one more Update. Packets queued earlier, such as broadcasts,
    // go out first.
    FlushOutgoing();
    SendQueued();
    m_statistics.updateTimer.Sample(m_clock);
    return ranDry;
}

// ---- addresses

int XNetworkTransport::LowerAddressIndex(int addressId) const
{
    // In id order: found in a time that grows with the log of the table.
    const auto* lower = std::lower_bound(m_addresses.begin(), m_addresses.end(), addressId,
                                         [](const auto& entry, int key) { return entry.id < key; });
    // Entries marked removed take part in the search, as they keep their place until
    // ExpireAddresses. When every id is lower the result equals the count, so callers test the
    // range before they index.
    return int(lower - m_addresses.begin());
}

XNetworkTransport::AddressEntry* XNetworkTransport::FindAddress(int addressId)
{
    // The pointer leads into m_addresses, whose entries shift during ExpireAddresses, so it must
    // not be held across an Update.
    const int at = LowerAddressIndex(addressId);
    return at < m_addresses.GetCount() && m_addresses[at].id == addressId && !m_addresses[at].removed ? &m_addresses[at] : nullptr;
}

void XNetworkTransport::RemoveAddressAt(int index)
{
    const AddressEntry& entry = m_addresses[index];
    const uint64_t key = AddressKey(entry.address);
    // The key may belong to another entry. If the broadcast address was also entered as peer 5,
    // the key leads to id 1, and removing 5 must leave it alone.
    if (const int* indexed = m_addressIds.LookupPointer(key); indexed && *indexed == entry.id)
        m_addressIds.RemoveKey(key);
    if (!entry.kept)
        --m_unkeptCount;
    // Callers must check that the entry is not already marked, or m_unkeptCount would be lowered
    // twice for it.
    m_addresses[index].removed = true;
}

void XNetworkTransport::IndexAddress(const net::SocketAddressIn& address, int id)
{
    // An address entered twice (the broadcast address as a peer) is found under its first id.
    const uint64_t key = AddressKey(address);
    if (!m_addressIds.LookupPointer(key))
        m_addressIds.SetAt(key, id);
}

void XNetworkTransport::SetKept(AddressEntry& entry)
{
    // The count drops only on the change from unkept to kept, so repeated calls do no harm.
    // Destroying a connection does not undo this; a kept address stays until RemoveAddress.
    if (!entry.kept)
        --m_unkeptCount;
    entry.kept = true;
}

const XNetworkTransport::AddressEntry* XNetworkTransport::FindAddress(int addressId) const
{
    // The other overload changes nothing itself, so casting the const away here only avoids a
    // second copy of the lookup.
    return const_cast<XNetworkTransport*>(this)->FindAddress(addressId);
}

int XNetworkTransport::EnterAddress(const net::SocketAddressIn& address, bool kept)
{
    // Ids are never 0, 1 or 2 and never one in use; the counter wraps rather than overflows.
    int id = m_lastAddressId;
    // Unlike FindAddress, this counts an entry marked removed as in use. Giving its id out again
    // before compaction would put two entries with one id in the sorted array.
    auto taken = [this](int candidate) {
        const int at = LowerAddressIndex(candidate);
        return at < m_addresses.GetCount() && m_addresses[at].id == candidate;
    };
    do {
        id = id >= INT_MAX ? 3 : id + 1;
    } while (taken(id));
    m_lastAddressId = id;
    m_addresses.Add(AddressEntry{id, address, kept, m_clock.GetRealTimeMs()});
    IndexAddress(address, id);
    if (!kept)
        ++m_unkeptCount;
    // Keep id order: only an id given after the counter wrapped lands out of place.
    for (int i = m_addresses.GetCount() - 1; i > 0 && m_addresses[i - 1].id > id; --i) {
        // With ids 3, 9 and INT_MAX in use and the counter at INT_MAX, the next id is tried as 3,
        // found taken, and becomes 4. The new entry starts at the end and is swapped down past
        // INT_MAX and 9, stopping after 3.
        const AddressEntry moved = m_addresses[i - 1];
        m_addresses[i - 1] = m_addresses[i];
        m_addresses[i] = moved;
    }
    return id;
}

int XNetworkTransport::RegisterAddress(uint32_t hostAddress, uint16_t port)
{
    const net::SocketAddressIn address = net::SocketAddressIn::Make(hostAddress, port);
    // Both 0 (not found) and 1 (the broadcast entry) lead to a new entry. An address already seen
    // on the wire keeps its id and becomes kept, so it no longer expires.
    if (const int existing = FindAddressId(address); existing > kBroadcastAddressId) {
        SetKept(*FindAddress(existing));
        return existing;
    }
    return EnterAddress(address, true);
}

bool XNetworkTransport::RemoveAddress(int addressId)
{
    const int at = LowerAddressIndex(addressId);
    if (at >= m_addresses.GetCount() || m_addresses[at].id != addressId || m_addresses[at].removed)
        return false;
    // Only the address goes; a connection under the same id is ended by DestroyConnection. A
    // second call for the id returns false.
    RemoveAddressAt(at);
    return true;
}

bool XNetworkTransport::GetAddress(int addressId, net::SocketAddressIn& out) const
{
    const AddressEntry* entry = FindAddress(addressId);
    if (!entry)
        return false;
    out = entry->address;
    return true;
}

int XNetworkTransport::FindAddressId(const net::SocketAddressIn& address) const
{
    // RemoveAddressAt drops the key together with the entry, so an id found here belongs to an
    // entry that is still registered.
    const int* id = m_addressIds.LookupPointer(AddressKey(address));
    return id ? *id : 0;
}

int XNetworkTransport::GetConnectionIds(int* ids, int capacity) const
{
    int count = 0;
    for (const AddressEntry& entry : m_addresses) {
        if (count >= capacity)
            break;
        // The ids come from the address registry, so peers without a connection record are listed
        // as well.
        if (entry.id > 2 && !entry.removed)
            ids[count++] = entry.id;
    }
    return count;
}

int XNetworkTransport::SenderIdFor(const net::SocketAddressIn& source)
{
    if (const int id = FindAddressId(source)) {
        // Being heard from restarts the lifetime of an unkept address and makes it a later choice
        // for eviction.
        FindAddress(id)->lastSeenMs = m_clock.GetRealTimeMs();
        return id;
    }
    // Eviction comes before entry, so the unkept count stays within the limit: with 64 unkept
    // addresses, a new source marks the one silent longest and takes its share. The marked entry
    // still occupies the array until the next Update.
    if (m_unkeptCount >= XNetworkTiming::Get().unconfirmedAddressLimit) {
        int oldest = -1;
        for (int i = 0; i < m_addresses.GetCount(); ++i)
            if (!m_addresses[i].kept && !m_addresses[i].removed && (oldest < 0 || m_addresses[i].lastSeenMs < m_addresses[oldest].lastSeenMs))
                oldest = i;
        if (oldest >= 0)
            RemoveAddressAt(oldest);
    }
    return EnterAddress(source, false);
}

void XNetworkTransport::ExpireAddresses()
{
    const double now = m_clock.GetRealTimeMs();
    const double lifetime = XNetworkTiming::Get().unconfirmedAddressLifetimeMs;
    int kept = 0;
    for (int i = 0; i < m_addresses.GetCount(); ++i) {
        // The age must exceed the lifetime: at exactly 10000 ms an address stays, and a kept one
        // stays at any age.
        if (!m_addresses[i].removed && !m_addresses[i].kept && now - m_addresses[i].lastSeenMs > lifetime)
            RemoveAddressAt(i);
        // This also drops entries marked earlier by RemoveAddress or by an eviction, not just
        // those expired in this pass.
        if (m_addresses[i].removed)
            continue;
        if (kept != i)
            m_addresses[kept] = m_addresses[i];
        ++kept;
    }
    // Survivors have been copied down in their old order, so the array remains sorted. With ids 1,
    // 3, 4, 7 and 4 removed, 7 moves to index 2 and the last element is cut off.
    m_addresses.RemoveAt(kept, m_addresses.GetCount() - kept);
}

// ---- sending

bool XNetworkTransport::SendPacket(int addressId, NetworkPacket* packet)
{
    const AddressEntry* entry = FindAddress(addressId);
    if (!entry) {
        NetworkPrint("Warning: XNetworkTransport, network address is not registered...\n");
        return false;
    }
    // Sends at once and leaves the packet with the caller, whereas QueuePacket takes it over.
    return SendDatagram(*packet, entry->address);
}

bool XNetworkTransport::SendDatagram(const NetworkPacket& packet, const net::SocketAddressIn& to)
{
    // The socket may broadcast only for the length of a send to the broadcast address.
    if (to.GetHostAddress() != net::kBroadcastAddress)
        return m_socket->Send(packet.GetBuffer(), packet.GetLength(), to);
    // If the option can't be switched on, nothing is sent. The result returned below is that of
    // the send, not of switching the option off again.
    if (!m_socket->SetBroadcast(true))
        return false;
    const bool sent = m_socket->Send(packet.GetBuffer(), packet.GetLength(), to);
    m_socket->SetBroadcast(false);
    return sent;
}

bool XNetworkTransport::QueuePacket(int addressId, NetworkPacket* packet)
{
    const AddressEntry* entry = FindAddress(addressId);
    if (!entry)
        return false;
    // The address is copied, so the packet still goes out if the entry is removed before
    // SendQueued. On true the transport owns the packet; on false the caller must release it.
    packet->m_address = entry->address;
    m_outgoing.Add(packet);
    return true;
}

bool XNetworkTransport::SendDirect(int addressId, NetworkMessage* const* messages, int count)
{
    if (!FindAddress(addressId) || count <= 0)
        return false;
    NetworkPacket* packet = AcquirePacket();
    packet->SetMarker();
    bool written = true;
    for (int i = 0; i < count && written; ++i) {
        int length = 0;
        // Flags of 0 make the message unreliable, so the receiver sends no acknowledgement. No
        // record is needed and no reference is taken.
        messages[i]->SetFlags(0);
        written = messages[i]->Serialize(m_scratch, length) &&
                  NetworkPacket_Write::WriteMessageBuffer(*packet, m_scratch, length);
    }
    // All or nothing: if one message fails to serialize or does not fit, the ones already written
    // are not sent either.
    const bool sent = written && SendPacket(addressId, packet);
    if (sent) {
        ++m_statistics.packetsSent;
        m_statistics.bytesSent += packet->GetLength();
    }
    ReleasePacket(packet);
    return sent;
}

bool XNetworkTransport::QueueMessage(int addressId, NetworkMessage* message, uint8_t flags)
{
    if (!message || !FindAddress(addressId))
        return false;
    // A broadcast has no connection record and so no sequence or resend. It is serialized now and
    // no reference to the message is kept.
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
    ConnectionRecord* found = FindRecord(addressId);
    if (!found)
        return false;
    ConnectionRecord& record = *found;
    message->SetFlags(flags);
    // Sequences count in unsigned arithmetic so they wrap instead of overflowing.
    uint32_t& counter = (flags & kMessageFlagReliable) ? record.nextReliableSequence : record.nextUnreliableSequence;
    const uint32_t sequence = counter++;
    message->SetSequence(static_cast<int32_t>(sequence));
    // This reference belongs to the outgoing list. The caller keeps its own and still has to
    // release it, as Acknowledge does.
    message->AddRef();
    record.lists[kOutgoingList].AddTail(Entry{sequence, 0.0f, 0, message});
    return true;
}

void XNetworkTransport::FlushOutgoing()
{
    const float now = m_clock.GetGameTime();
    const XNetworkTiming& timing = XNetworkTiming::Get();
    int kept = 0;
    for (int i = 0; i < m_connections.GetCount(); ++i) {
        ConnectionRecord* record = m_connections[i];
        // Destroyed records are deleted here, outside message handling, while the live ones close
        // up in id order for the binary search.
        if (record->destroyed) {
            delete record;
            continue;
        }
        m_connections[kept++] = record;
        TList<Entry>& outgoing = record->lists[kOutgoingList];
        if (outgoing.IsEmpty())
            continue;
        NetworkPacket* packet = AcquirePacket();
        packet->SetMarker();
        for (TList<Entry>::Node* node = outgoing.GetHead(); node;) {
            Entry& entry = node->value;
            // Read before the node can be removed below.
            TList<Entry>::Node* next = node->next;
            NetworkMessage* message = entry.message;
            const bool reliable = message->IsReliable();
            // Only this entry is passed over; later entries in the list may still be due.
            if (reliable && entry.nextSendTime > now) {
                node = next;
                continue;
            }
            // At 0.5 seconds between sends, the 30th send comes 14.5 seconds after the first at
            // the earliest, and the connection is marked failed from 15 seconds on. The entry
            // stays in the list, and Wake brings the connection to the attention of whoever calls
            // TakeWokenConnections.
            if (reliable && entry.sendCount >= timing.reliableSendLimit) {
                record->failed = true;
                Wake(*record);
                node = next;
                continue;
            }
            // One message object may wait in several connections, each with its own number. Queued
            // as 7 for one peer and then as 2 for another, the object holds 2, so the number is
            // restored from the entry before each write.
            message->SetSequence(static_cast<int32_t>(entry.sequence));
            int length = 0;
            if (!message->Serialize(m_scratch, length) ||
                !NetworkPacket_Write::WriteMessageBuffer(*packet, m_scratch, length))
                break;  // the packet is full: this entry and the rest wait for the next flush
            // A reliable entry remains after sending, until AcknowledgeMessage takes it out. An
            // unreliable one is finished once it is written into the packet.
            if (reliable) {
                entry.nextSendTime = now + timing.resendIntervalSeconds;
                if (entry.sendCount > 0)
                    ++m_statistics.resends;
                ++entry.sendCount;
            } else {
                m_pool.ReleaseMessage(message);
                outgoing.RemoveNode(node);
            }
            node = next;
        }
        // Fails when the address was removed while its connection remained; the packet is then
        // still ours and goes back to the pool.
        if (!QueuePacket(record->addressId, packet))
            ReleasePacket(packet);
    }
    m_connections.RemoveAt(kept, m_connections.GetCount() - kept);
}

void XNetworkTransport::SendQueued()
{
    for (NetworkPacket* packet : m_outgoing) {
        if (m_socket->IsOpen())
            SendDatagram(*packet, packet->m_address);
        ++m_statistics.packetsSent;
        m_statistics.bytesSent += packet->GetLength();
        // Also done when the socket is closed, so queued packets return to the pool rather than
        // pile up.
        ReleasePacket(packet);
    }
    m_outgoing.Clear();
}

// ---- receiving

XNetworkTransport::ConnectionRecord* XNetworkTransport::FindRecordBySource(const net::SocketAddressIn& source)
{
    const int id = FindAddressId(source);
    return id ? FindRecord(id) : nullptr;
}

void XNetworkTransport::ProcessDatagram(const uint8_t* data, int length, const net::SocketAddressIn& source)
{
    // The length is checked first, so that the marker and the count below are read from bytes that
    // were received.
    if (length < kPacketHeaderSize || length > kPacketBufferSize || data[0] != kPacketMarker)
        return;
    const int count = data[kPacketCountOffset];
    ConnectionRecord* record = FindRecordBySource(source);
    // A sender without a connection may carry only one message per datagram, which limits what an
    // unknown source can make the listeners do.
    if (!record && count != 1)
        return;
    int handled = 0;
    int offset = kPacketHeaderSize;
    for (int i = 0; i < count; ++i) {
        // A whole header must remain before its length and type are read.
        if (length - offset < kMessageHeaderSize)
            break;
        const uint8_t* header = data + offset;
        const int messageLength = NetworkMessage::PeekLength(header);
        // The claimed length must cover its own header and fit in what is left. With 40 bytes left
        // and 41 claimed, the start of the next message can't be known, so the rest of the
        // datagram is dropped.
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
        if (record) {
            FindAddress(record->addressId)->lastSeenMs = m_clock.GetRealTimeMs();
            // Takes over the message's reference, so there is no release on this branch. The
            // branch without a record releases it here, since OfferToListeners does not.
            HandleWithConnection(*record, message);
            // A listener may have destroyed the connection while handling the message.
            record = FindRecordBySource(source);
            if (!record)
                break;
        } else {
            OfferToListeners(message, SenderIdFor(source));
            m_pool.ReleaseMessage(message);
        }
    }
    // Reached also when the loop stopped early; datagrams turned away by the checks at the top are
    // not counted.
    ++m_statistics.packetsReceived;
    m_statistics.messagesReceived += handled;
    m_statistics.bytesReceived += length;
}

bool XNetworkTransport::OfferToListeners(NetworkMessage* message, int senderId)
{
    // A copy: a listener may add listeners while it handles the message. The few a transport
    // has are copied on the stack: every JOIN of a flood is offered.
    constexpr int kInline = 8;
    const int count = m_listeners.GetCount();
    INetworkTransportListener* inlineCopy[kInline];
    TArray<INetworkTransportListener*> heapCopy;
    INetworkTransportListener* const* listeners = inlineCopy;
    if (count > kInline) {
        // Used from nine listeners on; up to eight are copied without a heap allocation.
        heapCopy = m_listeners;
        listeners = &heapCopy[0];
    } else {
        for (int i = 0; i < count; ++i)
            inlineCopy[i] = m_listeners[i];
    }
    // Listeners are asked in the order they are stored until one consumes the message. Changes
    // they make to m_listeners take effect from the next message.
    for (int i = 0; i < count; ++i)
        if (listeners[i]->OnMessage(message, senderId))
            return true;
    return false;
}

void XNetworkTransport::Acknowledge(int senderId, const NetworkMessage& message)
{
    auto* ack = m_pool.Acquire<NetworkMessage_ACK>(NETWORK_MSG_TYPE_ACK);
    // Without an acknowledgement the peer simply sends its message again, which gives another
    // chance to answer.
    if (!ack)
        return;
    // Flags and sequence together name the message, and AcknowledgeMessage matches on both. The
    // acknowledgement itself goes out with flags 0, so it is never acknowledged in turn.
    ack->m_ackFlags = message.GetFlags();
    ack->m_ackSequence = message.GetSequence();
    QueueMessage(senderId, ack, 0);
    m_pool.ReleaseMessage(ack);
}

void XNetworkTransport::Deliver(ConnectionRecord& record, NetworkMessage* message)
{
    // Types from this one up wait in the received list, which takes over the reference, until
    // PopMessage. Lower types go to the listeners immediately and are released whether or not one
    // consumed them.
    if (message->GetType() >= NETWORK_MSG_TYPE_BROWSE) {
        record.lists[kReceivedList].AddTail(Entry{static_cast<uint32_t>(message->GetSequence()), 0.0f, 0, message});
        Wake(record);
        return;
    }
    OfferToListeners(message, record.addressId);
    m_pool.ReleaseMessage(message);
}

ReliableArrival ClassifyReliableArrival(uint32_t sequence, uint32_t expected, unsigned window)
{
    // Unsigned subtraction wraps. With 10 expected and a window of 50, sequence 60 is Ahead (50),
    // 61 is BeyondWindow (51) and 9 is Behind (0xFFFFFFFF). Across the wrap, 1 against an expected
    // 0xFFFFFFFF gives 2 and is Ahead.
    const uint32_t distance = sequence - expected;
    if (distance == 0)
        return ReliableArrival::Expected;
    if (distance <= window)
        return ReliableArrival::Ahead;
    return distance >= 0x80000000u ? ReliableArrival::Behind : ReliableArrival::BeyondWindow;
}

void XNetworkTransport::HandleWithConnection(ConnectionRecord& record, NetworkMessage* message)
{
    const int senderId = record.addressId;
    // Unreliable messages skip the ordering: they are neither acknowledged nor checked for copies
    // or gaps.
    if (!message->IsReliable()) {
        Deliver(record, message);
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
        if (record.heldAhead.GetCount() < static_cast<int>(window))
            record.heldAhead.SetSize(static_cast<int>(window));
        // With 5 expected, sequence 8 goes to slot 2. Ahead means a distance of 1 to the window,
        // so with a window of 50 the slot is 0 to 49.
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
    // Must precede Deliver, which may release the message whose flags and sequence are read here.
    Acknowledge(senderId, *message);
    // heldAhead[k] holds sequence expected + 1 + k. Taking the expected one shifts the window
    // by one; every held message that then stands first is delivered in turn.
    ++record.expectedReliableSequence;
    Deliver(record, message);
    // Say 5 arrives with 6, 7 and 9 held. Slots for 6 and 7 are taken and delivered, then the
    // empty slot for 8 is taken and ends the loop. Now 8 is expected and 9 stands in slot 0, as
    // the rule requires; leaving the empty slot in place would shift every later message by one.
    while (!record.heldAhead.IsEmpty()) {
        NetworkMessage* next = record.heldAhead[0];
        record.heldAhead.RemoveAt(0);
        // Refills the end so that the array keeps its length of one window.
        record.heldAhead.Add(nullptr);
        if (!next)
            break;
        ++record.expectedReliableSequence;
        Deliver(record, next);
    }
}

// ---- connections

int XNetworkTransport::LowerRecordIndex(int addressId) const
{
    // In address id order, as CreateConnection keeps them.
    int low = 0, high = m_connections.GetCount();
    while (low < high) {
        // Destroyed records take part too, since they hold their place until the flush. An empty
        // array gives 0.
        const int middle = low + (high - low) / 2;
        if (m_connections[middle]->addressId < addressId)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

XNetworkTransport::ConnectionRecord* XNetworkTransport::FindRecord(int addressId) const
{
    const int at = LowerRecordIndex(addressId);
    return at < m_connections.GetCount() && m_connections[at]->addressId == addressId && !m_connections[at]->destroyed
               ? m_connections[at]
               : nullptr;
}

bool XNetworkTransport::CreateConnection(int addressId)
{
    const int at = LowerRecordIndex(addressId);
    const bool present = at < m_connections.GetCount() && m_connections[at]->addressId == addressId;
    // Only a live connection refuses a second one.
    if (present && !m_connections[at]->destroyed)
        return false;
    auto* record = new ConnectionRecord;
    record->addressId = addressId;
    if (present) {
        // A record destroyed since the last flush gives its place to the new one.
        delete m_connections[at];
    } else {
        m_connections.Add(nullptr);
        // Opens a gap at the sorted position: adding 5 to 3, 4, 8 moves 8 to the last slot and
        // leaves index 2 for the new record.
        for (int i = m_connections.GetCount() - 1; i > at; --i)
            m_connections[i] = m_connections[i - 1];
    }
    m_connections[at] = record;
    // A connected peer's address must not expire or be evicted as an unkept one would.
    if (AddressEntry* entry = FindAddress(addressId))
        SetKept(*entry);
    return true;
}

void XNetworkTransport::ReleaseRecord(ConnectionRecord& record)
{
    // Leaves the lists and heldAhead empty, so a second call, as the destructor makes for a record
    // already destroyed, releases nothing twice.
    for (TList<Entry>& list : record.lists) {
        for (Entry& entry : list)
            m_pool.ReleaseMessage(entry.message);
        list.RemoveAll();
    }
    for (NetworkMessage* held : record.heldAhead)
        if (held)
            m_pool.ReleaseMessage(held);
    record.heldAhead.RemoveAll();
}

bool XNetworkTransport::DestroyConnection(int addressId)
{
    ConnectionRecord* record = FindRecord(addressId);
    if (!record)
        return false;
    // Messages go back to the pool now, unsent ones included, while the record is only marked. The
    // address remains registered.
    ReleaseRecord(*record);
    record->destroyed = true;
    return true;
}

void XNetworkTransport::Wake(ConnectionRecord& record)
{
    // The flag keeps a connection that receives many messages from being listed once per message.
    if (record.woken)
        return;
    record.woken = true;
    m_woken.Add(record.addressId);
}

void XNetworkTransport::TakeWokenConnections(TArray<int>& ids)
{
    ids.Clear();
    for (const int id : m_woken) {
        // An id is passed on even if its connection has been destroyed since, so the caller must
        // expect ids without a connection.
        if (ConnectionRecord* record = FindRecord(id))
            record->woken = false;
        ids.Add(id);
    }
    m_woken.Clear();
}

bool XNetworkTransport::HasConnectionFailed(int addressId) const
{
    const ConnectionRecord* record = FindRecord(addressId);
    // Nothing clears the mark on a record; a new connection under the id starts without it.
    return record && record->failed;
}

NetworkMessage* XNetworkTransport::PopMessage(int addressId, bool allowReliable)
{
    ConnectionRecord* record = FindRecord(addressId);
    if (!record)
        return nullptr;
    TList<Entry>& received = record->lists[kReceivedList];
    for (TList<Entry>::Node* node = received.GetHead(); node; node = node->next) {
        // Reliable messages that are not allowed yet stay in the list in their order, and later
        // unreliable ones can pass them.
        if (!node->value.message->IsReliable() || allowReliable) {
            // The node goes but its reference is handed to the caller, who must release the
            // message to the pool.
            NetworkMessage* message = node->value.message;
            received.RemoveNode(node);
            return message;
        }
    }
    return nullptr;
}

bool XNetworkTransport::AcknowledgeMessage(int addressId, int listIndex, uint8_t flags, int32_t sequence)
{
    ConnectionRecord* record = FindRecord(addressId);
    if (!record || listIndex < 0 || listIndex >= kListCount)
        return false;
    TList<Entry>& list = record->lists[listIndex];
    for (TList<Entry>::Node* node = list.GetHead(); node; node = node->next) {
        // Both must match, because the two counters can each have produced a sequence 4. A
        // repeated acknowledgement finds no entry and returns false.
        if (node->value.message->GetFlags() == flags && node->value.sequence == static_cast<uint32_t>(sequence)) {
            m_pool.ReleaseMessage(node->value.message);
            list.RemoveNode(node);
            return true;
        }
    }
    return false;
}

int XNetworkTransport::GetListLength(int addressId, int listIndex) const
{
    const ConnectionRecord* record = FindRecord(addressId);
    // An unknown connection and a bad index give 0, the same as an empty list.
    if (!record || listIndex < 0 || listIndex >= kListCount)
        return 0;
    return record->lists[listIndex].GetCount();
}

void XNetworkTransport::DumpMessages(int addressId, int listIndex) const
{
    const ConnectionRecord* record = FindRecord(addressId);
    if (addressId == 0 || !record || listIndex < 0 || listIndex >= kListCount)
        return;
    const TList<Entry>& list = record->lists[listIndex];
    const char* const rule = "---------------------------------------------------->\n";
    if (!list.IsEmpty())
        NetworkPrint("%s", rule);
    int index = 0;
    for (const Entry& entry : list) {
        NetworkPrint("[%d] Message\n", index++);
        PrintMessageType("Message ID", entry.message->GetType());
        // Prints the entry's sequence, since a message shared between connections may carry
        // another one's number.
        NetworkPrint("Flags: %d Seq: %d Len: %d\n", entry.message->GetFlags(), static_cast<int32_t>(entry.sequence),
                     entry.message->GetLength());
    }
    if (!list.IsEmpty())
        NetworkPrint("%s", rule);
}

void XNetworkTransport::AddListener(INetworkTransportListener* listener)
{
    // Null is ignored and a listener is stored once, so it isn't offered the same message twice.
    // The pointer is not owned: the listener must be taken out with RemoveListener before it is
    // deleted.
    if (listener)
        m_listeners.AddUnique(listener);
}

void XNetworkTransport::RemoveListener(INetworkTransportListener* listener)
{
    int index;
    if (m_listeners.Find(listener, &index))
        m_listeners.RemoveAt(index);
}
