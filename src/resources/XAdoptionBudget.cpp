/*
 * Counts the bytes taken against a fixed limit with an atomic compare-and-swap, and lets takers
 * that do not fit wait on their own events. Give lowers the count without the lock, which it takes
 * only to signal the waiters.
 */
#include "resources/XAdoptionBudget.h"

#include "core/XScopedLock.h"

#include <algorithm>

bool XAdoptionBudget::TryTake(uint64_t bytes)
{
    uint64_t taken = m_taken.load(std::memory_order_relaxed);
    do {
        // Subtracting from the limit avoids an overflow in taken + bytes, and the first test keeps
        // the subtraction from wrapping.
        if (bytes > m_limit || taken > m_limit - bytes)
            return false;
    } while (!m_taken.compare_exchange_weak(taken, taken + bytes));
    return true;
}

bool XAdoptionBudget::TakeWaiting(uint64_t bytes, os::Event& wake, const std::atomic<bool>& stop)
{
    if (bytes > m_limit)
        return false;
    if (TryTake(bytes))
        return true;
    // With a limit of 100, a take of 30 waits for 50 or fewer taken, one of 80 for 20.
    const uint64_t mark = std::min(m_limit / 2, m_limit - bytes);
    AddWaiter(&wake);
    bool taken = false;
    while (!stop) {
        if (m_taken.load() <= mark && TryTake(bytes)) {
            taken = true;
            break;
        }
        wake.Wait();
    }
    RemoveWaiter(&wake);
    return taken;
}

void XAdoptionBudget::Give(uint64_t bytes)
{
    const uint64_t left = m_taken.fetch_sub(bytes) - bytes;
    if (left > m_limit / 2 || m_waiting.load() == 0)
        return;
    XScopedLock lock(m_lock);
    for (os::Event* wake : m_waiters)
        wake->Set();
}

void XAdoptionBudget::AddWaiter(os::Event* wake)
{
    XScopedLock lock(m_lock);
    m_waiters.Add(wake);
    m_waiting.fetch_add(1);
}

void XAdoptionBudget::RemoveWaiter(os::Event* wake)
{
    XScopedLock lock(m_lock);
    int index = -1;
    if (m_waiters.Find(wake, &index))
        m_waiters.RemoveAt(index);
    m_waiting.fetch_sub(1);
}
