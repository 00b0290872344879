/*
 * Forks twice: the parent reaps the middle process at once, and the grandchild runs the program.
 * The input goes into one pipe before either exists, and a second pipe carries the errno of a
 * failed exec back. Each failure in the parent closes the descriptors still open and leaves
 * through Fail.
 */
#include "platform/os/Process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace os {

namespace {

constexpr size_t kPipeCapacity = 65536;

// Returns false in every case, so a caller can return its result. Callers take errno before
// closing descriptors, since close may change it.
bool Fail(std::string* error, const char* what, int code)
{
    if (error)
        *error = std::string(what) + ": " + std::strerror(code);
    return false;
}

}  // namespace

bool StartDetachedProcess(const std::vector<std::string>& arguments, const std::string& input, std::string* error)
{
    if (arguments.empty() || arguments[0].empty())
        return Fail(error, "no program", EINVAL);
    // Nobody reads the pipe while it is filled, so a full one would stall the write: 65535 bytes
    // pass, 65536 are refused.
    if (input.size() >= kPipeCapacity)
        return Fail(error, "input too long", E2BIG);
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return Fail(error, "pipe", errno);
    // The input is in the pipe before the child exists: no write can block or hit a closed end.
    size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = write(channel[1], input.data() + written, input.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = errno;
            close(channel[0]);
            close(channel[1]);
            return Fail(error, "write", code);
        }
        written += size_t(n);
    }
    close(channel[1]);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // An error pipe tells whether the exec ran; the grandchild is adopted by init.
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        const int code = errno;
        close(channel[0]);
        return Fail(error, "pipe", code);
    }
    const pid_t child = fork();
    if (child < 0) {
        const int code = errno;
        close(channel[0]);
        close(status[0]);
        close(status[1]);
        return Fail(error, "fork", code);
    }
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        if (dup2(channel[0], STDIN_FILENO) < 0)
            _exit(127);
        // Returns only on failure; on success close-on-exec shuts the grandchild's end of the
        // status pipe.
        execvp(argv[0], argv.data());
        const int code = errno;
        ssize_t ignored = write(status[1], &code, sizeof code);
        (void)ignored;
        _exit(127);
    }
    close(channel[0]);
    // Must come before the read: with this copy open the read would never meet end of file.
    close(status[1]);
    int childStatus = 0;
    while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
    }
    int code = 0;
    ssize_t n;
    do {
        n = read(status[0], &code, sizeof code);
    } while (n < 0 && errno == EINTR);
    close(status[0]);
    // A whole int is the errno of the failed exec; end of file gives n = 0.
    if (n == ssize_t(sizeof code))
        return Fail(error, "exec", code);
    // The middle process exits with 1 when the second fork failed; its errno is not passed on, so
    // EAGAIN stands for it.
    if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
        return Fail(error, "fork", EAGAIN);
    return true;
}

}  // namespace os
