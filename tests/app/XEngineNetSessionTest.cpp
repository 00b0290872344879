// The run options' "join" session on the in-memory network, against a session that answers
// every browse but never a JOIN: the join times out, the joiner browses again, and a host that
// answers joins it, whether it answered the first browse or came up only while the joiner
// waited on the silent one.

#include "app/XEngineNetSession.h"
#include "net/XConnectionManager.h"
#include "net/XNetworkTiming.h"
#include "support/InMemoryNetwork.h"
#include "support/ManualNetworkClock.h"
#include "support/SessionSide.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr float kFrame = 0.05f;
constexpr uint32_t kHostAddress = net::MakeIPv4(127, 0, 0, 1);
constexpr uint32_t kSilentAddress = net::MakeIPv4(127, 0, 0, 2);
constexpr uint32_t kJoinerAddress = net::MakeIPv4(127, 0, 0, 3);

struct Side : SessionSide {
    Side(InMemoryNetwork& network, ManualNetworkClock& clock, uint32_t address, const char* name)
        : SessionSide(network.CreateSocket(), clock, XNetworkTransport::Config{address, kNetworkPort}, name)
    {
    }
};

class JoinAgain : public ::testing::Test {
protected:
    void SetUp() override
    {
        // It hosts and answers browses, but its connections never hear a JOIN.
        ASSERT_TRUE(silent.manager.HostSession(0, 0));
        silent.transport.RemoveListener(silent.manager.GetConnectionManager());
        TArray<net::SocketAddressIn> browse;
        browse.Add(net::SocketAddressIn::Make(kSilentAddress, kNetworkPort));
        browse.Add(net::SocketAddressIn::Make(kHostAddress, kNetworkPort));
        joiner.manager.SetBrowseAddresses(browse);
        session.SetMode(XEngineNetSession::MODE_JOIN);
    }

    void Frame()
    {
        for (Side* side : {&silent, &host})
            side->manager.Update(kFrame);
        joiner.manager.Update(kFrame);
        session.Update(joiner.manager);
        clock.Advance(kFrame);
        network.Step();
    }
    bool RunUntil(const std::function<bool()>& condition, float seconds)
    {
        for (float t = 0; t < seconds; t += kFrame) {
            if (condition())
                return true;
            Frame();
        }
        return condition();
    }

    // The address of the session the joiner joins or joined; nothing else when none.
    std::string Joined() const
    {
        const XConnectionManager* connections = joiner.manager.GetConnectionManager();
        const XNetworkConnection* host =
            connections && joiner.manager.HasHostConnection() ? connections->GetConnection(joiner.manager.GetHostConnection()) : nullptr;
        net::SocketAddressIn address{};
        if (!host || !joiner.transport.GetAddress(host->GetAddressId(), address))
            return "";
        return address.GetHostAddress() == kHostAddress ? "host" : address.GetHostAddress() == kSilentAddress ? "silent" : "?";
    }
    bool InTheHostsLobby() const
    {
        return joiner.manager.GetStatus() == XNetworkManager::STATUS_LOBBY && Joined() == "host" &&
               host.manager.GetPlayerCount() == 2;
    }

    InMemoryNetwork network{5};
    ManualNetworkClock clock;
    Side host{network, clock, kHostAddress, "Host"};
    Side silent{network, clock, kSilentAddress, "Silent"};
    Side joiner{network, clock, kJoinerAddress, "Joiner"};
    XEngineNetSession session;
    // Past a handshake's silence, with room for the browse after it.
    const float timeout = XNetworkTiming::Get().handshakeSilenceMs / 1000.0f + 5.0f;
};

// The real host comes up only once the joiner is waiting on the silent session, so the sessions
// found before the join hold the silent one alone: the joiner must ask again to find the host.
TEST_F(JoinAgain, AHostThatCameUpWhileTheJoinerWaitedOnASilentSessionIsJoinedAfterTheTimeout)
{
    ASSERT_TRUE(RunUntil([&] { return Joined() == "silent"; }, 5.0f));
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    EXPECT_TRUE(RunUntil([&] { return InTheHostsLobby(); }, 2 * timeout)) << "joined: " << Joined();
}

// Both answer the first browse; the silent one is listed first and joined first. After its
// timeout the joiner takes the host, and does not join the silent one again while the host
// answers.
TEST_F(JoinAgain, AfterASilentSessionLetTheJoinTimeOutTheJoinerPrefersTheHostThatAnswered)
{
    ASSERT_TRUE(host.manager.HostSession(0, 0));
    ASSERT_TRUE(RunUntil([&] { return Joined() == "silent"; }, 5.0f));
    EXPECT_TRUE(RunUntil([&] { return InTheHostsLobby(); }, timeout)) << "joined: " << Joined();
}

// With nobody else answering, the joiner keeps trying the silent session: it may only have been
// busy.
TEST_F(JoinAgain, WithNoOtherSessionTheJoinerTriesTheSilentOneAgain)
{
    ASSERT_TRUE(RunUntil([&] { return Joined() == "silent"; }, 5.0f));
    ASSERT_TRUE(RunUntil([&] { return Joined() == ""; }, timeout)) << "the join never timed out";
    EXPECT_TRUE(RunUntil([&] { return Joined() == "silent"; }, 5.0f));
}

} // namespace
