// A hosting peer's network frame during a flood of JOINs from new addresses, 2,000 a second at
// 60 frames a second, against the same host's frame without the flood. Each frame takes the
// datagrams that arrived, updates the connections and sends what they owe. The counter
// "frames_per_second" is the rate the network part alone would allow; the ratio says how
// much the flood costs a frame.

#include "net/NetworkMessages.h"
#include "net/NetworkPacket.h"
#include "net/XConnectionManager.h"
#include "net/XMessageManager.h"
#include "support/BaselineRatio.h"
#include "support/InMemoryNetwork.h"
#include "support/ManualNetworkClock.h"

#include <cstdint>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kJoinsPerSecond = 2000;
constexpr uint32_t kHostAddress = net::MakeIPv4(127, 0, 0, 1);

// One JOIN in a datagram of the protocol, as a joining peer sends it.
std::vector<uint8_t> JoinDatagram()
{
    NetworkMessage_JOIN join;
    join.m_request = 1;
    join.SetPlayerName("Flood");
    uint8_t message[kMaxMessageSize];
    int length = 0;
    join.Serialize(message, length);
    std::vector<uint8_t> datagram(kPacketHeaderSize, 0);
    datagram[0] = kPacketMarker;
    datagram.insert(datagram.end(), message, message + length);
    datagram[1] = uint8_t(datagram.size());
    datagram[2] = uint8_t(datagram.size() >> 8);
    datagram[kPacketCountOffset] = 1;
    return datagram;
}

void HostFrames(benchmark::State& state, bool flood)
{
    InMemoryNetwork network;
    XMessageManager pool;
    ManualNetworkClock clock;
    XNetworkTransport transport(network.CreateSocket(), clock, pool, XNetworkTransport::Config{kHostAddress, kNetworkPort});
    XConnectionManager manager(transport);
    transport.Open();
    manager.Start();
    manager.Host();
    const std::vector<uint8_t> datagram = JoinDatagram();
    const net::SocketAddressIn to = net::SocketAddressIn::Make(kHostAddress, kNetworkPort);
    uint32_t next = 0;
    double owed = 0.0;
    for (auto _ : state) {
        if (flood) {
            // Every JOIN from an address the host has not seen.
            for (owed += kJoinsPerSecond * kFrame; owed >= 1.0; owed -= 1.0, ++next)
                network.Inject(net::SocketAddressIn::Make(0x0A000000u + next, uint16_t(1024 + next % 60000)), to,
                               datagram);
        }
        manager.Update(kFrame);
        transport.Update();
        clock.Advance(kFrame);
        network.Step();
        while (manager.PopLostConnection() != 0) {
        }
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["connections"] = double(manager.GetConnectionCount());
}

const bool kRegistered = [] {
    // 30 s of frames: long past the 5 s a handshake may wait, so the table has reached its size.
    benchmark::RegisterBenchmark("host_frame_join_flood/engine", HostFrames, true)->Iterations(1800);
    benchmark::RegisterBenchmark("host_frame_join_flood/baseline", HostFrames, false)->Iterations(1800);
    return true;
}();

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
