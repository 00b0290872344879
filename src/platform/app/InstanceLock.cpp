/*
 * Lets one process per user hold a name, and lets a later start wake the holder. Acquire checks
 * the runtime folder, opens the lock file and tries flock; the winner binds a datagram socket and
 * hands it to SetRaiseChannel, the loser sends one byte to that socket and reports HeldElsewhere.
 * Acquire calls Release first, so a second Acquire on the same object starts with nothing held.
 */
#include "platform/app/InstanceLock.h"

#include "platform/app/ProcessSignals.h"
#include "platform/os/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace app {
namespace {

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Empty when 'folder' is a real folder of this user that only this user can write to.
std::string PrivateFolderProblem(const std::string& folder)
{
    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test below instead of
    // passing as its target.
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0)
        return "the runtime folder " + Quoted(folder) + " cannot be made (" + std::strerror(errno) + ")";
    if (!S_ISDIR(info.st_mode))
        return "the runtime folder " + Quoted(folder) + " is not a folder";
    if (info.st_uid != geteuid())
        return "the runtime folder " + Quoted(folder) + " belongs to another user";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "the runtime folder " + Quoted(folder) + " can be written by other users";
    return {};
}

bool SocketAddressOf(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, which leaves a zero byte after the text: with 108
    // bytes, 107 characters fit.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

void AskHolderToRaise(const std::string& channelPath)
{
    sockaddr_un address;
    if (!SocketAddressOf(channelPath, address))
        return;
    const int descriptor = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return;
    const char request = 'R';
    // The result is not looked at: this start gives up whether or not the holder got the byte, and
    // the non-blocking socket keeps a full queue from stalling it.
    sendto(descriptor, &request, 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    close(descriptor);
}

// The holder's end of the raise channel, or -1 (the lock still holds without it).
int OpenRaiseChannel(const std::string& channelPath)
{
    sockaddr_un address;
    if (!SocketAddressOf(channelPath, address))
        return -1;
    // Only the lock holder binds here, and the folder is private: what is there is an old
    // channel of a copy that died.
    unlink(channelPath.c_str());
    const int descriptor = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return -1;
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

InstanceLock::Result InstanceLock::Refuse(Result result, std::string error)
{
    m_error = std::move(error);
    return result;
}

InstanceLock::Result InstanceLock::Acquire(const char* name)
{
    Release();
    m_error.clear();
    if (!name || !*name || std::strchr(name, '/'))
        return Refuse(Result::LockUnusable, "the lock name is not a file name");
    const std::string folder = os::GetRuntimeFolder();
    if (folder.empty())
        return Refuse(Result::FolderUnusable, "no runtime folder is known");
    // A failure here shows up in the next check, whose lstat finds no folder.
    os::CreateFolderTree(folder);
    if (std::string problem = PrivateFolderProblem(folder); !problem.empty())
        return Refuse(Result::FolderUnusable, problem);

    m_path = folder + "/" + name + ".lock";
    // O_CLOEXEC matters for the lock itself: flock belongs to the open file, so a program started
    // with exec that inherited the descriptor could keep the lock after this copy ended.
    const int descriptor = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (descriptor < 0) {
        const int error = errno;
        return Refuse(Result::LockUnusable, "the lock file " + Quoted(m_path) + " cannot be opened ("
                                                + (error == ELOOP ? "it is a symbolic link" : std::strerror(error)) + ")");
    }
    struct stat info;
    // The open descriptor is checked, not the path, so the file tested is the one that gets
    // locked.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(descriptor);
        return Refuse(Result::LockUnusable, "the lock file " + Quoted(m_path) + " is not a file of this user");
    }
    m_channelPath = folder + "/" + name + ".raise";
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(descriptor);
        if (error != EWOULDBLOCK)
            return Refuse(Result::LockUnusable, "the lock file " + Quoted(m_path) + " cannot be locked (" + std::strerror(error) + ")");
        AskHolderToRaise(m_channelPath);
        return Refuse(Result::HeldElsewhere, "another copy of the program is running");
    }
    // Set only once the lock is held, so after a refusal Release has nothing to close and leaves
    // the holder's socket file alone.
    m_descriptor = descriptor;
    m_channel = OpenRaiseChannel(m_channelPath);
    SetRaiseChannel(m_channel);
    return Result::Acquired;
}

void InstanceLock::Release()
{
    // The channel goes while the lock is still held; after unlocking, the unlink could remove the
    // socket file of the next holder.
    if (m_channel >= 0) {
        SetRaiseChannel(-1);
        close(m_channel);
        unlink(m_channelPath.c_str());
        m_channel = -1;
    }
    if (m_descriptor < 0)
        return;
    // The file stays: removing it while another start opens it would let two copies hold locks
    // on different files.
    flock(m_descriptor, LOCK_UN);
    close(m_descriptor);
    m_descriptor = -1;
}

} // namespace app
