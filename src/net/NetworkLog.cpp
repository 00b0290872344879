#include "net/NetworkLog.h"

#include "core/XTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void TraceSink(const char* text, void*)
{
    // The trace writes one line per call: the text's own final newline is left to it.
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        --length;
    TraceMessage("%.*s", static_cast<int>(length), text);
}

NetworkLogSink g_sink = TraceSink;
void* g_sinkUser = nullptr;

} // namespace

void SetNetworkLogSink(NetworkLogSink sink, void* user)
{
    g_sink = sink ? sink : TraceSink;
    g_sinkUser = sink ? user : nullptr;
}

void NetworkPrint(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    g_sink(buffer, g_sinkUser);
}
