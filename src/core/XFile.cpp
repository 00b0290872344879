/*
 * Reads and writes binary files through one buffer, which serves either reading or writing for as
 * long as the file is open. Open sets the buffer's cursor for its direction, Read and Write move
 * bytes through it and pass large runs straight to the system, and Flush brings the system's file
 * position back in line with the caller's. Failures are thrown as file errors after the file's
 * name is stored per thread, where GetFailedFileName finds it. XFileLoadScope supplies a name when
 * an error passes through it without one. Strings are stored as a 16-bit character count followed
 * by the characters.
 */
#include "core/XFile.h"

#include "core/TArray.h"
#include "core/XMessageBox.h"
#include "core/XTrace.h"
#include "platform/os/LastError.h"
#include "platform/os/MessageSink.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>

namespace {

// The largest count the uint16 in front of a stored string can hold.
constexpr size_t kMaxStoredLength = 0xFFFF;

// Room for a stored string: on the stack when it is short, else from the heap.
template <class C>
class ScratchText {
public:
    explicit ScratchText(size_t count)
    {
        // Strictly less, to leave room for the terminator: 255 characters fit the 256 on the
        // stack, 256 go to the heap with 257.
        if (count < sizeof(m_small) / sizeof(C)) {
            m_text = m_small;
        } else {
            m_large.SetSize(static_cast<int>(count + 1));
            m_text = m_large.GetData();
        }
    }
    C* Get() { return m_text; }

private:
    C m_small[256];
    TArray<C> m_large;
    C* m_text;
};

// Drops every trailing character for which isspace holds; returns the new length.
size_t TrimTrailingSpace(char* text, size_t length)
{
    // The cast matters: isspace is undefined for negative values, which a plain char above 127 can
    // give.
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1])))
        --length;
    text[length] = 0;
    return length;
}

// A uint16 count, then that many characters; an empty string for a count of 0, otherwise
// 'take' gets the characters (with room for a terminator after them).
template <class C, class Take>
void ReadCountedText(XFile& file, XStringT<C>& text, Take take)
{
    uint16_t count = 0;
    file.ReadPod(count);
    if (count == 0) {
        text.Clear();
        return;
    }
    ScratchText<C> scratch(count);
    file.Read(scratch.Get(), count * sizeof(C));
    take(scratch.Get(), count);
}

// Throws before the caller has written anything, so a text that is too long leaves no partial
// record. No file is named here; an enclosing XFileLoadScope can do that.
uint16_t StoredLength(int length)
{
    if (length < 0 || static_cast<size_t>(length) > kMaxStoredLength)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    return static_cast<uint16_t>(length);
}

thread_local XString t_failedFile;
// The special file XFile::Open last named, so a caller's own report does not name it twice.
thread_local XString t_reportedSpecialFile;

} // namespace

void ThrowFileError(const char* path)
{
    t_failedFile = path ? path : "";
    ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
}

const char* GetFailedFileName()
{
    return t_failedFile.GetText();
}

// Remembers how many exceptions are in flight on entry, so that the destructor can tell a new one
// from one that was already unwinding when the scope began.
XFileLoadScope::XFileLoadScope(const char* path)
    : m_path(path ? path : ""), m_exceptions(std::uncaught_exceptions())
{
    t_failedFile.Clear();
}

XFileLoadScope::~XFileLoadScope()
{
    // No new exception means the load ended normally, and a name left by an error handled inside
    // it is dropped. Otherwise a name set deeper down, such as that of a nested file, wins over
    // this scope's path.
    if (std::uncaught_exceptions() <= m_exceptions)
        t_failedFile.Clear();
    else if (t_failedFile.IsEmpty()) {
        // Unwinding: a failed copy leaves the error unnamed rather than ending the program.
        try {
            t_failedFile = m_path;
        } catch (...) {
        }
    }
}

void ReportUnreadableFile(const char* path)
{
    // Fetched first, before another call can change the thread's last error.
    const uint32_t error = os::GetLastError();
    if (error == os::ERROR_BAD_FILE_TYPE && path && t_reportedSpecialFile.Compare(path) == 0)
        return;
    // A missing file is not worth a trace; other errors are.
    if (error != os::ERROR_FILE_NOT_FOUND && error != os::ERROR_PATH_NOT_FOUND)
        TraceError("\"%s\" is not read: %s", path ? path : "", os::ErrorText(error));
}

XFile::~XFile()
{
    CloseFile(false);
}

bool XFile::Open(const char* path, bool forRead, bool reportErrors)
{
    if (IsOpenFile())
        return false;
    if (!path)
        path = "";
    if (!forRead) {
        const uint32_t attributes = os::GetFileAttributes(path);
        if (attributes != os::INVALID_FILE_ATTRIBUTES && (attributes & os::FILE_ATTRIBUTE_READONLY) &&
            !(attributes & os::FILE_ATTRIBUTE_DIRECTORY)) {
            // Only a Yes overwrites: with boxes switched off nobody agreed to it.
            if (QuestionMessageBox("\"%s\" is read-only. Over-write existing?", path) != os::IDYES)
                return false;
            os::SetFileAttributes(path, attributes & ~os::FILE_ATTRIBUTE_READONLY);
        }
    }
    // Allocated before the file is opened, so a failed allocation neither leaves a handle open nor
    // replaces an existing file.
    uint8_t* buffer = new uint8_t[kBufferSize];
    m_handle = os::OpenFile(path, forRead ? os::FileMode::Read : os::FileMode::Replace);
    if (!IsOpenFile()) {
        delete[] buffer;
        // A FIFO or device in a file's place is named whoever opens it, reporting or not.
        if (forRead && os::GetLastError() == os::ERROR_BAD_FILE_TYPE) {
            // Has to run before the name is remembered, or ReportUnreadableFile would take the
            // path as already reported and stay silent.
            ReportUnreadableFile(path);
            t_reportedSpecialFile = path;
            // Tracing may have changed the last error; it is put back because the code below and a
            // caller's ReportUnreadableFile look at it.
            os::SetLastError(os::ERROR_BAD_FILE_TYPE);
        }
        if (reportErrors) {
            const uint32_t error = os::GetLastError();
            TraceMessage("Failed to open file: %s (Error: %d or 0x%x)", path, static_cast<int>(error), error);
        }
        return false;
    }
    ReleaseBuffer();
    m_reading = forRead;
    m_buffer = buffer;
    m_ownsBuffer = true;
    m_end = m_buffer + kBufferSize;
    // For reading, a cursor at the end means an empty buffer, so the first Read fetches from the
    // file; for writing, the whole buffer is free.
    m_cursor = forRead ? m_end : m_buffer;
    m_writeFailed = false;
    m_name = path;
    return true;
}

void XFile::Close()
{
    CloseFile(true);
}

// Shared by Close and the destructor, which passes false because it must not throw. After an
// earlier write failure nothing more is flushed and 'keep' is false; that failure was already
// thrown by WriteRaw, so it is not reported again.
void XFile::CloseFile(bool throwOnFailure)
{
    bool failed = false;
    if (IsOpenFile()) {
        bool keep = true;
        if (!m_reading) {
            if (!m_writeFailed) {
                try {
                    Flush();
                } catch (QDV_EXCEPTION_TYPE) {
                    failed = true;
                }
            }
            keep = !m_writeFailed;
        }
        if (!os::CloseFile(m_handle, keep) && keep)
            failed = true;
        m_handle = os::kInvalidFile;
    }
    m_reading = false;
    ReleaseBuffer();
    // Thrown last, once the handle and buffer are gone, so the object is closed even when Close
    // fails.
    if (failed && throwOnFailure)
        ThrowFileError(m_name.GetText());
}

void XFile::ReleaseBuffer()
{
    if (m_ownsBuffer)
        delete[] m_buffer;
    m_buffer = nullptr;
    m_cursor = nullptr;
    m_end = nullptr;
}

// Using a file in the wrong direction is treated like using a closed one: both throw a file error.
void XFile::RequireOpen(bool forReading) const
{
    if (!IsOpenFile() || m_reading != forReading)
        ThrowFileError(m_name.GetText());
}

void XFile::Flush()
{
    if (!IsOpenFile())
        return;
    if (m_reading) {
        if (m_cursor != m_end) {
            // The system's position is ahead by the unread bytes: with 100 buffered and 30
            // consumed, it moves back 70. Moving the cursor to the end then discards the buffer.
            if (!os::SetFilePointer(m_handle, -static_cast<int64_t>(m_end - m_cursor), os::FILE_CURRENT, nullptr))
                ThrowFileError(m_name.GetText());
            m_cursor = m_end;
        }
    } else if (m_cursor != m_buffer) {
        WriteRaw(m_buffer, static_cast<size_t>(m_cursor - m_buffer));
        m_cursor = m_buffer;
    }
}

bool XFile::IsReading() const
{
    return IsOpenFile() && m_reading;
}

int64_t XFile::GetSize()
{
    int64_t size = 0;
    if (IsOpenFile() && !os::GetFileSize(m_handle, &size))
        ThrowFileError(m_name.GetText());
    return size;
}

int64_t XFile::Seek(int64_t offset, int method)
{
    if (!IsOpenFile())
        ThrowFileError(m_name.GetText());
    // Pending writes must land at the old position, and a relative offset must count from the
    // caller's position rather than from the end of the read-ahead.
    Flush();
    int64_t position = 0;
    if (!os::SetFilePointer(m_handle, offset, method, &position))
        ThrowFileError(m_name.GetText());
    return position;
}

int64_t XFile::Remaining()
{
    if (!IsOpenFile() || !m_reading)
        return 0;
    // The file position stands after the bytes read ahead into the buffer.
    int64_t position = 0;
    if (!os::SetFilePointer(m_handle, 0, os::FILE_CURRENT, &position))
        ThrowFileError(m_name.GetText());
    // With a size of 1000, a system position of 400 and 150 bytes unread in the buffer, 750
    // remain. A position past the end gives 0.
    const int64_t left = GetSize() - position + (m_end - m_cursor);
    return left > 0 ? left : 0;
}

// All or error: a file that ends early throws, though the bytes found have already been copied to
// the destination.
void XFile::Read(void* destination, size_t count)
{
    if (ReadBuffered(destination, count) != 0)
        ThrowFileError(m_name.GetText());
}

size_t XFile::ReadFromFile(void* destination, size_t count)
{
    size_t got = 0;
    // An error after some bytes arrived is not thrown here; the short count tells the caller.
    if (!os::ReadFile(m_handle, destination, count, &got) && got == 0)
        ThrowFileError(m_name.GetText());
    return got;
}

// Returns how many bytes are missing, 0 when the request was met. It takes what the buffer holds,
// then whole buffer lengths, then refills the buffer for the rest.
size_t XFile::ReadBuffered(void* destination, size_t count)
{
    if (count == 0)
        return 0;
    RequireOpen(true);
    auto* out = static_cast<uint8_t*>(destination);
    size_t take = std::min(count, static_cast<size_t>(m_end - m_cursor));
    std::memcpy(out, m_cursor, take);
    m_cursor += take;
    out += take;
    count -= take;
    if (count == 0)
        return 0;

    // A remainder of two and a half buffers gives two whole ones here and leaves the half for the
    // refill below.
    const size_t whole = count / kBufferSize * kBufferSize;
    if (whole > 0) {
        // An aligned destination is read into directly. Otherwise each piece goes through
        // m_buffer, which is free for this because its unread bytes were just used up.
        if (reinterpret_cast<uintptr_t>(out) % 4 == 0) {
            const size_t got = ReadFromFile(out, whole);
            out += got;
            count -= got;
            if (got < whole)
                return count;
        } else {
            for (size_t done = 0; done < whole; done += kBufferSize) {
                const size_t got = ReadFromFile(m_buffer, kBufferSize);
                std::memcpy(out, m_buffer, got);
                out += got;
                count -= got;
                if (got < kBufferSize)
                    return count;
            }
        }
        if (count == 0)
            return 0;
    }

    const size_t got = ReadFromFile(m_buffer, kBufferSize);
    m_cursor = m_buffer;
    // Near the end of the file the refill is short, so the end marks the bytes received and not
    // the buffer's capacity.
    m_end = m_buffer + got;
    take = std::min(count, got);
    std::memcpy(out, m_cursor, take);
    m_cursor += take;
    return count - take;
}

// Fills the buffer first and flushes only if bytes are left over, so a write that just fills it
// stays pending until the next Write, Flush, Seek or Close.
void XFile::Write(const void* source, size_t count)
{
    if (count == 0)
        return;
    RequireOpen(false);
    auto* in = static_cast<const uint8_t*>(source);
    const size_t take = std::min(count, static_cast<size_t>(m_end - m_cursor));
    std::memcpy(m_cursor, in, take);
    m_cursor += take;
    in += take;
    count -= take;
    if (count == 0)
        return;
    Flush();
    const size_t whole = count / kBufferSize * kBufferSize;
    if (whole > 0) {
        WriteRaw(in, whole);
        in += whole;
        count -= whole;
    }
    // Fewer bytes than one buffer remain and Flush has emptied it, so they fit.
    std::memcpy(m_cursor, in, count);
    m_cursor += count;
}

void XFile::WriteRaw(const void* source, size_t count)
{
    RequireOpen(false);
    if (!os::WriteFile(m_handle, source, count)) {
        // Set before throwing, so that CloseFile does not try to flush the same bytes again.
        m_writeFailed = true;
        ThrowFileError(m_name.GetText());
    }
}

void XFile::ReadBool(bool& value)
{
    uint8_t byte = 0;
    ReadPod(byte);
    // Any nonzero byte reads as true, while WriteBool stores only 0 or 1.
    value = byte != 0;
}

bool XFile::ReadStreamBool()
{
    bool value;
    ReadBool(value);
    return value;
}

void XFile::WriteBool(bool value)
{
    WriteUInt8(value ? 1 : 0);
}

// Stores no terminator; the count alone marks the end.
void XFile::WriteString(const XString& text)
{
    const uint16_t length = StoredLength(text.GetLength());
    WriteUInt16(length);
    Write(text.GetText(), length);
}

void XFile::ReadString(XString& text)
{
    // Trailing white space is lost on reading: a stored "abc  " comes back as "abc".
    ReadCountedText<char>(*this, text, [&text](char* stored, size_t count) {
        stored[count] = 0;
        TrimTrailingSpace(stored, count);
        text = stored;
    });
}

void XFile::WriteWideString(const XWString& text)
{
    const uint16_t length = StoredLength(text.GetLength());
    WriteUInt16(length);
    // The stored count is in characters, so the byte length is twice that.
    Write(text.GetText(), length * sizeof(char16_t));
}

void XFile::ReadWideString(XWString& text)
{
    ReadCountedText<char16_t>(*this, text, [&text](char16_t* stored, size_t count) {
        // Unlike ReadString, this passes the count on and trims nothing, so trailing spaces stay.
        text.AssignBuffer(stored, static_cast<int>(count));
    });
}
