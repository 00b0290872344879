#pragma once
// XFile, the engine's stream: a buffered disk file, and through its subclass XFileBuffer the
// same stream over a block of memory, so that every reader and writer takes an XFile and works
// on both. Disk I/O goes through one 4096-byte buffer: while reading, [cursor, end) holds bytes
// read ahead; while writing, [buffer, cursor) holds bytes not yet written. Transfers of whole
// 4096-byte multiples bypass the buffer. Values are stored little-endian, as they are in
// memory; nothing is byte-swapped.
// A failed Open returns false and throws nothing. Every failure after that (a read past the
// end, a failed read, write or seek, use of a closed stream) throws QDV_EXCEPTION_TYPE 1;
// allocation failures throw kind 0. A file opened for writing replaces the old one only when
// it is closed after every write succeeded; until then, and when a write fails, the old file
// stays as it was. A stream belongs to one thread and is opened once.

#include "core/XString.h"
#include "platform/os/File.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "stored values are the machine's own bytes");

// Throws the file error (kind 1) after noting 'path' as this thread's last failed file, so
// that the load boundary that catches it can name the file.
[[noreturn]] void ThrowFileError(const char* path);
// The path of this thread's last file error; empty when there was none.
const char* GetFailedFileName();
// For a file that may be missing, after its open failed: unless the failure was that nothing
// is there, says why 'path' is not read (a FIFO, a folder, no permission) on stderr and in the
// trace log. The reason is this thread's last error (platform/os/LastError.h).
void ReportUnreadableFile(const char* path);

// Marks the load of one file, so that an error thrown while it loads names the innermost
// file that was loading, not the file whose load started it: a file error that left no name
// (a damaged record rather than a failed read) is given 'path'; one that named a file keeps
// that name. A load that ends normally forgets names left by errors caught inside it.
class XFileLoadScope {
public:
    explicit XFileLoadScope(const char* path);
    XFileLoadScope(const XFileLoadScope&) = delete;
    XFileLoadScope& operator=(const XFileLoadScope&) = delete;
    ~XFileLoadScope();

private:
    XString m_path;
    int m_exceptions;
};

class XFile {
public:
    static constexpr size_t kBufferSize = 4096;

    XFile() = default;
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;
    virtual ~XFile();

    // opening and closing
    // Writing asks before it replaces a read-only file. 'reportErrors' traces a failure.
    bool Open(const char* path, bool forRead, bool reportErrors = true);
    // Writes what is pending and closes; frees the buffer when the stream owns it. Throws kind 1
    // when the last bytes or the replacement cannot be written (the stream is closed anyway).
    void Close();
    // Gives back the read-ahead, or writes the pending bytes.
    void Flush();

    // the six stream operations
    virtual bool IsReading() const;
    virtual int64_t GetSize();
    // Moves by a signed distance from os::FILE_BEGIN, FILE_CURRENT or FILE_END; returns the new
    // position.
    virtual int64_t Seek(int64_t offset, int method);
    virtual void Read(void* destination, size_t count);
    virtual void Write(const void* source, size_t count);
    // What a reader has left before the end, without moving or refilling anything; 0 for a
    // stream being written. Readers bound counts from a file by it.
    virtual int64_t Remaining();

    // Reads what it can; returns the number of bytes that were not there.
    size_t ReadBuffered(void* destination, size_t count);
    // The bytes of a disk file read ahead into the buffer and not handed out yet: a read first
    // takes these, and the rest of it goes straight from the file when it then lands on a
    // 4-byte boundary. 0 for a memory stream.
    size_t GetReadAhead() const { return IsOpenFile() && m_reading ? static_cast<size_t>(m_end - m_cursor) : 0; }
    // Straight to the file, past the buffer.
    void WriteRaw(const void* source, size_t count);

    // typed values, through Read and Write so that they work on both stream kinds
    template <class T>
    void ReadPod(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Read(&value, sizeof(T));
    }
    template <class T>
    void WritePod(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Write(&value, sizeof(T));
    }
    // A 4-byte value (enum values above all), for chaining.
    template <class T>
    XFile& ReadValue(T& value)
    {
        static_assert(sizeof(T) == 4);
        ReadPod(value);
        return *this;
    }
    void ReadBool(bool& value);
    bool ReadStreamBool();
    void WriteBool(bool value);
    void WriteUInt8(uint8_t value) { WritePod(value); }
    void WriteUInt16(uint16_t value) { WritePod(value); }

    // Strings: a uint16 character count, then the characters, no terminator. A string of 65536
    // characters or more cannot be written: kind 1.
    void WriteString(const XString& text);
    // Trims trailing white space and keeps the text up to its first NUL.
    void ReadString(XString& text);
    void WriteWideString(const XWString& text);
    // The text exactly as stored.
    void ReadWideString(XWString& text);

    os::FileHandle GetHandle() const { return m_handle; }
    // The path the stream was opened with, or the name a memory stream was given; it names the
    // file in load errors.
    const char* GetFileName() const { return m_name.GetText(); }
    void SetFileName(const char* name) { m_name = name; }

protected:
    bool IsOpenFile() const { return m_handle != os::kInvalidFile; }
    // Frees the buffer when the stream owns it.
    void ReleaseBuffer();

    os::FileHandle m_handle = os::kInvalidFile;
    bool m_reading = false;
    uint8_t* m_cursor = nullptr;
    uint8_t* m_end = nullptr;
    uint8_t* m_buffer = nullptr;
    bool m_ownsBuffer = true;

private:
    void CloseFile(bool throwOnFailure);
    size_t ReadFromFile(void* destination, size_t count);
    void RequireOpen(bool forReading) const;

    bool m_writeFailed = false;  // a failed write: closing discards the new file
    XString m_name;
};

// 4-byte integers and packed colours.
template <class T>
void ReadDWord(XFile& file, T& value)
{
    static_assert(sizeof(T) == 4);
    file.ReadPod(value);
}
template <class T>
void WriteDWord(XFile& file, const T& value)
{
    static_assert(sizeof(T) == 4);
    file.WritePod(value);
}
