/*
 * Hands the network log a static function and this object's address, so that reported lines are
 * copied into a vector tests compare by whole lines.
 */
#pragma once
// Records the networking code's diagnostic lines for its lifetime, restoring the default sink
// afterwards.

#include "net/NetworkLog.h"

#include <string>
#include <vector>

class RecordingNetworkLog {
public:
    RecordingNetworkLog() { SetNetworkLogSink(&Record, this); }
    ~RecordingNetworkLog() { SetNetworkLogSink(nullptr, nullptr); }
    RecordingNetworkLog(const RecordingNetworkLog&) = delete;
    // Not copyable, since the log holds this object's address.
    RecordingNetworkLog& operator=(const RecordingNetworkLog&) = delete;

    const std::vector<std::string>& Lines() const { return m_lines; }
    bool Contains(const std::string& line) const
    {
        for (const std::string& l : m_lines)
            if (l == line)
                return true;
        return false;
    }
    void Clear() { m_lines.clear(); }

private:
    // The sink is a plain function, so the object arrives through 'user'.
    static void Record(const char* text, void* user) { static_cast<RecordingNetworkLog*>(user)->m_lines.push_back(text); }
    std::vector<std::string> m_lines;
};
