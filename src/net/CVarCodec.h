#pragma once
// Field codecs of network messages. Each codec is bound once to one member of its message and
// moves it between the member and a bit-packed payload. Bit fields (unsigned, signed, float,
// bool) take exactly their bit width, least significant bit first from the cursor; byte fields
// (blob, variable blob) start on the next whole byte and then move the cursor by the format's
// own rule (see Blob below), which decides where the next field begins.
//
// Encode and Decode return the bits the cursor advances, or kCodecFailed when the field would
// touch a byte at or beyond 'capacity' (or, decoding a variable blob, when its length is larger
// than the member holds). Nothing is written past the capacity and nothing is read past it.

#include <cstdint>

constexpr int kCodecFailed = -1;

// The position of the highest set bit plus one; 0 gives 32.
unsigned BitLengthOf(uint32_t value);

// trunc(scaled) reduced modulo 2^64 (0 for a value that is not finite): a float field's
// magnitude before it is cut to its width.
uint64_t TruncatedMagnitude(float scaled);

class CVarCodecBase {
public:
    virtual ~CVarCodecBase() = default;
    virtual int Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const;
    virtual int Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity);
    virtual unsigned GetBitWidth() const { return m_bitWidth; }
    virtual bool IsSigned() const { return m_signed; }

protected:
    CVarCodecBase(unsigned bitWidth, bool isSigned) : m_bitWidth(bitWidth), m_signed(isSigned) {}

    // The bit-field frame shared by the four bit codecs: bounds checks, then the raw bits.
    int EncodeBits(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity, uint64_t bits) const;
    bool DecodeBits(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity, uint64_t& bits) const;

    unsigned m_bitWidth;
    bool m_signed;
};

class CVarCodecUnsignedLong final : public CVarCodecBase {
public:
    CVarCodecUnsignedLong(uint32_t* member, uint32_t minimum, uint32_t maximum);
    int Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const override;
    int Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) override;

private:
    uint32_t* m_member;
};

// Signed when either bound is negative: a sign bit first, then the magnitude's low bits.
class CVarCodecLong final : public CVarCodecBase {
public:
    CVarCodecLong(int32_t* member, int32_t minimum, int32_t maximum);
    int Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const override;
    int Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) override;

private:
    int32_t* m_member;
};

// Fixed point: the magnitude times 10^decimals (times 10 for 0 decimals), truncated.
class CVarCodecFloat final : public CVarCodecBase {
public:
    CVarCodecFloat(float* member, float minimum, float maximum, int decimals);
    int Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const override;
    int Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) override;
    float GetScale() const { return m_scale; }

private:
    float* m_member;
    float m_scale;
};

class CVarCodecBool final : public CVarCodecBase {
public:
    explicit CVarCodecBool(bool* member);
    int Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const override;
    int Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) override;

private:
    bool* m_member;
};

// n bytes copied as they stand in memory. At a bit offset c other than 0 the bytes start on
// the next byte and the cursor moves by 8n + 2c bits: that move is part of the wire format.
class CVarCodecBlob final : public CVarCodecBase {
public:
    CVarCodecBlob(void* member, uint32_t byteCount);
    int Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const override;
    int Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) override;

private:
    uint8_t* m_member;
    uint32_t m_byteCount;
};

// A 16-bit little-endian length, then that many bytes; the cursor moves by c + 16 + 8 x length
// bits. 'memberCapacity' is the size of the member's array: a longer length from the wire makes
// the decode fail, and so does encoding a length larger than the member.
class CVarCodecVariableBlob final : public CVarCodecBase {
public:
    CVarCodecVariableBlob(void* member, uint32_t* length, uint32_t memberCapacity);
    int Encode(uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) const override;
    int Decode(const uint8_t* buffer, uint32_t bitOffset, uint32_t capacity) override;

private:
    uint8_t* m_member;
    uint32_t* m_length;
    uint32_t m_memberCapacity;
};
