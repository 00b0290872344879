// The one place that makes a backend. Apart from the rest of the layer, so a program that only
// reads images or keeps resources does not link every backend and their libraries.

#include "platform/gfx/GfxDevice.h"

#include "platform/gfx/GfxDeviceNull.h"

#include <strings.h>

GfxSystem* CreateGfxSystemGL(const GfxGLOptions& options, std::string& error);

namespace {

thread_local std::string t_lastSystemError;

} // namespace

bool GfxParseBackendName(const char* name, GfxBackend& out)
{
    if (!name)
        return false;
    if (strcasecmp(name, "null") == 0) {
        out = GfxBackend::Null;
        return true;
    }
    if (strcasecmp(name, "gl") == 0 || strcasecmp(name, "opengl") == 0) {
        out = GfxBackend::OpenGL;
        return true;
    }
    return false;
}

const std::string& GfxLastSystemError() { return t_lastSystemError; }

GfxSystem* GfxSystem::Create(GfxBackend backend, const GfxBackendOptions& options)
{
    t_lastSystemError.clear();
    GfxSystem* system = nullptr;
    switch (backend) {
    case GfxBackend::Null:
        if (options.null.failSystemCreate)
            t_lastSystemError = "The null graphics backend was told to fail.";
        else
            system = new GfxSystemNull(options.null);
        break;
    case GfxBackend::OpenGL: system = CreateGfxSystemGL(options.gl, t_lastSystemError); break;
    }
    return system;
}
