#pragma once
// Helpers for the trait tests: expected bytes spelled out value by value (little-endian, built
// here rather than by the code under test), and memory streams to write into and read from.

#include "core/XFileBuffer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

class Bytes {
public:
    Bytes& U8(uint8_t v)
    {
        m_bytes.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Bytes& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
    template <class... F>
    Bytes& Floats(F... values)
    {
        (F32(static_cast<float>(values)), ...);
        return *this;
    }
    // A stored string: uint16 length, then the characters.
    Bytes& Str(const char* text)
    {
        const size_t n = std::strlen(text);
        U16(static_cast<uint16_t>(n));
        m_bytes.append(text, n);
        return *this;
    }
    Bytes& Identity() { return Floats(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }
    // A default placement: identity matrix, scale (1, 1, 1), rotation (0, 0, 0).
    Bytes& DefaultPlacement() { return Identity().Floats(1, 1, 1, 0, 0, 0); }

    operator const std::string&() const { return m_bytes; }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A trait holding the value.
template <class Trait, class V>
Trait Holding(const V& value)
{
    Trait trait;
    trait.Set(value);
    return trait;
}

// What 'write' appends to a fresh memory stream.
template <class Write>
std::string Written(Write write)
{
    XFileBuffer buffer;
    write(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
}

// Lets 'read' read from the bytes; returns how many bytes it left unread.
template <class Read>
size_t ReadFrom(const std::string& bytes, Read read)
{
    std::string block = bytes;
    XFileBuffer stream;
    stream.OpenMemory(block.data(), block.size());
    read(stream);
    return stream.GetRemaining();
}
