/*
 * Three events pace the thread's life. CreateThread waits until the body has published its id, the
 * body waits for ResumeThread, and WaitForExit waits for the body's last step. In between, the
 * body calls InitInstance, Run and ExitInstance on the new thread.
 */
#include "platform/app/WorkerThread.h"

#include "platform/app/WindowMessages.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace app {

WorkerThread::~WorkerThread()
{
    // A thread still held before InitInstance would never end, and the join would hang.
    m_resumed.Set();
    m_thread.Join();
}

bool WorkerThread::CreateThread(bool belowNormal)
{
    if (!m_thread.Start([this, belowNormal] { Body(belowNormal); }))
        return false;
    m_started.Wait();
    return true;
}

void WorkerThread::ResumeThread()
{
    m_resumed.Set();
}

bool WorkerThread::WaitForExit(uint32_t timeoutMs)
{
    if (!m_exited.Wait(timeoutMs))
        return false;
    m_thread.Join();
    return true;
}

bool WorkerThread::OnIdle(long)
{
    return false;
}

int WorkerThread::Run()
{
    long idleCount = 0;
    for (;;) {
        Message message;
        bool handled = false;
        while (PeekMessage(message, true)) {
            if (message.message == WM_QUIT)
                return static_cast<int>(message.wParam);
            handled = true;
            if (message.window)
                DispatchMessage(message);
            else
                OnThreadMessage(message);
        }
        if (handled)
            idleCount = 0;
        // A true answer skips the wait, so messages are polled again between idle calls.
        if (!OnIdle(idleCount++))
            WaitMessage(os::kInfinite - 1);
    }
}

void WorkerThread::Body(bool belowNormal)
{
    m_threadId.store(GetCurrentThreadId());
    if (belowNormal) {
        const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
        // getpriority may rightly return -1, so only errno tells a failure.
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        if (errno == 0)
            setpriority(PRIO_PROCESS, static_cast<id_t>(tid), current + 1);
    }
    m_started.Set();
    m_resumed.Wait();
    if (InitInstance())
        m_exitCode.store(Run());
    m_exitCode.store(ExitInstance());
    EndThreadMessages();
    // Set before the event, so that a thread woken by it finds HasEnded true.
    m_ended.store(true);
    m_exited.Set();
}

} // namespace app
