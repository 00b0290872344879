#pragma once
// One running copy of the program per user: the first start holds a lock on the file
// <runtime folder>/<name>.lock for as long as it runs, and listens on the datagram socket
// <runtime folder>/<name>.raise. A later start finds the lock taken, sends one datagram to that
// socket (the holder sees it through TakeRaiseRequest, ProcessSignals.h) and gives up. A copy
// that died leaves no lock behind: the system drops it with the process.
//
// The runtime folder must be private: a folder this user owns, that no one else can write to
// (the fallback folder under the temporary folder is made with mode 0700). The lock file is
// opened without following a link and is never truncated, so another local user cannot make
// the program write to, or signal, anything of the user's. Each refusal says why.

#include <string>

namespace app {

class InstanceLock {
public:
    enum class Result {
        Acquired,
        HeldElsewhere,   // another copy runs; it has been asked to come to the front
        FolderUnusable,  // the runtime folder is missing, not private, or cannot be made
        LockUnusable,    // the lock file is a link, not a regular file, or not this user's
    };

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { Release(); }

    Result Acquire(const char* name);
    void Release();
    bool IsHeld() const { return m_descriptor >= 0; }
    const std::string& GetPath() const { return m_path; }
    // Why the last Acquire did not succeed, in words for the user; empty after a success.
    const std::string& GetError() const { return m_error; }

private:
    Result Refuse(Result result, std::string error);

    int m_descriptor = -1;
    int m_channel = -1;
    std::string m_path;
    std::string m_channelPath;
    std::string m_error;
};

} // namespace app
