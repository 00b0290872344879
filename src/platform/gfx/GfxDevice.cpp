#include "platform/gfx/GfxDevice.h"

#include <strings.h>

GfxSystem* CreateGfxSystemNull();
GfxSystem* CreateGfxSystemGL(const GfxSystemOptions& options, std::string& error);

namespace {

thread_local std::string t_lastSystemError;

} // namespace

uint32_t GfxResource::Release()
{
    const uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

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

GfxSystem* GfxSystem::Create(GfxBackend backend, const GfxSystemOptions& options)
{
    t_lastSystemError.clear();
    GfxSystem* system = nullptr;
    switch (backend) {
    case GfxBackend::Null:
        system = CreateGfxSystemNull();
        if (!system)
            t_lastSystemError = "The null graphics backend was told to fail.";
        break;
    case GfxBackend::OpenGL: system = CreateGfxSystemGL(options, t_lastSystemError); break;
    }
    return system;
}
