#pragma once
// An event a thread can wait on. An auto-reset event wakes one waiter and resets itself; a
// manual-reset event stays set, waking every waiter, until it is reset.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace os {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

class Event {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false)
        : m_manualReset(manualReset), m_set(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when the event was set within 'timeoutMs' (0 polls; kInfinite waits for ever).
    bool Wait(uint32_t timeoutMs = kInfinite);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_set;
};

} // namespace os
