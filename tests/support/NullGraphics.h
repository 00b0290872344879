#pragma once
// A graphics object started on the null backend for one test, with its device and the
// backend's system at hand; the backend's settings are the test's own.

#include "platform/gfx/GfxDeviceNull.h"
#include "render/XGraphicsWin32.h"

#include <memory>

class NullGraphics {
public:
    explicit NullGraphics(int width = 1280, int height = 720, const GfxNullSettings& settings = {})
    {
        GfxBackendOptions options;
        options.null = settings;
        m_graphics = std::make_unique<XGraphicsWin32>(GfxBackend::Null, options);
        g_pGraphics = m_graphics.get();
        m_created = m_graphics->Create({{}, width, height});
    }

    bool Created() const { return m_created; }
    XGraphicsWin32& Graphics() { return *m_graphics; }
    GfxDeviceNull& Device() { return *static_cast<GfxDeviceNull*>(g_pGfxDevice); }
    GfxSystemNull& System() { return *static_cast<GfxSystemNull*>(m_graphics->GetSystem()); }

private:
    std::unique_ptr<XGraphicsWin32> m_graphics;
    bool m_created = false;
};
