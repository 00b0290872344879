// Encoding and decoding a mixed stream of network messages against a plain copy of the same
// bytes. The stream mixes the kinds a match sends most: object states, fire and score
// messages, heartbeats, acknowledgements and statistics.

#include "net/NetworkMessages.h"
#include "support/BaselineRatio.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Stream {
    std::vector<std::unique_ptr<NetworkMessage>> messages;
    std::vector<uint8_t> bytes;      // every message encoded, one after another
    std::vector<int> offsets;
};

Stream& MixedStream()
{
    static Stream stream = [] {
        Stream s;
        for (int i = 0; i < 64; ++i) {
            std::unique_ptr<NetworkMessage> m;
            switch (i % 8) {
            case 0: {
                auto* state = new NetworkMessage_GAMEOBJECTSTATE;
                state->m_typeId = 155;
                state->m_objectId = i;
                state->m_stateLength = 48;
                std::memset(state->m_state, i, 48);
                m.reset(state);
                break;
            }
            case 1: {
                auto* fire = new NetworkMessage_GAME_FIRE;
                fire->m_aim = Vec3(1.5f * i, -2.0f, 3.25f);
                fire->m_hand = i & 1;
                fire->m_barrel = i % 16;
                m.reset(fire);
                break;
            }
            case 2: {
                auto* score = new NetworkMessage_GAME_SCORE;
                for (int k = 0; k < 4; ++k) {
                    score->m_objectIds[k] = k + 1;
                    score->m_firstScores[k] = 10 * k - 20;
                    score->m_secondScores[k] = 7 * k;
                }
                m.reset(score);
                break;
            }
            case 3: m.reset(new NetworkMessage_HEARTBEAT); break;
            case 4: {
                auto* ack = new NetworkMessage_ACK;
                ack->m_ackFlags = 1;
                ack->m_ackSequence = i;
                m.reset(ack);
                break;
            }
            case 5: {
                auto* stats = new NetworkMessage_GAME_PLAYER_STATS;
                stats->m_value = -12.5f + i;
                m.reset(stats);
                break;
            }
            case 6: {
                auto* options = new NetworkMessage_GAME_OPTIONS;
                options->m_options[0] = 3;
                options->m_options[4] = 200;
                options->m_flags[1] = true;
                m.reset(options);
                break;
            }
            default: {
                auto* respawn = new NetworkMessage_GAME_RESPAWN;
                respawn->m_waypoint = i;
                m.reset(respawn);
                break;
            }
            }
            m->SetFlags(i & 1);
            m->SetSequence(i);
            uint8_t buffer[kMaxMessageSize];
            int length = 0;
            m->Serialize(buffer, length);
            s.offsets.push_back(static_cast<int>(s.bytes.size()));
            s.bytes.insert(s.bytes.end(), buffer, buffer + length);
            s.messages.push_back(std::move(m));
        }
        return s;
    }();
    return stream;
}

void EncodeEngine(benchmark::State& state)
{
    Stream& s = MixedStream();
    std::vector<uint8_t> out(s.bytes.size() + kMaxMessageSize);
    for (auto _ : state) {
        size_t at = 0;
        for (auto& m : s.messages) {
            int length = 0;
            m->Serialize(out.data() + at, length);
            at += static_cast<size_t>(length);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

void DecodeEngine(benchmark::State& state)
{
    Stream& s = MixedStream();
    for (auto _ : state) {
        for (size_t i = 0; i < s.messages.size(); ++i) {
            const int at = s.offsets[i];
            s.messages[i]->Deserialize(s.bytes.data() + at, static_cast<int>(s.bytes.size()) - at);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

// The baseline for both directions: the same bytes, message by message, with memcpy.
void CopyBaseline(benchmark::State& state)
{
    Stream& s = MixedStream();
    std::vector<uint8_t> out(s.bytes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < s.offsets.size(); ++i) {
            const size_t at = static_cast<size_t>(s.offsets[i]);
            const size_t end = i + 1 < s.offsets.size() ? static_cast<size_t>(s.offsets[i + 1]) : s.bytes.size();
            std::memcpy(out.data() + at, s.bytes.data() + at, end - at);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

BENCHMARK(EncodeEngine)->Name("encode/engine");
BENCHMARK(CopyBaseline)->Name("encode/baseline");
BENCHMARK(DecodeEngine)->Name("decode/engine");
BENCHMARK(CopyBaseline)->Name("decode/baseline");

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
