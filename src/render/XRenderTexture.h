#pragma once
// Rendering into textures and the bindings that undo a redirection.
// - XRenderTargetBinding keeps the render target 0 and depth-stencil surface that were bound
//   before a redirection (a reference to each) and puts them back on Restore or destruction.
// - XRenderTexture is a one-level render-target texture in the default pool, (re)made only when
//   its size or format change. BeginRender binds it with no depth surface, sets its viewport and
//   clears it; EndRender puts back the viewport and the saved targets. Both refuse out of order.
//   Inside a frame already begun on the device it does not begin (or end) a second one.
// - XStreamBinding binds a vertex buffer to a stream and unbinds that stream again.
// Game thread only.

#include "core/XColor.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>

class XTexture;
class XVertexBufferBase;

class XRenderTargetBinding {
public:
    XRenderTargetBinding() = default;
    ~XRenderTargetBinding() { Restore(); }
    XRenderTargetBinding(const XRenderTargetBinding&) = delete;
    XRenderTargetBinding& operator=(const XRenderTargetBinding&) = delete;

    void Bind(GfxSurface* surface, GfxSurface* depthSurface);
    void Restore();
    bool IsBound() const { return m_savedTarget || m_savedDepth; }

private:
    GfxSurface* m_savedTarget = nullptr;
    GfxSurface* m_savedDepth = nullptr;
};

class XRenderTexture {
public:
    XRenderTexture() = default;
    ~XRenderTexture();
    XRenderTexture(const XRenderTexture&) = delete;
    XRenderTexture& operator=(const XRenderTexture&) = delete;

    // True when the texture exists afterwards with these values.
    bool Create(int width, int height, GfxFormat format = GFX_FMT_A8R8G8B8);
    void Release();
    bool BeginRender(const XColorFloat& clearColour);
    bool EndRender();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    GfxFormat GetFormat() const { return m_format; }
    bool IsCreated() const { return m_created; }
    bool IsRendering() const { return m_rendering; }
    XTexture* GetTexture() const { return m_pTexture; }

private:
    int m_width = 0;
    int m_height = 0;
    GfxFormat m_format = GFX_FMT_A8R8G8B8;
    bool m_rendering = false;
    bool m_created = false;
    // True when BeginRender began the device's scene and EndRender must end it.
    bool m_beganScene = false;
    XTexture* m_pTexture = nullptr;
    XRenderTargetBinding m_binding;
};

class XStreamBinding {
public:
    XStreamBinding() = default;
    ~XStreamBinding() { Unbind(); }
    XStreamBinding(const XStreamBinding&) = delete;
    XStreamBinding& operator=(const XStreamBinding&) = delete;

    void Bind(int stream, XVertexBufferBase* buffer);
    void Unbind();
    int GetStream() const { return m_stream; }

private:
    int m_stream = -1;
};
