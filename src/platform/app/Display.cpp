/*
 * Chooses between the SDL and headless displays and holds the process-wide pointer to the
 * installed one, falling back to a static headless display while none is installed.
 */
#include "platform/app/Display.h"

#include "platform/app/DisplayHeadless.h"
#include "platform/app/DisplaySdl.h"

#include <atomic>

namespace app {
namespace {

DisplayHeadless g_fallbackDisplay;
std::atomic<Display*> g_display{nullptr};

} // namespace

std::unique_ptr<Display> Display::Open(DisplayKind kind, bool openGLWindows)
{
    if (kind == DisplayKind::Automatic) {
        if (std::unique_ptr<Display> sdl = OpenSdlDisplay(openGLWindows))
            return sdl;
    }
    return std::make_unique<DisplayHeadless>();
}

Display& GetDisplay()
{
    Display* display = g_display.load();
    return display ? *display : g_fallbackDisplay;
}

void SetDisplay(Display* display)
{
    // Null brings the fallback back.
    g_display.store(display);
}

} // namespace app
