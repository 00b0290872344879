/*
 * Runs app::InstanceLock against real folders, links and processes. A test points TMPDIR at a
 * fresh folder, puts something at the place where the lock wants its runtime folder or lock file,
 * then calls Acquire and checks the result and the error text. Two lock objects in one process
 * stand for two copies of the program. A refused second Acquire leaves a raise request, which
 * TakeRaiseRequest reads and clears. That request outlives the lock objects, so the tests that
 * cause one also take it.
 */
#include "platform/app/InstanceLock.h"
#include "platform/app/ProcessSignals.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

using Result = app::InstanceLock::Result;

// Without XDG_RUNTIME_DIR the lock lives in <TMPDIR>/qdv-runtime-<uid>.
struct FallbackFolder {
    // Members are destroyed in reverse order, so the environment object goes before the folder
    // that TMPDIR names.
    TempFolder temp;
    ScopedEnvironment environment;
    std::string runtime;

    FallbackFolder()
    {
        environment.Unset("XDG_RUNTIME_DIR");
        environment.Set("TMPDIR", temp.Path());
        // Only the path is worked out; nothing is created. What Acquire finds there is up to the
        // test. For uid 1000 the name ends in qdv-runtime-1000.
        runtime = temp.Posix("qdv-runtime-" + std::to_string(getuid()));
    }
};

TEST(InstanceLock, MakesAPrivateFallbackFolderAndTellsTheHolderToComeForward)
{
    FallbackFolder fallback;
    app::InstanceLock first;
    ASSERT_EQ(first.Acquire("Game"), Result::Acquired) << first.GetError();
    struct stat info;
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(lstat(fallback.runtime.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(first.GetPath(), fallback.runtime + "/Game.lock");
    // Drops a request left from earlier, so that the one seen below can only come from the second
    // Acquire.
    app::TakeRaiseRequest();

    app::InstanceLock second;
    // Both locks belong to this process, so the conflict must arise between lock objects. A lock
    // owned by the process, such as an fcntl record lock, would be granted twice.
    EXPECT_EQ(second.Acquire("Game"), Result::HeldElsewhere);
    EXPECT_EQ(second.GetError(), "another copy of the program is running");
    EXPECT_TRUE(app::TakeRaiseRequest());   // through the channel, not a signal
    EXPECT_FALSE(app::TakeRaiseRequest());

    first.Release();
    // An object whose Acquire was refused can try again once the holder has let go.
    EXPECT_EQ(second.Acquire("Game"), Result::Acquired);
}

TEST(InstanceLock, RefusesAFolderOthersCanWriteOrThatIsNotAFolder)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& runtime, const TempFolder& temp);
        const char* error;
    };
    const Case cases[] = {
        {"writable by all", [](const std::string& runtime, const TempFolder&) {
             // The umask cuts the mode given to mkdir (0777 under umask 022 becomes 0755), so the
             // wide mode is set by chmod.
             mkdir(runtime.c_str(), 0700);
             chmod(runtime.c_str(), 0777);
         }, "can be written by other users"},
        {"writable by the group", [](const std::string& runtime, const TempFolder&) {
             mkdir(runtime.c_str(), 0700);
             chmod(runtime.c_str(), 0770);
         }, "can be written by other users"},
        {"a link to a folder", [](const std::string& runtime, const TempFolder& temp) {
             // The target is itself a private 0700 folder, so the link alone is the reason for the
             // refusal.
             mkdir(temp.Posix("elsewhere").c_str(), 0700);
             symlink(temp.Posix("elsewhere").c_str(), runtime.c_str());
         }, "is not a folder"},
        {"a file", [](const std::string& runtime, const TempFolder& temp) {
             // WriteFile takes a name relative to the folder: cutting "/tmp/t" and its slash from
             // "/tmp/t/qdv-runtime-1000" leaves "qdv-runtime-1000".
             temp.WriteFile(runtime.substr(temp.Path().size() + 1), "x");
         }, "is not a folder"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, since all of them build something different at the same
        // path.
        FallbackFolder fallback;
        c.make(fallback.runtime, fallback.temp);
        app::InstanceLock lock;
        EXPECT_EQ(lock.Acquire("Game"), Result::FolderUnusable) << c.what;
        EXPECT_NE(lock.GetError().find(c.error), std::string::npos) << c.what << ": " << lock.GetError();
        EXPECT_FALSE(lock.IsHeld()) << c.what;
    }
}

TEST(InstanceLock, RefusesAFolderOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    FallbackFolder fallback;
    ASSERT_EQ(mkdir(fallback.runtime.c_str(), 0700), 0);
    // The mode stays 0700, so ownership is the only thing left to object to.
    ASSERT_EQ(chown(fallback.runtime.c_str(), 65534, 65534), 0);
    app::InstanceLock lock;
    EXPECT_EQ(lock.Acquire("Game"), Result::FolderUnusable);
    EXPECT_NE(lock.GetError().find("belongs to another user"), std::string::npos) << lock.GetError();
}

TEST(InstanceLock, ALinkInPlaceOfTheLockLeavesItsTargetAlone)
{
    FallbackFolder fallback;
    ASSERT_EQ(mkdir(fallback.runtime.c_str(), 0700), 0);
    fallback.temp.WriteFile("victim.txt", "precious");
    // The runtime folder is in order here; only the lock's own name is a link. Opening through it
    // with truncation would empty victim.txt.
    ASSERT_EQ(symlink(fallback.temp.Posix("victim.txt").c_str(), (fallback.runtime + "/Game.lock").c_str()), 0);
    app::InstanceLock lock;
    EXPECT_EQ(lock.Acquire("Game"), Result::LockUnusable);
    EXPECT_NE(lock.GetError().find("symbolic link"), std::string::npos) << lock.GetError();
    EXPECT_EQ(fallback.temp.ReadFile("victim.txt"), "precious");
}

TEST(InstanceLock, NeitherTruncatesNorSignalsWhatTheLockFileNames)
{
    FallbackFolder fallback;
    ASSERT_EQ(mkdir(fallback.runtime.c_str(), 0700), 0);
    // An unrelated process, whose id someone wrote into the lock file: SIGUSR1 would end it.
    const pid_t bystander = fork();
    // The child sleeps until a signal comes. It leaves by _exit so that it does not run the exit
    // handlers or flush the output buffers copied from the test.
    if (bystander == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(bystander, 0);
    const std::string lockFile = fallback.runtime + "/Game.lock";
    const std::string content = std::to_string(bystander) + "\n";
    fallback.temp.WriteFile(lockFile.substr(fallback.temp.Path().size() + 1), content);

    app::InstanceLock first;
    // The file exists and names a live process, yet the lock is free: the content does not decide
    // who holds it.
    ASSERT_EQ(first.Acquire("Game"), Result::Acquired) << first.GetError();
    app::InstanceLock second;
    EXPECT_EQ(second.Acquire("Game"), Result::HeldElsewhere);
    // Gives a signal sent by mistake time to end the child before the check.
    usleep(50 * 1000);
    int status = 0;
    // With WNOHANG, 0 means that the child has not changed state; a child ended by a signal would
    // return its id.
    EXPECT_EQ(waitpid(bystander, &status, WNOHANG), 0);  // still running
    EXPECT_EQ(fallback.temp.ReadFile(lockFile.substr(fallback.temp.Path().size() + 1)), content);
    // The child would wait in pause for good, so it is killed, and the blocking waitpid then reaps
    // it.
    kill(bystander, SIGKILL);
    waitpid(bystander, &status, 0);
    // The second Acquire left a raise request, which later tests in this process should not find.
    app::TakeRaiseRequest();
}

} // namespace
