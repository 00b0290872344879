#pragma once
// Fatal crashes: the signals that end a process (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and
// std::terminate (an exception nobody caught) go to one handler, on the thread that crashed.
// The handler writes a crash report with calls that are safe inside a signal handler, and
// never shows anything: when the crash is on another thread than the one that installed the
// handlers, that thread takes a notice (TakeCrashNotice) in its loop, tells the user, and
// acknowledges; the crashed thread waits for that a few seconds at most (nobody may be there to
// close a box), then the process ends with the signal as it would have without the handler. A crash on the installing thread itself is
// only written to standard error. A second crash while one is handled ends the process at once.

#include <cstdint>
#include <ctime>

namespace crash {

constexpr int kTerminateSignal = 0;  // the "signal" of std::terminate
constexpr int kMaxReportPath = 512;

struct CrashInfo {
    int signal = kTerminateSignal;
    int code = 0;          // si_code
    const void* address = nullptr;  // the faulting address, where the signal has one
    const void* instruction = nullptr;  // where the crashed thread stood, from the signal's context
    std::time_t time = 0;
    long threadId = 0;
};

// Runs inside the signal handler: it may only use async-signal-safe calls. It answers whether
// the report was written and may leave the written path in 'path'.
using CrashWriter = bool (*)(const CrashInfo& info, char (&path)[kMaxReportPath]);

// Installs the handlers (the previous ones are kept for UninstallCrashHandlers). Nothing when
// they are installed already; false then.
bool InstallCrashHandlers(CrashWriter writer);
void UninstallCrashHandlers();
bool AreCrashHandlersInstalled();

struct CrashNotice {
    CrashInfo info;
    bool written = false;
    char path[kMaxReportPath] = {};
};
// True once for a crash of another thread; the caller tells the user, then calls
// AcknowledgeCrash so the crashed thread can end the process.
bool TakeCrashNotice(CrashNotice& out);
void AcknowledgeCrash();

// The report writer itself, async-signal-safe: "<prefix><seconds>.dmp" in 'folder' (created
// when missing, one level), or "<prefix><seconds>-<n>.dmp" when a report of that second exists
// already, so none is overwritten. It holds the signal, its name, the time, the thread, the
// build text and a backtrace with the symbols the program exports. With the crash's instruction
// known, the backtrace starts at the frame that faulted (the handler's own frames are left
// out), and names that instruction first when the stack could not be followed to it. False (and
// nothing kept) when no file could be made or written.
bool WriteCrashReport(const char* folder, const char* prefix, const char* build, const CrashInfo& info,
                      char (&path)[kMaxReportPath]);

// The name of a signal ("SIGSEGV"), "terminate" for kTerminateSignal.
const char* SignalName(int signal);

} // namespace crash
