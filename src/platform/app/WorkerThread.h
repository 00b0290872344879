#pragma once
// A worker thread with a message queue, in place of the framework's: created suspended,
// started with ResumeThread, it runs InitInstance and then its message loop (OnIdle whenever
// no message waits) until WM_QUIT, then ExitInstance; when InitInstance fails it goes straight
// to ExitInstance. The exit code is ExitInstance's result. Other threads wait for it in slices
// (WaitForExit), so they can keep handling their own messages meanwhile. Deleting the object
// waits for the thread.

#include "platform/app/ThreadMessages.h"
#include "platform/os/Event.h"
#include "platform/os/Thread.h"

#include <atomic>

namespace app {

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    virtual ~WorkerThread();

    // Starts the thread held before InitInstance until ResumeThread. 'belowNormal' lowers its
    // scheduling priority one step. False when the thread cannot start.
    bool CreateThread(bool belowNormal);
    void ResumeThread();
    // True once the thread has ended (within 'timeoutMs'; os::kInfinite waits for ever).
    bool WaitForExit(uint32_t timeoutMs);
    bool HasEnded() const { return m_ended.load(); }
    int GetExitCode() const { return m_exitCode.load(); }
    // Valid once the thread runs (ResumeThread waits for it).
    ThreadId GetThreadId() const { return m_threadId.load(); }

protected:
    virtual bool InitInstance() = 0;
    // The result becomes the exit code; the base answers the code set so far (0, or what
    // SetExitCode or WM_QUIT gave).
    virtual int ExitInstance() { return m_exitCode.load(); }
    // Answers whether it wants to be called again before the loop waits for a message.
    virtual bool OnIdle(long count);
    // A message posted to the thread rather than a window.
    virtual void OnThreadMessage(const Message&) {}
    // The loop; answers the exit code of WM_QUIT.
    virtual int Run();
    void SetExitCode(int code) { m_exitCode.store(code); }

private:
    void Body(bool belowNormal);

    os::Thread m_thread;
    os::Event m_started{true};
    os::Event m_resumed{true};
    os::Event m_exited{true};
    std::atomic<ThreadId> m_threadId{0};
    std::atomic<int> m_exitCode{0};
    std::atomic<bool> m_ended{false};
};

} // namespace app
