/*
 * Raises real SIGSEGVs in child processes and checks what the crash handler leaves behind. The
 * crashing thread is not the one that shows the message: the main thread of the child polls
 * OnApplicationThread, as the application's own loop would, and the process must still die from
 * the original signal. Reports go below the documents folder, which the environment variable
 * points at a temporary folder before a handler is built.
 */
#include "app/KelsuCrashHandler.h"
#include "platform/os/MessageSink.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace {

TEST(KelsuCrashHandlerDeathTest, AGameThreadCrashIsReportedByTheApplicationThread)
{
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_DOCUMENTS_DIR", folder.Path());
    // The statement runs in a child process, and the text is matched against that child's stderr.
    EXPECT_EXIT(
        {
            KelsuCrashHandler handler;
            std::thread([] { std::raise(SIGSEGV); }).detach();
            for (;;) {
                // The loop has no exit of its own, so the child ends only through the signal.
                KelsuCrashHandler::OnApplicationThread();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        },
        testing::KilledBySignal(SIGSEGV), "Kelsu has shutdown and is generating a QA report file.");
    // The child's files outlive it, so the parent can count them here: one crash must give one
    // report.
    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Posix("Kelsu/QA"))) {
        EXPECT_EQ(entry.path().filename().string().rfind("kelsu-", 0), 0u);
        EXPECT_EQ(entry.path().extension(), ".dmp");
        ++reports;
    }
    EXPECT_EQ(reports, 1);
}

// The box that tells of the crash is modal, and nobody may be there to close it: the crashed
// thread does not wait on it for long, and the process still ends with the signal.
TEST(KelsuCrashHandlerDeathTest, ABoxNobodyClosesDoesNotKeepTheProcessAlive)
{
    // Once OnApplicationThread calls Show it does not come back, so ending the process is left to
    // the crashed thread.
    struct NeverClosed : os::IMessageSink {
        int Show(const char*, unsigned) override
        {
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    };
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_DOCUMENTS_DIR", folder.Path());
    EXPECT_EXIT(
        {
            NeverClosed sink;
            os::SetMessageSink(&sink);
            KelsuCrashHandler handler;
            std::thread([] { std::raise(SIGSEGV); }).detach();
            for (;;) {
                KelsuCrashHandler::OnApplicationThread();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        },
        testing::KilledBySignal(SIGSEGV), "crash: SIGSEGV, report written to");
}

TEST(KelsuCrashHandler, OnlyOneIsActive)
{
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_DOCUMENTS_DIR", folder.Path());
    KelsuCrashHandler first;
    // Built while the first is still active, so it stays inactive instead of taking over.
    KelsuCrashHandler second;
    EXPECT_TRUE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(std::string(first.GetDumpFolder()), folder.Posix("Kelsu/QA"));
    EXPECT_EQ(first.GetUserStreams(), nullptr);
}

} // namespace
