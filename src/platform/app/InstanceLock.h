#pragma once
// One running copy of the program per user: the first start holds a lock on the file
// <runtime folder>/<name>.lock (which also records its process id) for as long as it runs.
// A later start finds the lock taken, asks the holder to bring its window to the front (the
// holder sees it through TakeRaiseRequest, ProcessSignals.h) and gives up. A copy that died
// leaves no lock behind: the system drops it with the process.

#include <string>

namespace app {

class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { Release(); }

    // True when this process now holds the lock. False when another holds it (it has been
    // asked to come to the front) or the lock file cannot be made.
    bool Acquire(const char* name);
    void Release();
    bool IsHeld() const { return m_descriptor >= 0; }
    const std::string& GetPath() const { return m_path; }

private:
    int m_descriptor = -1;
    std::string m_path;
};

} // namespace app
