// A host and two clients, each a whole network stack (transport, connections, network
// manager, distributed objects) on the in-memory network: the clients join, each side's
// players appear on the others and follow their moves, a client's action reaches the other
// client through the host, and a client that goes silent takes its player away.

#include "MessageBytes.h"
#include "net/INetworkListener_Game.h"
#include "net/XNetworkTiming.h"
#include "net/XNetworkTransport.h"
#include "support/InMemoryNetwork.h"
#include "support/ManualNetworkClock.h"
#include "support/RecordingNetworkLog.h"
#include "support/SessionSide.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <string>

namespace {

constexpr float kFrame = 0.05f;

// A side on the in-memory network, on the session port.
struct Side : SessionSide {
    Side(InMemoryNetwork& network, ManualNetworkClock& clock, uint32_t address, const char* name)
        : SessionSide(network.CreateSocket(), clock, XNetworkTransport::Config{address, kNetworkPort}, name)
    {
    }
};

class SessionPeers : public ::testing::Test {
protected:
    void Frame()
    {
        for (Side* side : {&host, &a, &b})
            if (!side->silent)
                side->manager.Update(kFrame);
        clock.Advance(kFrame);
        network.Step();
    }

    bool RunUntil(const std::function<bool()>& condition, float seconds = 10.0f)
    {
        for (float t = 0; t < seconds; t += kFrame) {
            if (condition())
                return true;
            Frame();
        }
        return condition();
    }

    static constexpr uint32_t kHostAddress = net::MakeIPv4(127, 0, 0, 1);
    InMemoryNetwork network{3};
    ManualNetworkClock clock;
    Side host{network, clock, kHostAddress, "Hosting"};
    Side a{network, clock, net::MakeIPv4(127, 0, 0, 2), "FirstJoiner"};
    Side b{network, clock, net::MakeIPv4(127, 0, 0, 3), "SecondJoinerWithALongName"};
};

class NetworkSession : public SessionPeers {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.manager.HostSession(0, 0));
        ASSERT_TRUE(host.objects.AddObject(&host.local.object));
        for (Side* client : {&a, &b})
            ASSERT_TRUE(client->manager.JoinSessionAt(kHostAddress, kNetworkPort));
        ASSERT_TRUE(RunUntil([&] { return a.manager.IsSessionActive() && b.manager.IsSessionActive(); }));
        ASSERT_TRUE(RunUntil([&] { return a.local.object.GetObjectId() != 0 && b.local.object.GetObjectId() != 0; }));
    }
};

std::string PlayerName(const XNetworkManager& manager, int index)
{
    char name[XNetworkManager::kTextSize];
    int length = sizeof(name);
    manager.GetPlayerName(index, name, length);
    return std::string(name, size_t(length));
}

TEST(NetworkRunOptions, BrowseAddressListsParseWholeOrNotAtAll)
{
    struct Case {
        const char* text;
        std::vector<std::pair<uint32_t, uint16_t>> addresses;  // empty: refused
    } cases[] = {
        {"127.0.0.1", {{net::MakeIPv4(127, 0, 0, 1), 10000}}},
        {"127.0.0.1:10001,192.168.1.255",
         {{net::MakeIPv4(127, 0, 0, 1), 10001}, {net::MakeIPv4(192, 168, 1, 255), 10000}}},
        {"", {}},
        {"127.0.0.1:", {}},
        {"127.0.0.1:0", {}},
        {"127.0.0.1:65536", {}},
        {"256.0.0.1", {}},
        {"127.0.0", {}},
        {"127.0.0.1,", {{net::MakeIPv4(127, 0, 0, 1), 10000}}},
        {"127.0.0.1;rm -rf", {}},
        {"1.2.3.4:5x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TArray<net::SocketAddressIn> out;
        EXPECT_EQ(XNetworkManager::ParseAddressList(c.text, 10000, out), !c.addresses.empty());
        ASSERT_EQ(out.GetCount(), int(c.addresses.size()));
        for (int i = 0; i < out.GetCount(); ++i) {
            EXPECT_EQ(out[i].GetHostAddress(), c.addresses[size_t(i)].first);
            EXPECT_EQ(out[i].GetPort(), c.addresses[size_t(i)].second);
        }
    }
}

TEST_F(SessionPeers, ABrowseListsTheOpenHostWithItsNameAndDetailsCutToTheirBuffers)
{
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    host.manager.SetSessionText(std::string(80, 'N').c_str(), "Pier, 15 minutes, 10 frags");
    TArray<net::SocketAddressIn> addresses;
    addresses.Add(net::SocketAddressIn::Make(kHostAddress, kNetworkPort));
    addresses.Add(net::SocketAddressIn::Make(net::MakeIPv4(127, 0, 0, 9), kNetworkPort));  // nobody there
    a.manager.SetBrowseAddresses(addresses);
    ASSERT_TRUE(a.manager.BrowseSessions());
    ASSERT_TRUE(RunUntil([&] { return a.manager.GetSessionCount() == 1; }, 1.0f));
    char text[XNetworkManager::kTextSize];
    int length = sizeof(text);
    a.manager.GetSessionName(0, text, length);
    EXPECT_EQ(std::string(text, size_t(length)), std::string(63, 'N'));
    length = 5;  // a short buffer takes four characters and the terminator
    a.manager.GetSessionDetails(0, text, length);
    EXPECT_EQ(length, 4);
    EXPECT_STREQ(text, "Pier");
    length = sizeof(text);
    a.manager.GetSessionName(1, text, length);  // no such session: nothing written
    EXPECT_EQ(length, int(sizeof(text)));

    // A client that does not browse takes no answers; a host answers no more once started.
    EXPECT_EQ(b.manager.GetSessionCount(), 0);
    ASSERT_TRUE(a.manager.JoinSession(0));
    ASSERT_TRUE(RunUntil([&] { return a.manager.GetStatus() == XNetworkManager::STATUS_LOBBY; }));
    EXPECT_TRUE(a.manager.IsSessionActive());
}

TEST_F(SessionPeers, WithoutABrowseListTheBrowseIsBroadcastOnTheSessionPort)
{
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    ASSERT_TRUE(a.manager.BrowseSessions());
    EXPECT_EQ(network.BroadcastCount(), 1) << "sent with the broadcast option on";
    ASSERT_TRUE(RunUntil([&] { return a.manager.GetSessionCount() == 1; }, 1.0f));
    EXPECT_EQ(b.manager.GetSessionCount(), 0) << "a peer that does not browse takes no answer";
    ASSERT_TRUE(a.manager.JoinSession(0));
    ASSERT_TRUE(RunUntil([&] { return a.manager.GetStatus() == XNetworkManager::STATUS_LOBBY; }));
    // The option is on only for that send: the sockets refuse broadcasts again.
    EXPECT_FALSE(network.AllowsBroadcast(net::SocketAddressIn::Make(net::MakeIPv4(127, 0, 0, 2), kNetworkPort)));
}

// The host's real answers, sent again from an address the joiner did not ask: with browse
// addresses given they are refused; a broadcast browse takes a session from anyone.
TEST_F(SessionPeers, ABrowseOfGivenAddressesTakesNoAnswerFromAnyOtherAddress)
{
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    network.KeepSentLog(true);
    TArray<net::SocketAddressIn> addresses;
    addresses.Add(net::SocketAddressIn::Make(kHostAddress, kNetworkPort));
    a.manager.SetBrowseAddresses(addresses);
    ASSERT_TRUE(a.manager.BrowseSessions());
    ASSERT_TRUE(RunUntil([&] { return a.manager.GetSessionCount() == 1; }, 1.0f));
    std::vector<std::vector<uint8_t>> answers;
    for (const std::vector<uint8_t>& d : network.SentLog())
        if (d.size() > size_t(kPacketHeaderSize) &&
            NetworkMessage::PeekType(d.data() + kPacketHeaderSize) == NETWORK_MSG_TYPE_BROWSE_RESPONSE)
            answers.push_back(d);
    ASSERT_FALSE(answers.empty());

    const net::SocketAddressIn forger = net::SocketAddressIn::Make(net::MakeIPv4(127, 0, 0, 7), kNetworkPort);
    for (Side* side : {&a, &b}) {
        ASSERT_TRUE(side->manager.BrowseSessions());   // forgets what it found
        for (const std::vector<uint8_t>& d : answers)
            network.Inject(forger, net::SocketAddressIn::Make(side == &a ? net::MakeIPv4(127, 0, 0, 2)
                                                                          : net::MakeIPv4(127, 0, 0, 3),
                                                              kNetworkPort),
                           d);
        side->manager.Update(kFrame);
    }
    EXPECT_EQ(a.manager.GetSessionCount(), 0) << "an answer from an address not asked was taken";
    ASSERT_EQ(b.manager.GetSessionCount(), 1) << "a broadcast browse hears every host";
    net::SocketAddressIn from{};
    ASSERT_TRUE(b.manager.GetSessionAddress(0, from));
    EXPECT_EQ(from, forger);
}

// A start sent unreliably with the host's address, as a forged datagram comes, starts nothing:
// the start is taken from the host's reliable stream only.
TEST_F(SessionPeers, AStartForgedWithTheHostsAddressLeavesTheJoinerInTheLobby)
{
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    ASSERT_TRUE(a.manager.JoinSessionAt(kHostAddress, kNetworkPort));
    ASSERT_TRUE(RunUntil([&] { return a.manager.GetStatus() == XNetworkManager::STATUS_LOBBY; }));
    NetworkMessage_XBOXLIVE_START_GAME start;
    network.Inject(net::SocketAddressIn::Make(kHostAddress, kNetworkPort),
                   net::SocketAddressIn::Make(net::MakeIPv4(127, 0, 0, 2), kNetworkPort), Datagram({Encoded(start)}));
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(a.manager.GetStatus(), XNetworkManager::STATUS_LOBBY);
    EXPECT_FALSE(a.manager.IsMatchStarted());
}

TEST_F(SessionPeers, AListenerThatEndsTheSessionWhileHearingOfAPeerEndsItCleanly)
{
    struct Ending final : INetworkListener_Game {
        explicit Ending(XNetworkManager& m) : manager(m) {}
        bool OnNetworkMessage(NetworkMessage*, int) override { return false; }
        bool OnNetworkEvent(int, void*) override
        {
            manager.EndSession();
            return false;
        }
        XNetworkManager& manager;
    } ending(host.manager);
    host.manager.SetListener(&ending);
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    ASSERT_TRUE(a.manager.JoinSessionAt(kHostAddress, kNetworkPort));
    EXPECT_TRUE(RunUntil([&] { return !host.manager.IsSessionActive(); }));
    EXPECT_EQ(host.manager.GetConnectionManager(), nullptr);
    EXPECT_EQ(host.manager.GetPlayerCount(), 0);
}

// A host still alone and a client still joining send to all nobody: nothing goes out and
// nothing is reported, while a message to a connection that is not there still is.
TEST_F(SessionPeers, ABroadcastBeforeAnyConnectionStandsSendsNothingQuietly)
{
    RecordingNetworkLog log;
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    ASSERT_TRUE(a.manager.JoinSessionAt(kHostAddress, kNetworkPort));
    // Queued messages are the pool's.
    PoolMessage<NetworkMessage_GAME_CLIENT_LOADED> loaded(NETWORK_MSG_TYPE_GAME_CLIENT_LOADED);
    ASSERT_NE(loaded.message, nullptr);
    for (Side* side : {&host, &a})
        EXPECT_FALSE(side->manager.SendToAll(loaded.message, kMessageFlagReliable));
    EXPECT_FALSE(host.manager.SendToAllExcept(0, loaded.message, kMessageFlagReliable));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});

    ASSERT_TRUE(RunUntil([&] { return a.manager.IsSessionActive() && host.manager.GetPlayerCount() == 2; }));
    EXPECT_TRUE(a.manager.SendToAll(loaded.message, kMessageFlagReliable));
    EXPECT_TRUE(host.manager.SendToAll(loaded.message, kMessageFlagReliable));
    EXPECT_FALSE(host.manager.SendTo(0x2a, loaded.message, kMessageFlagReliable));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"XConnectionManager::SendMessage: Error, bad address (2a)\n",
                                                     "Failed Message ID NETWORK_MSG_TYPE_GAME_CLIENT_LOADED\n"}));
}

TEST_F(SessionPeers, TheLobbyListsEveryPlayerAndStartsWhenAllAreReady)
{
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    for (Side* client : {&a, &b})
        ASSERT_TRUE(client->manager.JoinSessionAt(kHostAddress, kNetworkPort));
    ASSERT_TRUE(RunUntil([&] {
        return a.manager.GetPlayerCount() == 3 && b.manager.GetPlayerCount() == 3 && PlayerName(b.manager, 2) != "";
    }));
    EXPECT_EQ(a.manager.GetStatus(), XNetworkManager::STATUS_LOBBY);
    for (const XNetworkManager* manager : {&host.manager, &a.manager, &b.manager}) {
        EXPECT_EQ(PlayerName(*manager, 0), "Hosting");
        EXPECT_EQ(PlayerName(*manager, 1), "FirstJoiner");
        EXPECT_EQ(PlayerName(*manager, 2), "SecondJoinerWit");
    }

    a.manager.ToggleReady();
    host.manager.ToggleReady();
    ASSERT_TRUE(RunUntil([&] { return b.manager.IsPlayerReady(0) && b.manager.IsPlayerReady(1); }));
    EXPECT_FALSE(b.manager.IsPlayerReady(2));
    EXPECT_FALSE(host.manager.IsMatchStarted());
    b.manager.ToggleReady();
    ASSERT_TRUE(RunUntil([&] { return a.manager.IsMatchStarted() && b.manager.IsMatchStarted(); }));
    for (const XNetworkManager* manager : {&host.manager, &a.manager, &b.manager})
        EXPECT_EQ(manager->GetStatus(), XNetworkManager::STATUS_STARTED);

    // A client that leaves has no lobby left.
    a.manager.LeaveSession();
    EXPECT_EQ(a.manager.GetPlayerCount(), 0);
    EXPECT_FALSE(a.manager.IsSessionActive());
}

// A host that hosted before its player had a name lists itself as "Host" until the name comes;
// a peer that joins then sees the name, and a session keeps it.
TEST_F(SessionPeers, AHostNamedAfterItHostedListsItselfUnderThatName)
{
    host.manager.SetPlayerName("");
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    EXPECT_EQ(PlayerName(host.manager, 0), "Host");
    host.manager.SetPlayerName("Latecomer");
    EXPECT_EQ(PlayerName(host.manager, 0), "Latecomer");
    ASSERT_TRUE(a.manager.JoinSessionAt(kHostAddress, kNetworkPort));
    ASSERT_TRUE(RunUntil([&] { return a.manager.GetPlayerCount() == 2; }));
    EXPECT_EQ(PlayerName(a.manager, 0), "Latecomer");
    EXPECT_EQ(PlayerName(a.manager, 1), "FirstJoiner");
    // A client's later name changes nothing in the lobby it joined.
    a.manager.SetPlayerName("Renamed");
    EXPECT_EQ(PlayerName(a.manager, 1), "FirstJoiner");
}

// A copy given a name for hosting and another for joining: the host lists itself under the
// first, and one that joins plays under the second from its join on, in every lobby.
TEST_F(SessionPeers, AJoinCarriesTheJoinNameAndTheHostItsOwn)
{
    for (Side* side : {&host, &a})
        side->manager.SetPlayerName("Player 1", "Player 2");
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    EXPECT_STREQ(host.manager.GetPlayerName(), "Player 1");
    ASSERT_TRUE(a.manager.JoinSessionAt(kHostAddress, kNetworkPort));
    EXPECT_STREQ(a.manager.GetPlayerName(), "Player 2");
    ASSERT_TRUE(RunUntil([&] { return a.manager.GetPlayerCount() == 2 && host.manager.GetPlayerCount() == 2; }));
    for (const XNetworkManager* manager : {&host.manager, &a.manager}) {
        EXPECT_EQ(PlayerName(*manager, 0), "Player 1");
        EXPECT_EQ(PlayerName(*manager, 1), "Player 2");
    }
}

TEST_F(NetworkSession, JoinedPlayersAppearEverywhereUnderTheirNames)
{
    EXPECT_TRUE(host.manager.IsHost());
    EXPECT_TRUE(a.manager.IsClient());
    EXPECT_FALSE(a.manager.IsHost());
    ASSERT_EQ(host.objects.GetViewCount(), 2);
    const int aId = a.local.object.GetObjectId();
    const int bId = b.local.object.GetObjectId();
    ASSERT_NE(host.CopyOf(aId), nullptr);
    ASSERT_NE(host.CopyOf(bId), nullptr);
    EXPECT_EQ(host.CopyOf(aId)->name, "FirstJoiner");
    EXPECT_EQ(host.CopyOf(bId)->name, "SecondJoinerWit");

    // Each client gets the host's player and the other client's, never its own.
    ASSERT_TRUE(RunUntil([&] { return a.objects.GetObjectCount() == 2 && b.objects.GetObjectCount() == 2; }));
    EXPECT_NE(a.CopyOf(host.local.object.GetObjectId()), nullptr);
    EXPECT_NE(a.CopyOf(bId), nullptr);
    EXPECT_EQ(a.CopyOf(aId), nullptr);
    EXPECT_EQ(a.CopyOf(bId)->name, "SecondJoinerWit");
}

TEST_F(NetworkSession, PlacementsFollowTheirOwnersWithinTolerance)
{
    a.local.placement.matrix.m[3][0] = 5.0f;
    a.local.placement.matrix.m[3][2] = -7.25f;
    host.local.placement.matrix.m[3][1] = 3.5f;
    const int aId = a.local.object.GetObjectId();
    const int hostId = host.local.object.GetObjectId();
    auto near = [](const XPlacement& p, float x, float y, float z) {
        return std::fabs(p.matrix.m[3][0] - x) < 0.02f && std::fabs(p.matrix.m[3][1] - y) < 0.02f &&
               std::fabs(p.matrix.m[3][2] - z) < 0.02f;
    };
    // By frame 12 (0.6 s): a client's move crosses two hops (queued one frame, sent the next)
    // to reach the other client, which then glides for 0.1 s.
    int frames = 0;
    while (frames < 12 && !(near(host.CopyOf(aId)->placement, 5.0f, 0.0f, -7.25f) && b.CopyOf(aId) &&
                            near(b.CopyOf(aId)->placement, 5.0f, 0.0f, -7.25f) && a.CopyOf(hostId) &&
                            near(a.CopyOf(hostId)->placement, 0.0f, 3.5f, 0.0f))) {
        Frame();
        ++frames;
    }
    EXPECT_LE(frames, 12);
}

TEST_F(NetworkSession, AClientsActionReachesTheOtherClientThroughTheHost)
{
    const int aId = a.local.object.GetObjectId();
    ASSERT_TRUE(RunUntil([&] { return b.CopyOf(aId) != nullptr; }));
    PoolMessage<NetworkMessage_GAME_SWITCHHANDS> hands(NETWORK_MSG_TYPE_GAME_SWITCHHANDS);
    hands->m_typeId = kTypeIdPlayer;
    hands->m_objectId = aId;
    ASSERT_TRUE(a.manager.SendToAll(hands.message, kMessageFlagReliable));
    ASSERT_TRUE(RunUntil([&] { return !b.CopyOf(aId)->actions.empty(); }));
    EXPECT_EQ(host.CopyOf(aId)->actions, (std::vector<std::string>{"hands"}));
    EXPECT_EQ(b.CopyOf(aId)->actions, (std::vector<std::string>{"hands"}));
    EXPECT_TRUE(a.local.actions.empty());
}

TEST_F(NetworkSession, ASilentClientsPlayerLeavesTheHostAndTheOtherClient)
{
    const int aId = a.local.object.GetObjectId();
    ASSERT_TRUE(RunUntil([&] { return b.CopyOf(aId) != nullptr; }));
    a.silent = true;
    const float silence = XNetworkTiming::Get().connectedSilenceMs / 1000.0f;
    ASSERT_TRUE(RunUntil([&] { return host.objects.FindObject(aId) == nullptr; }, silence + 5.0f));
    EXPECT_EQ(host.objects.GetViewCount(), 1);
    EXPECT_EQ(host.host.destroyed, 1);
    ASSERT_TRUE(RunUntil([&] { return b.objects.FindObject(aId) == nullptr; }));
    EXPECT_EQ(b.host.destroyed, 1);
}

// The same stacks on real UDP sockets on the loopback, on ports the system picks: browse,
// join, ready up, start, and the client's player moves on the host.
TEST(SessionOverUdp, BrowseJoinStartAndReplicateOnTheLoopback)
{
    constexpr uint32_t kLoopback = net::MakeIPv4(127, 0, 0, 1);
    ManualNetworkClock clock;
    struct UdpSide : SessionSide {
        UdpSide(ManualNetworkClock& clock, const char* name)
            : SessionSide(net::CreateUdpSocket(), clock, XNetworkTransport::Config{kLoopback, 0}, name)
        {
        }
    } host(clock, "UdpHost"), client(clock, "UdpClient");

    ASSERT_TRUE(host.manager.HostSession(0, 0));
    ASSERT_NE(host.transport.GetPort(), 0);
    host.manager.SetSessionText("Loopback match", "Pier");
    TArray<net::SocketAddressIn> browse;
    browse.Add(net::SocketAddressIn::Make(kLoopback, host.transport.GetPort()));
    client.manager.SetBrowseAddresses(browse);
    ASSERT_TRUE(client.manager.BrowseSessions());

    // Bounded: at most 600 frames of 1 ms real time each.
    auto runUntil = [&](const std::function<bool()>& condition) {
        for (int frame = 0; frame < 600 && !condition(); ++frame) {
            host.manager.Update(kFrame);
            client.manager.Update(kFrame);
            clock.Advance(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    };
    ASSERT_TRUE(runUntil([&] { return client.manager.GetSessionCount() == 1; }));
    char name[XNetworkManager::kTextSize];
    int length = sizeof(name);
    client.manager.GetSessionName(0, name, length);
    EXPECT_STREQ(name, "Loopback match");
    ASSERT_TRUE(client.manager.JoinSession(0));
    ASSERT_TRUE(runUntil([&] { return client.manager.GetPlayerCount() == 2 && client.local.object.GetObjectId() != 0; }));
    client.manager.ToggleReady();
    host.manager.ToggleReady();
    ASSERT_TRUE(runUntil([&] { return client.manager.IsMatchStarted() && host.manager.IsMatchStarted(); }));

    const int id = client.local.object.GetObjectId();
    ASSERT_NE(host.CopyOf(id), nullptr);
    EXPECT_EQ(host.CopyOf(id)->name, "UdpClient");
    client.local.placement.matrix.m[3][0] = 42.0f;
    EXPECT_TRUE(runUntil([&] { return std::fabs(host.CopyOf(id)->placement.matrix.m[3][0] - 42.0f) < 0.02f; }));
}

} // namespace
