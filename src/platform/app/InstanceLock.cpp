#include "platform/app/InstanceLock.h"

#include "platform/app/ProcessSignals.h"
#include "platform/os/UserFolders.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace app {
namespace {

// The process id the holder wrote, or 0.
pid_t ReadHolder(int descriptor)
{
    char text[32] = {};
    const ssize_t got = pread(descriptor, text, sizeof(text) - 1, 0);
    if (got <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && (*end == '\n' || *end == '\0') ? static_cast<pid_t>(pid) : 0;
}

} // namespace

bool InstanceLock::Acquire(const char* name)
{
    Release();
    if (!name || !*name || std::strchr(name, '/'))
        return false;
    const std::string folder = os::GetRuntimeFolder();
    if (!os::CreateFolderTree(folder))
        return false;
    m_path = folder + "/" + name + ".lock";
    const int descriptor = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const pid_t holder = ReadHolder(descriptor);
        if (holder > 0 && holder != getpid())
            kill(holder, SIGUSR1);
        else if (holder == getpid())
            RequestRaise();
        close(descriptor);
        return false;
    }
    const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
    if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

void InstanceLock::Release()
{
    if (m_descriptor < 0)
        return;
    // The file stays: removing it while another start opens it would let two copies hold locks
    // on different files.
    flock(m_descriptor, LOCK_UN);
    close(m_descriptor);
    m_descriptor = -1;
}

} // namespace app
