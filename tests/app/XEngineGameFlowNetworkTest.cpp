// The game manager's sends through the engine's flow host while the engine hosts a LAN session:
// the game state and the options reach a joined client over the network manager; a client
// engine (not the host) sends no game state.

#include "app/XEngineGameFlowHost.h"
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "net/INetworkListener_Game.h"
#include "net/NetworkMessages.h"
#include "net/XNetworkTransport.h"
#include "support/InMemoryNetwork.h"
#include "support/ManualNetworkClock.h"
#include "support/SessionSide.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Runs a hosting and a joining peer over one in-memory network, stepped by hand in fixed slices of
// simulated time. SetUp completes the join before it gives the game manager its flow host, and
// each test then points g_pNetworkMgr at one of the two session managers, which makes the engine
// act as host or as client. What a peer hears collects in its listener's lists, and the tests read
// those after running frames.
constexpr float kFrame = 0.05f;
constexpr uint32_t kHostAddress = net::MakeIPv4(127, 0, 0, 1);

// Hands the objects' messages on and keeps the game state values heard.
struct HearingListener final : SessionListener {
    using SessionListener::SessionListener;
    bool OnNetworkMessage(NetworkMessage* message, int sender) override
    {
        // The type is noted before the branch, so Heard also finds messages that go on to the
        // objects, such as the options.
        types.push_back(message->GetType());
        if (message->GetType() == NETWORK_MSG_TYPE_GAME_STATE)
            states.push_back(int(static_cast<NetworkMessage_GAME_STATE*>(message)->m_state));
        else
            objects.HandleMessage(*message, sender);
        return false;
    }
    std::vector<int> types;
    std::vector<int> states;
};

struct Peer : SessionSide {
    Peer(InMemoryNetwork& network, ManualNetworkClock& clock, uint32_t address, const char* name)
        : SessionSide(network.CreateSocket(), clock, XNetworkTransport::Config{address, kNetworkPort}, name),
          hearing(objects)
    {
        // hearing is built after the SessionSide base, whose objects it needs, so the manager can
        // only be given it here in the body.
        manager.SetListener(&hearing);
    }
    ~Peer() { manager.Stop(); }   // before the listener it was given goes
    HearingListener hearing;
};

class EngineHostsASession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hosting.manager.HostSession(0, 0));
        ASSERT_TRUE(hosting.objects.AddObject(&hosting.local.object));
        ASSERT_TRUE(joining.manager.JoinSessionAt(kHostAddress, kNetworkPort));
        ASSERT_TRUE(RunUntil([&] { return joining.manager.IsSessionActive(); }));
        // An active session is not enough: the joiner's own object must also have its id, and 0
        // means it has none yet.
        ASSERT_TRUE(RunUntil([&] { return joining.local.object.GetObjectId() != 0; }));
        m_saved = g_pNetworkMgr;
        game.SetFlowHost(&flow);
    }
    void TearDown() override
    {
        game.SetFlowHost(nullptr);
        g_pNetworkMgr = m_saved;
    }
    void Frame()
    {
        // Both peers update at the same clock time; the clock and the network move on only
        // afterwards.
        for (Peer* peer : {&hosting, &joining})
            peer->manager.Update(kFrame);
        clock.Advance(kFrame);
        network.Step();
    }
    bool RunUntil(const std::function<bool()>& condition, float seconds = 10.0f)
    {
        // The seconds are simulated: 2.0 at 0.05 a frame is about 40 frames. The condition is
        // tested before each frame and once more after the last.
        for (float t = 0; t < seconds; t += kFrame) {
            if (condition())
                return true;
            Frame();
        }
        return condition();
    }

    // The peers are built on the network and the clock, so these two are declared first and
    // destroyed last.
    InMemoryNetwork network{5};
    ManualNetworkClock clock;
    Peer hosting{network, clock, kHostAddress, "Hosting"};
    Peer joining{network, clock, net::MakeIPv4(127, 0, 0, 2), "Joining"};
    XEngineWin32 engine;
    XEngineGameFlowHost flow{engine};
    XGameMgrWin32 game;

private:
    XNetworkManager* m_saved = nullptr;
};

bool Heard(const HearingListener& listener, int type)
{
    for (int heard : listener.types)
        if (heard == type)
            return true;
    return false;
}

}  // namespace

TEST_F(EngineHostsASession, TheHostsGameStateAndOptionsReachTheClient)
{
    g_pNetworkMgr = &hosting.manager;
    ASSERT_TRUE(flow.IsNetworkHost());
    game.SetGameState(XGameMgr::STATE_PLAYING);
    EXPECT_TRUE(game.SendGameOptions());
    ASSERT_TRUE(RunUntil([&] { return !joining.hearing.states.empty(); }, 2.0f));
    // Comparing the whole list also catches a state that arrived twice or a different one ahead of
    // it.
    EXPECT_EQ(joining.hearing.states, std::vector<int>{XGameMgr::STATE_PLAYING});
    ASSERT_TRUE(RunUntil([&] { return Heard(joining.hearing, NETWORK_MSG_TYPE_GAME_OPTIONS); }, 2.0f));
}

TEST_F(EngineHostsASession, AClientEngineSendsNoGameState)
{
    g_pNetworkMgr = &joining.manager;
    EXPECT_FALSE(flow.IsNetworkHost());
    // The client does have a connection to the host, so the silence checked below is not for want
    // of a link.
    EXPECT_GT(flow.GetHostConnection(), 0);
    game.SetGameState(XGameMgr::STATE_PLAYING);
    // Absence gives no condition to wait for, so a fixed 20 frames, one simulated second, are run
    // instead.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(hosting.hearing.states.empty());
}
