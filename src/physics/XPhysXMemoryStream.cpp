/*
 * Serializes scalars and raw blocks to and from one growing byte buffer. Integers and
 * floating-point bit patterns pass through a shared pair of little-endian helpers, so the byte
 * layout doesn't depend on the host. Raw blocks are copied verbatim, without any byte swapping.
 * Stores extend the end and never move the read position, so written data can be read back without
 * a rewind.
 */
#include "physics/XPhysXMemoryStream.h"

#include <cstring>

bool XPhysXMemoryStream::ReadLittleEndian(uint64_t& out, uint32_t size)
{
    // Comparing with the bytes left avoids the wrap that position + size could have; the
    // subtraction can't go negative because the position never exceeds the size.
    if (size > GetSize() - m_readPosition)
        return false;
    uint64_t value = 0;
    // Widening before the shift keeps bytes 4 to 7 of a double. Bytes 34 12 give 0x1234.
    for (uint32_t i = 0; i < size; ++i)
        value |= uint64_t(m_buffer[int(m_readPosition + i)]) << (8 * i);
    m_readPosition += size;
    out = value;
    return true;
}

PhysStream& XPhysXMemoryStream::StoreLittleEndian(uint64_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        m_buffer.Add(uint8_t(value >> (8 * i)));
    return *this;
}

bool XPhysXMemoryStream::ReadByte(uint8_t& out)
{
    uint64_t v;
    if (!ReadLittleEndian(v, 1))
        return false;
    out = uint8_t(v);
    return true;
}

bool XPhysXMemoryStream::ReadWord(uint16_t& out)
{
    uint64_t v;
    if (!ReadLittleEndian(v, 2))
        return false;
    out = uint16_t(v);
    return true;
}

bool XPhysXMemoryStream::ReadDword(uint32_t& out)
{
    uint64_t v;
    if (!ReadLittleEndian(v, 4))
        return false;
    out = uint32_t(v);
    return true;
}

bool XPhysXMemoryStream::ReadFloat(float& out)
{
    uint32_t bits;
    if (!ReadDword(bits))
        return false;
    // Copies the bit pattern, so NaN payloads and negative zero survive.
    std::memcpy(&out, &bits, 4);
    return true;
}

bool XPhysXMemoryStream::ReadDouble(double& out)
{
    uint64_t bits;
    if (!ReadLittleEndian(bits, 8))
        return false;
    std::memcpy(&out, &bits, 8);
    return true;
}

bool XPhysXMemoryStream::ReadBuffer(void* destination, uint32_t size)
{
    if (size > GetSize() - m_readPosition)
        return false;
    if (size)
        std::memcpy(destination, m_buffer.GetData() + m_readPosition, size);
    m_readPosition += size;
    return true;
}

PhysStream& XPhysXMemoryStream::StoreByte(uint8_t value) { return StoreLittleEndian(value, 1); }
PhysStream& XPhysXMemoryStream::StoreWord(uint16_t value) { return StoreLittleEndian(value, 2); }
PhysStream& XPhysXMemoryStream::StoreDword(uint32_t value) { return StoreLittleEndian(value, 4); }

PhysStream& XPhysXMemoryStream::StoreFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return StoreLittleEndian(bits, 4);
}

PhysStream& XPhysXMemoryStream::StoreDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return StoreLittleEndian(bits, 8);
}

PhysStream& XPhysXMemoryStream::StoreBuffer(const void* source, uint32_t size)
{
    const int start = m_buffer.GetCount();
    Grow(size);
    // When Grow refuses the size, the count is unchanged and nothing is copied.
    if (size && m_buffer.GetCount() == start + int(size))
        std::memcpy(m_buffer.GetData() + start, source, size);
    return *this;
}

void XPhysXMemoryStream::Grow(uint32_t n)
{
    const int start = m_buffer.GetCount();
    // Keeps start + n within int: with 16 bytes held, n may be at most 0x7fffffef.
    if (n > uint32_t(0x7fffffff - start))
        return;  // beyond what one buffer holds: the reads that follow fail
    m_buffer.SetSize(start + int(n));
    if (n)
        std::memset(m_buffer.GetData() + start, 0, n);
}
