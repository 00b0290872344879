/*
 * Routes message boxes to a replaceable sink, with one that prints to standard error as the
 * fallback. A null g_sink stands for that fallback, and both accessors turn null into its address,
 * so callers never receive null. Installed sinks aren't owned here and must outlive their use.
 */
#include "platform/os/MessageSink.h"

#include <atomic>
#include <cstdio>

namespace os {
namespace {

const char* StyleName(unsigned style)
{
    // Icon and button set share one value: 52 is 48 | 4, so it prints as "warning" and
    // DefaultButton answers IDNO.
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: return "error";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONINFORMATION: return "information";
    case MB_ICONQUESTION: return "question";
    default: return "message";
    }
}

class StderrSink final : public IMessageSink {
public:
    int Show(const char* text, unsigned style) override
    {
        std::fprintf(stderr, "[%s] %s\n", StyleName(style), text ? text : "");
        return DefaultButton(style);
    }
};

StderrSink g_stderrSink;
std::atomic<IMessageSink*> g_sink{nullptr};

} // namespace

int DefaultButton(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    // Nobody agreed: a question that nobody can answer is answered No.
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    default: return IDOK;
    }
}

IMessageSink* SetMessageSink(IMessageSink* sink)
{
    IMessageSink* previous = g_sink.exchange(sink);
    return previous ? previous : &g_stderrSink;
}

IMessageSink& GetMessageSink()
{
    IMessageSink* sink = g_sink.load();
    return sink ? *sink : g_stderrSink;
}

} // namespace os
