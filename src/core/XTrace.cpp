/*
 * Writes formatted trace lines to an optional log file, and error lines to stderr as well.
 * SetTraceLogFile swaps the file under g_traceLock and mirrors its presence in g_traceOn, which
 * lets message calls skip the file work without locking. Both message functions end in
 * WriteFormatted.
 */
#include "core/XTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_traceLock;
std::FILE* g_traceFile = nullptr;
std::atomic<bool> g_traceOn{false};

// Appends to a regular file only; a FIFO without a reader would block a plain open.
std::FILE* OpenLog(const char* path)
{
    const int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    const int flags = fcntl(descriptor, F_GETFL);
    // The type is checked on the open descriptor, so it is that of the very file written to.
    // O_NONBLOCK served only the open and is cleared before any write.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0
        || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return nullptr;
    }
    // On success the stream owns the descriptor, and fclose closes both.
    std::FILE* file = fdopen(descriptor, "a");
    if (!file)
        close(descriptor);
    return file;
}

// One line to the log when it is on, and to stderr as "qdv: <line>" when asked.
void WriteFormatted(bool toStderr, const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (toStderr)
        std::fprintf(stderr, "qdv: %s\n", buffer);
    if (!g_traceOn.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(g_traceLock);
    // Tested again under the lock, as the file may have been closed since the flag was read.
    if (g_traceFile) {
        std::fprintf(g_traceFile, "%s\n", buffer);
        std::fflush(g_traceFile);
    }
}

} // namespace

bool SetTraceLogFile(const char* path)
{
    std::lock_guard<std::mutex> lock(g_traceLock);
    if (g_traceFile) {
        std::fclose(g_traceFile);
        g_traceFile = nullptr;
    }
    if (path && *path)
        g_traceFile = OpenLog(path);
    g_traceOn = g_traceFile != nullptr;
    return !path || !*path || g_traceFile;
}

void TraceMessage(const char* format, ...)
{
    if (!g_traceOn.load(std::memory_order_relaxed) || !format)
        return;
    va_list args;
    va_start(args, format);
    WriteFormatted(false, format, args);
    va_end(args);
}

void TraceError(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    WriteFormatted(true, format, args);
    va_end(args);
}
