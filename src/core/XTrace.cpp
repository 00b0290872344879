#include "core/XTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_traceLock;
std::FILE* g_traceFile = nullptr;
std::atomic<bool> g_traceOn{false};

} // namespace

bool SetTraceLogFile(const char* path)
{
    std::lock_guard<std::mutex> lock(g_traceLock);
    if (g_traceFile) {
        std::fclose(g_traceFile);
        g_traceFile = nullptr;
    }
    if (path && *path)
        g_traceFile = std::fopen(path, "a");
    g_traceOn = g_traceFile != nullptr;
    return !path || !*path || g_traceFile;
}

void TraceMessage(const char* format, ...)
{
    if (!g_traceOn.load(std::memory_order_relaxed) || !format)
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(g_traceLock);
    if (g_traceFile) {
        std::fprintf(g_traceFile, "%s\n", buffer);
        std::fflush(g_traceFile);
    }
}
