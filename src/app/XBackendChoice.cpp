#include "app/XBackendChoice.h"

#include "platform/app/SdlMessageSink.h"
#include "platform/app/Window.h"

XBackendChoice ChooseBackends(const XRunOptions& options)
{
    XBackendChoice choice;
    // Windows are made for OpenGL unless the null backend is forced, so the driver stays out of
    // runs that do not draw with it.
    const bool openGL = !options.graphicsForced || options.graphics == GfxBackend::OpenGL;
    choice.display = app::Display::Open(options.headless ? app::DisplayKind::Headless : app::DisplayKind::Automatic,
                                        openGL);
    const bool headless = choice.display->IsHeadless();
    if (!headless)
        choice.messageSink = std::make_unique<app::SdlMessageSink>();
    choice.graphics = options.graphicsForced ? options.graphics : headless ? GfxBackend::Null : GfxBackend::OpenGL;
    if (choice.graphics == GfxBackend::OpenGL && !headless) {
        // The device draws into the native window its render window lies in.
        choice.graphicsOptions.gl.windowOf = [](uint64_t deviceWindow) {
            return app::GetDisplay().GetSdlWindow(app::GetNativeWindow(app::WindowHandle::FromValue(deviceWindow)));
        };
    }
    choice.sound = choice.display->IsHeadless() ? XSoundOutput::Null : XSoundOutput::Device;
    return choice;
}
