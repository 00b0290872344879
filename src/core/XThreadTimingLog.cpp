/*
 * Opens and closes a log file together with its text buffer and timer. Open and Close work under
 * the same lock, and a valid m_file is what marks the log as open, so a second Open keeps the
 * current file.
 */
#include "core/XThreadTimingLog.h"

#include "core/XGlobalManagers.h"
#include "core/XPath.h"
#include "core/XScopedLock.h"

#include <cstdio>

XThreadTimingLog& XThreadTimingLog::GetInstance()
{
    static XThreadTimingLog log;
    // The global instance, when there is one, takes precedence over the local static.
    return g_pThreadTimingLog ? *g_pThreadTimingLog : log;
}

XThreadTimingLog::~XThreadTimingLog()
{
    Close();
}

void XThreadTimingLog::FormatFileName(std::time_t time, char (&name)[80])
{
    std::tm utc{};
    gmtime_r(&time, &utc);
    // tm_year counts from 1900 and tm_mon from 0: time 0 gives "threadperf197001010000rtv".
    std::snprintf(name, sizeof(name), "threadperf%04d%02d%02d%02d%02drtv", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min);
}

bool XThreadTimingLog::Open(const char* folder, std::time_t startTime)
{
    XScopedLock lock(m_lock);
    if (IsOpen())
        return true;
    char name[80];
    FormatFileName(startTime ? startTime : std::time(nullptr), name);
    XPath path;
    if (folder && *folder) {
        if (!path.Set(folder) || !path.AppendFolder(name))
            return false;
    } else if (!path.Set(name)) {
        return false;
    }
    m_file = os::OpenFile(path, os::FileMode::Create);
    if (!IsOpen())
        return false;
    // Allocated only after the file has opened, so a failed Open leaves no buffer behind.
    m_buffer = new char[kBufferSize];
    m_used = 0;
    m_timer.Start();
    return true;
}

void XThreadTimingLog::Close()
{
    XScopedLock lock(m_lock);
    if (IsOpen()) {
        os::CloseFile(m_file, true);
        m_file = os::kInvalidFile;
    }
    delete[] m_buffer;
    m_buffer = nullptr;
    m_used = 0;
}
