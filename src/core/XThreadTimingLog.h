#pragma once
// The thread timing log the engine settings can switch on: a file named after the start time,
// "threadperfYYYYMMDDHHMMrtv" (UTC) in the working folder, and a 64 KiB text buffer for its
// records. One process-wide instance; its operations hold its own lock.

#include "core/XPerfTimer.h"
#include "platform/os/CriticalSection.h"
#include "platform/os/File.h"

#include <ctime>

class XThreadTimingLog {
public:
    static constexpr int kBufferSize = 0x10000;

    static XThreadTimingLog& GetInstance();
    ~XThreadTimingLog();

    // Creates the log file (emptied when it exists) in 'folder' (null: the working folder),
    // named after 'startTime' (0: now). False when the file cannot be created.
    bool Open(const char* folder = nullptr, std::time_t startTime = 0);
    void Close();

    bool IsOpen() const { return m_file != os::kInvalidFile; }
    // "threadperf" + the UTC year, month, day, hour and minute + "rtv".
    static void FormatFileName(std::time_t time, char (&name)[80]);

private:
    char* m_buffer = nullptr;
    int m_used = 0;
    os::FileHandle m_file = os::kInvalidFile;
    XPerfTimer m_timer;
    os::CriticalSection m_lock;
};
