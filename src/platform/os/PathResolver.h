#pragma once
// Turns the engine's paths into POSIX paths. The engine writes "\" between components and
// spells folder and file names in any case, as on the system it was made for; here each
// component is looked up without regard to ASCII case. A component that exists as written is
// taken at once; otherwise the folder's listing is searched (the listings are cached and read
// again when the folder changes); a component that matches nothing keeps its spelling, and so
// do all after it (a file about to be created, or a path that does not exist). When a folder
// holds several names that differ only in case, the one written exactly wins, else the first
// in byte order. "." and ".." are kept as written: refusing them in names from data is the
// caller's business. Thread-safe.

#include <cstddef>
#include <string>

namespace os {

// "\" and "/" both separate; repeated separators count once; a leading one makes the path
// absolute; a trailing one is kept.
std::string ToPosixPath(const char* enginePath);

// Splits a POSIX path into its folder ("." when there is none) and its last component.
void SplitPosixPath(const std::string& path, std::string& folder, std::string& name);

// ASCII-only case folding, as every name comparison of the engine does.
inline char FoldAsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
std::string FoldedName(const std::string& name);

// Drops the cached listing of a folder this layer has just changed.
void ForgetFolderListing(const std::string& posixFolder);

// How many folder listings have been read so far; shows the cache at work.
size_t FolderListingReads();

} // namespace os
