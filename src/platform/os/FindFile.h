#pragma once
// Folder search, in place of the system's find functions. A pattern is an engine path whose
// last component may hold the wildcards "*" (any run of characters) and "?" (one character);
// a trailing "." or ".*" may also match nothing, so "*.*" matches every name, with or without
// a dot, and "name.*" matches "name". Matching ignores ASCII case, as the folder lookup does.
// The folder's entries, "." and ".." included, are read once by FindFirstFile and handed out
// in order of their upper-cased names. A pattern without wildcards finds the one entry of
// that name. Failures set the thread's last error (ERROR_FILE_NOT_FOUND when nothing
// matches, ERROR_NO_MORE_FILES at the end).

#include <cstdint>

namespace os {

constexpr int kMaxFindName = 260;

struct FindData {
    uint32_t attributes = 0;      // FILE_ATTRIBUTE_* of File.h
    int64_t lastWriteTime = 0;    // seconds since 1970-01-01 UTC
    int32_t lastWriteNanoseconds = 0;
    uint64_t size = 0;
    char fileName[kMaxFindName] = {};
};

struct FindObject;
using FindHandle = FindObject*;
constexpr FindHandle kInvalidFind = nullptr;

// kInvalidFind when nothing matches; otherwise the first match is in 'data'.
FindHandle FindFirstFile(const char* pattern, FindData* data);
bool FindNextFile(FindHandle find, FindData* data);
void FindClose(FindHandle find);

bool MatchesWildcard(const char* pattern, const char* name);

} // namespace os
