/*
 * Turns engine paths, with either separator and any ASCII case, into POSIX paths spelled as on
 * disk. ToPosixPath walks the components and asks FindNoCase only for those that don't exist as
 * written. FindNoCase answers from a cache of folder listings, shared by all threads under
 * g_listingLock and checked against the folder's current stat data before use.
 */
#include "platform/os/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace os {
namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// One folder's names, with the identity and timestamps it had when read. A difference in any of
// them makes the listing stale.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    // Read within the timestamp granularity of the folder's last change: a name added since
    // may not have moved the timestamp, so a miss reads the folder again.
    bool racy = false;
    std::unordered_map<std::string, std::string> byFoldedName;
};

std::mutex g_listingLock;
std::unordered_map<std::string, Listing> g_listings;
std::atomic<size_t> g_listingReads{0};

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool StillCurrent(const Listing& listing, const struct stat& folder)
{
    return listing.device == folder.st_dev && listing.inode == folder.st_ino &&
           SameTime(listing.modified, folder.st_mtim) && SameTime(listing.changed, folder.st_ctim);
}

bool ReadListing(const std::string& folder, const struct stat& info, Listing& listing)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    g_listingReads.fetch_add(1, std::memory_order_relaxed);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    // readdir promises no order; sorting makes the choice repeatable. With "Data" and "data" both
    // present, "DATA" finds "Data", since 'D' sorts before 'd'.
    std::sort(names.begin(), names.end());
    listing = Listing{};
    // These values come from a stat made before the folder was opened, so a change during the read
    // that moves a timestamp makes the next StillCurrent fail.
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.modified = info.st_mtim;
    listing.changed = info.st_ctim;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // With a last change in second 100, a read in second 101 is still racy and one in second 102
    // is not.
    listing.racy = now.tv_sec <= info.st_mtim.tv_sec + 1 || now.tv_sec <= info.st_ctim.tv_sec + 1;
    for (const std::string& name : names)
        listing.byFoldedName.emplace(FoldedName(name), name);  // the first in byte order stays
    return true;
}

// The name in 'folder' that equals 'component' ignoring case, or empty.
std::string FindNoCase(const std::string& folder, const std::string& component)
{
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    const std::string key = FoldedName(component);
    std::lock_guard<std::mutex> lock(g_listingLock);
    auto found = g_listings.find(folder);
    if (found != g_listings.end() && StillCurrent(found->second, info)) {
        auto match = found->second.byFoldedName.find(key);
        if (match != found->second.byFoldedName.end())
            return match->second;
        // Only a miss in a listing that isn't racy is final; otherwise the folder is read again
        // below.
        if (!found->second.racy)
            return {};
    }
    Listing listing;
    if (!ReadListing(folder, info, listing))
        return {};
    auto match = listing.byFoldedName.find(key);
    std::string name = match != listing.byFoldedName.end() ? match->second : std::string();
    g_listings[folder] = std::move(listing);
    return name;
}

void AppendComponent(std::string& path, const std::string& component)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += component;
}

} // namespace

// Builds the path component by component. With "data/Maps" on disk and no such file in it,
// "Data\maps\A.map" becomes "data/Maps/A.map": two components are corrected and the last is kept
// as written. Null or empty input gives an empty string.
std::string ToPosixPath(const char* enginePath)
{
    std::string out;
    if (!enginePath || !*enginePath)
        return out;
    const char* p = enginePath;
    if (IsSeparator(*p))
        out.push_back('/');
    bool resolving = true;
    while (*p) {
        while (IsSeparator(*p))
            ++p;
        const char* start = p;
        while (*p && !IsSeparator(*p))
            ++p;
        if (p == start)
            break;
        const std::string component(start, p);
        // Nothing can exist below a missing component, so the rest is copied without touching the
        // disk.
        if (!resolving || component == "." || component == "..") {
            AppendComponent(out, component);
            continue;
        }
        const std::string folder = out.empty() ? std::string(".") : out;
        std::string candidate = out;
        AppendComponent(candidate, component);
        struct stat info;
        // An exact name wins and spares the listing; lstat lets a link that leads nowhere count as
        // present.
        if (lstat(candidate.c_str(), &info) == 0) {
            out = std::move(candidate);
            continue;
        }
        const std::string match = FindNoCase(folder, component);
        if (match.empty()) {
            resolving = false;
            out = std::move(candidate);
        } else {
            AppendComponent(out, match);
        }
    }
    // Keeps a trailing separator, so that SplitPosixPath yields an empty name and FindFirstFile
    // finds nothing.
    if (IsSeparator(enginePath[std::char_traits<char>::length(enginePath) - 1]) && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

void SplitPosixPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.assign(1, '.');
        name = path;
    } else {
        // The root keeps its slash: "/a" splits into "/" and "a", while "a/b" gives "a" and "b".
        folder.assign(path, 0, slash == 0 ? 1 : slash);
        name = path.substr(slash + 1);
    }
}

std::string FoldedName(const std::string& name)
{
    std::string folded(name);
    for (char& c : folded)
        c = FoldAsciiUpper(c);
    return folded;
}

// The argument must be spelled as FindNoCase keyed it: "." for the current folder, and no trailing
// slash except for the root. Another spelling erases nothing.
void ForgetFolderListing(const std::string& posixFolder)
{
    std::lock_guard<std::mutex> lock(g_listingLock);
    g_listings.erase(posixFolder);
}

size_t FolderListingReads()
{
    // Relaxed order is enough for a plain count that guards no other data.
    return g_listingReads.load(std::memory_order_relaxed);
}

} // namespace os
