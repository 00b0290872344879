#pragma once
// A critical section: a lock the same thread may enter again (each Enter needs its Leave).

#include <mutex>

namespace os {

class CriticalSection {
public:
    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace os
