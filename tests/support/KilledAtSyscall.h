#pragma once
// Runs a step in a child process that is killed with SIGKILL at a chosen system call, so a test
// sees what a real kill at that moment leaves on disk. The child is traced: it stops at every
// system call's entry and exit, and the parent kills it where the stop matches. x86-64 only.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>

enum class KillPoint {
    AfterTemporaryOpened,   // the temporary beside the file exists, nothing written yet
    AfterFirstWrite,        // the first write into the temporary returned: half a file
    BeforeRename,           // the rename of the temporary over the file is about to run
    AfterRename,            // the rename returned
};

struct KilledRun {
    bool traced = false;   // false: tracing is not allowed here (the test skips)
    bool killed = false;   // the point was met and the child killed there
    bool exited = false;   // the step ran to its end without meeting the point
};

// 'temporaryMark' is a piece of the temporary's name ("Settings.dat.~").

#include <csignal>
#include <cstring>

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__)

namespace killed_at_syscall {

inline std::string PeekText(pid_t child, uint64_t address)
{
    std::string text;
    for (int word = 0; word < 128; ++word) {
        errno = 0;
        const long bits = ptrace(PTRACE_PEEKDATA, child, address + 8 * word, nullptr);
        if (errno != 0)
            break;
        char chunk[8];
        std::memcpy(chunk, &bits, sizeof(chunk));
        for (char c : chunk) {
            if (c == '\0')
                return text;
            text += c;
        }
    }
    return text;
}

inline bool IsRename(uint64_t number)
{
    return number == SYS_rename || number == SYS_renameat || number == SYS_renameat2;
}

} // namespace killed_at_syscall

inline KilledRun RunKilledAt(KillPoint point, const std::string& temporaryMark, const std::function<void()>& step)
{
    KilledRun run;
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(3);
        raise(SIGSTOP);
        step();
        _exit(0);   // no exit handlers of the parent's copy
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return run;
    }
    run.traced = true;
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool entering = true;
    bool opening = false;
    long temporary = -1;
    int signal = 0;
    while (ptrace(PTRACE_SYSCALL, child, nullptr, signal) == 0) {
        signal = 0;
        if (waitpid(child, &status, 0) != child)
            break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            run.exited = true;
            return run;
        }
        if (!WIFSTOPPED(status))
            continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);   // the child's own signals go through
            continue;
        }
        user_regs_struct regs;
        ptrace(PTRACE_GETREGS, child, nullptr, &regs);
        const uint64_t number = regs.orig_rax;
        bool stop = false;
        if (entering) {
            if (number == SYS_openat)
                opening = killed_at_syscall::PeekText(child, regs.rsi).find(temporaryMark) != std::string::npos;
            stop = point == KillPoint::BeforeRename && temporary >= 0 && killed_at_syscall::IsRename(number);
        } else {
            if (number == SYS_openat && opening && static_cast<long>(regs.rax) >= 0) {
                temporary = static_cast<long>(regs.rax);
                stop = point == KillPoint::AfterTemporaryOpened;
            }
            opening = opening && number != SYS_openat;
            stop = stop || (point == KillPoint::AfterFirstWrite && number == SYS_write &&
                            static_cast<long>(regs.rdi) == temporary && temporary >= 0);
            stop = stop || (point == KillPoint::AfterRename && temporary >= 0 && killed_at_syscall::IsRename(number));
        }
        entering = !entering;
        if (stop) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.killed = true;
            return run;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return run;
}

#else

inline KilledRun RunKilledAt(KillPoint, const std::string&, const std::function<void()>&)
{
    return {};
}

#endif
