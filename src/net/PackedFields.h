#pragma once
// The bytes of the four packed carriers (PackedVariables.h) written and read directly, for the
// replicated variables that write and read them for every object every state: the same bits
// as the carriers' codecs give, without a codec call per field. A bool is 1 byte (bit 0), an
// integer 4 (32 bits unsigned), a float 3 (-8000 to 8000, 3 decimals: a sign bit and 23 bits of
// magnitude), a placement 22 (the 173 bits of CPlacementPacked's thirteen fields, in its order).
// The callers check the room; nothing here reads or writes past the field's bytes.

#include "core/XMatrix.h"
#include "net/CVarCodec.h"

#include <array>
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

constexpr float SignedValue(uint64_t bits, float scale)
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
    uint32_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t low = 0;  // two loads instead of three
        std::memcpy(&low, in, sizeof low);
        bits = low | (uint32_t(in[2]) << 16);
    } else {
        bits = in[0] | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16);
    }
    return SignedValue(bits, 1000.0f);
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

// The placement four matrix entries at a time, a row a vector: lane 4 * row + column. The
// three entries no field carries (the first three rows' fourth column) ride along untouched.
using FloatLanes = float __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));
using BitLanes = uint32_t __attribute__((vector_size(16)));

// Lane by lane: the field's scale, its magnitude mask, the mask of the entry's magnitude bits
// and of its sign (all 0 without a field, so that lane gives 0; the scale is then 1).
struct PlacementLanes {
    alignas(16) float scales[16];
    alignas(16) int32_t masks[16];
    alignas(16) int32_t magnitudes[16];
    alignas(16) int32_t signs[16];
};
inline constexpr PlacementLanes kPlacementLanes = [] {
    PlacementLanes lanes{};
    for (float& scale : lanes.scales)
        scale = 1.0f;
    for (int i = 0; i < 13; ++i) {
        const int lane = 4 * kPlacementFields[i].row + kPlacementFields[i].column;
        lanes.scales[lane] = kPlacementFields[i].scale;
        lanes.masks[lane] = int32_t((uint32_t(1) << (kPlacementFields[i].width - 1)) - 1);
        lanes.magnitudes[lane] = 0x7FFFFFFF;
        lanes.signs[lane] = 1;
    }
    return lanes;
}();
template <size_t I>
inline constexpr int kLaneOfField = 4 * kPlacementFields[I].row + kPlacementFields[I].column;

template <class Lanes, class T>
inline Lanes LoadLanes(const T* from)
{
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

template <class To, class From>
inline To BitsOf(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The fields' bits by lane: the same multiply, truncation and mask as SignedBits while every
// scaled magnitude is under 2^31 (then the 32-bit truncation is the 64-bit one); false when
// one is not (or is NaN), for SignedBits to take. Lanes without a field give 0. The range is
// gathered over the four rows and tested once; a lane out of it is cleared before the
// conversion, so no conversion is out of range.
inline bool PlacementBitsInLanes(const FloatLanes (&rows)[4], IntLanes (&fields)[4])
{
    constexpr FloatLanes kLimit = {2147483648.0f, 2147483648.0f, 2147483648.0f, 2147483648.0f};
    IntLanes inRange = {-1, -1, -1, -1};
    for (int row = 0; row < 4; ++row) {
        const FloatLanes magnitude =
            BitsOf<FloatLanes>(BitsOf<IntLanes>(rows[row]) & LoadLanes<IntLanes>(kPlacementLanes.magnitudes + 4 * row));
        const FloatLanes scaled = LoadLanes<FloatLanes>(kPlacementLanes.scales + 4 * row) * magnitude;
        const IntLanes below = scaled < kLimit;
        inRange &= below;
        const FloatLanes convertible = BitsOf<FloatLanes>(BitsOf<IntLanes>(scaled) & below);
        const IntLanes negative = (rows[row] < FloatLanes{0.0f, 0.0f, 0.0f, 0.0f}) &
                                  LoadLanes<IntLanes>(kPlacementLanes.signs + 4 * row);
        fields[row] = negative | ((__builtin_convertvector(convertible, IntLanes) &
                                   LoadLanes<IntLanes>(kPlacementLanes.masks + 4 * row))
                                  << 1);
    }
    const auto halves = BitsOf<std::array<uint64_t, 2>>(inRange);
    return (halves[0] & halves[1]) == ~uint64_t(0);
}

template <size_t I>
inline void PutPlacementBits(uint64_t (&words)[3], uint64_t bits)
{
    constexpr PlacementField f = kPlacementFields[I];
    constexpr unsigned word = f.offset >> 6, shift = f.offset & 63;
    words[word] |= bits << shift;
    if constexpr (shift + f.width > 64)
        words[word + 1] |= bits >> (64 - shift);
}

// The three words into the 22 bytes, each stored whole from its register.
inline void StorePlacementWords(const uint64_t (&words)[3], uint8_t* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        const uint32_t low = uint32_t(words[2]);
        const uint16_t high = uint16_t(words[2] >> 32);
        std::memcpy(out, &words[0], 8);
        std::memcpy(out + 8, &words[1], 8);
        std::memcpy(out + 16, &low, 4);
        std::memcpy(out + 20, &high, 2);
    } else {
        WordsToBytes(words, out);
    }
}

// Field by field, through SignedBits: the rare placement with a huge or NaN entry. Kept out of
// line so that the usual path stays small enough to inline.
[[gnu::noinline]] inline void WritePlacementByField(uint8_t* out, const Mat4& matrix)
{
    uint64_t words[3] = {};
    [&]<size_t... I>(std::index_sequence<I...>) {
        (PutPlacementField<I>(words, matrix), ...);
    }(std::make_index_sequence<13>());
    StorePlacementWords(words, out);
}

// 'copy', when given, gets the whole matrix, from the rows already loaded.
inline void WritePlacement(uint8_t* out, const Mat4& matrix, Mat4* copy = nullptr)
{
    FloatLanes rows[4];
    for (int row = 0; row < 4; ++row)
        rows[row] = LoadLanes<FloatLanes>(matrix.m[row]);
    if (copy)
        for (int row = 0; row < 4; ++row)
            std::memcpy(copy->m[row], &rows[row], sizeof rows[row]);
    IntLanes fields[4];
    if (!PlacementBitsInLanes(rows, fields)) {
        WritePlacementByField(out, matrix);
        return;
    }
    alignas(16) int32_t bits[16];
    std::memcpy(bits, fields, sizeof fields);
    uint64_t words[3] = {};
    [&]<size_t... I>(std::index_sequence<I...>) {
        (PutPlacementBits<I>(words, uint32_t(bits[kLaneOfField<I>])), ...);
    }(std::make_index_sequence<13>());
    StorePlacementWords(words, out);
}

// The 22 bytes as three words, each loaded whole (no word waits on smaller stores).
inline void LoadPlacementWords(const uint8_t* in, uint64_t (&words)[3])
{
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t low = 0;
        uint16_t high = 0;
        std::memcpy(&words[0], in, 8);
        std::memcpy(&words[1], in + 8, 8);
        std::memcpy(&low, in + 16, 4);
        std::memcpy(&high, in + 20, 2);
        words[2] = low | (uint64_t(high) << 32);
    } else {
        words[0] = words[1] = words[2] = 0;
        BytesToWords(in, words);
    }
}

// The nine fields of the first three rows are 11 bits with scale 1000: their values, as
// SignedValue gives them, by the field's bits. One load each instead of a conversion and a
// division.
constexpr int kUnitFields = 9;
inline constexpr auto kUnitFieldValues = [] {
    std::array<float, 2048> values{};
    for (uint32_t bits = 0; bits < values.size(); ++bits)
        values[bits] = SignedValue(bits, 1000.0f);
    return values;
}();
// And the last four fields are the last row's, in column order.
static_assert([] {
    for (int i = 0; i < 13; ++i) {
        const PlacementField& f = kPlacementFields[i];
        if (i < kUnitFields ? f.row == 3 || f.width != 11 || f.scale != 1000.0f : f.row != 3 || f.column != i - 9)
            return false;
    }
    return true;
}());

// Only the thirteen entries change. The first three rows' through the table; the last row's
// four at once: every magnitude there is under 2^22, so its conversion is exact, and each
// lane's division is the IEEE division SignedValue does; the sign bit then flips the quotient's
// sign as the negation would. 'copy', when given, gets the whole matrix as it is then.
inline void ReadPlacement(const uint8_t* in, Mat4& matrix, Mat4* copy = nullptr)
{
    uint64_t words[3];
    LoadPlacementWords(in, words);
    float unit[kUnitFields];
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((unit[I] = kUnitFieldValues[PlacementFieldBits<I>(words)]), ...);
    }(std::make_index_sequence<kUnitFields>());
    const IntLanes last = {int32_t(PlacementFieldBits<9>(words)), int32_t(PlacementFieldBits<10>(words)),
                           int32_t(PlacementFieldBits<11>(words)), int32_t(PlacementFieldBits<12>(words))};
    const FloatLanes quotient =
        __builtin_convertvector(last >> 1, FloatLanes) / LoadLanes<FloatLanes>(kPlacementLanes.scales + 12);
    const BitLanes lastRow = BitsOf<BitLanes>(quotient) ^ ((BitLanes)(last & 1) << 31);

    for (int i = 0; i < kUnitFields; ++i)
        matrix.m[i / 3][i % 3] = unit[i];
    std::memcpy(matrix.m[3], &lastRow, sizeof lastRow);
    if (copy) {
        for (int i = 0; i < kUnitFields; ++i)
            copy->m[i / 3][i % 3] = unit[i];
        for (int row = 0; row < 3; ++row)
            copy->m[row][3] = matrix.m[row][3];
        std::memcpy(copy->m[3], &lastRow, sizeof lastRow);
    }
}

} // namespace packed
