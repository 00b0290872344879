/*
 * Redirects drawing into a texture and afterwards puts the earlier targets back. BeginRender binds
 * the texture's surface through m_binding, which holds references to the replaced surfaces until
 * EndRender restores them. Create and Release manage the texture itself, and Release closes an
 * open pass first. XStreamBinding does the same kind of pairing for one vertex stream, but unbinds
 * it instead of restoring an earlier buffer.
 */
#include "render/XRenderTexture.h"

#include "render/XGraphics.h"
#include "render/XTexture.h"
#include "render/XVertexBuffer.h"

void XRenderTargetBinding::Bind(GfxSurface* surface, GfxSurface* depthSurface)
{
    if (!g_pGfxDevice)
        return;
    // A second bind keeps the first saved pair: that is what the redirection must return to.
    if (!IsBound()) {
        if (GfxFailed(g_pGfxDevice->GetRenderTarget(0, &m_savedTarget)))
            m_savedTarget = nullptr;
        // A failed query is stored as null, so Restore later sets no depth surface.
        if (GfxFailed(g_pGfxDevice->GetDepthStencilSurface(&m_savedDepth)))
            m_savedDepth = nullptr;
    }
    g_pGfxDevice->SetRenderTarget(0, surface);
    g_pGfxDevice->SetDepthStencilSurface(depthSurface);
}

void XRenderTargetBinding::Restore()
{
    // What was bound goes back, a missing depth surface too (as none).
    if (IsBound() && g_pGfxDevice) {
        if (m_savedTarget)
            g_pGfxDevice->SetRenderTarget(0, m_savedTarget);
        g_pGfxDevice->SetDepthStencilSurface(m_savedDepth);
    }
    GfxRelease(m_savedTarget);
    GfxRelease(m_savedDepth);
}

XRenderTexture::~XRenderTexture()
{
    Release();
    m_binding.Restore();
}

bool XRenderTexture::Create(int width, int height, GfxFormat format)
{
    if (m_created && width == m_width && height == m_height && format == m_format)
        return true;
    // The old texture goes before the new values are checked, so a failed Create leaves no texture
    // at all.
    Release();
    if (width <= 0 || height <= 0 || !g_pGfxDevice)
        return false;
    GfxTexture* texture = nullptr;
    if (GfxFailed(g_pGfxDevice->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1,
                                              GFX_USAGE_RENDERTARGET, format, GFX_POOL_DEFAULT, &texture)) ||
        !texture)
        return false;
    m_pTexture = new XTexture();
    m_pTexture->SetTexture(texture);
    m_width = width;
    m_height = height;
    m_format = format;
    m_created = true;
    return true;
}

void XRenderTexture::Release()
{
    // This has to come before the delete: EndRender refuses without a texture, and the targets
    // would stay redirected.
    if (m_rendering)
        EndRender();
    delete m_pTexture;
    m_pTexture = nullptr;
    m_created = false;
}

bool XRenderTexture::BeginRender(const XColorFloat& clearColour)
{
    if (!m_pTexture || !m_pTexture->GetTexture() || m_rendering || !g_pGfxDevice)
        return false;
    // Inside a frame that g_pGraphics has begun this is false, and EndRender leaves that frame
    // open. Without g_pGraphics the pass begins and ends its own.
    m_beganScene = !(g_pGraphics && g_pGraphics->IsInScene());
    if (m_beganScene)
        g_pGfxDevice->BeginScene();
    GfxSurface* surface = nullptr;
    m_pTexture->GetTexture()->GetSurfaceLevel(0, &surface);
    m_binding.Bind(surface, nullptr);
    // Gives back the reference from GetSurfaceLevel; the binding keeps only the surfaces it
    // replaced.
    GfxRelease(surface);
    if (g_pGraphics)
        g_pGraphics->SetViewport(m_width, m_height, 0, 0);
    g_pGfxDevice->Clear(GFX_CLEAR_TARGET, XGraphics::PackColour(clearColour), 1.0f, 0);
    m_rendering = true;
    return true;
}

bool XRenderTexture::EndRender()
{
    if (!m_pTexture || !m_rendering)
        return false;
    if (m_beganScene && g_pGfxDevice)
        g_pGfxDevice->EndScene();
    m_beganScene = false;
    if (g_pGraphics)
        g_pGraphics->ResetViewport();
    m_binding.Restore();
    m_rendering = false;
    return true;
}

void XStreamBinding::Bind(int stream, XVertexBufferBase* buffer)
{
    // The previous stream is let go even when the new index is refused, so a failed Bind leaves
    // nothing bound and m_stream at -1.
    Unbind();
    if (!g_pGraphics || stream < 0 || stream >= XGraphics::kStreamCount)
        return;
    g_pGraphics->SetStreamSource(stream, buffer);
    m_stream = stream;
}

void XStreamBinding::Unbind()
{
    if (m_stream >= 0 && g_pGraphics)
        g_pGraphics->SetStreamSource(m_stream, nullptr);
    m_stream = -1;
}
