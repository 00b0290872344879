#pragma once
// XFileBuffer, the engine stream over a block of memory. It reads a caller's block
// (OpenMemory: the caller keeps the block alive and owns it) or grows a block of its own while
// written: a write that does not fit moves the bytes written so far, [buffer, cursor), into a
// block larger by as many 4096-byte steps as it needs. The stream never reads or seeks past
// the end of its block: a read beyond it, or a seek outside it, throws QDV_EXCEPTION_TYPE 1
// and leaves the position where it was. With the byte-swap flag set (clear when created), the
// 32-bit writer and reader store values byte-reversed, for records kept in the other byte order.

#include "core/XFile.h"

#include <cstring>

class XFileBuffer : public XFile {
public:
    static constexpr size_t kGrowthStep = 4096;

    XFileBuffer() = default;

    // Reads (or overwrites) 'length' bytes at 'block'.
    void OpenMemory(void* block, size_t length);

    bool IsReading() const override;
    // The block's size; for a stream being written that is more than the bytes written.
    int64_t GetSize() override;
    int64_t Seek(int64_t offset, int method) override;
    void Read(void* destination, size_t count) override;
    void Write(const void* source, size_t count) override;
    int64_t Remaining() override { return m_reading ? m_end - m_cursor : 0; }

    // A uint32 length, then that many bytes handed out in place, without a copy.
    const void* ReadBlockInPlace(uint32_t* length = nullptr);
    // Writes n as a uint32 and returns room for n bytes after it, for the caller to fill.
    void* ReserveForWrite(uint32_t n);

    void Write16(uint16_t value) { WritePod(value); }
    void Write32(uint32_t value) { WritePod(m_bSwapBytes ? __builtin_bswap32(value) : value); }
    template <class T>
    void Write4Bytes(const T& value)
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Write32(bits);
    }
    uint32_t Read32()
    {
        uint32_t value;
        ReadPod(value);
        return m_bSwapBytes ? __builtin_bswap32(value) : value;
    }
    template <class T>
    void Read4Bytes(T& value)
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        const uint32_t bits = Read32();
        std::memcpy(&value, &bits, 4);
    }
    void SetByteSwap(bool swap) { m_bSwapBytes = swap; }
    bool IsByteSwapped() const { return m_bSwapBytes; }
    template <class T>
    XFileBuffer& WriteValue(const T& value)
    {
        Write4Bytes(value);
        return *this;
    }

    // the block and the position in it
    uint8_t* GetBuffer() const { return m_buffer; }
    size_t GetPosition() const { return static_cast<size_t>(m_cursor - m_buffer); }
    size_t GetRemaining() const { return static_cast<size_t>(m_end - m_cursor); }

private:
    void RequireAvailable(size_t count) const;
    void MakeRoom(size_t count);

    bool m_bSwapBytes = false;
};
