/*
 * Pairs a flag with a condition variable: Set and Reset change the flag under the mutex, and Wait
 * sleeps until it sees the flag set.
 */
#include "platform/os/Event.h"

#include <chrono>

namespace os {

void Event::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    // Notifying after the lock is released keeps the woken thread from blocking on it at once.
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool Event::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Testing the flag covers a Set made before the wait began as well as spurious wakeups.
    auto isSet = [this] { return m_set; };
    if (timeoutMs == kInfinite)
        m_changed.wait(lock, isSet);
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet))
        return false;
    // Cleared under the lock that saw it set, so no second waiter passes on the same Set.
    if (!m_manualReset)
        m_set = false;
    return true;
}

} // namespace os
