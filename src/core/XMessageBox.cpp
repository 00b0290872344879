/*
 * Traces a message, then shows it if boxes are enabled and the kind is known. The formatted
 * variants share FormattedBox, which fills the calling thread's buffer and passes it to
 * MessageBox. The switch is atomic because threads share it, and it is read anew for each box.
 */
#include "core/XMessageBox.h"

#include "core/XTrace.h"
#include "platform/os/MessageSink.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<bool> g_messageBoxesEnabled{true};

// One buffer per thread: the game thread and the application thread both raise boxes.
thread_local char t_messageBuffer[kMessageBoxBufferSize];

int FormattedBox(int kind, const char* format, va_list args)
{
    if (!format)
        format = "";
    std::vsnprintf(t_messageBuffer, sizeof(t_messageBuffer), format, args);
    return MessageBox(kind, t_messageBuffer);
}

} // namespace

int MessageBox(int kind, const char* text)
{
    // Indexed by MESSAGE_BOX_KIND, so the rows must keep the order of that enum.
    static const unsigned kStyles[] = {
        os::MB_ICONSTOP | os::MB_OK,
        os::MB_ICONEXCLAMATION | os::MB_OK,
        os::MB_ICONINFORMATION | os::MB_OK,
        os::MB_ICONQUESTION | os::MB_YESNO,
        os::MB_ICONQUESTION | os::MB_YESNOCANCEL,
    };
    // Tracing comes before the switch is read, so a suppressed box still leaves its text. The "%s"
    // keeps percent signs in the text from being taken as conversions.
    TraceMessage("%s", text ? text : "");
    if (!g_messageBoxesEnabled.load())
        return 0;
    if (kind < 0 || kind >= static_cast<int>(sizeof(kStyles) / sizeof(kStyles[0]))) {
        TraceMessage("MessageBox - unknown message box type (%d)!", kind);
        return 0;
    }
    return os::GetMessageSink().Show(text ? text : "", kStyles[kind]);
}

// C varargs cannot be passed on to another "..." function, so each generated function opens and
// closes its own va_list.
#define QDV_FORMATTED_BOX(name, kind)            \
    int name(const char* format, ...)            \
    {                                            \
        va_list args;                            \
        va_start(args, format);                  \
        int result = FormattedBox(kind, format, args); \
        va_end(args);                            \
        return result;                           \
    }

QDV_FORMATTED_BOX(ErrorMessageBox, MESSAGE_BOX_ERROR)
QDV_FORMATTED_BOX(WarningMessageBox, MESSAGE_BOX_WARNING)
QDV_FORMATTED_BOX(InfoMessageBox, MESSAGE_BOX_INFORMATION)
QDV_FORMATTED_BOX(QuestionMessageBox, MESSAGE_BOX_QUESTION)
QDV_FORMATTED_BOX(QuestionCancelMessageBox, MESSAGE_BOX_QUESTION_CANCEL)

#undef QDV_FORMATTED_BOX

void EnableMessageBoxes(bool enable)
{
    g_messageBoxesEnabled = enable;
}

bool MessageBoxesEnabled()
{
    return g_messageBoxesEnabled.load();
}
