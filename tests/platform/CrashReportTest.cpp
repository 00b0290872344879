/*
 * Checks the crash report writer directly, by passing it made-up crash data, and then through the
 * installed handlers, by crashing for real. The real crashes run in the child process of a death
 * test, while the parent checks how the child died, what it printed, and in most cases the report
 * it left on disk. Both sides find the folder through g_reportFolder, which has to be set before
 * the EXPECT_EXIT that starts the child.
 */
#include "platform/crash/CrashReport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Signal and time are what the tests vary, as they decide the report's text and file name. The
// thread id is arbitrary and no test looks for it.
crash::CrashInfo Crash(int signal, std::time_t time)
{
    crash::CrashInfo info;
    info.signal = signal;
    info.time = time;
    info.threadId = 77;
    return info;
}

TEST(CrashReport, WritesSignalTimeBuildAndBacktrace)
{
    TempFolder folder;
    char path[crash::kMaxReportPath];
    ASSERT_TRUE(crash::WriteCrashReport(folder.Posix("QA").c_str(), "kelsu-", "build 7", Crash(SIGSEGV, 1700000000), path));
    EXPECT_EQ(std::string(path), folder.Posix("QA/kelsu-1700000000.dmp"));
    const std::string report = folder.ReadFile("QA/kelsu-1700000000.dmp");
    EXPECT_NE(report.find("signal: 11 (SIGSEGV)\n"), std::string::npos);
    EXPECT_NE(report.find("time: 1700000000\n"), std::string::npos);
    EXPECT_NE(report.find("build: build 7\n"), std::string::npos);
    EXPECT_NE(report.find("backtrace:\n"), std::string::npos);
    // 11 is the length of "backtrace:\n", so the report must go on after that heading.
    EXPECT_GT(report.size(), report.find("backtrace:\n") + 11);  // frames follow
}

TEST(CrashReport, ASecondReportOfTheSameSecondDoesNotOverwrite)
{
    TempFolder folder;
    char first[crash::kMaxReportPath], second[crash::kMaxReportPath];
    const std::string qa = folder.Posix("QA");
    ASSERT_TRUE(crash::WriteCrashReport(qa.c_str(), "kelsu-", "", Crash(SIGSEGV, 1000), first));
    ASSERT_TRUE(crash::WriteCrashReport(qa.c_str(), "kelsu-", "", Crash(SIGABRT, 1000), second));
    EXPECT_STRNE(first, second);
    // The plain name is taken by the first report, so the second gets "-1" after the time and both
    // stay readable.
    EXPECT_EQ(std::string(second), qa + "/kelsu-1000-1.dmp");
    EXPECT_NE(folder.ReadFile("QA/kelsu-1000.dmp").find("SIGSEGV"), std::string::npos);
    EXPECT_NE(folder.ReadFile("QA/kelsu-1000-1.dmp").find("SIGABRT"), std::string::npos);
}

TEST(CrashReport, AFolderThatCannotBeMadeIsAFailure)
{
    TempFolder folder;
    // A regular file stands where a parent folder would be needed, so making "file/QA" fails
    // whatever rights the user running the tests has.
    folder.WriteFile("file", "x");
    char path[crash::kMaxReportPath];
    EXPECT_FALSE(crash::WriteCrashReport(folder.Posix("file/QA").c_str(), "kelsu-", "", Crash(SIGSEGV, 5), path));
    // The buffer was never initialised, so this holds only if a failed call empties it.
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(crash::WriteCrashReport("", "kelsu-", "", Crash(SIGSEGV, 5), path));
}

// The handler callback is a plain function and cannot capture a test's folder, so it reads the
// folder from here.
std::string g_reportFolder;

bool WriteToTestFolder(const crash::CrashInfo& info, char (&path)[crash::kMaxReportPath])
{
    return crash::WriteCrashReport(g_reportFolder.c_str(), "kelsu-", "death test", info, path);
}

// KilledBySignal demands that the process really dies of SIGFPE. A handler that wrote its report
// and then exited normally would fail here.
TEST(CrashReportDeathTest, AFatalSignalWritesAReportAndEndsWithTheSignal)
{
    TempFolder folder;
    g_reportFolder = folder.Posix("QA");
    EXPECT_EXIT(
        {
            crash::InstallCrashHandlers(WriteToTestFolder);
            std::raise(SIGFPE);
        },
        testing::KilledBySignal(SIGFPE), "report written to");
    // The file name contains the time of the crash in the child, which the parent does not know,
    // so it takes the first entry of the new folder.
    EXPECT_NE(folder.ReadFile("QA/" + [] {
        for (const auto& entry : std::filesystem::directory_iterator(g_reportFolder))
            return entry.path().filename().string();
        return std::string();
    }()).find("SIGFPE"), std::string::npos);
}

} // namespace

// Faults in frames of their own, exported by name (the test program exports its symbols as the
// game does), so the report can be checked for them.
extern "C" __attribute__((noinline, no_sanitize("address", "undefined"))) void CrashReportTestWriteThroughNull(int* volatile* where)
{
    **where = 1;
    // Tells the compiler that memory is observed here, so the store above cannot be dropped or
    // moved past this point.
    asm volatile("" ::: "memory");
}

// Kept out of line so that it has a frame of its own to find. The trap ends in SIGILL on x86,
// which is what the fault table expects.
extern "C" __attribute__((noinline)) void CrashReportTestTrap()
{
    __builtin_trap();
}

namespace {

// Returns the text of the first file found, so the folder should hold a single report. The error
// code keeps a missing folder from throwing; the result is then empty and the caller's search for
// the backtrace fails with a clear message.
std::string OnlyReport(const std::string& folder)
{
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return std::string();
}

// The backtrace begins at the frame that faulted, named, not in the handler that wrote it.
TEST(CrashReportDeathTest, TheBacktraceStartsAtTheFaultingFrame)
{
    struct Fault {
        int signal;
        const char* function;
        void (*crash)();
    } const faults[] = {
        {SIGSEGV, "CrashReportTestWriteThroughNull", [] {
             // The volatile pointer has to be read at run time, so the compiler cannot see that it
             // is null and treat the write as undefined.
             int* volatile nowhere = nullptr;
             CrashReportTestWriteThroughNull(&nowhere);
         }},
        {SIGILL, "CrashReportTestTrap", [] { CrashReportTestTrap(); }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.function);
        // A new folder for each fault, so OnlyReport cannot pick up the report of the one before.
        TempFolder folder;
        g_reportFolder = folder.Posix("QA");
        EXPECT_EXIT(
            {
                crash::InstallCrashHandlers(WriteToTestFolder);
                fault.crash();
            },
            testing::KilledBySignal(fault.signal), "report written to");
        const std::string report = OnlyReport(g_reportFolder);
        const size_t backtrace = report.find("backtrace:\n");
        ASSERT_NE(backtrace, std::string::npos) << report;
        // Skips the 11 characters of the heading. The search for "testing4Test3Run", the mangled
        // form of testing::Test::Run, starts here as well.
        const size_t firstLine = backtrace + 11;
        const std::string first = report.substr(firstLine, report.find('\n', firstLine) - firstLine);
        EXPECT_NE(first.find(fault.function), std::string::npos) << report;
        // In the first fault the address written to is null, but the address of the instruction
        // that wrote is not, and the report has to give the latter.
        EXPECT_EQ(report.find("instruction: 0x0000000000000000"), std::string::npos) << report;
        EXPECT_EQ(report.find("WriteCrashReport"), std::string::npos) << "the handler's own frames\n" << report;
        // The frames that called it follow, down to the test framework's.
        EXPECT_NE(report.find("testing4Test3Run", firstLine), std::string::npos) << report;
    }
}

TEST(CrashReportDeathTest, AnUncaughtExceptionGoesThroughTerminate)
{
    TempFolder folder;
    g_reportFolder = folder.Posix("QA");
    // The exception is thrown on a separate thread because the death test would catch one thrown
    // directly in its statement. Leaving a thread's function uncaught calls std::terminate, and
    // the message must name that as the cause although the process ends with SIGABRT. An int is
    // thrown, so there is no what() text to rely on.
    EXPECT_EXIT(
        {
            crash::InstallCrashHandlers(WriteToTestFolder);
            std::thread([] { throw 3; }).join();
        },
        testing::KilledBySignal(SIGABRT), "crash: terminate, report written to");
}

} // namespace
