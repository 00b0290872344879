#pragma once
// The queue between the thread that hears the devices and the game thread that reads them.
// Any thread pushes; the game thread takes the whole queue once a poll. The lock is held only
// to append or to swap the queue out, never while an event is applied.

#include "platform/input/InputEvent.h"

#include <mutex>
#include <vector>

namespace input {

class InputEventQueue {
public:
    void Push(const InputEvent& event);
    // Every event pushed since the last call, oldest first.
    std::vector<InputEvent> TakeAll();

private:
    std::mutex m_mutex;
    std::vector<InputEvent> m_events;
};

} // namespace input
