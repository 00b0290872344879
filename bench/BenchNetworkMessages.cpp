// Encoding and decoding a mixed stream of network messages. The stream mixes the kinds a match
// sends most: object states, fire and score messages, heartbeats, acknowledgements, statistics,
// options and respawns. The baseline is a plain loop over the same fields held in plain structs:
// a switch on the kind, then each field written into (or read from) the same wire bytes in
// order, bit fields bit by bit, byte fields with the format's own cursor rule, the header
// byte by byte; its bytes are checked against the engine's before the runs. Only the engine's:
// the codecs bound to the members and called one by one, the payload cleared to its full room,
// the room checks. The goal is within 3 times the baseline.

#include "net/NetworkMessages.h"
#include "support/BaselineRatio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The two vectors run in step: message i starts at bytes[offsets[i]] and ends where the next one
// starts, or at the end of bytes for the last.
struct Stream {
    std::vector<std::unique_ptr<NetworkMessage>> messages;
    std::vector<uint8_t> bytes;      // every message encoded, one after another
    std::vector<int> offsets;
};

// Built on the first call and then shared by the benchmarks. They take it before their timed
// loops, so building it is not measured.
Stream& MixedStream()
{
    static Stream stream = [] {
        Stream s;
        // Eight rounds of the eight kinds, with i feeding the fields so that messages of one kind
        // are not all alike.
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
                // This case only sees i = 1, 9, 17 and so on, so the barrel alternates between 1
                // and 9. Both fit the 4 bits PlainEncode gives the field.
                fire->m_barrel = i % 16;
                m.reset(fire);
                break;
            }
            case 2: {
                auto* score = new NetworkMessage_GAME_SCORE;
                for (int k = 0; k < 4; ++k) {
                    score->m_objectIds[k] = k + 1;
                    // Gives -20, -10, 0 and 10, so that the signed fields meet both signs and
                    // zero.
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
                // Runs from -7.5 for i = 5 to 48.5 for i = 61. These halves are exact as floats
                // and as hundredths, so a value read back from the wire encodes to the same bits
                // again.
                stats->m_value = -12.5f + i;
                m.reset(stats);
                break;
            }
            case 6: {
                auto* options = new NetworkMessage_GAME_OPTIONS;
                options->m_options[0] = 3;
                // Needs 8 bits, and the last option has 9 in kOptionWidths. The options not set
                // here keep what the constructor gave them.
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
            // Taken before the insert, while the size of bytes is still the start of this message.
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
    // The spare kMaxMessageSize leaves full room behind the start of the last message too, since
    // the engine clears more of the payload than it finally uses. Messages are packed, so each one
    // overwrites the cleared tail of the one before.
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
            // The size passed is everything left in the stream, not the length of this message.
            // The results go into the very objects that EncodeEngine serializes, and they carry
            // the values those objects were encoded from.
            s.messages[i]->Deserialize(s.bytes.data() + at, static_cast<int>(s.bytes.size()) - at);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

// The fields of every kind in the stream, as a plain program would hold them.
struct PlainMessage {
    // One struct serves every kind, and type tells which fields count. PlainDecode leaves the
    // fields of other kinds as they were.
    uint8_t type = 0, flags = 0;
    int32_t sequence = 0;
    // Length without the header. It comes from the decoded header, and PlainEncode relies on it
    // instead of working it out from the fields.
    int payloadBytes = 0;
    int32_t typeId = 0, objectId = 0, waypoint = 0, unused = 0;
    uint32_t stateLength = 0;
    // Has to hold the longest state in the stream, because the reader copies as many bytes as the
    // wire count says. MixedStream uses 48, so change the two together.
    uint8_t state[48] = {};
    float aim[3] = {};
    bool hand = false;
    uint32_t barrel = 0;
    uint32_t ids[kScoreEntryCount] = {};
    int32_t firstScores[kScoreEntryCount] = {}, secondScores[kScoreEntryCount] = {};
    uint8_t ackFlags = 0;
    int32_t ackSequence = 0;
    float value = 0.0f;
    int32_t options[5] = {};
    bool optionFlags[3] = {};
};

// Largest values 15, 31, 63, 127 and 511. With the three flags after them the options take 34
// bits, so they end in the fifth payload byte.
constexpr unsigned kOptionWidths[5] = {4, 5, 6, 7, 9};

// Bit fields least significant bit first from the cursor; byte fields from the next whole byte,
// the cursor then moving by the format's rule.
struct PlainWriter {
    // The bytes must be zero before the first bit field, since Bits only sets bits and never
    // clears them.
    uint8_t* out;
    uint32_t bit = 0;
    // Fills the current byte from its low end and carries the rest on. With the cursor at bit 6,
    // writing 11 (binary 1011) in 4 bits puts the low 11 into bits 6 and 7, then the remaining 10
    // into bits 0 and 1 of the next byte.
    void Bits(uint64_t value, unsigned width)
    {
        while (width > 0) {
            const unsigned shift = bit & 7, take = std::min(width, 8 - shift);
            out[bit >> 3] |= uint8_t((value & ((1u << take) - 1)) << shift);
            value >>= take;
            bit += take;
            width -= take;
        }
    }
    // Sign and magnitude, not two's complement: the sign goes into the lowest bit and the
    // magnitude above it. In 13 bits -20 becomes 20 * 2 + 1 = 41. The magnitude has width - 1
    // bits, here up to 4095, and higher bits are dropped.
    void Signed(int64_t value, unsigned width)
    {
        const uint64_t magnitude = uint64_t(value < 0 ? -value : value);
        Bits((value < 0 ? 1u : 0u) | ((magnitude & ((uint64_t(1) << (width - 1)) - 1)) << 1), width);
    }
    // The data starts at the next whole byte, but the cursor moves by twice the bits already used
    // in the current byte. In a fire message the cursor stands at 101 after the barrel, so c is 5:
    // the type id goes to bytes 13 to 16 and the cursor to 101 + 32 + 10 = 143. The object id then
    // starts at byte 18, and byte 17 stays zero.
    void Blob(const void* from, uint32_t bytes)
    {
        const uint32_t c = bit & 7;
        std::memcpy(out + (bit + 7) / 8, from, bytes);
        bit += 8 * bytes + 2 * c;
    }
    // A two-byte count, low byte first, then the data. Here the used bits are added once, not
    // twice as in Blob. For an object state the cursor is at 32: the count takes bytes 4 and 5,
    // the 48 data bytes follow from byte 6, and the cursor ends at 32 + 16 + 384 = 432, which is
    // byte 54.
    void VariableBlob(const void* from, uint32_t bytes)
    {
        const uint32_t start = (bit + 7) / 8;
        out[start] = uint8_t(bytes);
        out[start + 1] = uint8_t(bytes >> 8);
        std::memcpy(out + start + 2, from, bytes);
        bit += (bit & 7) + 16 + 8 * bytes;
    }
};

// The mirror of PlainWriter. Each cursor step must equal the writer's, or every later field of the
// message is read from the wrong place.
struct PlainReader {
    const uint8_t* in;
    uint32_t bit = 0;
    uint64_t Bits(unsigned width)
    {
        uint64_t value = 0;
        for (unsigned got = 0; got < width;) {
            const unsigned shift = bit & 7, take = std::min(width - got, 8 - shift);
            // Widened before the shift, so that pieces of a long field land at their place in 64
            // bits. The first piece read is the lowest part of the value.
            value |= uint64_t((in[bit >> 3] >> shift) & ((1u << take) - 1)) << got;
            got += take;
            bit += take;
        }
        return value;
    }
    // Undoes PlainWriter::Signed: 41 has its low bit set and 20 above it, which gives -20.
    int64_t Signed(unsigned width)
    {
        const uint64_t bits = Bits(width);
        const int64_t magnitude = int64_t(bits >> 1);
        return (bits & 1) ? -magnitude : magnitude;
    }
    void Blob(void* to, uint32_t bytes)
    {
        const uint32_t c = bit & 7;
        std::memcpy(to, in + (bit + 7) / 8, bytes);
        bit += 8 * bytes + 2 * c;
    }
    // Returns the count from the wire, and the target must have room for that many bytes.
    uint32_t VariableBlob(void* to)
    {
        const uint32_t start = (bit + 7) / 8;
        const uint32_t bytes = in[start] | (uint32_t(in[start + 1]) << 8);
        std::memcpy(to, in + start + 2, bytes);
        bit += (bit & 7) + 16 + 8 * bytes;
        return bytes;
    }
};

// Returns the length with header, which EncodeBaseline uses to place the next message. The order
// of the fields in each case is the wire order and must match PlainDecode.
int PlainEncode(const PlainMessage& m, uint8_t* out)
{
    const int length = kMessageHeaderSize + m.payloadBytes;
    out[0] = m.type;
    out[1] = uint8_t(length);
    out[2] = uint8_t(length >> 8);
    out[3] = m.flags;
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(uint32_t(m.sequence) >> (8 * i));
    // Needed on each call, as the output buffer is reused: Bits ORs into what is there, and the
    // bytes skipped by Blob must be zero to match the engine's.
    std::memset(out + kMessageHeaderSize, 0, size_t(m.payloadBytes));
    PlainWriter w{out + kMessageHeaderSize};
    switch (m.type) {
    case NETWORK_MSG_TYPE_GAME_OBJECT_STATE:
        w.Blob(&m.typeId, 4);
        w.VariableBlob(m.state, m.stateLength);
        w.Blob(&m.objectId, 4);
        break;
    case NETWORK_MSG_TYPE_GAME_FIRE:
        // The aim ends on a whole byte at bit 96. The five bits after it leave the cursor inside a
        // byte, so the two ids take the alignment path of Blob.
        w.Blob(m.aim, 12);
        w.Bits(m.hand, 1);
        w.Bits(m.barrel, 4);
        w.Blob(&m.typeId, 4);
        w.Blob(&m.objectId, 4);
        break;
    case NETWORK_MSG_TYPE_GAME_SCORE:
        for (int k = 0; k < kScoreEntryCount; ++k) {
            // Each entry is 32 + 13 + 13 = 58 bits, and the next one follows without alignment.
            w.Bits(m.ids[k], 32);
            w.Signed(m.firstScores[k], 13);
            w.Signed(m.secondScores[k], 13);
        }
        break;
    case NETWORK_MSG_TYPE_ACK:
        w.Blob(&m.ackFlags, 1);
        w.Blob(&m.ackSequence, 4);
        break;
    case NETWORK_MSG_TYPE_GAME_PLAYER_STATS:
        // Carried only so that the same four bytes come out again.
        w.Blob(&m.unused, 4);
        w.Blob(&m.objectId, 4);
        // Hundredths, cut towards zero on either side: -7.5 becomes -750. With 18 bits of
        // magnitude the range ends at 2621.43.
        w.Signed(m.value < 0.0f ? -int64_t(100.0f * -m.value) : int64_t(100.0f * m.value), 19);
        break;
    case NETWORK_MSG_TYPE_GAME_OPTIONS:
        for (int k = 0; k < 5; ++k)
            w.Bits(uint32_t(m.options[k]), kOptionWidths[k]);
        for (bool flag : m.optionFlags)
            w.Bits(flag, 1);
        break;
    case NETWORK_MSG_TYPE_GAME_RESPAWN:
        w.Blob(&m.typeId, 4);
        w.Blob(&m.objectId, 4);
        w.Blob(&m.waypoint, 4);
        break;
    // Heartbeats end up here: they are a header with no fields to write.
    default:
        break;
    }
    return length;
}

void PlainDecode(PlainMessage& m, const uint8_t* in)
{
    m.type = in[0];
    // The length on the wire counts the header, so it is taken off here and added back by
    // PlainEncode.
    m.payloadBytes = (in[1] | (in[2] << 8)) - kMessageHeaderSize;
    m.flags = in[3];
    // The upper bytes are widened to unsigned first, so that a top byte of 128 or more is not
    // shifted into the sign bit of an int.
    m.sequence = int32_t(in[4] | (uint32_t(in[5]) << 8) | (uint32_t(in[6]) << 16) | (uint32_t(in[7]) << 24));
    PlainReader r{in + kMessageHeaderSize};
    switch (m.type) {
    case NETWORK_MSG_TYPE_GAME_OBJECT_STATE:
        r.Blob(&m.typeId, 4);
        m.stateLength = r.VariableBlob(m.state);
        r.Blob(&m.objectId, 4);
        break;
    case NETWORK_MSG_TYPE_GAME_FIRE:
        r.Blob(m.aim, 12);
        m.hand = r.Bits(1) != 0;
        m.barrel = uint32_t(r.Bits(4));
        r.Blob(&m.typeId, 4);
        r.Blob(&m.objectId, 4);
        break;
    case NETWORK_MSG_TYPE_GAME_SCORE:
        for (int k = 0; k < kScoreEntryCount; ++k) {
            m.ids[k] = uint32_t(r.Bits(32));
            m.firstScores[k] = int32_t(r.Signed(13));
            m.secondScores[k] = int32_t(r.Signed(13));
        }
        break;
    case NETWORK_MSG_TYPE_ACK:
        r.Blob(&m.ackFlags, 1);
        r.Blob(&m.ackSequence, 4);
        break;
    case NETWORK_MSG_TYPE_GAME_PLAYER_STATS:
        r.Blob(&m.unused, 4);
        r.Blob(&m.objectId, 4);
        m.value = float(r.Signed(19)) / 100.0f;
        break;
    case NETWORK_MSG_TYPE_GAME_OPTIONS:
        for (int k = 0; k < 5; ++k)
            m.options[k] = int32_t(r.Bits(kOptionWidths[k]));
        for (bool& flag : m.optionFlags)
            flag = r.Bits(1) != 0;
        break;
    case NETWORK_MSG_TYPE_GAME_RESPAWN:
        r.Blob(&m.typeId, 4);
        r.Blob(&m.objectId, 4);
        r.Blob(&m.waypoint, 4);
        break;
    default:
        break;
    }
}

// The stream's messages as plain structs, decoded from the engine's bytes; the plain encoding of
// them must give those bytes again.
std::vector<PlainMessage>& PlainStream()
{
    // Checked once, on the first call. Both baselines call this before their timed loops, so
    // neither the check nor the decoding is measured.
    static std::vector<PlainMessage> plain = [] {
        Stream& s = MixedStream();
        std::vector<PlainMessage> messages(s.messages.size());
        std::vector<uint8_t> again(s.bytes.size() + kMaxMessageSize);
        for (size_t i = 0; i < messages.size(); ++i) {
            PlainDecode(messages[i], s.bytes.data() + s.offsets[i]);
            // Written at the same offset as in the stream, so that the two buffers can be compared
            // in place.
            const int length = PlainEncode(messages[i], again.data() + s.offsets[i]);
            const size_t end = i + 1 < s.offsets.size() ? size_t(s.offsets[i + 1]) : s.bytes.size();
            // The length is compared first, so a message that is too short or too long is caught
            // even if its bytes agree as far as they go.
            if (size_t(s.offsets[i]) + size_t(length) != end ||
                std::memcmp(again.data() + s.offsets[i], s.bytes.data() + s.offsets[i], size_t(length)) != 0) {
                std::fprintf(stderr, "the plain encoding of message %zu differs from the engine's\n", i);
                // Stops the whole program, since a baseline that writes other bytes would be no
                // fair measure.
                std::abort();
            }
        }
        return messages;
    }();
    return plain;
}

void EncodeBaseline(benchmark::State& state)
{
    Stream& s = MixedStream();
    std::vector<PlainMessage>& plain = PlainStream();
    std::vector<uint8_t> out(s.bytes.size() + kMaxMessageSize);
    for (auto _ : state) {
        size_t at = 0;
        for (const PlainMessage& m : plain)
            at += size_t(PlainEncode(m, out.data() + at));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counts the same bytes as EncodeEngine, so the two rates can be set side by side.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

void DecodeBaseline(benchmark::State& state)
{
    Stream& s = MixedStream();
    std::vector<PlainMessage>& plain = PlainStream();
    for (auto _ : state) {
        // Decodes over the same structs on each pass. The values do not change, so EncodeBaseline
        // has the same input whichever runs first.
        for (size_t i = 0; i < plain.size(); ++i)
            PlainDecode(plain[i], s.bytes.data() + s.offsets[i]);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

BENCHMARK(EncodeEngine)->Name("encode/engine");
BENCHMARK(EncodeBaseline)->Name("encode/baseline");
BENCHMARK(DecodeEngine)->Name("decode/engine");
BENCHMARK(DecodeBaseline)->Name("decode/baseline");

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
