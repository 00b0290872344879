#include "platform/input/InputEventQueue.h"

namespace input {

void InputEventQueue::Push(const InputEvent& event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A stalled game thread must not let the queue grow without end: the oldest half goes.
    constexpr size_t kLimit = 1u << 16;
    if (m_events.size() >= kLimit)
        m_events.erase(m_events.begin(), m_events.begin() + kLimit / 2);
    m_events.push_back(event);
}

std::vector<InputEvent> InputEventQueue::TakeAll()
{
    std::vector<InputEvent> taken;
    std::lock_guard<std::mutex> lock(m_mutex);
    taken.swap(m_events);
    return taken;
}

} // namespace input
