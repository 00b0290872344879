#pragma once
// The backends of one run, chosen together from the run options by ChooseBackends, the one
// place that chooses them: the display (headless when asked or when none can be opened), the
// message sink that goes with it (SDL message boxes over a real display; the logging default
// when headless), and the graphics backend with the options it is created with.
//
// Graphics: a run with a display draws with OpenGL into its SDL windows (made for OpenGL), a
// headless run with the null backend; the run options can force either (OpenGL headless is its
// EGL form, off screen). Nothing else in the program names a backend.

#include "app/XRunOptions.h"
#include "audio/XSoundTypes.h"
#include "platform/app/Display.h"
#include "platform/gfx/GfxBackendOptions.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/os/MessageSink.h"

#include <memory>

struct XBackendChoice {
    std::unique_ptr<app::Display> display;
    std::unique_ptr<os::IMessageSink> messageSink;   // null: the default sink
    GfxBackend graphics = GfxBackend::Null;
    GfxBackendOptions graphicsOptions;
    // Sound: the machine's device over a display (falling back to the null output, with a
    // logged reason, when it cannot start); the null output headless.
    XSoundOutput sound = XSoundOutput::Null;
};

XBackendChoice ChooseBackends(const XRunOptions& options);
