#pragma once
// The bytes of the four packed carriers (PackedVariables.h) written and read directly, for the
// replicated variables that write and read them for every object every state: the same bits
// as the carriers' codecs give, without a codec call per field. A bool is 1 byte (bit 0), an
// integer 4 (32 bits unsigned), a float 3 (-8000 to 8000, 3 decimals: a sign bit and 23 bits of
// magnitude), a placement 22 (the 173 bits of CPlacementPacked's thirteen fields, in its order).
// The callers check the room; nothing here reads or writes past the field's bytes.

#include "core/XMatrix.h"
#include "net/CVarCodec.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace packed {

constexpr int kBoolBytes = 1;
constexpr int kIntegerBytes = 4;
constexpr int kFloatBytes = 3;
constexpr int kPlacementBytes = 22;

// A signed fixed-point field: the sign, then the magnitude's low width - 1 bits.
inline uint64_t SignedBits(float value, float scale, unsigned width)
{
    const float scaled = scale * std::fabs(value);
    // Below 2^63 the truncation is the (signed, single-instruction) conversion itself; larger
    // values and NaN take the codecs' own rule.
    const uint64_t magnitude = scaled < 9223372036854775808.0f ? static_cast<uint64_t>(static_cast<int64_t>(scaled))
                                                               : TruncatedMagnitude(scaled);
    return (value < 0.0f ? 1u : 0u) | ((magnitude & ((uint64_t(1) << (width - 1)) - 1)) << 1);
}

inline float SignedValue(uint64_t bits, float scale)
{
    // Under 2^63: the signed conversion is exact and one instruction.
    const float value = static_cast<float>(static_cast<int64_t>(bits >> 1)) / scale;
    return (bits & 1) ? -value : value;
}

inline void WriteBool(uint8_t* out, bool value)
{
    out[0] = value ? 1 : 0;
}
inline bool ReadBool(const uint8_t* in)
{
    return (in[0] & 1) != 0;
}

inline void WriteInteger(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline uint32_t ReadInteger(const uint8_t* in)
{
    return in[0] | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

inline void WriteFloat(uint8_t* out, float value)
{
    const uint64_t bits = SignedBits(value, 1000.0f, 24);
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}
inline float ReadFloat(const uint8_t* in)
{
    return SignedValue(in[0] | (uint64_t(in[1]) << 8) | (uint64_t(in[2]) << 16), 1000.0f);
}

// The thirteen placement fields: where each starts, its width and scale.
struct PlacementField {
    int row, column;
    unsigned offset, width;
    float scale;
};
inline constexpr PlacementField kPlacementFields[13] = {
    {0, 0, 0, 11, 1000.0f},  {0, 1, 11, 11, 1000.0f}, {0, 2, 22, 11, 1000.0f}, {1, 0, 33, 11, 1000.0f},
    {1, 1, 44, 11, 1000.0f}, {1, 2, 55, 11, 1000.0f}, {2, 0, 66, 11, 1000.0f}, {2, 1, 77, 11, 1000.0f},
    {2, 2, 88, 11, 1000.0f}, {3, 0, 99, 23, 100.0f},  {3, 1, 122, 23, 100.0f}, {3, 2, 145, 23, 100.0f},
    {3, 3, 168, 5, 10.0f},
};

// The 173 bits are gathered in three words in registers, so no field waits on the store of
// the one before; the fields are unrolled, each with its constant place.
template <size_t I>
inline void PutPlacementField(uint64_t (&words)[3], const Mat4& matrix)
{
    constexpr PlacementField f = kPlacementFields[I];
    constexpr unsigned word = f.offset >> 6, shift = f.offset & 63;
    const uint64_t bits = SignedBits(matrix.m[f.row][f.column], f.scale, f.width);
    words[word] |= bits << shift;
    if constexpr (shift + f.width > 64)
        words[word + 1] |= bits >> (64 - shift);
}

// Field I's raw bits.
template <size_t I>
inline uint64_t PlacementFieldBits(const uint64_t (&words)[3])
{
    constexpr PlacementField f = kPlacementFields[I];
    constexpr unsigned word = f.offset >> 6, shift = f.offset & 63;
    uint64_t bits = words[word] >> shift;
    if constexpr (shift + f.width > 64)
        bits |= words[word + 1] << (64 - shift);
    return bits & ((uint64_t(1) << f.width) - 1);
}

inline void WordsToBytes(const uint64_t (&words)[3], uint8_t* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, words, kPlacementBytes);
    } else {
        for (int i = 0; i < kPlacementBytes; ++i)
            out[i] = static_cast<uint8_t>(words[i >> 3] >> (8 * (i & 7)));
    }
}

inline void BytesToWords(const uint8_t* in, uint64_t (&words)[3])
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(words, in, kPlacementBytes);
    } else {
        for (int i = 0; i < kPlacementBytes; ++i)
            words[i >> 3] |= uint64_t(in[i]) << (8 * (i & 7));
    }
}

inline void WritePlacement(uint8_t* out, const Mat4& matrix)
{
    uint64_t words[3] = {};
    [&]<size_t... I>(std::index_sequence<I...>) {
        (PutPlacementField<I>(words, matrix), ...);
    }(std::make_index_sequence<13>());
    WordsToBytes(words, out);
}

// Only the thirteen entries change. The divisions go four at a time (each lane the same
// IEEE division SignedValue does).
inline void ReadPlacement(const uint8_t* in, Mat4& matrix)
{
    using Lanes = float __attribute__((vector_size(16)));
    uint64_t words[3] = {};
    BytesToWords(in, words);
    uint64_t bits[16] = {};
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((bits[I] = PlacementFieldBits<I>(words)), ...);
    }(std::make_index_sequence<13>());
    alignas(16) float magnitudes[16] = {};
    alignas(16) float scales[16];
    for (int i = 0; i < 16; ++i) {
        magnitudes[i] = static_cast<float>(static_cast<int64_t>(bits[i] >> 1));
        scales[i] = i < 13 ? kPlacementFields[i].scale : 1.0f;
    }
    alignas(16) float values[16];
    for (int i = 0; i < 16; i += 4) {
        Lanes m, d;
        std::memcpy(&m, magnitudes + i, sizeof m);
        std::memcpy(&d, scales + i, sizeof d);
        const Lanes q = m / d;
        std::memcpy(values + i, &q, sizeof q);
    }
    for (int i = 0; i < 13; ++i)
        matrix.m[kPlacementFields[i].row][kPlacementFields[i].column] = (bits[i] & 1) ? -values[i] : values[i];
}

} // namespace packed
