/*
 * Moves message members to and from a bit-packed payload. Each constructor derives a field width
 * from the member's range; the numeric and bool codecs turn the member into raw bits and share one
 * bounds check and one pair of bit routines, while the blob codecs check and copy whole bytes
 * themselves. Bit fields are ORed into the buffer, so their bits must be zero before encoding. The
 * caller adds each returned advance to its cursor, and both ends must use the same codecs, bounds
 * and order, because the payload carries no description of its fields.
 */
#include "net/CVarCodec.h"

#include <cmath>
#include <cstring>

namespace {

uint64_t LowBits(uint64_t value, unsigned width)
{
    // A shift by 64 is undefined, so full width is handled apart. Width 3 gives the mask 7.
    return width >= 64 ? value : value & ((uint64_t(1) << width) - 1);
}

// Fields of up to 57 bits: with 8 bytes of room one little-endian word is read or written,
// otherwise the bytes the field touches one by one, never beyond them. 'bits' holds no bit
// above 'width', so the bytes keep their bits outside the field.
void WriteBits(uint8_t* buffer, uint32_t bitOffset, unsigned width, uint64_t bits, uint32_t capacity)
{
    // Bit offset 13 is byte 1, shift 5.
    uint8_t* out = buffer + (bitOffset >> 3);
    const unsigned shift = bitOffset & 7;
    // The first test keeps the 8-byte access inside the buffer, the second keeps the field's top
    // bits inside the word. The copies through memcpy allow any alignment.
    if ((bitOffset >> 3) + 8 <= capacity && shift + width <= 64) {
        uint64_t word;
        std::memcpy(&word, out, 8);
        // OR preserves the neighbouring fields but cannot clear a bit that is already set.
        word |= bits << shift;
        std::memcpy(out, &word, 8);
        return;
    }
    *out++ |= static_cast<uint8_t>(bits << shift);
    // What is left after the first byte: width 10 at shift 6 puts 2 bits there and leaves 8, one
    // more byte. Width 3 at shift 2 gives -3 and the loop does not run, which is why the
    // arithmetic is signed.
    int remaining = static_cast<int>(width) - static_cast<int>(8 - shift);
    bits >>= 8 - shift;
    for (; remaining > 0; remaining -= 8, bits >>= 8)
        *out++ |= static_cast<uint8_t>(bits);
}

uint64_t ReadBits(const uint8_t* buffer, uint32_t bitOffset, unsigned width, uint32_t capacity)
{
    const uint8_t* in = buffer + (bitOffset >> 3);
    const unsigned shift = bitOffset & 7;
    if ((bitOffset >> 3) + 8 <= capacity && shift + width <= 64) {
        uint64_t word;
        std::memcpy(&word, in, 8);
        return LowBits(word >> shift, width);
    }
    // Rounded up to whole bytes: shift 6 and width 10 touch 2 bytes, shift 6 and width 11 touch 3.
    const unsigned byteCount = (shift + width + 7) >> 3;
    // Wider than 64 bits because a 64-bit field at shift 7 would touch 9 bytes; the low bits are
    // shifted out before the cut to 64.
    unsigned __int128 gathered = 0;
    for (unsigned i = 0; i < byteCount; ++i)
        gathered |= static_cast<unsigned __int128>(in[i]) << (8 * i);
    return LowBits(static_cast<uint64_t>(gathered >> shift), width);
}

// The first whole byte at or after the cursor, where byte fields begin.
uint32_t ByteFieldStart(uint32_t bitOffset)
{
    // Offset 16 gives byte 2, offset 17 gives byte 3.
    return (bitOffset >> 3) + ((bitOffset & 7) ? 1 : 0);
}

uint64_t EncodeSigned(bool negative, uint64_t magnitude, unsigned width)
{
    // The sign is bit 0 and the magnitude sits above it: -5 in width 4 is 5 * 2 + 1 = 11. A
    // magnitude too large for width - 1 bits loses its high bits, so 9 in width 4 is sent as 1.
    return (negative ? 1u : 0u) | (LowBits(magnitude, width - 1) << 1);
}

} // namespace

// Out-of-range values keep only their low bits, and no float is ever converted to an integer it
// does not fit.
uint64_t TruncatedMagnitude(float scaled)
{
    // Converting NaN or infinity to an integer is undefined, so both become 0.
    if (!std::isfinite(scaled))
        return 0;
    const double whole = std::trunc(static_cast<double>(scaled));
    // Below 2^64 the remainder is the value itself; only larger ones need the division.
    if (whole < 18446744073709551616.0)
        return static_cast<uint64_t>(whole);
    return static_cast<uint64_t>(std::fmod(whole, 18446744073709551616.0));
}

unsigned BitLengthOf(uint32_t value)
{
    // The zero case is needed because __builtin_clz(0) is undefined. 255 gives 8 and 256 gives 9,
    // while a range of 0 to 0 gets a full 32-bit field.
    return value == 0 ? 32u : 32u - static_cast<unsigned>(__builtin_clz(value));
}

// The base codec touches no buffer and moves the cursor by 0 bits.
int CVarCodecBase::Encode(uint8_t*, uint32_t, uint32_t) const { return 0; }
int CVarCodecBase::Decode(const uint8_t*, uint32_t, uint32_t) { return 0; }

int CVarCodecBase::EncodeBits(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity, uint64_t bits) const
{
    // The sum is made in 64 bits so that a large offset cannot wrap past the check. With 2 bytes
    // of capacity, offset 10 takes a width of 6 but not 7.
    if (uint64_t(bitOffset) + m_bitWidth > uint64_t(capacity) * 8)
        return kCodecFailed;
    // The cut to the width happens here because WriteBits relies on no bit being set above it.
    WriteBits(buffer, bitOffset, m_bitWidth, LowBits(bits, m_bitWidth), capacity);
    return static_cast<int>(m_bitWidth);
}

bool CVarCodecBase::DecodeBits(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity, uint64_t& bits) const
{
    // On failure 'bits' stays unset; the callers return before reading it, so their member keeps
    // its value.
    if (uint64_t(bitOffset) + m_bitWidth > uint64_t(capacity) * 8)
        return false;
    bits = ReadBits(buffer, bitOffset, m_bitWidth, capacity);
    return true;
}

// ---- unsigned

CVarCodecUnsignedLong::CVarCodecUnsignedLong(uint32_t* member, uint32_t minimum, uint32_t maximum)
    : CVarCodecBase(BitLengthOf(minimum > maximum ? minimum : maximum), false), m_member(member)
{
}

int CVarCodecUnsignedLong::Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const
{
    // The minimum is not subtracted and the range is not enforced: 300 in an 8-bit field for 0 to
    // 255 is sent as 44.
    return EncodeBits(buffer, bitOffset, capacity, *m_member);
}

int CVarCodecUnsignedLong::Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity)
{
    uint64_t bits;
    if (!DecodeBits(buffer, bitOffset, capacity, bits))
        return kCodecFailed;
    *m_member = static_cast<uint32_t>(bits);
    return static_cast<int>(m_bitWidth);
}

// ---- signed

namespace {

unsigned SignedWidth(int64_t larger, bool negative)
{
    // The larger bound's bits plus one for the sign: -10 to 100 gives 7 + 1 = 8. The result never
    // exceeds 33, and a signed width is at least 2, which leaves EncodeSigned room for a
    // magnitude.
    return BitLengthOf(static_cast<uint32_t>(larger)) + (negative ? 1u : 0u);
}

} // namespace

CVarCodecLong::CVarCodecLong(int32_t* member, int32_t minimum, int32_t maximum)
    : CVarCodecBase(SignedWidth(minimum > maximum ? minimum : maximum, minimum < 0 || maximum < 0),
                    minimum < 0 || maximum < 0),
      m_member(member)
{
}

int CVarCodecLong::Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const
{
    const int32_t value = *m_member;
    if (!m_signed)
        return EncodeBits(buffer, bitOffset, capacity, static_cast<uint32_t>(value));
    // Negating in unsigned arithmetic keeps INT32_MIN defined.
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return EncodeBits(buffer, bitOffset, capacity, EncodeSigned(value < 0, magnitude, m_bitWidth));
}

int CVarCodecLong::Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity)
{
    uint64_t bits;
    if (!DecodeBits(buffer, bitOffset, capacity, bits))
        return kCodecFailed;
    if (!m_signed) {
        *m_member = static_cast<int32_t>(static_cast<uint32_t>(bits));
    } else {
        // A signed width is at most 33, so the magnitude fits 32 bits and the cast loses nothing.
        // Negating it unsigned brings 0x80000000 back as INT32_MIN.
        const uint32_t magnitude = static_cast<uint32_t>(bits >> 1);
        *m_member = static_cast<int32_t>((bits & 1) ? 0u - magnitude : magnitude);
    }
    return static_cast<int>(m_bitWidth);
}

// ---- float

namespace {

float ScaleFor(int decimals)
{
    // 0 decimals scale by 10, the same as 1 decimal; 2 give 100, and anything above 9 stays at
    // 10^9.
    if (decimals < 1)
        return 10.0f;
    float scale = 1.0f;
    for (int i = 0; i < decimals && i < 9; ++i)
        scale *= 10.0f;
    return scale;
}

int64_t ScaledBound(float bound, float scale)
{
    // The bound loses its fraction before it is scaled, so 2.75 at scale 100 counts as 200. This
    // order sets the field's width and with it the payload layout.
    const double truncated = std::isfinite(bound) ? std::trunc(static_cast<double>(bound)) : 0.0;
    const double scaled = truncated * static_cast<double>(scale);
    // Kept just under 2^63, about 9.22e18, so that the conversion to int64_t is defined.
    if (scaled >= 9.2e18 || scaled <= -9.2e18)
        return 0;
    return static_cast<int64_t>(scaled);
}

unsigned FloatWidth(float minimum, float maximum, float scale)
{
    const int64_t low = ScaledBound(minimum, scale);
    const int64_t high = ScaledBound(maximum, scale);
    // For example 0 to 100 with 2 decimals has the bound 10000 and takes 14 bits; -1 to 1 takes 7
    // + 1 = 8.
    return SignedWidth(low > high ? low : high, low < 0 || high < 0);
}

bool FloatSigned(float minimum, float maximum, float scale)
{
    // Tests the same scaled bounds as FloatWidth, so the sign bit counted there and the sign bit
    // written by Encode always agree.
    return ScaledBound(minimum, scale) < 0 || ScaledBound(maximum, scale) < 0;
}

} // namespace

// The base is constructed before m_scale, so its arguments work the scale out again instead of
// reading the member.
CVarCodecFloat::CVarCodecFloat(float* member, float minimum, float maximum, int decimals)
    : CVarCodecBase(FloatWidth(minimum, maximum, ScaleFor(decimals)), FloatSigned(minimum, maximum, ScaleFor(decimals))),
      m_member(member), m_scale(ScaleFor(decimals))
{
}

int CVarCodecFloat::Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const
{
    const float value = *m_member;
    // Truncated, not rounded: 1.239 at scale 100 is sent as 123 and comes back as 1.23.
    const uint64_t magnitude = TruncatedMagnitude(m_scale * std::fabs(value));
    if (!m_signed)
        return EncodeBits(buffer, bitOffset, capacity, magnitude);
    // The sign comes from the value, not the magnitude: -0.001 at scale 100 sends sign 1 with
    // magnitude 0 and decodes as -0.0.
    return EncodeBits(buffer, bitOffset, capacity, EncodeSigned(value < 0.0f, magnitude, m_bitWidth));
}

int CVarCodecFloat::Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity)
{
    uint64_t bits;
    if (!DecodeBits(buffer, bitOffset, capacity, bits))
        return kCodecFailed;
    // Undoes EncodeSigned: at scale 100 the bits 251 have sign 1 and magnitude 125, giving -1.25.
    const bool negative = m_signed && (bits & 1);
    const uint64_t magnitude = m_signed ? bits >> 1 : bits;
    const float value = static_cast<float>(magnitude) / m_scale;
    *m_member = negative ? -value : value;
    return static_cast<int>(m_bitWidth);
}

// ---- bool

CVarCodecBool::CVarCodecBool(bool* member) : CVarCodecBase(1, false), m_member(member) {}

int CVarCodecBool::Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const
{
    return EncodeBits(buffer, bitOffset, capacity, *m_member ? 1u : 0u);
}

int CVarCodecBool::Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity)
{
    uint64_t bits;
    if (!DecodeBits(buffer, bitOffset, capacity, bits))
        return kCodecFailed;
    *m_member = bits != 0;
    return 1;
}

// ---- blob

CVarCodecBlob::CVarCodecBlob(void* member, uint32_t byteCount)
    : CVarCodecBase(byteCount * 8, false), m_member(static_cast<uint8_t*>(member)), m_byteCount(byteCount)
{
}

namespace {

int BlobAdvance(uint32_t bitOffset, uint32_t byteCount)
{
    const uint32_t c = bitOffset & 7;
    // At offset 19 (c = 3) a 4-byte blob fills bytes 3 to 6 and the cursor moves 32 + 6 = 38 bits
    // to 57, not to the blob's end at bit 56. Changing this would shift every field that follows.
    return static_cast<int>(byteCount * 8 + (c ? 2 * c : 0));
}

} // namespace

int CVarCodecBlob::Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const
{
    const uint32_t start = ByteFieldStart(bitOffset);
    // Only the copied bytes are checked here; the next field checks the place the cursor moves to.
    if (uint64_t(start) + m_byteCount > capacity)
        return kCodecFailed;
    std::memcpy(buffer + start, m_member, m_byteCount);
    return BlobAdvance(bitOffset, m_byteCount);
}

int CVarCodecBlob::Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity)
{
    const uint32_t start = ByteFieldStart(bitOffset);
    if (uint64_t(start) + m_byteCount > capacity)
        return kCodecFailed;
    std::memcpy(m_member, buffer + start, m_byteCount);
    return BlobAdvance(bitOffset, m_byteCount);
}

// ---- variable blob

CVarCodecVariableBlob::CVarCodecVariableBlob(void* member, uint32_t* length, uint32_t memberCapacity)
    : CVarCodecBase(0, false), m_member(static_cast<uint8_t*>(member)), m_length(length),
      m_memberCapacity(memberCapacity < 0xFFFFu ? memberCapacity : 0xFFFFu)
{
}

int CVarCodecVariableBlob::Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const
{
    const uint32_t length = *m_length;
    const uint32_t start = ByteFieldStart(bitOffset);
    // The constructor caps m_memberCapacity at 0xFFFF, so a length that passes also fits the two
    // length bytes.
    if (length > m_memberCapacity || uint64_t(start) + 2 + length > capacity)
        return kCodecFailed;
    // Low byte first: 300 is stored as 0x2C, 0x01.
    buffer[start] = static_cast<uint8_t>(length);
    buffer[start + 1] = static_cast<uint8_t>(length >> 8);
    std::memcpy(buffer + start + 2, m_member, length);
    // At offset 4 with length 5 this is 4 + 16 + 40 = 60 bits, which puts the cursor at 64.
    return static_cast<int>((bitOffset & 7) + 16 + 8 * length);
}

int CVarCodecVariableBlob::Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity)
{
    const uint32_t start = ByteFieldStart(bitOffset);
    // The two length bytes must lie inside the capacity before they can be read.
    if (uint64_t(start) + 2 > capacity)
        return kCodecFailed;
    const uint32_t length = buffer[start] | (uint32_t(buffer[start + 1]) << 8);
    // The length comes from the payload, so it is held against both the member and the remaining
    // bytes before the copy. A refused one leaves the member and its length unchanged.
    if (length > m_memberCapacity || uint64_t(start) + 2 + length > capacity)
        return kCodecFailed;
    std::memcpy(m_member, buffer + start + 2, length);
    *m_length = length;
    return static_cast<int>((bitOffset & 7) + 16 + 8 * length);
}
