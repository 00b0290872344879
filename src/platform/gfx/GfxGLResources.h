#pragma once
// The OpenGL backend's resources. Every surface keeps a CPU copy of its level, laid out as the
// null backend lays it (tight rows, top row first), which is what a lock hands out:
// - a texture level's copy is the truth, uploaded whole when a lock that may have written ends;
// - a render target's or depth surface's truth is on the GPU: a lock reads the level back
//   first (unless it discards) and writes it again when it ends (unless it only read).
// Images are stored with row 0 at the top in GL too (the device draws upside down into its
// targets), so the bytes go both ways unchanged and texture coordinate v = 0 is the top row.
// Buffers map their GL storage: DISCARD orphans it, NOOVERWRITE maps without waiting.
// Resources may outlive their device: they share the context with it, and skip GL calls once
// the context was lost.

#include "platform/gfx/GfxBackendOptions.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxGLContext.h"
#include "platform/gfx/GfxGLFormat.h"

#include <epoxy/gl.h>

#include <memory>
#include <vector>

// What a device and its resources share.
struct GfxGLShared {
    std::unique_ptr<GfxGLContext> context;
    bool alive = true;         // false once the context is lost: GL calls are skipped
    bool s3tc = false;         // the driver takes S3TC and the options allow it
    bool clipControl = false;  // depth 0..1 through glClipControl
    bool anisotropy = false;   // anisotropic filtering
    GLuint readFramebuffer = 0;  // for read-back locks and copies; attachments change freely
    uint32_t maxTextureSize = 4096;  // the driver's GL_MAX_TEXTURE_SIZE
    GfxGLOptions options;

    ~GfxGLShared();
};

// One GL texture name, shared by a texture and the surfaces of its levels.
class GfxGLTextureObject {
public:
    GfxGLTextureObject(std::shared_ptr<GfxGLShared> shared, GLenum target);
    ~GfxGLTextureObject();
    GLuint Name() const { return m_name; }
    GLenum Target() const { return m_target; }

private:
    std::shared_ptr<GfxGLShared> m_shared;
    GLuint m_name = 0;
    GLenum m_target;
};

class GfxGLSurface final : public GfxSurface {
public:
    // Allocates the level's GL storage.
    GfxGLSurface(std::shared_ptr<GfxGLShared> shared, std::shared_ptr<GfxGLTextureObject> texture, GLenum imageTarget,
                 uint32_t level, const GfxSurfaceDesc& desc);

    GfxSurfaceDesc GetDesc() const override { return m_desc; }
    GfxResult LockRect(GfxLockedRect& out, const GfxRect* rect, uint32_t flags) override;
    GfxResult UnlockRect() override;

    // what the device uses
    GLuint TextureName() const { return m_texture->Name(); }
    GLenum ImageTarget() const { return m_imageTarget; }
    uint32_t Level() const { return m_level; }
    const GfxGLFormat& Format() const { return m_format; }
    bool OnGpu() const { return (m_desc.usage & (GFX_USAGE_RENDERTARGET | GFX_USAGE_DEPTHSTENCIL)) != 0; }
    // Attaches the level to 'target''s bound framebuffer at its colour or depth point.
    void Attach(GLenum framebufferTarget) const;

private:
    void Upload();
    void ReadBack();

    std::shared_ptr<GfxGLShared> m_shared;
    std::shared_ptr<GfxGLTextureObject> m_texture;
    GLenum m_imageTarget;
    uint32_t m_level;
    GfxSurfaceDesc m_desc;
    GfxGLFormat m_format;
    bool m_decode = false;
    size_t m_pitch = 0;
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
    uint32_t m_lockFlags = 0;
};

// The texture kinds' common half: the GL name the device binds.
class GfxGLTextureBase {
public:
    virtual ~GfxGLTextureBase() = default;
    virtual const GfxGLTextureObject& Object() const = 0;
};
const GfxGLTextureObject* GfxGLTextureObjectOf(GfxBaseTexture* texture);

// Creates a texture (levels already clamped to the chain); null when the format has no GL form.
GfxTexture* GfxGLCreateTexture(std::shared_ptr<GfxGLShared> shared, uint32_t width, uint32_t height,
                               uint32_t levels, uint32_t usage, GfxFormat format, GfxPool pool);
GfxCubeTexture* GfxGLCreateCubeTexture(std::shared_ptr<GfxGLShared> shared, uint32_t edge, uint32_t levels,
                                       uint32_t usage, GfxFormat format, GfxPool pool);
// A lone surface: a render target or a depth surface.
GfxGLSurface* GfxGLCreateSurface(std::shared_ptr<GfxGLShared> shared, uint32_t width, uint32_t height,
                                 GfxFormat format, uint32_t usage);

// Vertex and index buffers: one GL buffer each.
GfxVertexBuffer* GfxGLCreateVertexBuffer(std::shared_ptr<GfxGLShared> shared, const GfxBufferDesc& desc);
GfxIndexBuffer* GfxGLCreateIndexBuffer(std::shared_ptr<GfxGLShared> shared, const GfxBufferDesc& desc);
GLuint GfxGLBufferName(GfxVertexBuffer* buffer);
GLuint GfxGLBufferName(GfxIndexBuffer* buffer);

class GfxGLDeclaration final : public GfxVertexDeclaration {
public:
    explicit GfxGLDeclaration(std::vector<GfxVertexElement> elements) : m_elements(std::move(elements)) {}
    const GfxVertexElement* GetElements(uint32_t& count) const override
    {
        count = static_cast<uint32_t>(m_elements.size());
        return m_elements.data();
    }
    const std::vector<GfxVertexElement>& Elements() const { return m_elements; }

private:
    std::vector<GfxVertexElement> m_elements;
};
