// Writing and reading the states of 64 players in one frame against a plain copy of the same
// bytes. Each player carries what a networked player replicates: its placement, health,
// energy, a flag and a counter (1 + 4 + 3 + 3 + 22 bytes).

#include "net/XDistributedObject.h"
#include "support/BaselineRatio.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kPlayers = 64;
constexpr int kStateCapacity = 1024;

struct Player {
    explicit Player(int i)
    {
        placement.matrix.m[3][0] = 10.0f + i;
        placement.matrix.m[3][2] = -3.5f * i;
        health = 100.0f - i;
        energy = 0.5f * i;
        frags = i;
        object.AddBoolVariable(&alive);
        object.AddIntegerVariable(&frags);
        object.AddFloatVariable(&health);
        object.AddFloatVariable(&energy);
        object.AddPlacementVariable(&placement);
    }
    bool alive = true;
    int32_t frags = 0;
    float health = 0.0f;
    float energy = 0.0f;
    XPlacement placement;
    XDistributedObject object;
};

// The copies land half a state's room away from the states modulo 4 KB: a copy whose loads
// share their address's low 12 bits with the stores just before waits on them (a false
// dependency), and where the heap happened to put a buffer allocated per run made the baseline
// swing between about 0.2 and 0.7 us.
constexpr size_t kCopyOffset = kStateCapacity / 2;

struct Frame {
    std::vector<std::unique_ptr<Player>> players;
    std::vector<uint8_t> states;  // kStateCapacity a player
    std::vector<uint8_t> copyRoom;
    uint8_t* copies = nullptr;    // kStateCapacity a player, kCopyOffset from the states
    int stateSize = 0;
    Frame()
    {
        for (int i = 0; i < kPlayers; ++i)
            players.push_back(std::make_unique<Player>(i));
        states.resize(size_t(kPlayers) * kStateCapacity);
        copyRoom.resize(states.size() + 4096);
        const uintptr_t statesAt = reinterpret_cast<uintptr_t>(states.data()) % 4096;
        const uintptr_t roomAt = reinterpret_cast<uintptr_t>(copyRoom.data()) % 4096;
        copies = copyRoom.data() + (statesAt + kCopyOffset + 4096 - roomAt) % 4096;
        stateSize = players[0]->object.GetStateSize();
        for (int i = 0; i < kPlayers; ++i)
            players[size_t(i)]->object.WriteState(&states[size_t(i) * kStateCapacity], kStateCapacity);
    }
};

Frame& TheFrame()
{
    static Frame frame;
    return frame;
}

void WriteEngine(benchmark::State& state)
{
    Frame& f = TheFrame();
    for (auto _ : state) {
        for (int i = 0; i < kPlayers; ++i)
            f.players[size_t(i)]->object.WriteState(&f.states[size_t(i) * kStateCapacity], kStateCapacity);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlayers * f.stateSize);
}

void ReadEngine(benchmark::State& state)
{
    Frame& f = TheFrame();
    for (auto _ : state) {
        for (int i = 0; i < kPlayers; ++i)
            f.players[size_t(i)]->object.ReadState(&f.states[size_t(i) * kStateCapacity], f.stateSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlayers * f.stateSize);
}

// The baseline for both directions: each player's state bytes copied with memcpy.
void CopyBaseline(benchmark::State& state)
{
    Frame& f = TheFrame();
    for (auto _ : state) {
        for (int i = 0; i < kPlayers; ++i)
            std::memcpy(&f.copies[size_t(i) * kStateCapacity], &f.states[size_t(i) * kStateCapacity], size_t(f.stateSize));
        benchmark::DoNotOptimize(f.copies);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlayers * f.stateSize);
}

BENCHMARK(WriteEngine)->Name("write/engine");
BENCHMARK(CopyBaseline)->Name("write/baseline");
BENCHMARK(ReadEngine)->Name("read/engine");
BENCHMARK(CopyBaseline)->Name("read/baseline");

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
