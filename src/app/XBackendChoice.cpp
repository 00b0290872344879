#include "app/XBackendChoice.h"

#include "platform/app/SdlMessageSink.h"

XBackendChoice ChooseBackends(const XRunOptions& options)
{
    XBackendChoice choice;
    choice.display = app::Display::Open(options.headless ? app::DisplayKind::Headless : app::DisplayKind::Automatic);
    if (!choice.display->IsHeadless())
        choice.messageSink = std::make_unique<app::SdlMessageSink>();
    // Until the OpenGL backend is built every run draws with the null one, window or not.
    choice.graphics = GfxBackend::Null;
    choice.sound = choice.display->IsHeadless() ? XSoundOutput::Null : XSoundOutput::Device;
    return choice;
}
