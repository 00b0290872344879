#pragma once
// Files, in place of the system's file handles. Paths are engine paths (see PathResolver).
// A file opened for reading must exist and be a regular file: a folder is refused with
// ERROR_ACCESS_DENIED, a FIFO or a device with ERROR_BAD_FILE_TYPE, both at once (a FIFO
// never makes the open wait). A file opened to be replaced is written to a temporary next to
// it and renamed over the path when it is closed with 'keep', so a reader never sees a
// half-written file and a failed save leaves the old one whole; the existing file's
// permissions carry over, and a path that is a symbolic link is replaced at its target. POSIX has no share modes: nothing stops another
// process from opening the same file. Every call that fails sets the thread's last error
// (LastError.h) and returns false or null. A handle belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

struct FileObject;
using FileHandle = FileObject*;
constexpr FileHandle kInvalidFile = nullptr;

enum class FileMode {
    Read,     // an existing file, from its start
    Replace,  // a new, empty file that takes the path's place on a kept close
    Create,   // created or emptied in place at once: for logs, never for saved data
};

// Seek methods, with the engine's values.
constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

// File attributes, with the engine's values. Read-only is the absence of the owner's write
// permission.
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;  // a symbolic link
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

FileHandle OpenFile(const char* path, FileMode mode);
// Reads until 'count' bytes are in or the file ends; '*got' says how many arrived.
bool ReadFile(FileHandle file, void* destination, size_t count, size_t* got);
// Writes all 'count' bytes or fails.
bool WriteFile(FileHandle file, const void* source, size_t count);
// Moves the position by a signed distance from the start, the current position or the end;
// a position before the start fails with ERROR_NEGATIVE_SEEK.
bool SetFilePointer(FileHandle file, int64_t distance, int method, int64_t* newPosition);
bool GetFileSize(FileHandle file, int64_t* size);
// Closes the handle. A replacing file takes the path's place when 'keep' is set and is
// discarded otherwise; false when that rename fails (the old file is then untouched).
bool CloseFile(FileHandle file, bool keep);

// Appends the whole file to 'out'; false, with the last error set, when it cannot be opened
// (missing, not a regular file) or a read fails.
bool ReadWholeFile(const char* path, std::string& out);

// Deletes the temporaries that replacing 'path' left behind in a process that died before it
// closed the file. Temporaries of a running process stay.
void RemoveStaleTemporaries(const char* path);

// INVALID_FILE_ATTRIBUTES when nothing is at the path.
uint32_t GetFileAttributes(const char* path);
// True when anything at all is at the path, a link that leads nowhere included.
bool PathEntryExists(const char* path);
// Only the read-only attribute can change: set, it clears every write permission; clear, it
// gives the owner write permission.
bool SetFileAttributes(const char* path, uint32_t attributes);
// Deletes a file; fails with ERROR_ACCESS_DENIED for a folder or a read-only file.
bool DeleteFile(const char* path);
// Gives a file a new path, replacing a file already there.
bool MoveFile(const char* from, const char* to);

} // namespace os

namespace os {

// Creates one folder level; false when it exists already or its parent is missing.
bool CreateDirectory(const char* path);
// Creates a folder and every missing folder above it; true when the folder is there after.
bool CreateDirectoryPath(const char* path);

} // namespace os
