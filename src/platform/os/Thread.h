#pragma once
// A worker thread that is created first and started later (the engine makes its game thread
// suspended and resumes it once the application is up), and the calls that give up the CPU.

#include <cstdint>
#include <functional>
#include <thread>

namespace os {

class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // A thread still running when its owner goes is waited for.
    ~Thread() { Join(); }

    // Runs 'body' on a new thread; false when the thread cannot start or one already runs.
    bool Start(std::function<void()> body);
    // Waits for the thread to end; nothing when it never started or was joined.
    void Join();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

// Sleep(0) gives the rest of the time slice to another thread.
void Sleep(uint32_t milliseconds);

} // namespace os
