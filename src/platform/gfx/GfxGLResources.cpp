/*
 * Implements textures, cube textures, standalone surfaces and buffers on GL objects. A surface is
 * one image of a GL texture paired with a system-memory copy: a lock hands out that copy, after a
 * read-back if the GPU holds the newer pixels, and an unlock sends it to GL again. Buffers keep no
 * such copy and map their GL storage directly. The objects share one GfxGLShared, whose 'alive'
 * flag guards creation, transfer and deletion, so they can outlive the device without calling GL.
 */
#include "platform/gfx/GfxGLResources.h"

#include "platform/gfx/GfxDxt.h"
#include "platform/gfx/GfxLevelChain.h"
#include "platform/gfx/GfxPixelFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// Uploads and read-backs bind here, apart from the units draws use.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + kGfxSamplerCount;

// DXT blocks as A8R8G8B8 pixels, top row first.
std::vector<uint8_t> DecodeLevel(GfxFormat format, const uint8_t* blocks, uint32_t width, uint32_t height)
{
    // Blocks cover 4x4 pixels, so sizes round up to whole blocks and the inner loops drop the part
    // of a block beyond the edge. A 5x6 level has 2x2 blocks; the last one supplies only column 4
    // of rows 4 and 5, and its final pixel goes to index 5 * 5 + 4 = 29, the last of 30.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    const size_t blockBytes = GfxFormatUnitBytes(format), rowBytes = GfxRowBytes(format, width);
    for (uint32_t by = 0; by < (height + 3) / 4; ++by)
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
            uint32_t block[16];
            GfxDecodeDxtBlock(format, blocks + by * rowBytes + bx * blockBytes, block);
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                    std::memcpy(&pixels[((by * 4 + y) * width + bx * 4 + x) * 4], &block[y * 4 + x], 4);
        }
    return pixels;
}

} // namespace

GfxGLShared::~GfxGLShared()
{
    if (alive && readFramebuffer)
        glDeleteFramebuffers(1, &readFramebuffer);
}

GfxGLTextureObject::GfxGLTextureObject(std::shared_ptr<GfxGLShared> shared, GLenum target)
    : m_shared(std::move(shared))
    , m_target(target)
{
    // The parameter was moved from above, so the body has to go through m_shared.
    if (m_shared->alive)
        glGenTextures(1, &m_name);
}

GfxGLTextureObject::~GfxGLTextureObject()
{
    if (m_shared->alive && m_name)
        glDeleteTextures(1, &m_name);
}

// Allocates the system-memory copy zeroed and uploads it at once, so the GL level has storage of
// the right size and defined contents before anything samples, attaches or locks it. The format
// must be resolved before Upload, which chooses its path by m_format and m_decode.
GfxGLSurface::GfxGLSurface(std::shared_ptr<GfxGLShared> shared, std::shared_ptr<GfxGLTextureObject> texture,
                           GLenum imageTarget, uint32_t level, const GfxSurfaceDesc& desc)
    : m_shared(std::move(shared))
    , m_texture(std::move(texture))
    , m_imageTarget(imageTarget)
    , m_level(level)
    , m_desc(desc)
{
    m_format = GfxGLFormatOf(desc.format, m_shared->s3tc, &m_decode);
    m_pitch = GfxRowBytes(desc.format, desc.width);
    m_bytes.assign(m_pitch * GfxRowCount(desc.format, desc.height), 0);
    Upload();
}

// Sends the whole level, whatever rectangle was locked, and respecifies its storage each time. On
// return the active texture unit is still kScratchUnit with nothing bound to this target, so code
// that binds textures for drawing must select its own unit.
void GfxGLSurface::Upload()
{
    if (!m_shared->alive)
        return;
    glActiveTexture(kScratchUnit);
    glBindTexture(m_texture->Target(), m_texture->Name());
    const GLsizei w = static_cast<GLsizei>(m_desc.width), h = static_cast<GLsizei>(m_desc.height);
    const GLint level = static_cast<GLint>(m_level);
    if (m_format.compressed) {
        glCompressedTexImage2D(m_imageTarget, level, m_format.internalFormat, w, h, 0,
                               static_cast<GLsizei>(m_bytes.size()), m_bytes.data());
    } else if (m_decode) {
        // m_bytes keeps the DXT blocks, so locks still see the layer's format; only this temporary
        // holds decoded pixels.
        const std::vector<uint8_t> pixels = DecodeLevel(m_desc.format, m_bytes.data(), m_desc.width, m_desc.height);
        glTexImage2D(m_imageTarget, level, static_cast<GLint>(m_format.internalFormat), w, h, 0, m_format.format,
                     m_format.type, pixels.data());
    } else {
        glTexImage2D(m_imageTarget, level, static_cast<GLint>(m_format.internalFormat), w, h, 0, m_format.format,
                     m_format.type, m_bytes.data());
    }
    glBindTexture(m_texture->Target(), 0);
}

void GfxGLSurface::Attach(GLenum framebufferTarget) const
{
    // The combined depth-stencil point is cleared first because a format without stencil, such as
    // D16, then binds depth alone. Without the clear, the stencil of a previously attached D24S8
    // surface would stay behind. The framebuffer to change must already be bound to
    // framebufferTarget.
    if (m_format.depth) {
        glFramebufferTexture2D(framebufferTarget, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(framebufferTarget, m_format.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               m_imageTarget, m_texture->Name(), static_cast<GLint>(m_level));
    } else {
        glFramebufferTexture2D(framebufferTarget, GL_COLOR_ATTACHMENT0, m_imageTarget, m_texture->Name(),
                               static_cast<GLint>(m_level));
    }
}

// Overwrites m_bytes with the level's current GL pixels, using the same client format and type as
// the upload so the bytes come back in the same layout. Drawn targets are stored with row 0 at the
// top, so the rows need no reversing. The shared read framebuffer stays bound to
// GL_READ_FRAMEBUFFER afterwards.
void GfxGLSurface::ReadBack()
{
    if (!m_shared->alive)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_shared->readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    Attach(GL_READ_FRAMEBUFFER);
    // A depth surface leaves no colour attachment, and a read buffer naming an empty attachment
    // makes the framebuffer incomplete, so colour reads are switched off for it.
    glReadBuffer(m_format.depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, static_cast<GLsizei>(m_desc.width), static_cast<GLsizei>(m_desc.height), m_format.format,
                 m_format.type, m_bytes.data());
    // An attachment keeps a texture's storage alive even after its name is deleted, so the shared
    // framebuffer lets go of it here.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
}

// Only one lock may be open per surface, and a failed call leaves 'out' cleared and the surface
// unlocked. The pointer leads into m_bytes at the rectangle's first byte, while the pitch remains
// that of the full level.
GfxResult GfxGLSurface::LockRect(GfxLockedRect& out, const GfxRect* rect, uint32_t flags)
{
    out = {};
    if (m_locked)
        return GFX_E_INVALIDCALL;
    size_t offset = 0;
    if (!GfxLockOffset(m_desc, m_pitch, rect, offset))
        return GFX_E_INVALIDCALL;
    // A discarding lock skips the slow read-back, so the bytes it hands out may be older than what
    // the GPU last drew.
    if (OnGpu() && !(flags & GFX_LOCK_DISCARD))
        ReadBack();
    m_locked = true;
    m_lockFlags = flags;
    out.pitch = static_cast<int32_t>(m_pitch);
    out.bits = m_bytes.data() + offset;
    return GFX_OK;
}

GfxResult GfxGLSurface::UnlockRect()
{
    if (!m_locked)
        return GFX_E_INVALIDCALL;
    m_locked = false;
    // The flags come from the matching lock. A read-only lock changed nothing, so sending the
    // level again would be wasted work.
    if (!(m_lockFlags & GFX_LOCK_READONLY))
        Upload();
    return GFX_OK;
}

// A cast across the class hierarchy: the two bases are unrelated, so it takes dynamic_cast to get
// from one to the other. A null texture, or one that does not derive from GfxGLTextureBase, gives
// null.
const GfxGLTextureObject* GfxGLTextureObjectOf(GfxBaseTexture* texture)
{
    const GfxGLTextureBase* base = dynamic_cast<const GfxGLTextureBase*>(texture);
    return base ? &base->Object() : nullptr;
}

namespace {

using LevelChain = GfxLevelChain<GfxGLSurface>;

// The surfaces of the levels of one GL image target of 'texture'.
auto LevelMaker(const std::shared_ptr<GfxGLShared>& shared, const std::shared_ptr<GfxGLTextureObject>& texture,
                GLenum imageTarget)
{
    // Captures by reference the caller's 'shared' and texture pointer. The first is a constructor
    // parameter in both uses, so the maker must be used up inside Build and not kept. Each surface
    // it makes takes its own share of both.
    return [&shared, &texture, imageTarget](uint32_t level, const GfxSurfaceDesc& desc) {
        return new GfxGLSurface(shared, texture, imageTarget, level, desc);
    };
}

// Sets the parameters that belong to the texture rather than the sampler: how many levels it
// has (so a short chain is complete) and the swizzle of its format.
void SetTextureParameters(const GfxGLShared& shared, const GfxGLTextureObject& texture, GfxFormat format,
                          uint32_t levels)
{
    if (!shared.alive)
        return;
    const GfxGLFormat gl = GfxGLFormatOf(format, shared.s3tc);
    glActiveTexture(kScratchUnit);
    glBindTexture(texture.Target(), texture.Name());
    glTexParameteri(texture.Target(), GL_TEXTURE_BASE_LEVEL, 0);
    // With 3 levels the maximum is 2. Left at GL's default of 1000, a 256-pixel texture would need
    // its chain down to 1x1, and sampling it with a mipmap filter would treat it as incomplete.
    glTexParameteri(texture.Target(), GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
    glTexParameteriv(texture.Target(), GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
    glBindTexture(texture.Target(), 0);
}

class GLTexture final : public GfxTexture, public GfxGLTextureBase {
public:
    // 'shared' is copied into the texture object, not moved, because the level maker and the
    // parameter call still need it. The object must exist before the chain is built, since each
    // new surface uploads into it. Surfaces co-own it, so the GL name lasts as long as the last of
    // them.
    GLTexture(std::shared_ptr<GfxGLShared> shared, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
              GfxFormat format, GfxPool pool)
        : m_object(std::make_shared<GfxGLTextureObject>(shared, GL_TEXTURE_2D))
    {
        m_chain.Build(width, height, levels, GfxLevelDesc(format, usage, pool),
                      LevelMaker(shared, m_object, GL_TEXTURE_2D));
        SetTextureParameters(*shared, *m_object, format, levels);
    }
    GfxResourceType GetType() const override { return GFX_RTYPE_TEXTURE; }
    uint32_t GetLevelCount() const override { return m_chain.Count(); }
    GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& out) const override { return m_chain.GetDesc(level, out); }
    GfxResult GetSurfaceLevel(uint32_t level, GfxSurface** out) override { return m_chain.GetSurface(level, out); }
    GfxResult LockRect(uint32_t level, GfxLockedRect& out, const GfxRect* rect, uint32_t flags) override
    {
        return m_chain.Lock(level, out, rect, flags);
    }
    GfxResult UnlockRect(uint32_t level) override { return m_chain.Unlock(level); }
    const GfxGLTextureObject& Object() const override { return *m_object; }

private:
    std::shared_ptr<GfxGLTextureObject> m_object;
    LevelChain m_chain;
};

class GLCubeTexture final : public GfxCubeTexture, public GfxGLTextureBase {
public:
    // GL numbers its six face targets consecutively from positive X, so adding the face index
    // selects the image: face 3 is negative Y. One edge and level count serves all faces, which GL
    // requires for a complete cube map.
    GLCubeTexture(std::shared_ptr<GfxGLShared> shared, uint32_t edge, uint32_t levels, uint32_t usage,
                  GfxFormat format, GfxPool pool)
        : m_object(std::make_shared<GfxGLTextureObject>(shared, GL_TEXTURE_CUBE_MAP))
    {
        // The faces keep their order: +X, -X, +Y, -Y, +Z, -Z in both conventions, with the
        // same orientation of each face's rows.
        for (int face = 0; face < kGfxCubeFaceCount; ++face)
            m_faces[face].Build(edge, edge, levels, GfxLevelDesc(format, usage, pool),
                                LevelMaker(shared, m_object, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face));
        SetTextureParameters(*shared, *m_object, format, levels);
    }
    GfxResourceType GetType() const override { return GFX_RTYPE_CUBETEXTURE; }
    // The faces are built alike, so face 0 answers for the others here and in GetLevelDesc.
    uint32_t GetLevelCount() const override { return m_faces[0].Count(); }
    GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& out) const override { return m_faces[0].GetDesc(level, out); }
    GfxResult GetCubeMapSurface(GfxCubeFace face, uint32_t level, GfxSurface** out) override
    {
        *out = nullptr;
        return face < kGfxCubeFaceCount ? m_faces[face].GetSurface(level, out) : GFX_E_INVALIDCALL;
    }
    GfxResult LockRect(GfxCubeFace face, uint32_t level, GfxLockedRect& out, const GfxRect* rect,
                       uint32_t flags) override
    {
        out = {};
        return face < kGfxCubeFaceCount ? m_faces[face].Lock(level, out, rect, flags) : GFX_E_INVALIDCALL;
    }
    GfxResult UnlockRect(GfxCubeFace face, uint32_t level) override
    {
        return face < kGfxCubeFaceCount ? m_faces[face].Unlock(level) : GFX_E_INVALIDCALL;
    }
    const GfxGLTextureObject& Object() const override { return *m_object; }

private:
    std::shared_ptr<GfxGLTextureObject> m_object;
    LevelChain m_faces[kGfxCubeFaceCount];
};

// One implementation for vertex and index buffers, which differ only in the interface they derive
// from. It binds through GL_COPY_WRITE_BUFFER because the index buffer binding belongs to the
// current vertex array object; creating or locking a buffer thus leaves draw state alone.
template <class Interface>
class GLBuffer final : public Interface {
public:
    GLBuffer(std::shared_ptr<GfxGLShared> shared, const GfxBufferDesc& desc)
        : m_shared(std::move(shared))
        , m_desc(desc)
    {
        if (!m_shared->alive)
            return;
        glGenBuffers(1, &m_name);
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
        glBufferData(GL_COPY_WRITE_BUFFER, desc.size, nullptr, Usage());
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    ~GLBuffer() override
    {
        if (m_shared->alive && m_name)
            glDeleteBuffers(1, &m_name);
    }

    GfxBufferDesc GetDesc() const override { return m_desc; }

    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override
    {
        *out = nullptr;
        if (m_locked)
            return GFX_E_INVALIDCALL;
        // glMapBufferRange rejects a length of zero, so an empty range is refused before it gets
        // there.
        if (!GfxLockRange(m_desc.size, offset, size) || size == 0)
            return GFX_E_INVALIDCALL;
        if (!m_shared->alive) {
            // A lost device still hands out memory, so callers need no second path.
            m_lost.resize(m_desc.size);
            *out = m_lost.data() + offset;
            m_locked = true;
            return GFX_OK;
        }
        // Two cases skip GL's wait for queued draws, for different reasons: a discard gets new
        // storage that no draw uses yet, and with no-overwrite the caller promises to leave alone
        // the parts still being read. Otherwise the map may wait, and it asks for read access
        // unless the buffer was created write-only.
        GLbitfield access = 0;
        if (flags & GFX_LOCK_READONLY)
            access = GL_MAP_READ_BIT;
        else if (flags & GFX_LOCK_DISCARD)
            access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        else if (flags & GFX_LOCK_NOOVERWRITE)
            access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        else
            access = (m_desc.usage & GFX_USAGE_WRITEONLY) ? GL_MAP_WRITE_BIT : (GL_MAP_READ_BIT | GL_MAP_WRITE_BIT);
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
        // Discarding orphans the storage: draws still queued keep the old one, the lock gets
        // fresh memory without waiting for them.
        if (flags & GFX_LOCK_DISCARD)
            glBufferData(GL_COPY_WRITE_BUFFER, m_desc.size, nullptr, Usage());
        // The mapped pointer already stands at 'offset', unlike m_lost above, where the offset is
        // added by hand. The mapping belongs to the buffer and survives the unbinding below.
        void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, size, access);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        // m_locked is still false here, so the caller may try again and owes no Unlock.
        if (!mapped)
            return GFX_E_FAIL;
        *out = mapped;
        m_locked = true;
        return GFX_OK;
    }

    GfxResult Unlock() override
    {
        if (!m_locked)
            return GFX_E_INVALIDCALL;
        m_locked = false;
        // Also covers a device lost between Lock and Unlock: the lock is closed without touching
        // GL.
        if (!m_shared->alive)
            return GFX_OK;
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
        // GL_FALSE means the storage was corrupted while mapped. The buffer is unlocked all the
        // same, but its contents are undefined and must be written again.
        const GLboolean intact = glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        return intact ? GFX_OK : GFX_E_FAIL;
    }

    GLuint Name() const { return m_name; }

private:
    GLenum Usage() const { return (m_desc.usage & GFX_USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }

    std::shared_ptr<GfxGLShared> m_shared;
    GfxBufferDesc m_desc;
    GLuint m_name = 0;
    bool m_locked = false;
    // Sized to the whole buffer, so a lock's offset indexes it directly. Nothing copies it to GL.
    std::vector<uint8_t> m_lost;
};

} // namespace

GfxTexture* GfxGLCreateTexture(std::shared_ptr<GfxGLShared> shared, uint32_t width, uint32_t height,
                               uint32_t levels, uint32_t usage, GfxFormat format, GfxPool pool)
{
    // Reads 'shared' before the move below. DXT formats pass even without S3TC, since they then
    // answer with their decoded form.
    if (!GfxGLFormatOf(format, shared->s3tc).internalFormat)
        return nullptr;
    return new GLTexture(std::move(shared), width, height, levels, usage, format, pool);
}

GfxCubeTexture* GfxGLCreateCubeTexture(std::shared_ptr<GfxGLShared> shared, uint32_t edge, uint32_t levels,
                                       uint32_t usage, GfxFormat format, GfxPool pool)
{
    if (!GfxGLFormatOf(format, shared->s3tc).internalFormat)
        return nullptr;
    return new GLCubeTexture(std::move(shared), edge, levels, usage, format, pool);
}

GfxGLSurface* GfxGLCreateSurface(std::shared_ptr<GfxGLShared> shared, uint32_t width, uint32_t height,
                                 GfxFormat format, uint32_t usage)
{
    const GfxGLFormat gl = GfxGLFormatOf(format, shared->s3tc);
    if (!gl.internalFormat || gl.compressed)
        return nullptr;
    // The surface takes its own share of this object, so the GL texture outlives this function. It
    // has a single level, hence the count of 1 passed below.
    auto object = std::make_shared<GfxGLTextureObject>(shared, GL_TEXTURE_2D);
    GfxSurfaceDesc desc = GfxLevelDesc(format, usage, GFX_POOL_DEFAULT);
    desc.width = width;
    desc.height = height;
    auto* surface = new GfxGLSurface(shared, object, GL_TEXTURE_2D, 0, desc);
    SetTextureParameters(*shared, *object, format, 1);
    return surface;
}

GfxVertexBuffer* GfxGLCreateVertexBuffer(std::shared_ptr<GfxGLShared> shared, const GfxBufferDesc& desc)
{
    return new GLBuffer<GfxVertexBuffer>(std::move(shared), desc);
}

GfxIndexBuffer* GfxGLCreateIndexBuffer(std::shared_ptr<GfxGLShared> shared, const GfxBufferDesc& desc)
{
    return new GLBuffer<GfxIndexBuffer>(std::move(shared), desc);
}

GLuint GfxGLBufferName(GfxVertexBuffer* buffer)
{
    // The cast is unchecked, so the buffer must come from GfxGLCreateVertexBuffer. The name is 0
    // for null, and also for a buffer created when the device was already lost.
    return buffer ? static_cast<GLBuffer<GfxVertexBuffer>*>(buffer)->Name() : 0;
}

GLuint GfxGLBufferName(GfxIndexBuffer* buffer)
{
    return buffer ? static_cast<GLBuffer<GfxIndexBuffer>*>(buffer)->Name() : 0;
}
