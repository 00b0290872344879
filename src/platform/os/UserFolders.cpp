/*
 * Derives the folders from the environment on each call, with the home folder or the temporary
 * folder as fallback, and makes folder trees on request. Nothing is cached, so a changed variable
 * counts from the next call.
 */
#include "platform/os/UserFolders.h"

#include "platform/os/PathResolver.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

// An empty HOME counts as unset; the user database is asked next, and an empty string means
// neither had an answer.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string WithoutTrailingSlash(std::string path)
{
    // A lone "/" is kept, since it would otherwise become an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The variable when it holds an absolute path (the XDG rule: relative values are ignored),
// else the fallback below the home folder.
std::string FromVariable(const char* variable, const char* belowHome)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return WithoutTrailingSlash(value);
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : WithoutTrailingSlash(home) + "/" + belowHome;
}

} // namespace

std::string GetDocumentsFolder()
{
    return FromVariable("XDG_DOCUMENTS_DIR", "Documents");
}

std::string GetConfigFolder()
{
    return FromVariable("XDG_CONFIG_HOME", ".config");
}

std::string GetRuntimeFolder()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value && value[0] == '/')
        return WithoutTrailingSlash(value);
    const char* temp = std::getenv("TMPDIR");
    std::string base = temp && temp[0] == '/' ? WithoutTrailingSlash(temp) : std::string("/tmp");
    // The user id in the name keeps the users of a shared temporary folder apart.
    return base + "/qdv-runtime-" + std::to_string(static_cast<unsigned long>(getuid()));
}

bool CreateFolderTree(const std::string& posixPath)
{
    if (posixPath.empty())
        return false;
    // Makes each prefix in turn: "/a/b" gives "/a" at i = 2 and "/a/b" at i = 4. Starting at 1
    // leaves out the empty prefix before a leading "/".
    for (size_t i = 1; i <= posixPath.size(); ++i) {
        if (i != posixPath.size() && posixPath[i] != '/')
            continue;
        const std::string prefix = posixPath.substr(0, i);
        // A name that exists already is fine here, but the stat below insists that it is a folder,
        // or a link to one.
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat info {};
        if (stat(prefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
    }
    std::string folder, name;
    SplitPosixPath(posixPath, folder, name);
    ForgetFolderListing(folder);
    return true;
}

} // namespace os
