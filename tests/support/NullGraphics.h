#pragma once
// A graphics object started on the null backend for one test, with its device at hand and the
// backend's settings put back afterwards.

#include "platform/gfx/GfxDeviceNull.h"
#include "render/XGraphicsWin32.h"

#include <memory>

class NullGraphics {
public:
    explicit NullGraphics(int width = 1280, int height = 720)
        : m_saved(GetGfxNullSettings())
    {
        m_graphics = std::make_unique<XGraphicsWin32>(GfxBackend::Null);
        g_pGraphics = m_graphics.get();
        m_created = m_graphics->Create({{}, width, height});
    }
    ~NullGraphics()
    {
        m_graphics.reset();
        GetGfxNullSettings() = m_saved;
    }

    bool Created() const { return m_created; }
    XGraphicsWin32& Graphics() { return *m_graphics; }
    GfxDeviceNull& Device() { return *static_cast<GfxDeviceNull*>(g_pGfxDevice); }

private:
    GfxNullSettings m_saved;
    std::unique_ptr<XGraphicsWin32> m_graphics;
    bool m_created = false;
};
