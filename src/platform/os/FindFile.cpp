/*
 * Searches a folder for names that fit a pattern and hands the results out one at a time.
 * FindFirstFile resolves the pattern to a POSIX path, gathers and sorts the matches into a
 * heap-allocated FindObject and returns the first. FindNextFile then only steps an index through
 * that snapshot, so later changes in the folder don't show. A successful search holds its memory
 * until FindClose, even after the last match.
 */
#include "platform/os/FindFile.h"

#include "platform/os/File.h"
#include "platform/os/LastError.h"
#include "platform/os/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace os {

struct FindObject {
    std::vector<FindData> matches;
    size_t next = 0;
};

namespace {

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

// Decides whether a pattern tail may stand for nothing once the name has run out. For "*.*"
// against "readme", the tail ".*" is left at the name's end and passes.
bool RestMatchesNothing(const char* pattern)
{
    for (; *pattern; ++pattern) {
        if (*pattern != '*' && *pattern != '.')
            return false;
    }
    return true;
}

bool Match(const char* pattern, const char* name)
{
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            while (*pattern == '*')
                ++pattern;
            if (!*pattern)
                return true;
            for (;; ++name) {
                // Tried before the end-of-name test, so the tail also gets its chance against the
                // empty rest of the name.
                if (Match(pattern, name))
                    return true;
                if (!*name)
                    return false;
            }
        }
        if (!*name)
            return RestMatchesNothing(pattern);
        if (*pattern != '?' && FoldAsciiUpper(*pattern) != FoldAsciiUpper(*name))
            return false;
    }
    return !*name;
}

bool Describe(const std::string& path, const char* name, FindData& data)
{
    struct stat info;
    // stat describes a link's target; the lstat fallback keeps a link that leads nowhere in the
    // results, described by itself.
    if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0)
        return false;
    // Guards the strcpy below: 259 bytes plus the terminator is the longest name that fits, and an
    // entry with a longer one is left out.
    if (std::strlen(name) >= sizeof(data.fileName))
        return false;
    data = FindData{};
    std::strcpy(data.fileName, name);
    if (S_ISDIR(info.st_mode))
        data.attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((info.st_mode & S_IWUSR) == 0)
        data.attributes |= FILE_ATTRIBUTE_READONLY;
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        data.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (!data.attributes)
        data.attributes = FILE_ATTRIBUTE_NORMAL;
    data.lastWriteTime = info.st_mtim.tv_sec;
    data.lastWriteNanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
    data.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    return true;
}

void ListMatches(const std::string& folder, const std::string& pattern, std::vector<FindData>& matches)
{
    // A folder that can't be opened yields no matches, which FindFirstFile reports as
    // ERROR_FILE_NOT_FOUND.
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = folder == "/" ? folder : folder + "/";
    while (const dirent* entry = readdir(dir)) {
        FindData data;
        if (Match(pattern.c_str(), entry->d_name) && Describe(prefix + entry->d_name, entry->d_name, data))
            matches.push_back(data);
    }
    closedir(dir);
    std::sort(matches.begin(), matches.end(), [](const FindData& a, const FindData& b) {
        const std::string ua = FoldedName(a.fileName);
        const std::string ub = FoldedName(b.fileName);
        // Names that differ only in case fall back to byte order, so the result doesn't depend on
        // the order readdir gives.
        return ua != ub ? ua < ub : std::strcmp(a.fileName, b.fileName) < 0;
    });
}

} // namespace

bool MatchesWildcard(const char* pattern, const char* name)
{
    return pattern && name && Match(pattern, name);
}

FindHandle FindFirstFile(const char* pattern, FindData* data)
{
    const std::string posix = ToPosixPath(pattern);
    std::string folder;
    std::string last;
    SplitPosixPath(posix, folder, last);
    auto* find = new FindObject;
    if (last.empty()) {
        // A trailing separator names no entry.
    } else if (HasWildcard(last)) {
        ListMatches(folder, last, find->matches);
    } else {
        // ToPosixPath has already replaced the name with the spelling on disk where it found one,
        // so that spelling is reported.
        FindData one;
        if (Describe(posix, last.c_str(), one))
            find->matches.push_back(one);
    }
    if (find->matches.empty()) {
        delete find;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return kInvalidFind;
    }
    *data = find->matches[0];
    // Match 0 has just been handed out.
    find->next = 1;
    return find;
}

bool FindNextFile(FindHandle find, FindData* data)
{
    if (!find) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (find->next >= find->matches.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    *data = find->matches[find->next++];
    return true;
}

void FindClose(FindHandle find)
{
    delete find;
}

} // namespace os
