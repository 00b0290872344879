// Writing and reading the states of 64 players in one frame. Each player carries what a
// networked player replicates: its placement, health, energy, a flag and a counter (1 + 4 + 3 +
// 3 + 22 bytes). The baseline is a plain loop over the same fields of 64 plain structs packing
// them into the same wire bytes (checked byte for byte against the engine's before the runs):
// the flag a byte, the counter four, each float a sign bit and 23 bits of 1/1000ths, the
// placement's thirteen matrix entries into 173 bits, each field at its place known at compile
// time, gathered in three words that are stored whole; and back, loading the same words, the
// nine 11-bit fields through a table of their values (as the engine's reader has) and the others
// by a division. Both keep each value as the last one written or read (what a dirty test
// compares) and the read tests whether the flag and the floats changed. Only the engine's: the
// variables' list and kinds, their bound members, the room checks, the notices of changes.

#include "net/XDistributedObject.h"
#include "support/BaselineRatio.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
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

// A player's fields as a plain loop holds them, beside their last values.
struct PlainPlayer {
    bool alive = true;
    int32_t frags = 0;
    float health = 0.0f, energy = 0.0f;
    Mat4 matrix;
    bool lastAlive = true;
    int32_t lastFrags = 0;
    float lastHealth = 0.0f, lastEnergy = 0.0f;
    Mat4 lastMatrix;
};

// The placement's fields in wire order: the entry, its width in bits and its scale, and where
// its bits start (the widths summed before it).
struct PlainField {
    int row, column;
    unsigned width;
    float scale;
    unsigned offset = 0;
};
constexpr auto kPlainPlacement = [] {
    std::array<PlainField, 13> fields = {{
        {0, 0, 11, 1000.0f}, {0, 1, 11, 1000.0f}, {0, 2, 11, 1000.0f}, {1, 0, 11, 1000.0f}, {1, 1, 11, 1000.0f},
        {1, 2, 11, 1000.0f}, {2, 0, 11, 1000.0f}, {2, 1, 11, 1000.0f}, {2, 2, 11, 1000.0f}, {3, 0, 23, 100.0f},
        {3, 1, 23, 100.0f},  {3, 2, 23, 100.0f},  {3, 3, 5, 10.0f},
    }};
    unsigned offset = 0;
    for (PlainField& f : fields) {
        f.offset = offset;
        offset += f.width;
    }
    return fields;
}();
constexpr size_t kPlainUnitFields = 9;  // the first nine: 11 bits at 1000ths

uint64_t PlainSigned(float value, float scale, unsigned width)
{
    const uint64_t magnitude = uint64_t(int64_t(scale * std::fabs(value))) & ((uint64_t(1) << (width - 1)) - 1);
    return (value < 0.0f ? 1u : 0u) | (magnitude << 1);
}

float PlainValue(uint64_t bits, float scale)
{
    const float value = float(int64_t(bits >> 1)) / scale;
    return (bits & 1) ? -value : value;
}

// The value of each 11-bit field at 1000ths by its bits, as the engine's reader keeps one.
const std::array<float, 2048> kPlainUnitValues = [] {
    std::array<float, 2048> values{};
    for (uint32_t bits = 0; bits < values.size(); ++bits)
        values[bits] = PlainValue(bits, 1000.0f);
    return values;
}();

// The 173 bits gathered in three words, each field at its place known at compile time, and
// the words stored whole.
template <size_t I>
void PlainPut(uint64_t (&words)[3], const Mat4& matrix)
{
    constexpr PlainField f = kPlainPlacement[I];
    constexpr unsigned word = f.offset / 64, shift = f.offset % 64;
    const uint64_t bits = PlainSigned(matrix.m[f.row][f.column], f.scale, f.width);
    words[word] |= bits << shift;
    if constexpr (shift + f.width > 64)
        words[word + 1] |= bits >> (64 - shift);
}

template <size_t I>
uint64_t PlainBits(const uint64_t (&words)[3])
{
    constexpr PlainField f = kPlainPlacement[I];
    constexpr unsigned word = f.offset / 64, shift = f.offset % 64;
    uint64_t bits = words[word] >> shift;
    if constexpr (shift + f.width > 64)
        bits |= words[word + 1] << (64 - shift);
    return bits & ((uint64_t(1) << f.width) - 1);
}

template <size_t I>
void PlainGet(const uint64_t (&words)[3], Mat4& matrix)
{
    constexpr PlainField f = kPlainPlacement[I];
    const uint64_t bits = PlainBits<I>(words);
    if constexpr (I < kPlainUnitFields)
        matrix.m[f.row][f.column] = kPlainUnitValues[bits];
    else
        matrix.m[f.row][f.column] = PlainValue(bits, f.scale);
}

// Little-endian stores and loads of a whole word's low 'bytes' bytes.
template <class T>
void Store(uint8_t* out, T value, size_t bytes = sizeof(T))
{
    std::memcpy(out, &value, bytes);
}
template <class T>
T Load(const uint8_t* in, size_t bytes = sizeof(T))
{
    T value = 0;
    std::memcpy(&value, in, bytes);
    return value;
}

void PlainWrite(PlainPlayer& p, uint8_t* out)
{
    out[0] = p.alive ? 1 : 0;
    Store(out + 1, uint32_t(p.frags));
    // Health and energy, 24 bits each, in six bytes: four and two.
    const uint64_t floats = PlainSigned(p.health, 1000.0f, 24) | (PlainSigned(p.energy, 1000.0f, 24) << 24);
    Store(out + 5, uint32_t(floats));
    Store(out + 9, uint16_t(floats >> 32));
    uint64_t words[3] = {};
    [&]<size_t... I>(std::index_sequence<I...>) { (PlainPut<I>(words, p.matrix), ...); }(std::make_index_sequence<13>());
    uint8_t* placement = out + 11;
    Store(placement, words[0]);
    Store(placement + 8, words[1]);
    Store(placement + 16, uint32_t(words[2]));
    Store(placement + 20, uint16_t(words[2] >> 32));
    p.lastAlive = p.alive;
    p.lastFrags = p.frags;
    p.lastHealth = p.health;
    p.lastEnergy = p.energy;
    p.lastMatrix = p.matrix;
}

int PlainRead(PlainPlayer& p, const uint8_t* in)
{
    int changes = 0;
    p.alive = (in[0] & 1) != 0;
    changes += p.alive != p.lastAlive;
    p.frags = int32_t(Load<uint32_t>(in + 1));
    const uint64_t floats = Load<uint32_t>(in + 5) | (uint64_t(Load<uint16_t>(in + 9)) << 32);
    p.health = PlainValue(floats & 0xFFFFFF, 1000.0f);
    p.energy = PlainValue(floats >> 24, 1000.0f);
    changes += std::fabs(p.health - p.lastHealth) > 0.000001f;
    changes += std::fabs(p.energy - p.lastEnergy) > 0.000001f;
    const uint8_t* placement = in + 11;
    const uint64_t words[3] = {Load<uint64_t>(placement), Load<uint64_t>(placement + 8),
                               Load<uint32_t>(placement + 16) | (uint64_t(Load<uint16_t>(placement + 20)) << 32)};
    [&]<size_t... I>(std::index_sequence<I...>) { (PlainGet<I>(words, p.matrix), ...); }(std::make_index_sequence<13>());
    p.lastAlive = p.alive;
    p.lastFrags = p.frags;
    p.lastHealth = p.health;
    p.lastEnergy = p.energy;
    p.lastMatrix = p.matrix;
    return changes;
}

// The copies land half a state's room away from the states modulo 4 KB: a copy whose loads
// share their address's low 12 bits with the stores just before waits on them (a false
// dependency), and where the heap happened to put a buffer allocated per run made the baseline
// swing between about 0.2 and 0.7 us.
constexpr size_t kCopyOffset = kStateCapacity / 2;

struct Frame {
    std::vector<std::unique_ptr<Player>> players;
    std::vector<PlainPlayer> plain;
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
        plain.resize(kPlayers);
        for (int i = 0; i < kPlayers; ++i) {
            const Player& from = *players[size_t(i)];
            PlainPlayer& to = plain[size_t(i)];
            to.alive = from.alive;
            to.frags = from.frags;
            to.health = from.health;
            to.energy = from.energy;
            to.matrix = from.placement.matrix;
            // The plain loop must give the engine's bytes, and read them back to its values.
            PlainWrite(to, &copies[size_t(i) * kStateCapacity]);
            if (std::memcmp(&copies[size_t(i) * kStateCapacity], &states[size_t(i) * kStateCapacity], size_t(stateSize)) != 0 ||
                stateSize != 33) {
                std::fprintf(stderr, "the plain packing differs from the engine's\n");
                std::abort();
            }
            PlainPlayer back = to;
            PlainRead(back, &copies[size_t(i) * kStateCapacity]);
            Player& engine = *players[size_t(i)];
            engine.object.ReadState(&states[size_t(i) * kStateCapacity], stateSize);
            if (back.alive != engine.alive || back.frags != engine.frags || back.health != engine.health ||
                back.energy != engine.energy || std::memcmp(&back.matrix, &engine.placement.matrix, sizeof(Mat4)) != 0) {
                std::fprintf(stderr, "the plain reading differs from the engine's\n");
                std::abort();
            }
        }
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

void WriteBaseline(benchmark::State& state)
{
    Frame& f = TheFrame();
    for (auto _ : state) {
        for (int i = 0; i < kPlayers; ++i)
            PlainWrite(f.plain[size_t(i)], &f.copies[size_t(i) * kStateCapacity]);
        benchmark::DoNotOptimize(f.copies);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlayers * f.stateSize);
}

void ReadBaseline(benchmark::State& state)
{
    Frame& f = TheFrame();
    for (auto _ : state) {
        int changes = 0;
        for (int i = 0; i < kPlayers; ++i)
            changes += PlainRead(f.plain[size_t(i)], &f.copies[size_t(i) * kStateCapacity]);
        benchmark::DoNotOptimize(changes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlayers * f.stateSize);
}

BENCHMARK(WriteEngine)->Name("write/engine");
BENCHMARK(WriteBaseline)->Name("write/baseline");
BENCHMARK(ReadEngine)->Name("read/engine");
BENCHMARK(ReadBaseline)->Name("read/baseline");

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
