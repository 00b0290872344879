/*
 * Answers questions about files by path and computes a 32-bit checksum of memory or of a whole
 * file. Existence and write time come from a folder search, so a pattern works there and its first
 * match counts. Both checksum functions seed the value with the byte count and share
 * ContinueChecksum, which lets a file be hashed piece by piece with the same result as one block
 * in memory.
 */
#include "core/XFileSystem.h"

#include "core/TArray.h"
#include "core/XFile.h"
#include "core/XFindFile.h"
#include "core/XMessageBox.h"
#include "platform/os/File.h"
#include "platform/os/LastError.h"

#include <bit>
#include <cstring>
#include <ctime>

namespace {

// Carries the checksum over 'count' more bytes; only the last piece may have a length that is
// not a multiple of 4.
uint32_t ContinueChecksum(uint32_t h, const uint8_t* bytes, size_t count)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + i, sizeof(word));
        h = h + std::rotl(h, 3) + word;
    }
    for (; i < count; ++i)
        h = h + std::rotl(h, 3) + bytes[i];
    return h;
}

} // namespace

bool FileExists(const char* path)
{
    XFindFile find;
    return find.FindFirst(path);
}

void ForceDeleteFile(const char* path)
{
    if (!path || !FileExists(path))
        return;
    // The invalid value is no set of attributes, so it is ruled out before the read-only bit is
    // tested; the other attributes are kept.
    const uint32_t attributes = os::GetFileAttributes(path);
    if (attributes != os::INVALID_FILE_ATTRIBUTES && (attributes & os::FILE_ATTRIBUTE_READONLY))
        os::SetFileAttributes(path, attributes & ~os::FILE_ATTRIBUTE_READONLY);
    if (!os::DeleteFile(path))
        WarningMessageBox("Failed to delete \"%s\". Error = 0x%08X", path, os::GetLastError());
}

int64_t GetFileLastWriteTime(const char* path)
{
    XFindFile find;
    if (!find.FindFirst(path))
        return 0;
    const time_t written = static_cast<time_t>(find.GetFindData().lastWriteTime);
    tm local{};
    if (!localtime_r(&written, &local))
        return 0;
    local.tm_isdst = -1;  // the C runtime decides daylight saving
    return static_cast<int64_t>(mktime(&local));
}

// Traced for "abc": the seed is 3, then 3 + 24 + 97 = 124, 124 + 992 + 98 = 1214, and 1214 + 9712
// + 99 = 11025.
uint32_t ComputeChecksum(const void* bytes, size_t count)
{
    return ContinueChecksum(static_cast<uint32_t>(count), static_cast<const uint8_t*>(bytes), count);
}

bool ComputeFileChecksum(const char* path, uint32_t& checksum)
{
    XFile file;
    if (!file.Open(path, true, false))
        return false;
    // Read in pieces rather than whole: the result is the same and large files need no block
    // of their size.
    constexpr size_t kPiece = 1 << 16;
    TArray<uint8_t> piece;
    // Sized outside the try, so an exception thrown here reaches the caller instead of becoming
    // false.
    piece.SetSize(static_cast<int>(kPiece));
    try {
        const int64_t size = file.GetSize();
        uint32_t h = static_cast<uint32_t>(size);
        for (int64_t left = size; left > 0;) {
            // The piece size is a multiple of 4, so leftover bytes can occur only in the last
            // piece: 100000 bytes are read as 65536 and then 34464.
            const size_t n = left < static_cast<int64_t>(kPiece) ? static_cast<size_t>(left) : kPiece;
            file.Read(piece.GetData(), n);
            h = ContinueChecksum(h, piece.GetData(), n);
            left -= static_cast<int64_t>(n);
        }
        // Stored after the last piece, so a failed read leaves the caller's value untouched.
        checksum = h;
    } catch (QDV_EXCEPTION_TYPE) {
        return false;
    }
    return true;
}
