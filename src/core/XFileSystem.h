#pragma once
// The file-system helpers of the engine: existence, deletion, last-write times and the
// whole-file checksum. Paths are engine paths ("\" between folders, any case).

#include <cstddef>
#include <cstdint>

// True when a file or folder matches the path or pattern.
bool FileExists(const char* path);
// Deletes the file, clearing its read-only attribute first; nothing when it does not exist.
// A failure is shown as a warning box.
void ForceDeleteFile(const char* path);
// The last write time as a calendar time (seconds since 1970-01-01), taken through the local
// broken-down time as the C runtime converts it; 0 when nothing matches the path.
int64_t GetFileLastWriteTime(const char* path);

// h = count; then h = h + rotl(h, 3) + w for each whole little-endian 32-bit word and then
// each remaining byte, modulo 2^32. "abc" gives 11025, no bytes give 0.
uint32_t ComputeChecksum(const void* bytes, size_t count);
// The checksum of the whole file; false when it cannot be opened or read.
bool ComputeFileChecksum(const char* path, uint32_t& checksum);
