// Connections and the connection manager: the join handshake, heartbeats, clock probes,
// held-back reliable traffic of a new peer, and connections that close or are lost.

#include "MessageBytes.h"
#include "net/XConnectionManager.h"
#include "net/XMessageManager.h"
#include "net/XNetworkTiming.h"
#include "support/InMemoryNetwork.h"
#include "support/ManualNetworkClock.h"
#include "support/RecordingNetworkLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kHostAddress = net::MakeIPv4(127, 0, 0, 1);
constexpr uint32_t kClientAddress = net::MakeIPv4(127, 0, 0, 2);
// Game seconds per frame, so 20 frames make a second. The frame counts in the tests below are
// worked out from it: 60 frames are 3 s.
constexpr float kFrame = 0.05f;

// The transport is declared before the manager because the manager is built on a reference to it.
// Members are destroyed in reverse order, so the manager goes while its transport still exists.
struct Peer {
    Peer(std::unique_ptr<net::IUdpSocket> socket, ManualNetworkClock& clock, XMessageManager& pool, uint32_t address,
         uint16_t port = kNetworkPort)
        : transport(std::move(socket), clock, pool, XNetworkTransport::Config{address, port}),
          manager(transport)
    {
    }
    XNetworkTransport transport;
    XConnectionManager manager;
    bool muted = false;  // stops updating, as a peer that went away

    // The manager runs before the transport, so what it hands over in this frame can leave in the
    // same frame.
    void Frame()
    {
        // A muted peer keeps its socket and its connections but does no work, so the other side
        // can learn of its absence only through silence.
        if (muted)
            return;
        manager.Update(kFrame);
        transport.Update();
    }
};

// A host and a client share one clock, one message pool and one in-memory network. The fixture
// stops short of joining: a test calls Join itself or injects JOIN datagrams of its own.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both sockets must be open before the managers start. A failed ASSERT here also keeps the
        // test body from running.
        ASSERT_TRUE(host.transport.Open());
        ASSERT_TRUE(client.transport.Open());
        host.manager.Start();
        client.manager.Start();
        host.manager.Host();
    }

    // Both peers update at the same clock time, then time moves on and the network delivers. What
    // one peer sends in a frame therefore reaches the other in the next frame at the earliest.
    void Frame()
    {
        host.Frame();
        client.Frame();
        clock.Advance(kFrame);
        network.Step();
    }

    // Runs frames until the condition holds, at most 'seconds' of game time.
    bool RunUntil(const std::function<bool()>& condition, float seconds = 10.0f)
    {
        // The condition is tested before each frame and once more after the last, so it costs no
        // frame when it holds already. With the default 10 s that is about 200 frames. Conditions
        // may record what they see, as the join test's does.
        for (float t = 0; t < seconds; t += kFrame) {
            if (condition())
                return true;
            Frame();
        }
        return condition();
    }

    // Looks at handle 1, which is what a fresh host manager gives its first connection. The result
    // is -1 while there is no such connection, a value that matches none of the states compared
    // here.
    int HostState() const
    {
        const XNetworkConnection* c = host.manager.GetConnection(1);
        return c ? c->GetState() : -1;
    }

    // The pool, clock and network come before the peers, which hold references to them. Reordering
    // these members would build the peers on objects that do not exist yet.
    XMessageManager pool;
    ManualNetworkClock clock;
    InMemoryNetwork network{3};
    Peer host{network.CreateSocket(), clock, pool, kHostAddress};
    Peer client{network.CreateSocket(), clock, pool, kClientAddress};
};

TEST_F(Session, JoinConnectsBothSidesAndReportsTheNewPeerOnce)
{
    const int handle = client.manager.Join(kHostAddress);
    EXPECT_EQ(client.manager.GetState(), XCONNECTION_MANAGER_JOINING);
    XNetworkConnection* joining = client.manager.GetConnection(handle);
    // The client's list starts with the state Join left, so back() is valid on the first check.
    // The host has no connection yet, so its list starts empty.
    std::vector<int> clientStates{joining->GetState()}, hostStates;
    ASSERT_TRUE(RunUntil([&] {
        // A state is noted only when it differs from the last one noted, so each list holds the
        // transitions rather than one entry per frame.
        if (clientStates.back() != joining->GetState())
            clientStates.push_back(joining->GetState());
        if (HostState() >= 0 && (hostStates.empty() || hostStates.back() != HostState()))
            hostStates.push_back(HostState());
        return joining->IsConnected() && HostState() == XCONNECTION_STATE_CONNECTED;
    }));
    // The client goes from JOINING (1) through 3 to CONNECTED (4), while the host goes from
    // ACCEPTING (2) straight to CONNECTED. A state skipped, repeated or visited out of order
    // changes the list.
    EXPECT_EQ(clientStates, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(hostStates, (std::vector<int>{2, 4}));
    // One more frame lets the managers act on the connection states that ended the loop before
    // their own states are checked.
    Frame();
    EXPECT_EQ(client.manager.GetState(), XCONNECTION_MANAGER_JOINED);
    EXPECT_EQ(host.manager.GetState(), XCONNECTION_MANAGER_HOSTING);
    EXPECT_STREQ(host.manager.GetConnection(1)->GetPlayerName(), "NotNamed");
    // A new connection is handed out once, and 0 means that none is waiting. The client gets the
    // handle its own Join returned.
    EXPECT_EQ(host.manager.PopNewConnection(), 1);
    EXPECT_EQ(host.manager.PopNewConnection(), 0);
    EXPECT_EQ(client.manager.PopNewConnection(), handle);
    EXPECT_TRUE(host.manager.HasConnected());

    // Heartbeats and probes keep both sides alive and measure the round trip.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_TRUE(joining->IsConnected());
    // The clock moves only in steps of 0.05 s, so the upper limit of 0.5 s allows ten frames for a
    // round trip.
    EXPECT_GT(joining->GetRoundTrip(), 0.0f);
    EXPECT_LT(joining->GetRoundTrip(), 0.5f);
    // Both peers read the same manual clock, so the estimate can be off only by the age of the
    // last probe and its travel time.
    EXPECT_NEAR(joining->GetPeerClock(), clock.GetGameTime(), 0.5f);
    // This is an ASSERT because the next line reads entry 0.
    ASSERT_EQ(client.transport.GetStatistics().roundTrips.GetCount(), 1);
    EXPECT_EQ(client.transport.GetStatistics().roundTrips[0].roundTrip, joining->GetRoundTrip());
}

TEST_F(Session, RepeatedJoinsFromOneAddressMakeOneConnectionAnsweredOncePerSecond)
{
    network.KeepSentLog(true);
    host.muted = false;
    // The client's confirmation never arrives: the host stays accepting.
    client.manager.Join(kHostAddress);
    // The client stops right after Join, so it never reads the host's answer and never confirms.
    client.muted = true;
    NetworkMessage_JOIN join;
    // Request 1 asks for a connection. Request 2 makes none, as JoinsAreIgnoredUnlessHosting
    // shows.
    join.m_request = 1;
    join.SetPlayerName("Visitor");
    const Bytes datagram = Datagram({Encoded(join)});
    const net::SocketAddressIn from = net::SocketAddressIn::Make(kClientAddress, kNetworkPort);
    const net::SocketAddressIn to = net::SocketAddressIn::Make(kHostAddress, kNetworkPort);
    // Counted after the client's own Join, so that nothing it sent passes for a response. Injected
    // datagrams do not add to the count, or the 60 joins below would break its limits.
    const int sentBefore = network.SentCount();
    for (int i = 0; i < 60; ++i) {  // 3 s, a join every frame
        network.Inject(from, to, datagram);
        Frame();
    }
    EXPECT_EQ(host.manager.GetConnectionCount(), 1);
    EXPECT_EQ(HostState(), XCONNECTION_STATE_ACCEPTING);
    EXPECT_STREQ(host.manager.GetConnection(1)->GetPlayerName(), "Visitor");
    // One JOIN_RESPONSE at once, then one a second.
    const int responses = network.SentCount() - sentBefore;
    // The 60 frames cover 3 s: answers at 0, 1 and 2 s make three, and a fourth may fall right at
    // the end, depending on rounding.
    EXPECT_GE(responses, 3);
    EXPECT_LE(responses, 4);
    // Five seconds without the confirmation close it.
    ASSERT_TRUE(RunUntil([&] { return host.manager.GetConnectionCount() == 0; }, 5.0f));
    EXPECT_EQ(host.manager.PopLostConnection(), 0) << "a peer the game never heard join did not leave";
    int ids[4];
    EXPECT_EQ(host.transport.GetConnectionIds(ids, 4), 0);  // its address went with it
}

// JOINs from many new addresses make at most the bound of handshakes at once; those that end
// unfinished are no lost peers, and a real peer still joins after them.
TEST_F(Session, AFloodOfJoinsHoldsAtTheBoundOfHandshakes)
{
    host.muted = false;
    NetworkMessage_JOIN join;
    join.m_request = 1;
    const Bytes datagram = Datagram({Encoded(join)});
    const net::SocketAddressIn to = net::SocketAddressIn::Make(kHostAddress, kNetworkPort);
    for (int frame = 0; frame < 20; ++frame) {
        // The address offset is frame * 50 + i, so frame 2 with i = 3 gives 103. All 1,000 joins
        // come from different addresses and none counts as a repeat.
        for (uint16_t i = 0; i < 50; ++i)
            network.Inject(net::SocketAddressIn::Make(0x0A000000u + frame * 50u + i, 4000), to, datagram);
        Frame();
        EXPECT_LE(host.manager.GetConnectionCount(), XConnectionManager::kMaxHandshakes);
    }
    // Equality shows that the bound was really reached, which the check inside the loop alone
    // would not.
    EXPECT_EQ(host.manager.GetConnectionCount(), XConnectionManager::kMaxHandshakes);
    // An unanswered handshake closes after five seconds, so six are enough for the whole flood to
    // drain.
    ASSERT_TRUE(RunUntil([&] { return host.manager.GetConnectionCount() == 0; }, 6.0f));
    EXPECT_EQ(host.manager.PopLostConnection(), 0);

    client.manager.Join(kHostAddress);
    ASSERT_TRUE(RunUntil([&] { return host.manager.HasConnected(); }, 2.0f));
    // Popping is what tells the game of this peer, and the lost report at the end depends on it.
    // The unfinished handshakes above were never popped and left no such report.
    const int joined = host.manager.PopNewConnection();
    EXPECT_NE(joined, 0);
    // Once the game heard it join, its end is reported.
    client.muted = true;
    ASSERT_TRUE(RunUntil([&] { return host.manager.GetConnectionCount() == 0; }, 30.0f));
    EXPECT_EQ(host.manager.PopLostConnection(), joined);
}

// Under 2,000 JOINs a second from made-up addresses a real joiner still gets in: the oldest
// unanswered handshakes give way, not the newest.
TEST_F(Session, ARealJoinerGetsInDuringAFloodOfJoins)
{
    NetworkMessage_JOIN join;
    join.m_request = 1;
    const Bytes datagram = Datagram({Encoded(join)});
    const net::SocketAddressIn to = net::SocketAddressIn::Make(kHostAddress, kNetworkPort);
    // Counts on through both loops, so no address in the whole test is used twice.
    uint32_t next = 0x0A000000u;
    auto flood = [&] {
        for (int i = 0; i < 100; ++i)   // 100 a frame of 50 ms
            network.Inject(net::SocketAddressIn::Make(next++, 4000), to, datagram);
    };
    // One second of flood, 2,000 joins, fills the handshakes before the real client asks.
    for (int frame = 0; frame < 20; ++frame) {
        flood();
        Frame();
    }
    client.manager.Join(kHostAddress);
    float waited = 0.0f;
    while (!host.manager.HasConnected() && waited < 2.0f) {
        // The flood goes on while the client joins, and its datagrams are injected ahead of the
        // frame in which the client sends.
        flood();
        Frame();
        waited += kFrame;
        // The extra one is the real joiner: once connected it is no longer a handshake but still
        // counts as a connection.
        EXPECT_LE(host.manager.GetConnectionCount(), XConnectionManager::kMaxHandshakes + 1);
    }
    EXPECT_TRUE(host.manager.HasConnected()) << "the real joiner was kept out";
    EXPECT_NE(host.manager.PopNewConnection(), 0);
}

// A peer's name reaches the game without control characters, whatever its JOIN carried.
TEST_F(Session, AJoinersNameLosesItsControlCharacters)
{
    NetworkMessage_JOIN join;
    join.m_request = 1;
    // Holds four control characters: escape, bell, delete and carriage return. The printable "[2J"
    // after the escape is ordinary text.
    join.SetPlayerName("\x1b[2J\aEve\x7f\r");
    network.Inject(net::SocketAddressIn::Make(kClientAddress, kNetworkPort),
                   net::SocketAddressIn::Make(kHostAddress, kNetworkPort), Datagram({Encoded(join)}));
    Frame();
    ASSERT_NE(host.manager.GetConnection(1), nullptr);
    // Each control character becomes one question mark and the rest stays, so the name keeps its
    // length.
    EXPECT_STREQ(host.manager.GetConnection(1)->GetPlayerName(), "?[2J?Eve??");
}

TEST_F(Session, ARefusedOrUnansweredJoinRepeatsEverySecondThenCloses)
{
    host.muted = true;
    network.KeepSentLog(true);
    const int handle = client.manager.Join(kHostAddress);
    // A refusal changes nothing.
    NetworkMessage_JOIN_RESPONSE refusal;
    refusal.m_value = 1;
    refusal.m_status = 2;
    // Sent under the host's address, since the real host is muted and would answer nothing.
    network.Inject(net::SocketAddressIn::Make(kHostAddress, kNetworkPort),
                   net::SocketAddressIn::Make(kClientAddress, kNetworkPort), Datagram({Encoded(refusal)}));
    int frames = 0;
    // 200 frames are 10 s, twice the expected wait, so a connection that never closes fails the
    // test instead of hanging it.
    while (client.manager.GetConnection(handle) && frames < 200) {
        Frame();
        ++frames;
        // The connection is looked up anew after each frame because the manager may have removed
        // it. A closed one may still be listed for a moment, so CLOSED is let through here.
        if (auto* c = client.manager.GetConnection(handle); c && c->GetState() != XCONNECTION_STATE_CLOSED) {
            EXPECT_EQ(c->GetState(), XCONNECTION_STATE_JOINING);
        }
    }
    EXPECT_EQ(client.manager.GetConnection(handle), nullptr);
    // Five seconds are 100 frames, with two frames of slack either way.
    EXPECT_NEAR(frames * kFrame, 5.0f, 2 * kFrame);
    // A JOIN at once and then once a second: 5 of them before the fifth second closes it.
    EXPECT_EQ(network.SentCount(), 5);
    // A failed Join is reported as lost although it never connected, because the game asked for
    // it. A host's unfinished handshake is not.
    EXPECT_EQ(client.manager.PopLostConnection(), handle);
    EXPECT_EQ(client.manager.GetState(), XCONNECTION_MANAGER_IDLE);
}

TEST_F(Session, ReliableTrafficOfANewPeerWaitsForTheReportAndKeepsItsOrder)
{
    const int handle = client.manager.Join(kHostAddress);
    ASSERT_TRUE(RunUntil([&] { return client.manager.GetConnection(handle)->IsConnected(); }));
    // Only the client's report is popped here. The host's is left waiting, and that is what holds
    // the messages back.
    ASSERT_EQ(client.manager.PopNewConnection(), handle);
    // The host's connection is connected but not yet reported: the client's messages wait.
    for (int i = 0; i < 5; ++i) {
        auto* m = pool.Acquire<NetworkMessage_GAME_RESPAWN>(NETWORK_MSG_TYPE_GAME_RESPAWN);
        // The waypoint serves as a sequence number to check the order by.
        m->m_waypoint = i;
        EXPECT_TRUE(client.manager.SendMessage(handle, m, kMessageFlagReliable));
        // SendMessage does not take over the caller's hold on the message, so the test releases it
        // itself.
        pool.ReleaseMessage(m);
    }
    for (int i = 0; i < 20; ++i)
        Frame();
    // Starts at -1 so that the 0 checked below must have been written by PopGameMessage.
    int from = -1;
    EXPECT_EQ(host.manager.PopGameMessage(from), nullptr);
    EXPECT_EQ(from, 0);
    // From here on the game knows the peer, and its reliable messages may come through.
    ASSERT_EQ(host.manager.PopNewConnection(), 1);
    for (int i = 0; i < 4; ++i)
        Frame();
    std::vector<int> order;
    while (NetworkMessage* m = host.manager.PopGameMessage(from)) {
        EXPECT_EQ(from, 1);
        order.push_back(static_cast<NetworkMessage_GAME_RESPAWN*>(m)->m_waypoint);
        pool.ReleaseMessage(m);
    }
    // Equality also rules out duplicates, which resending during the wait could have caused.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    // Acknowledged: nothing is left to resend.
    for (int i = 0; i < 4; ++i)
        Frame();
    // The transport's lists are keyed by its own address id, not by the manager's handle, so the
    // connection translates one into the other.
    EXPECT_EQ(client.transport.GetListLength(client.manager.GetConnection(handle)->GetAddressId(),
                                             XNetworkTransport::kOutgoingList),
              0);
}

TEST_F(Session, ASilentConnectedPeerIsLost)
{
    const int handle = client.manager.Join(kHostAddress);
    ASSERT_TRUE(RunUntil([&] { return HostState() == XCONNECTION_STATE_CONNECTED; }));
    // The host's game must have heard of the peer for its loss to be reported below.
    host.manager.PopNewConnection();
    client.muted = true;
    // Taken from the timing settings, in milliseconds, so the test follows a change of the limit.
    // The extra second in the waits is slack.
    const float limit = XNetworkTiming::Get().connectedSilenceMs / 1000.0f;
    ASSERT_TRUE(RunUntil([&] { return host.manager.GetConnectionCount() == 0; }, limit + 1.0f));
    EXPECT_EQ(host.manager.PopLostConnection(), 1);
    EXPECT_FALSE(host.manager.HasConnected());

    // The client comes back to find its host gone too.
    client.muted = false;
    // The host is muted so that it cannot answer the client and keep the old connection alive.
    host.muted = true;
    ASSERT_TRUE(RunUntil([&] { return client.manager.GetConnection(handle) == nullptr; }, limit + 1.0f));
    EXPECT_EQ(client.manager.PopLostConnection(), handle);
    EXPECT_EQ(client.manager.GetState(), XCONNECTION_MANAGER_IDLE);
}

TEST_F(Session, SendingWithoutAConnectedPeerFails)
{
    RecordingNetworkLog log;
    auto* m = pool.Acquire<NetworkMessage_GAME_STATE>(NETWORK_MSG_TYPE_GAME_STATE);
    // Handle 0 and an unknown handle both fail with two log lines, and the log prints the handle
    // in hexadecimal. SendToAllExcept fails without a line of its own when nobody is connected.
    EXPECT_FALSE(host.manager.SendMessage(0, m, 1));
    EXPECT_FALSE(host.manager.SendMessage(0x2A, m, 1));
    EXPECT_FALSE(host.manager.SendToAllExcept(3, m, 1));
    pool.ReleaseMessage(m);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"XConnectionManager::SendMessage: Error, bad address (0)\n",
                                                     "Failed Message ID NETWORK_MSG_TYPE_GAME_STATE\n",
                                                     "XConnectionManager::SendMessage: Error, bad address (2a)\n",
                                                     "Failed Message ID NETWORK_MSG_TYPE_GAME_STATE\n"}));
}

TEST_F(Session, JoinsAreIgnoredUnlessHosting)
{
    // This manager is neither started nor hosting, so it leaves the JOIN to others by returning
    // false.
    XConnectionManager idle(client.transport);
    NetworkMessage_JOIN join;
    join.m_request = 1;
    EXPECT_FALSE(idle.OnMessage(&join, 5));
    EXPECT_EQ(idle.GetConnectionCount(), 0);
    // True means that the message was dealt with, not that a connection was made: the count stays
    // 0 after both joins.
    EXPECT_TRUE(host.manager.OnMessage(&join, 0));  // hosting, but no sender id
    join.m_request = 2;
    EXPECT_TRUE(host.manager.OnMessage(&join, 7));
    EXPECT_EQ(host.manager.GetConnectionCount(), 0);
    NetworkMessage_HEARTBEAT other;
    EXPECT_FALSE(host.manager.OnMessage(&other, 7));
}

// Real UDP sockets carry the datagrams while game time still comes from the manual clock. Each 2
// ms sleep gives the system time to deliver.
TEST(SessionOverLoopback, JoinAndExchangeOverRealSockets)
{
    XMessageManager pool;
    ManualNetworkClock clock;
    // Ports the system picks, so that a busy port never stops the test.
    Peer host{net::CreateUdpSocket(), clock, pool, kHostAddress, 0};
    Peer client{net::CreateUdpSocket(), clock, pool, kClientAddress, 0};
    ASSERT_TRUE(host.transport.Open());
    ASSERT_TRUE(client.transport.Open());
    ASSERT_NE(host.transport.GetPort(), 0);
    host.manager.Start();
    client.manager.Start();
    host.manager.Host();
    // With port 0 the real port is known only after Open, so it is asked of the transport here.
    const int handle = client.manager.Join(kHostAddress, host.transport.GetPort());

    std::vector<int> received;
    bool sent = false;
    // Bounded: at most 400 frames of 2 ms real time.
    for (int frame = 0; frame < 400 && received.size() < 3; ++frame) {
        host.Frame();
        client.Frame();
        clock.Advance(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Popped every frame, because reliable messages of a peer are held until its connection
        // has been reported.
        host.manager.PopNewConnection();
        client.manager.PopNewConnection();
        // Both sides must be connected before the one burst is sent; 'sent' keeps later frames
        // from repeating it.
        if (!sent && client.manager.GetConnection(handle)->IsConnected() && host.manager.HasConnected()) {
            // Reliable, a placement that may travel unreliably, reliable; then a respawn sent
            // unreliably, as a datagram forged with the client's address would come.
            for (int i = 0; i < 4; ++i) {
                // The values are 10 (reliable), 11 (an object state sent unreliably), 12
                // (reliable) and 13 (a respawn sent unreliably, which must not come out).
                if (i == 1) {
                    auto* m = pool.Acquire<NetworkMessage_GAMEOBJECTSTATE>(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
                    m->m_objectId = 11;
                    client.manager.SendMessage(handle, m, 0);
                    pool.ReleaseMessage(m);
                    continue;
                }
                auto* m = pool.Acquire<NetworkMessage_GAME_RESPAWN>(NETWORK_MSG_TYPE_GAME_RESPAWN);
                m->m_waypoint = 10 + i;
                client.manager.SendMessage(handle, m, i == 3 ? 0 : kMessageFlagReliable);
                pool.ReleaseMessage(m);
            }
            sent = true;
        }
        int from = 0;
        while (NetworkMessage* m = host.manager.PopGameMessage(from)) {
            // Both kinds go into one list, so the order between reliable and unreliable messages
            // is checked too.
            if (m->GetType() == NETWORK_MSG_TYPE_GAME_OBJECT_STATE)
                received.push_back(static_cast<NetworkMessage_GAMEOBJECTSTATE*>(m)->m_objectId);
            else
                received.push_back(static_cast<NetworkMessage_GAME_RESPAWN*>(m)->m_waypoint);
            pool.ReleaseMessage(m);
        }
    }
    for (int frame = 0; frame < 20; ++frame) {   // time for anything more to arrive
        host.Frame();
        client.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        int from = 0;
        while (NetworkMessage* m = host.manager.PopGameMessage(from)) {
            // A late message is noted as its negated type, so it breaks the comparison below and
            // shows what it was.
            received.push_back(-m->GetType());
            pool.ReleaseMessage(m);
        }
    }
    EXPECT_EQ(received, (std::vector<int>{10, 11, 12})) << "an unreliable respawn is never taken";
}

} // namespace
