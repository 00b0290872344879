// The transport: packets, the registry, the reliable channel under loss, duplication and
// reordering, and datagrams from the wire that must change nothing.

#include "MessageBytes.h"
#include "TransportPeers.h"
#include "net/XNetworkTiming.h"
#include "support/RecordingNetworkLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// Encodes a respawn message made on the stack, outside the pool. The waypoint serves as a label by
// which a test recognises the message after delivery; flag 1 makes it reliable, and the sequence
// then decides its place in the reliable order.
Bytes Respawn(int waypoint, uint8_t flags = 0, int32_t sequence = 0)
{
    NetworkMessage_GAME_RESPAWN m;
    m.m_waypoint = waypoint;
    m.SetFlags(flags);
    m.SetSequence(sequence);
    return Encoded(m);
}

// The limit is exclusive: 1386 + 13 = 1399 bytes still fit, while 1387 + 13 = 1400 are refused.
TEST(NetworkPacket, WriteRefusesAtFourteenHundredBytes)
{
    RecordingNetworkLog log;
    NetworkPacket packet;
    packet.SetMarker();
    // The header size is taken off so that header and filler together come to exactly 1386 bytes.
    const Bytes filler(1386 - kPacketHeaderSize, 0xAB);
    ASSERT_TRUE(NetworkPacket_Write::WriteMessageBuffer(packet, filler.data(), int(filler.size())));
    EXPECT_EQ(packet.GetLength(), 1386);
    const Bytes message(13, 0x01);
    // The copy is taken before the second write, so both branches of the test start from the same
    // 1386 bytes.
    NetworkPacket copy = packet;
    EXPECT_TRUE(NetworkPacket_Write::WriteMessageBuffer(packet, message.data(), 13));
    EXPECT_EQ(packet.GetLength(), 1399);
    // The length is stored in bytes 1 and 2, low byte first: 1399 is 0x0577, so byte 1 holds 0x77
    // and byte 2 holds 0x05.
    EXPECT_EQ(packet.GetBuffer()[1] | (packet.GetBuffer()[2] << 8), 1399);
    EXPECT_EQ(packet.GetMessageCount(), 2);

    const Bytes one(1, 0);
    ASSERT_TRUE(NetworkPacket_Write::WriteMessageBuffer(copy, one.data(), 1));  // 1387 bytes now
    EXPECT_FALSE(NetworkPacket_Write::WriteMessageBuffer(copy, message.data(), 13));
    // A refused write leaves the packet as it was, so what it already holds can still be sent.
    EXPECT_EQ(copy.GetLength(), 1387);
    EXPECT_TRUE(log.Contains("NetworkPacket_Write::WriteMessageBuffer Error: Packet is overloaded...\n"));
}

// The window of 50 includes its far edge: with 5 expected, 55 is 50 ahead and accepted as Ahead,
// while 56 is 51 ahead and BeyondWindow. Distances wrap at 32 bits, so 2 lies 4 ahead of
// 0xFFFFFFFE, and 0xFFFFFFFF lies 4 behind 3. A plain comparison of the numbers would get both of
// these wrong.
TEST(ReliableArrival, WindowAndWrap)
{
    struct Case {
        uint32_t sequence, expected;
        ReliableArrival arrival;
    };
    const Case cases[] = {
        {5, 5, ReliableArrival::Expected},       {6, 5, ReliableArrival::Ahead},
        {55, 5, ReliableArrival::Ahead},         {56, 5, ReliableArrival::BeyondWindow},
        {60, 5, ReliableArrival::BeyondWindow},  {4, 5, ReliableArrival::Behind},
        {0, 5, ReliableArrival::Behind},         {2, 0xFFFFFFFEu, ReliableArrival::Ahead},
        {0xFFFFFFFFu, 3, ReliableArrival::Behind}, {0, 0, ReliableArrival::Expected},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyReliableArrival(c.sequence, c.expected, 50), c.arrival) << c.sequence << " vs " << c.expected;
}

// Peer A queues 150 reliable and 150 unreliable messages over a faulty network and both sides are
// drained each frame. Reliable ones carry their queue position as waypoint, so the received list
// must be exactly 0 to 149: a gap, a repeat or a swap would each show.
TEST_F(TransportPeers, EveryReliableMessageArrivesOnceAndInOrderUnderLossDuplicationAndReordering)
{
    network.SetFaults({0.2, 0.2, 0.2});
    constexpr int kReliable = 150;
    constexpr int kUnreliable = 150;
    std::vector<int> reliableSeen;
    std::multiset<int> unreliableSeen;
    int queuedReliable = 0, queuedUnreliable = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        // A few new messages each frame, both kinds, until all are queued.
        for (int i = 0; i < 3 && queuedReliable < kReliable; ++i) {
            auto* m = Make<NetworkMessage_GAME_RESPAWN>(NETWORK_MSG_TYPE_GAME_RESPAWN);
            m->m_waypoint = queuedReliable++;
            a.transport.QueueMessage(a.peerId, m, kMessageFlagReliable);
            // The transport holds its own reference once the message is queued, so the test gives
            // up its reference at once. Without this the message could not return to the pool
            // after it was acknowledged.
            pool.ReleaseMessage(m);
        }
        if (queuedUnreliable < kUnreliable) {
            auto* m = Make<NetworkMessage_GAME_STATE>(NETWORK_MSG_TYPE_GAME_STATE);
            // States repeat in the range 0 to 7, which is why a multiset collects them: a plain
            // set could not hold more than eight.
            m->m_state = static_cast<uint32_t>(queuedUnreliable++ % 8);
            a.transport.QueueMessage(a.peerId, m, 0);
            pool.ReleaseMessage(m);
        }
        Frame();
        Drain(a, [&](NetworkMessage* m) { pool.ReleaseMessage(m); });
        Drain(b, [&](NetworkMessage* m) {
            if (m->GetType() == NETWORK_MSG_TYPE_GAME_RESPAWN)
                reliableSeen.push_back(static_cast<NetworkMessage_GAME_RESPAWN*>(m)->m_waypoint);
            else
                unreliableSeen.insert(static_cast<int>(static_cast<NetworkMessage_GAME_STATE*>(m)->m_state));
            pool.ReleaseMessage(m);
        });
        // An empty outgoing list means nothing of A's is waiting to be sent or acknowledged. The
        // 3000 frames are a ceiling that turns a stalled channel into a failed check instead of an
        // endless loop.
        if (queuedReliable == kReliable && queuedUnreliable == kUnreliable &&
            a.transport.GetListLength(a.peerId, XNetworkTransport::kOutgoingList) == 0)
            break;
    }
    std::vector<int> expected(kReliable);
    for (int i = 0; i < kReliable; ++i)
        expected[i] = i;
    EXPECT_EQ(reliableSeen, expected);
    EXPECT_EQ(a.transport.GetListLength(a.peerId, XNetworkTransport::kOutgoingList), 0);
    // Proves that the faults really hit the reliable channel; with no resends the ordering check
    // above would say little.
    EXPECT_GT(a.transport.GetStatistics().resends, 0);
    // Unreliable messages may be lost or arrive twice; most get through.
    EXPECT_GT(unreliableSeen.size(), size_t(kUnreliable / 2));
    EXPECT_FALSE(a.transport.HasConnectionFailed(a.peerId));
}

// Sequence 60 is beyond the window of a receiver that still expects 0. It must not be acknowledged
// either, since an ACK would stop the sender from resending a message that the receiver has
// dropped.
TEST_F(TransportPeers, ReliableAheadOfTheWindowIsNeitherTakenNorAcknowledged)
{
    const net::SocketAddressIn fromA = net::SocketAddressIn::Make(kAddressA, kNetworkPort);
    b.transport.ProcessDatagram(Datagram({Respawn(60, 1, 60)}).data(), 0, fromA);  // length 0: nothing
    const Bytes ahead = Datagram({Respawn(60, 1, 60)});
    b.transport.ProcessDatagram(ahead.data(), int(ahead.size()), fromA);
    EXPECT_EQ(b.transport.GetListLength(b.peerId, XNetworkTransport::kOutgoingList), 0);  // no ACK queued
    EXPECT_EQ(b.transport.PopMessage(b.peerId, true), nullptr);

    // 1 before 0: 1 is held, 0 then releases both in order; a late copy of 1 is acknowledged again only.
    for (int seq : {1, 0, 1}) {
        const Bytes d = Datagram({Respawn(seq, 1, seq)});
        b.transport.ProcessDatagram(d.data(), int(d.size()), fromA);
    }
    // The late copy of 1 gets an ACK of its own because the sender may have missed the first one
    // and would otherwise go on resending.
    EXPECT_EQ(b.transport.GetListLength(b.peerId, XNetworkTransport::kOutgoingList), 3);  // three ACKs
    std::vector<int> order;
    while (NetworkMessage* m = b.transport.PopMessage(b.peerId, true)) {
        order.push_back(static_cast<NetworkMessage_GAME_RESPAWN*>(m)->m_waypoint);
        pool.ReleaseMessage(m);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    // After popping, a copy of 0 is still known as delivered.
    const Bytes again = Datagram({Respawn(0, 1, 0)});
    // By now 2 is the expected sequence, so 0 counts as behind. Duplicates have to be recognised
    // by sequence, since the popped message is no longer in any list to compare with.
    b.transport.ProcessDatagram(again.data(), int(again.size()), fromA);
    EXPECT_EQ(b.transport.PopMessage(b.peerId, true), nullptr);
}

// Passing false takes the first unreliable message, here waypoint 2, from between two reliable
// ones. The reliable ones stay queued in their order, so a later pop with true still gives 1 and
// then 3.
TEST_F(TransportPeers, PopMessagePassesOverReliableWhenAsked)
{
    const net::SocketAddressIn fromA = net::SocketAddressIn::Make(kAddressA, kNetworkPort);
    const Bytes d = Datagram({Respawn(1, 1, 0), Respawn(2, 0, 0), Respawn(3, 1, 1)});
    b.transport.ProcessDatagram(d.data(), int(d.size()), fromA);
    NetworkMessage* m = b.transport.PopMessage(b.peerId, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(static_cast<NetworkMessage_GAME_RESPAWN*>(m)->m_waypoint, 2);
    pool.ReleaseMessage(m);
    // Null here does not mean that the queue is empty: two reliable messages are still waiting.
    EXPECT_EQ(b.transport.PopMessage(b.peerId, false), nullptr);
    std::vector<int> rest;
    while ((m = b.transport.PopMessage(b.peerId, true))) {
        rest.push_back(static_cast<NetworkMessage_GAME_RESPAWN*>(m)->m_waypoint);
        pool.ReleaseMessage(m);
    }
    EXPECT_EQ(rest, (std::vector<int>{1, 3}));
}

// Each case is sent by an unknown source and by the connected peer, as the two are handled
// differently. Neither may deliver a message, queue an answer or add an address to the registry.
TEST_F(TransportPeers, MalformedDatagramsChangeNothing)
{
    const net::SocketAddressIn stranger = net::SocketAddressIn::Make(net::MakeIPv4(127, 0, 0, 9), 4000);
    const net::SocketAddressIn fromA = net::SocketAddressIn::Make(kAddressA, kNetworkPort);
    NetworkMessage_GAMEOBJECTSTATE state;
    state.m_stateLength = 8;
    // Bytes 12 and 13 of this encoded message hold its state length, low byte first: 0x0401 is
    // 1025.
    Bytes oversizedBlob = Encoded(state);
    oversizedBlob[12] = 0x01, oversizedBlob[13] = 0x04;  // 1025 state bytes claimed
    // Byte 0 of an encoded message is its type and byte 1 the low byte of its length, so each of
    // the next edits spoils one field and leaves the rest valid.
    Bytes shortLength = Respawn(1);
    shortLength[1] = 7;
    Bytes unknownType = Respawn(1);
    unknownType[0] = 16;
    Bytes pastEnd = Respawn(1);
    pastEnd[1] = 200;
    Bytes wrongMarker = Datagram({Respawn(1)});
    wrongMarker[0] = 18;

    const std::pair<const char*, Bytes> cases[] = {
        {"wrong first byte", wrongMarker},
        {"shorter than a header", Bytes{kPacketMarker, 13, 0, 0, 0, 0, 0, 0, 1}},
        {"count past the end", Datagram({}, 5)},
        {"length under 8", Datagram({shortLength})},
        {"length past the datagram", Datagram({pastEnd})},
        {"type without a class", Datagram({unknownType})},
        {"blob longer than its member", Datagram({oversizedBlob})},
        {"cut inside a message", [] {
             // The message still claims its full length, but the datagram ends three bytes
             // earlier.
             Bytes d = Datagram({Respawn(1)});
             d.resize(d.size() - 3);
             return d;
         }()},
    };
    int ids[16];
    // Taken before the loop, because the fixture has already registered the connected peer.
    const int idsBefore = b.transport.GetConnectionIds(ids, 16);
    for (const auto& [what, bytes] : cases) {
        for (const net::SocketAddressIn& source : {stranger, fromA})
            b.transport.ProcessDatagram(bytes.data(), int(bytes.size()), source);
        EXPECT_EQ(b.transport.PopMessage(b.peerId, true), nullptr) << what;
        EXPECT_EQ(b.transport.GetListLength(b.peerId, XNetworkTransport::kOutgoingList), 0) << what;
        EXPECT_EQ(b.transport.GetConnectionIds(ids, 16), idsBefore) << what;
    }
}

// In the middle message just the inner state length is spoiled. Its own length field is intact, so
// the reader can step over it and still find the third message.
TEST_F(TransportPeers, AMalformedMessageIsDroppedAndTheRestOfTheDatagramStillCounts)
{
    const net::SocketAddressIn fromA = net::SocketAddressIn::Make(kAddressA, kNetworkPort);
    NetworkMessage_GAMEOBJECTSTATE state;
    Bytes bad = Encoded(state);
    bad[12] = 0xFF;  // state length past the message
    const Bytes d = Datagram({Respawn(1), bad, Respawn(2)});
    b.transport.ProcessDatagram(d.data(), int(d.size()), fromA);
    std::vector<int> got;
    while (NetworkMessage* m = b.transport.PopMessage(b.peerId, true)) {
        got.push_back(static_cast<NetworkMessage_GAME_RESPAWN*>(m)->m_waypoint);
        pool.ReleaseMessage(m);
    }
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
}

// Both datagrams are waiting when the one Update runs. It has to skip the junk, go on to the valid
// one behind it and still send what is queued.
TEST_F(TransportPeers, AWrongFirstByteDoesNotStopTheFrame)
{
    const net::SocketAddressIn fromA = net::SocketAddressIn::Make(kAddressA, kNetworkPort);
    const net::SocketAddressIn toB = net::SocketAddressIn::Make(kAddressB, kNetworkPort);
    Bytes junk = Datagram({Respawn(1)});
    junk[0] = 0;
    network.Inject(fromA, toB, junk);
    network.Inject(fromA, toB, Datagram({Respawn(7)}));
    auto* m = Make<NetworkMessage_HEARTBEAT>(NETWORK_MSG_TYPE_HEARTBEAT);
    b.transport.QueueMessage(b.peerId, m, 0);
    pool.ReleaseMessage(m);
    // Counted right before Update, so the difference is what that one call sends. The respawn is
    // unreliable and needs no ACK, which leaves a single datagram.
    const int sentBefore = network.SentCount();
    EXPECT_TRUE(b.transport.Update());
    EXPECT_EQ(network.SentCount(), sentBefore + 1);  // the heartbeat went out this frame
    NetworkMessage* got = b.transport.PopMessage(b.peerId, true);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(static_cast<NetworkMessage_GAME_RESPAWN*>(got)->m_waypoint, 7);
    pool.ReleaseMessage(got);
}

// The first Update sends the 8-byte message. The second comes before the resend is due and still
// sends a datagram, made of the header alone. After half a second the third sends the message
// again, which counts as the one resend.
TEST_F(TransportPeers, ReliableNotDueStillSendsAnEmptyDatagram)
{
    network.KeepSentLog(true);
    auto* m = Make<NetworkMessage_GAME_CLIENT_LOADED>(NETWORK_MSG_TYPE_GAME_CLIENT_LOADED);
    a.transport.QueueMessage(a.peerId, m, kMessageFlagReliable);
    pool.ReleaseMessage(m);
    a.transport.Update();
    a.transport.Update();  // not yet due again
    ASSERT_EQ(network.SentLog().size(), 2u);
    EXPECT_EQ(network.SentLog()[0].size(), size_t(kPacketHeaderSize + 8));
    // Only writing a message stores the length field: an empty datagram carries 0 there.
    const Bytes empty = {kPacketMarker, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(network.SentLog()[1], empty);
    clock.Advance(0.5f);
    a.transport.Update();
    EXPECT_EQ(network.SentLog()[2].size(), size_t(kPacketHeaderSize + 8));
    EXPECT_EQ(a.transport.GetStatistics().resends, 1);
}

// The send limit counts the first transmission too, so the resends come to one less: a limit of 10
// would mean 9 resends.
TEST_F(TransportPeers, ResendsGiveUpAndMarkTheConnectionFailed)
{
    network.SetFaults({1.0, 0, 0});  // everything is lost
    auto* m = Make<NetworkMessage_GAME_CLIENT_LOADED>(NETWORK_MSG_TYPE_GAME_CLIENT_LOADED);
    a.transport.QueueMessage(a.peerId, m, kMessageFlagReliable);
    pool.ReleaseMessage(m);
    int frames = 0;
    // The frame ceiling keeps the test from hanging if the connection is never marked as failed.
    while (!a.transport.HasConnectionFailed(a.peerId) && frames < 1000) {
        Frame(0.5f);
        ++frames;
    }
    EXPECT_TRUE(a.transport.HasConnectionFailed(a.peerId));
    EXPECT_EQ(a.transport.GetStatistics().resends, XNetworkTiming::Get().reliableSendLimit - 1);
}

// Follows one reliable message from A to B and its ACK back. The transport keeps its reference
// until the ACK arrives, so the free count stays 0 even after the test has released its own.
TEST_F(TransportPeers, AcknowledgedMessageReturnsToThePoolReset)
{
    auto* m = Make<NetworkMessage_GAME_STATE>(NETWORK_MSG_TYPE_GAME_STATE);
    m->m_state = 3;
    a.transport.QueueMessage(a.peerId, m, kMessageFlagReliable);
    pool.ReleaseMessage(m);
    EXPECT_EQ(m->GetRefCount(), 1);  // the transport's
    EXPECT_EQ(pool.GetFreeCount(NETWORK_MSG_TYPE_GAME_STATE), 0);
    // Two frames give the message time to reach B, and the two after the drain give the ACK time
    // to come back to A.
    Frame();
    Frame();
    Drain(b, [&](NetworkMessage* got) { pool.ReleaseMessage(got); });
    Frame();
    Frame();
    Drain(a, [&](NetworkMessage* got) { pool.ReleaseMessage(got); });
    // Both peers share the pool: B's received copy is back on the list too.
    EXPECT_EQ(pool.GetFreeCount(NETWORK_MSG_TYPE_GAME_STATE), 2);
    // The pointer can still be read after the last release, since the pool keeps the object on its
    // free list and does not delete it.
    EXPECT_EQ(m->GetRefCount(), 0);
    EXPECT_EQ(m->GetSequence(), 0);
    EXPECT_EQ(m->GetFlags(), 0);
}

// The datagram has peer A's address but port 20000. It must not reach the connection's queue; the
// listener gets it instead, with a different id that is registered for that port.
TEST_F(TransportPeers, PeersAreToldApartByAddressAndPort)
{
    const net::SocketAddressIn samePortless = net::SocketAddressIn::Make(kAddressA, 20000);
    const Bytes join = Datagram({Respawn(1)});
    struct Listener : INetworkTransportListener {
        std::vector<int> senders;
        bool OnMessage(NetworkMessage*, int sender) override
        {
            senders.push_back(sender);
            return true;
        }
    } listener;
    b.transport.AddListener(&listener);
    // Added a second time on purpose: the single sender recorded below shows that a listener is
    // called once per message however often it was added.
    b.transport.AddListener(&listener);
    b.transport.ProcessDatagram(join.data(), int(join.size()), samePortless);
    // The other port is not the connection's: handled without it, under an id of its own.
    EXPECT_EQ(b.transport.PopMessage(b.peerId, true), nullptr);
    ASSERT_EQ(listener.senders.size(), 1u);
    EXPECT_NE(listener.senders[0], b.peerId);
    net::SocketAddressIn registered;
    ASSERT_TRUE(b.transport.GetAddress(listener.senders[0], registered));
    EXPECT_EQ(registered.GetPort(), 20000);

    // Without a connection only single-message datagrams are handled.
    const Bytes two = Datagram({Respawn(1), Respawn(2)});
    b.transport.ProcessDatagram(two.data(), int(two.size()), samePortless);
    EXPECT_EQ(listener.senders.size(), 1u);
}

// A flood of 1000 new addresses may fill the registry up to the limit for unconfirmed ones and no
// further. The connected peer does not count towards that limit and must survive both the flood
// and the expiry.
TEST_F(TransportPeers, UnknownSourcesExpireAndCannotGrowTheRegistryWithoutBound)
{
    const Bytes one = Datagram({Respawn(1)});
    for (int i = 0; i < 1000; ++i) {
        // Spreads the index over the last two address bytes so that each source is new: 999
        // becomes 127.1.3.231.
        const net::SocketAddressIn junk = net::SocketAddressIn::Make(net::MakeIPv4(127, 1, i >> 8, i & 0xFF), 5000);
        b.transport.ProcessDatagram(one.data(), int(one.size()), junk);
    }
    // Larger than the flood, so the returned count cannot be cut short by the array.
    int ids[2048];
    const int limit = XNetworkTiming::Get().unconfirmedAddressLimit;
    EXPECT_EQ(b.transport.GetConnectionIds(ids, 2048), limit + 1);  // + the connected peer
    net::SocketAddressIn kept;
    EXPECT_TRUE(b.transport.GetAddress(b.peerId, kept));

    // Expiry goes by the real-time clock in milliseconds, and the old entries are removed during
    // Update, not by the passing of time alone.
    clock.AdvanceRealOnly(XNetworkTiming::Get().unconfirmedAddressLifetimeMs + 1);
    b.transport.Update();
    EXPECT_EQ(b.transport.GetConnectionIds(ids, 2048), 1);
    EXPECT_EQ(ids[0], b.peerId);
}

TEST_F(TransportPeers, ConnectionIdsNeverIncludeTheReservedIds)
{
    int ids[8];
    const int n = a.transport.GetConnectionIds(ids, 8);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(ids[0], 3);  // the first peer gets 3
    EXPECT_EQ(a.transport.RegisterAddress(net::MakeIPv4(127, 0, 0, 5)), 4);
    // Two ids are registered by now, but the count is capped at the room given, so the array is
    // not overrun.
    EXPECT_EQ(a.transport.GetConnectionIds(ids, 1), 1);
}

// A broadcast has no connection and no outgoing list. The message is written and sent within
// QueueMessage, so the caller may release it before the next Update, and that Update sends nothing
// more.
TEST_F(TransportPeers, BroadcastGoesOutAtOnceWithoutAReference)
{
    network.KeepSentLog(true);
    auto* m = Make<NetworkMessage_BROWSE>(NETWORK_MSG_TYPE_BROWSE);
    EXPECT_TRUE(a.transport.QueueMessage(kBroadcastAddressId, m, 1));
    EXPECT_EQ(m->GetRefCount(), 1);
    EXPECT_EQ(m->GetFlags(), 0);  // the flags are not set for a broadcast
    pool.ReleaseMessage(m);
    a.transport.Update();
    ASSERT_EQ(network.SentLog().size(), 1u);
    EXPECT_EQ(network.SentLog()[0][0], kPacketMarker);
    EXPECT_EQ(network.SentLog()[0].size(), size_t(kPacketHeaderSize + 16));
}

// Id 99 is not registered, while the id registered below has an address but no connection.
// QueueMessage refuses both without taking a reference, so the message still belongs wholly to the
// caller.
TEST_F(TransportPeers, UnregisteredAndUnconnectedIdsAreRefused)
{
    RecordingNetworkLog log;
    NetworkPacket packet;
    EXPECT_FALSE(a.transport.SendPacket(99, &packet));
    EXPECT_TRUE(log.Contains("Warning: XNetworkTransport, network address is not registered...\n"));
    auto* m = Make<NetworkMessage_HEARTBEAT>(NETWORK_MSG_TYPE_HEARTBEAT);
    EXPECT_FALSE(a.transport.QueueMessage(99, m, 0));
    const int unconnected = a.transport.RegisterAddress(net::MakeIPv4(127, 0, 0, 6));
    EXPECT_FALSE(a.transport.QueueMessage(unconnected, m, 0));
    EXPECT_EQ(m->GetRefCount(), 1);
    pool.ReleaseMessage(m);
    // The fixture has already connected this peer, so a second connection is refused. After the
    // first destroy there is none left: another destroy fails and a pop gives null.
    EXPECT_FALSE(a.transport.CreateConnection(a.peerId));
    EXPECT_TRUE(a.transport.DestroyConnection(a.peerId));
    EXPECT_FALSE(a.transport.DestroyConnection(a.peerId));
    EXPECT_EQ(a.transport.PopMessage(a.peerId, true), nullptr);
}

// An empty list logs nothing, not even the rule lines that frame a filled one.
TEST_F(TransportPeers, DumpListsTheOutgoingMessages)
{
    RecordingNetworkLog log;
    a.transport.DumpMessages(a.peerId, XNetworkTransport::kOutgoingList);
    EXPECT_TRUE(log.Lines().empty());
    auto* m = Make<NetworkMessage_HEARTBEAT>(NETWORK_MSG_TYPE_HEARTBEAT);
    a.transport.QueueMessage(a.peerId, m, 0);
    // Queuing the same message again sets its flags to 1, so the first entry also prints 1
    // although it was queued with 0.
    a.transport.QueueMessage(a.peerId, m, 1);
    a.transport.DumpMessages(a.peerId, XNetworkTransport::kOutgoingList);
    const std::string rule = "---------------------------------------------------->\n";
    // Both entries share one message, whose flags and length are those it has now.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{rule, "[0] Message\n", "Message ID NETWORK_MSG_TYPE_HEARTBEAT\n",
                                                     "Flags: 1 Seq: 0 Len: 0\n", "[1] Message\n",
                                                     "Message ID NETWORK_MSG_TYPE_HEARTBEAT\n",
                                                     "Flags: 1 Seq: 0 Len: 0\n", rule}));
    pool.ReleaseMessage(m);
}

} // namespace
