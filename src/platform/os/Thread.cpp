/*
 * Puts a start and a join that can be called in any state around std::thread.
 */
#include "platform/os/Thread.h"

#include <chrono>
#include <system_error>

namespace os {

bool Thread::Start(std::function<void()> body)
{
    // A body that has finished but was not joined still blocks a new start.
    if (m_thread.joinable() || !body)
        return false;
    try {
        m_thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::Join()
{
    // A thread cannot wait for its own end.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void Sleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace os
