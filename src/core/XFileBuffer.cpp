/*
 * Runs the engine's stream calls on a block of memory held as three pointers: start, cursor and
 * end. OpenMemory points them at a caller's block, while a new stream has no block until its first
 * write makes one. Reads are checked against the end before the cursor settles, and writes call
 * MakeRoom, which may replace the block, so a pointer into it is good only until a write that
 * grows it.
 */
#include "core/XFileBuffer.h"

#include "core/XMemory.h"
#include "core/XTrace.h"

#include <cstring>

void XFileBuffer::OpenMemory(void* block, size_t length)
{
    // Has to come before m_ownsBuffer is cleared, or a block the stream owns would not be freed.
    ReleaseBuffer();
    m_buffer = static_cast<uint8_t*>(block);
    m_cursor = m_buffer;
    m_end = m_buffer ? m_buffer + length : m_buffer;
    m_ownsBuffer = false;
    m_reading = true;
}

bool XFileBuffer::IsReading() const
{
    return m_reading;
}

int64_t XFileBuffer::GetSize()
{
    return m_end - m_buffer;
}

int64_t XFileBuffer::Seek(int64_t offset, int method)
{
    const int64_t size = m_end - m_buffer;
    int64_t base;
    switch (method) {
    case os::FILE_BEGIN: base = 0; break;
    case os::FILE_CURRENT: base = m_cursor - m_buffer; break;
    case os::FILE_END: base = size; break;
    default: ThrowFileError(GetFileName());
    }
    // Compared without adding, so a huge offset cannot overflow. With 100 bytes and the cursor at
    // 40, FILE_CURRENT accepts -40 to 60; landing exactly on the end is allowed.
    if (offset < -base || offset > size - base) {
        TraceMessage("XFileBuffer: Trying to seek outside the buffer.");
        ThrowFileError(GetFileName());
    }
    m_cursor = m_buffer + (base + offset);
    return base + offset;
}

void XFileBuffer::RequireAvailable(size_t count) const
{
    if (count > static_cast<size_t>(m_end - m_cursor)) {
        TraceMessage("XFileBuffer: Trying to read more data than available.");
        ThrowFileError(GetFileName());
    }
}

void XFileBuffer::Read(void* destination, size_t count)
{
    if (count == 0)
        return;
    RequireAvailable(count);
    std::memcpy(destination, m_cursor, count);
    m_cursor += count;
}

void XFileBuffer::MakeRoom(size_t count)
{
    const size_t available = static_cast<size_t>(m_end - m_cursor);
    if (count <= available)
        return;
    const size_t used = static_cast<size_t>(m_cursor - m_buffer);
    const size_t oldSize = static_cast<size_t>(m_end - m_buffer);
    const size_t missing = count - available;
    if (missing > SIZE_MAX - oldSize - kGrowthStep)
        ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
    // Rounds the shortfall up to whole steps: a full 4096-byte block asked for 5000 more becomes
    // 4096 + 8192 = 12288.
    const size_t newSize = oldSize + (missing + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    TraceMessage("XFileBuffer: Allocating larger buffer. Size = %d", static_cast<int>(newSize));
    // The old block is released after this allocation and the copy, so a throwing new leaves the
    // stream unchanged.
    auto* block = new uint8_t[newSize];
    if (used > 0)
        std::memcpy(block, m_buffer, used);
    ReleaseBuffer();
    m_buffer = block;
    m_cursor = block + used;
    m_end = block + newSize;
    m_ownsBuffer = true;
}

void XFileBuffer::Write(const void* source, size_t count)
{
    if (count == 0)
        return;
    MakeRoom(count);
    std::memcpy(m_cursor, source, count);
    m_cursor += count;
}

const void* XFileBuffer::ReadBlockInPlace(uint32_t* length)
{
    uint8_t* start = m_cursor;
    uint32_t n = 0;
    ReadPod(n);
    if (n > GetRemaining()) {
        // Back before the length, so that the check covers length and data together and throws
        // with the position restored.
        m_cursor = start;
        RequireAvailable(static_cast<size_t>(n) + sizeof(n));
    }
    const void* block = m_cursor;
    m_cursor += n;
    if (length)
        *length = n;
    return block;
}

void* XFileBuffer::ReserveForWrite(uint32_t n)
{
    Write32(n);
    MakeRoom(n);
    // Taken after MakeRoom, which may have moved the block.
    void* room = m_cursor;
    m_cursor += n;
    return room;
}
