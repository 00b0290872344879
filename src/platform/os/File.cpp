/*
 * Offers Windows-style file calls on top of POSIX ones: names go through ToPosixPath, and failures
 * leave a Windows-style code as the last error. A file opened for replacing is written to a
 * temporary beside its target, and CloseFile then renames it over the path or deletes it, so the
 * old content stays in place until the new one is complete. Reading and creating work on the path
 * directly.
 */
#include "platform/os/File.h"

#include "platform/os/LastError.h"
#include "platform/os/PathResolver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <signal.h>
#include <string>

namespace os {

// Allocated by the open functions and deleted by CloseFile, even when that reports a failed sync,
// close or rename; the handle must not be used after that.
struct FileObject {
    int descriptor = -1;
    bool replacing = false;
    std::string path;       // the POSIX path; for a replacing file the one it will take
    std::string temporary;  // replacing files only
};

namespace {

// Together with the process id it keeps the temporaries of saves within one process apart, on
// several threads too.
std::atomic<unsigned> g_temporaryCounter{0};

// Takes errno as a value, so it is read before anything here can change it, and returns false so
// that callers can record and return in one step.
bool Fail(int errnoValue)
{
    SetLastErrorFromErrno(errnoValue);
    return false;
}

// Judges by the owner's write bit alone, not by whether this process could write.
bool IsReadOnly(const struct stat& info)
{
    return (info.st_mode & S_IWUSR) == 0;
}

FileObject* OpenForReading(const std::string& path)
{
    // Non-blocking, so that a FIFO without a writer is refused below instead of waiting for
    // one for ever; regular files read the same either way, and the flag is cleared.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        Fail(errno);
        return nullptr;
    }
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        SetLastError(S_ISDIR(info.st_mode) ? ERROR_ACCESS_DENIED : ERROR_BAD_FILE_TYPE);
        return nullptr;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // The error is recorded before close, which may change errno.
        Fail(errno);
        close(descriptor);
        return nullptr;
    }
    return new FileObject{descriptor, false, path, {}};
}

// A path that is a symbolic link is replaced at the link's target, so the link survives the
// save. A link that leads nowhere is replaced itself.
std::string ReplacedPath(const std::string& path)
{
    struct stat info;
    // lstat looks at the link itself, where stat would follow it and never report one.
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    // Given a null buffer, realpath allocates the result with malloc, so it has to go back through
    // free.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// Stands between the file's name and the process id; RemoveStaleTemporariesOf recognises leftovers
// by it and by the number and dash that follow.
constexpr const char* kTemporaryMark = ".~";

// Failures are not reported: the rename has already taken place by the time this runs.
void SyncFolder(const std::string& folder)
{
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    fsync(descriptor);
    close(descriptor);
}

FileObject* OpenForReplacing(const std::string& linkPath)
{
    // Resolving the link first puts the temporary in the target's own folder, so the final rename
    // does not have to cross file systems.
    const std::string path = ReplacedPath(linkPath);
    std::string folder;
    std::string name;
    SplitPosixPath(path, folder, name);
    if (name.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    struct stat existing;
    const bool exists = stat(path.c_str(), &existing) == 0;
    // A rename asks for write permission on the folder, not on the file it replaces, so without
    // this test a read-only file would be overwritten.
    if (exists && (S_ISDIR(existing.st_mode) || IsReadOnly(existing))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        // For save.dat in process 4242 with the counter at 0 the name is save.dat.~4242-0. O_EXCL
        // refuses a name already taken, and the counter gives the next attempt a fresh one.
        std::snprintf(suffix, sizeof(suffix), "%s%ld-%u", kTemporaryMark, static_cast<long>(getpid()),
                      g_temporaryCounter.fetch_add(1));
        const std::string temporary = path + suffix;
        const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            if (errno == ENOENT)
                SetLastError(ERROR_PATH_NOT_FOUND);  // the folder is missing
            else
                SetLastErrorFromErrno(errno);
            return nullptr;
        }
        // The temporary will become the file, so it takes over the old permission bits; 07777
        // masks off the file type.
        if (exists)
            fchmod(descriptor, existing.st_mode & 07777);
        return new FileObject{descriptor, true, path, temporary};
    }
    SetLastError(ERROR_ALREADY_EXISTS);
    return nullptr;
}

// Truncates at once and uses no temporary, so the old content is lost even if a later write fails
// or CloseFile is told not to keep the file.
FileObject* OpenForCreating(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        Fail(errno);
        return nullptr;
    }
    std::string folder;
    std::string name;
    SplitPosixPath(path, folder, name);
    ForgetFolderListing(folder);
    return new FileObject{descriptor, false, path, {}};
}

bool ValidHandle(FileHandle file)
{
    if (file && file->descriptor >= 0)
        return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

} // namespace

FileHandle OpenFile(const char* path, FileMode mode)
{
    const std::string posix = ToPosixPath(path);
    if (posix.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return kInvalidFile;
    }
    switch (mode) {
    case FileMode::Read: return OpenForReading(posix);
    case FileMode::Create: return OpenForCreating(posix);
    default: return OpenForReplacing(posix);
    }
}

// Loops because read may bring less than was asked. Reaching the end of the file is a success with
// a smaller 'got'; after an error 'got' still counts the bytes that arrived before it.
bool ReadFile(FileHandle file, void* destination, size_t count, size_t* got)
{
    size_t done = 0;
    if (got)
        *got = 0;
    if (!ValidHandle(file))
        return false;
    auto* out = static_cast<char*>(destination);
    while (done < count) {
        const ssize_t n = read(file->descriptor, out + done, count - done);
        if (n < 0) {
            // A signal interrupted the call before any byte was moved, so it is simply repeated.
            if (errno == EINTR)
                continue;
            if (got)
                *got = done;
            return Fail(errno);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (got)
        *got = done;
    return true;
}

// write may take part of the data, so the loop sends the rest. After a failure the bytes already
// written stay in the file; a replacing file can still be dropped by closing it with 'keep' false.
bool WriteFile(FileHandle file, const void* source, size_t count)
{
    if (!ValidHandle(file))
        return false;
    const auto* in = static_cast<const char*>(source);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(file->descriptor, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SetFilePointer(FileHandle file, int64_t distance, int method, int64_t* newPosition)
{
    if (!ValidHandle(file))
        return false;
    // The method is used as the index, so the order must follow FILE_BEGIN to FILE_END.
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (method < FILE_BEGIN || method > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const off_t position = lseek(file->descriptor, static_cast<off_t>(distance), kWhence[method]);
    if (position < 0) {
        // The method was checked above, so EINVAL is taken to mean a position before the start of
        // the file.
        if (errno == EINVAL)
            SetLastError(ERROR_NEGATIVE_SEEK);
        else
            SetLastErrorFromErrno(errno);
        return false;
    }
    if (newPosition)
        *newPosition = position;
    return true;
}

bool GetFileSize(FileHandle file, int64_t* size)
{
    if (!ValidHandle(file))
        return false;
    struct stat info;
    if (fstat(file->descriptor, &info) != 0)
        return Fail(errno);
    *size = info.st_size;
    return true;
}

// Syncs, closes, renames and then syncs the folder, in that order; a failure before the rename
// prevents it and leaves the old file in place. 'keep' matters for replacing files alone.
bool CloseFile(FileHandle file, bool keep)
{
    if (!ValidHandle(file))
        return false;
    // A kept replacement reaches the disk before it takes the path: otherwise a crash of the
    // machine right after the rename can leave an empty file where the old one was.
    bool ok = true;
    if (file->replacing && keep && fsync(file->descriptor) != 0)
        ok = Fail(errno);
    // The descriptor is closed even after a failed sync, and testing 'ok' keeps the first error
    // from being overwritten.
    if (close(file->descriptor) != 0 && ok)
        ok = Fail(errno);
    if (file->replacing) {
        if (ok && keep && rename(file->temporary.c_str(), file->path.c_str()) != 0)
            ok = Fail(errno);
        // The path was not taken over here, so what it held before is still there and just the
        // temporary goes.
        if (!ok || !keep)
            unlink(file->temporary.c_str());
        std::string folder;
        std::string name;
        SplitPosixPath(file->path, folder, name);
        // The rename itself lives in the folder: it too must reach the disk.
        if (ok && keep)
            SyncFolder(folder);
        ForgetFolderListing(folder);
    }
    delete file;
    return ok;
}

// Appends to 'out' without clearing it; when a read fails midway, the chunks read before it remain
// in 'out'.
bool ReadWholeFile(const char* path, std::string& out)
{
    FileHandle file = OpenFile(path, FileMode::Read);
    if (file == kInvalidFile)
        return false;
    char buffer[65536];
    size_t got = 0;
    bool ok = true;
    // A successful read of 0 bytes marks the end: a file of 70000 bytes comes as 65536, 4464 and
    // 0.
    while ((ok = ReadFile(file, buffer, sizeof(buffer), &got)) && got > 0)
        out.append(buffer, got);
    // Closing may set an error of its own, so the one from the read is saved and put back.
    const uint32_t error = GetLastError();
    CloseFile(file, false);
    if (!ok)
        SetLastError(error);
    return ok;
}

namespace {

// Clears what interrupted saves left beside the file. Another process is probed with signal 0,
// which delivers nothing, and EPERM means it exists under another user. Temporaries carrying this
// process's own id are removed as well, so run it while no save of this path is open here.
void RemoveStaleTemporariesOf(const std::string& posix)
{
    std::string folder, name;
    SplitPosixPath(posix, folder, name);
    if (name.empty())
        return;
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return;
    const std::string prefix = name + kTemporaryMark;
    bool removed = false;
    while (const dirent* entry = readdir(listing)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0)
            continue;
        char* end = nullptr;
        // In save.dat.~4242-0 the number after the mark is 4242 and parsing stops at the dash; a
        // name that does not follow this pattern is left alone.
        const long pid = std::strtol(entry->d_name + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '-')
            continue;
        // A save still running in another process keeps its temporary.
        if (pid != getpid() && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;
        const std::string stale = folder + "/" + entry->d_name;
        struct stat info;
        // lstat with the regular-file test spares a link or folder that happens to bear such a
        // name.
        if (lstat(stale.c_str(), &info) == 0 && S_ISREG(info.st_mode) && unlink(stale.c_str()) == 0)
            removed = true;
    }
    closedir(listing);
    if (removed)
        ForgetFolderListing(folder);
}

} // namespace

void RemoveStaleTemporaries(const char* path)
{
    const std::string posix = ToPosixPath(path);
    RemoveStaleTemporariesOf(posix);
    // A save through a link keeps its temporary beside the link's target, so that folder is
    // searched too.
    if (const std::string target = ReplacedPath(posix); target != posix)
        RemoveStaleTemporariesOf(target);
}

// Follows links, so a link that leads nowhere fails here, while PathEntryExists, which uses lstat,
// counts it as present.
uint32_t GetFileAttributes(const char* path)
{
    struct stat info;
    if (stat(ToPosixPath(path).c_str(), &info) != 0) {
        SetLastErrorFromErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (IsReadOnly(info))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // A plain writable file gets FILE_ATTRIBUTE_NORMAL, so a successful result is never 0.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool PathEntryExists(const char* path)
{
    struct stat info;
    if (lstat(ToPosixPath(path).c_str(), &info) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

// Acts on the read-only bit and ignores the others. Setting it turns 0644 into 0444; clearing it
// gives write permission back to the owner alone, so 0444 becomes 0644.
bool SetFileAttributes(const char* path, uint32_t attributes)
{
    const std::string posix = ToPosixPath(path);
    struct stat info;
    if (stat(posix.c_str(), &info) != 0)
        return Fail(errno);
    mode_t mode = info.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (chmod(posix.c_str(), mode) != 0)
        return Fail(errno);
    return true;
}

bool DeleteFile(const char* path)
{
    const std::string posix = ToPosixPath(path);
    struct stat info;
    // lstat makes this act on a link itself, not on the file it points to.
    if (lstat(posix.c_str(), &info) != 0)
        return Fail(errno);
    // unlink does not look at the file's own permissions, so the refusal for read-only files has
    // to be made here.
    if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && IsReadOnly(info))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (unlink(posix.c_str()) != 0)
        return Fail(errno);
    std::string folder;
    std::string name;
    SplitPosixPath(posix, folder, name);
    ForgetFolderListing(folder);
    return true;
}

bool MoveFile(const char* from, const char* to)
{
    const std::string source = ToPosixPath(from);
    const std::string target = ToPosixPath(to);
    if (source.empty() || target.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // As POSIX rename does, this replaces an existing file at the target and fails between file
    // systems.
    if (rename(source.c_str(), target.c_str()) != 0)
        return Fail(errno);
    // The move changes the entries of two folders, so both listings are forgotten.
    for (const std::string* path : {&source, &target}) {
        std::string folder;
        std::string name;
        SplitPosixPath(*path, folder, name);
        ForgetFolderListing(folder);
    }
    return true;
}

} // namespace os

namespace os {

bool CreateDirectory(const char* path)
{
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    const std::string posix = ToPosixPath(path);
    if (mkdir(posix.c_str(), 0777) != 0) {
        // Failures other than an existing entry, a lack of permission among them, are reported as
        // a path not found.
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::string folder, name;
    SplitPosixPath(posix, folder, name);
    ForgetFolderListing(folder);
    return true;
}

bool CreateDirectoryPath(const char* path)
{
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    const std::string posix = ToPosixPath(path);
    // For a/b/c this makes a, a/b and a/b/c in turn. Starting at 1 avoids an empty prefix for a
    // path that begins with a slash.
    for (size_t end = 1; end <= posix.size(); ++end)
        if (end == posix.size() || posix[end] == '/')
            CreateDirectory(posix.substr(0, end).c_str());
    // Levels that already exist make CreateDirectory fail, so its results are ignored and the
    // final state decides. The last error may therefore be set even when this returns true.
    struct stat status {};
    return stat(posix.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace os
