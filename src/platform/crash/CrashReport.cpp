/*
 * Catches fatal signals and std::terminate, has the installed writer make a report, then ends the
 * process with the signal's default action. OnFatalSignal and OnTerminate each fill a CrashInfo
 * for HandleCrash, and g_handling lets only the first crash in. HandleCrash fills g_notice and
 * moves g_noticeState from 0 to 1; TakeCrashNotice moves it to 2 and AcknowledgeCrash to 3, while
 * the crashed thread polls it. WriteCrashReport stands apart, for a CrashWriter to call with its
 * own folder and prefix.
 */
#include "platform/crash/CrashReport.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <pthread.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace crash {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kMaxFrames = 64;

// How long a crashed thread waits for the installing thread to take the notice, and then for
// the user to close the box that tells of it: a box that nobody closes (no one at the machine,
// no display) must not keep a dead process alive.
constexpr int kPickUpWaitMs = 2000;
constexpr int kAcknowledgeWaitMs = 5000;

// Same order as kSignals: entry i holds what kSignals[i] had before the install.
struct sigaction g_previous[kSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
std::atomic<CrashWriter> g_writer{nullptr};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_handling{false};
long g_installingThread = 0;

// The notice: 0 none, 1 waiting to be taken, 2 taken, 3 acknowledged.
std::atomic<int> g_noticeState{0};
// Filled by the crashed thread before g_noticeState becomes 1 and not written by it afterwards, so
// the taker copies a finished notice.
CrashNotice g_notice;

long CurrentThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

void SleepMs(int milliseconds)
{
    // 1500 ms becomes 1 s and 500000000 ns. An interrupted nanosleep stores the time left in its
    // second argument, so the loop sleeps only the remainder.
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// Appends to a fixed buffer without overrunning it; the buffer stays terminated.
struct Text {
    char* buffer;
    size_t capacity;
    size_t used = 0;

    void Add(const char* text)
    {
        // One byte is kept back for the terminator: a capacity of 8 holds 7 characters and the
        // rest is dropped. Null text adds nothing.
        for (size_t i = 0; text && text[i] && used + 1 < capacity; ++i)
            buffer[used++] = text[i];
        buffer[used] = '\0';
    }
    void AddNumber(long long value)
    {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        // Subtracting in unsigned arithmetic also works for the lowest long long, whose positive
        // value a signed one cannot hold.
        unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
        do {
            // Digits come out lowest first, so 120 is stored as "021" and turned round below.
            // Running the body before the test gives 0 its one digit.
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude && count < 23);
        if (negative)
            Add("-");
        char reversed[24];
        for (int i = 0; i < count; ++i)
            reversed[i] = digits[count - 1 - i];
        reversed[count] = '\0';
        Add(reversed);
    }
    void AddHex(uintptr_t value)
    {
        static const char kDigits[] = "0123456789abcdef";
        char text[2 + 16 + 1] = "0x";
        // Takes four bits at a time from the top (shift 60 down to 0), so 0xabc prints as
        // 0x0000000000000abc, at full width.
        for (int i = 0; i < 16; ++i)
            text[2 + i] = kDigits[(value >> (60 - 4 * i)) & 0xF];
        text[18] = '\0';
        Add(text);
    }
};

bool WriteAll(int descriptor, const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t put = write(descriptor, text, length);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as failure too, or the loop could spin forever.
        if (put <= 0)
            return false;
        text += put;
        length -= static_cast<size_t>(put);
    }
    return true;
}

void Announce(const CrashNotice& notice)
{
    char line[kMaxReportPath + 128];
    Text text{line, sizeof(line)};
    text.Add("crash: ");
    text.Add(SignalName(notice.info.signal));
    text.Add(notice.written ? ", report written to " : ", no report could be written");
    text.Add(notice.written ? notice.path : "");
    text.Add("\n");
    WriteAll(STDERR_FILENO, line, text.used);
}

// Writes the report and hands the crash to the installing thread; the caller then ends the
// process.
void HandleCrash(const CrashInfo& info)
{
    CrashNotice& notice = g_notice;
    notice.info = info;
    notice.path[0] = '\0';
    const CrashWriter writer = g_writer.load();
    notice.written = writer && writer(info, notice.path);
    Announce(notice);
    // The installing thread is the one expected to take the notice; if it crashed itself, waiting
    // could only run out the time.
    if (info.threadId == g_installingThread)
        return;
    g_noticeState.store(1);
    int waited = 0;
    // Up to 200 rounds of 10 ms. If nobody takes the notice the state stays 1, so the second loop,
    // which needs 2, is passed over at once.
    while (g_noticeState.load() == 1 && waited < kPickUpWaitMs) {
        SleepMs(10);
        waited += 10;
    }
    waited = 0;
    while (g_noticeState.load() == 2 && waited < kAcknowledgeWaitMs) {
        SleepMs(50);
        waited += 50;
    }
}

void EndWithDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The default action must be back before the raise, or the signal would enter OnFatalSignal
    // again.
    sigaction(signal, &action, nullptr);
    // The signal is blocked while its handler runs: let the raised one through.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // Reached only if the raise did not end the process; 128 + signal is the shell's convention,
    // 139 for SIGSEGV (11).
    _exit(128 + signal);
}

// The instruction the thread was stopped at, as the kernel saved it for the handler.
const void* InterruptedInstruction(const void* context)
{
    if (!context)
        return nullptr;
    const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(machine->gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(machine->pc);
#else
    (void)machine;
    return nullptr;
#endif
}

extern "C" void OnFatalSignal(int signal, siginfo_t* details, void* context)
{
    // True already means a crash is being handled, on this thread or another; the process then
    // ends without a second report.
    if (g_handling.exchange(true))
        EndWithDefault(signal);
    CrashInfo info;
    info.signal = signal;
    info.code = details ? details->si_code : 0;
    // An abort has no faulting address, and si_addr shares its storage with other fields that a
    // sent signal fills in.
    info.address = details && signal != SIGABRT ? details->si_addr : nullptr;
    info.instruction = InterruptedInstruction(context);
    info.time = time(nullptr);
    info.threadId = CurrentThreadId();
    HandleCrash(info);
    EndWithDefault(signal);
}

[[noreturn]] void OnTerminate()
{
    // code, address and instruction keep their defaults here; with no instruction, the report's
    // backtrace is printed from its first frame.
    if (!g_handling.exchange(true)) {
        CrashInfo info;
        info.signal = kTerminateSignal;
        info.time = time(nullptr);
        info.threadId = CurrentThreadId();
        HandleCrash(info);
    }
    EndWithDefault(SIGABRT);
    _exit(128 + SIGABRT);
}

} // namespace

const char* SignalName(int signal)
{
    switch (signal) {
    case kTerminateSignal: return "terminate";
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

bool WriteCrashReport(const char* folder, const char* prefix, const char* build, const CrashInfo& info,
                      char (&path)[kMaxReportPath])
{
    path[0] = '\0';
    if (!folder || !*folder)
        return false;
    if (mkdir(folder, 0700) != 0 && errno != EEXIST)
        return false;
    const long seconds = static_cast<long>(static_cast<int32_t>(info.time));  // the low 32 bits
    int descriptor = -1;
    // O_EXCL makes open fail with EEXIST on a taken name, and the next round adds a number:
    // crash100.dmp, then crash100-1.dmp, up to -999. Other errors end the search, as a new number
    // would not cure them.
    for (int attempt = 0; attempt < 1000 && descriptor < 0; ++attempt) {
        Text name{path, sizeof(path)};
        name.Add(folder);
        name.Add("/");
        name.Add(prefix);
        name.AddNumber(seconds);
        if (attempt > 0) {
            name.Add("-");
            name.AddNumber(attempt);
        }
        name.Add(".dmp");
        // Text cuts silently, so a full buffer may hold a shortened name; it is refused rather
        // than opened.
        if (name.used + 1 >= sizeof(path))
            break;
        descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0) {
        path[0] = '\0';
        return false;
    }

    char header[1024];
    Text text{header, sizeof(header)};
    text.Add("signal: ");
    text.AddNumber(info.signal);
    text.Add(" (");
    text.Add(SignalName(info.signal));
    text.Add(")\ncode: ");
    text.AddNumber(info.code);
    text.Add("\naddress: ");
    text.AddHex(reinterpret_cast<uintptr_t>(info.address));
    text.Add("\ntime: ");
    text.AddNumber(static_cast<long long>(info.time));
    text.Add("\nthread: ");
    text.AddNumber(info.threadId);
    text.Add("\nbuild: ");
    text.Add(build && *build ? build : "(none)");
    text.Add("\ninstruction: ");
    text.AddHex(reinterpret_cast<uintptr_t>(info.instruction));
    text.Add("\nbacktrace:\n");
    bool ok = WriteAll(descriptor, header, text.used);
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // The unwinder follows the stack through the signal's frame: the interrupted instruction
    // is one of its frames, and the ones before it are this handler's.
    int first = 0;
    if (info.instruction) {
        // With frames {handler, trampoline, X, caller} and instruction X, first ends at 2 and the
        // list starts at X.
        while (first < count && frames[first] != info.instruction)
            ++first;
        if (first == count) {
            void* faulted = const_cast<void*>(info.instruction);
            backtrace_symbols_fd(&faulted, 1, descriptor);
            first = 0;
        }
    }
    backtrace_symbols_fd(frames + first, count - first, descriptor);
    ok = ok && fsync(descriptor) == 0;
    // close stands before the &&, so the descriptor is closed even when an earlier step failed.
    ok = close(descriptor) == 0 && ok;
    if (!ok) {
        unlink(path);
        path[0] = '\0';
    }
    return ok;
}

bool InstallCrashHandlers(CrashWriter writer)
{
    if (g_installed.exchange(true))
        return false;
    // The first backtrace loads the unwinder; do it now, not inside a signal handler.
    void* warm[2];
    backtrace(warm, 2);
    // The thread id, writer and states are set before any handler goes in, since a crash may
    // arrive right after the first sigaction.
    g_installingThread = CurrentThreadId();
    g_writer.store(writer);
    g_noticeState.store(0);
    g_handling.store(false);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_SIGINFO selects the three-argument handler, which supplies the details and context that
    // OnFatalSignal reads.
    action.sa_flags = SA_SIGINFO;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    g_previousTerminate = std::set_terminate(OnTerminate);
    return true;
}

void UninstallCrashHandlers()
{
    if (!g_installed.exchange(false))
        return;
    // The old handlers return before the writer is cleared, so a signal arriving during the loop
    // still finds it.
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_writer.store(nullptr);
}

bool AreCrashHandlersInstalled()
{
    return g_installed.load();
}

bool TakeCrashNotice(CrashNotice& out)
{
    int expected = 1;
    // Only one caller can move 1 to 2, so a notice is handed out once; in any other state 'out' is
    // left untouched.
    if (!g_noticeState.compare_exchange_strong(expected, 2))
        return false;
    out = g_notice;
    return true;
}

void AcknowledgeCrash()
{
    int expected = 2;
    // Does nothing unless a notice has been taken; state 3 ends the crashed thread's second wait.
    g_noticeState.compare_exchange_strong(expected, 3);
}

} // namespace crash
