/*
 * Implements a graphics device that draws nothing: it checks the arguments of a call, remembers
 * the state set, counts and optionally logs the calls, and reports success or an error code.
 * GfxSystemNull creates GfxDeviceNull, which hands out textures, surfaces and buffers whose
 * contents live in ordinary memory, so locks, clears and copies leave real bytes to read back. The
 * public create, set, clear, draw and copy calls go through Count before their checks, so refused
 * calls are counted as well. Draws need BeginScene, a vertex layout and a vertex source set
 * beforehand. The settings can also make creation fail on purpose, so that a caller's error paths
 * can be run.
 */
#include "platform/gfx/GfxDeviceNull.h"

#include "platform/gfx/GfxEffectNull.h"
#include "platform/gfx/GfxLevelChain.h"
#include "platform/gfx/GfxPixelFormat.h"
#include "platform/gfx/GfxVertexFormat.h"
#include "platform/gfx/GfxTextureLoader.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The null device answers as a modest card does: textures up to 4096 on a side.
constexpr uint32_t kNullMaxTextureSize = 4096;

// Both the system and the device answer from here, so the caps read before a device exists match
// those read from it. Fields not set below stay zero through the reset.
void NullCaps(const GfxNullSettings& settings, GfxCaps& out)
{
    out = {};
    out.vertexShaderVersion = settings.vertexShaderVersion;
    out.pixelShaderVersion = GfxPixelShaderVersion(3, 0);
    out.maxTextureWidth = out.maxTextureHeight = kNullMaxTextureSize;
}

// A surface's bytes. A copy of a whole surface into one of the same size, format and pitch
// shares them, as its target's bytes are then the same; whichever of the two is written next
// takes bytes of its own first (copy on write), so neither sees the other's later writes. A
// device copies the back buffer into a texture every frame for a refraction: shared, that copy
// moves no bytes, and a clear that overwrites every byte of shared bytes takes the spare the
// copy's target let go of instead of copying what it will overwrite.
class NullSurface final : public GfxSurface {
public:
    NullSurface(const GfxSurfaceDesc& desc, uint32_t padding)
        : m_desc(desc)
    {
        // The padding makes the pitch wider than the pixels need, so code that steps rows by width
        // instead of pitch goes wrong visibly. With rows of 12 bytes and a padding of 8 the pitch
        // is 20. Compressed rows get none.
        m_pitch = GfxRowBytes(desc.format, desc.width) + (GfxIsCompressed(desc.format) ? 0 : padding);
        m_bytes = std::make_shared<Bytes>(m_pitch * GfxRowCount(desc.format, desc.height), 0);
    }

    GfxSurfaceDesc GetDesc() const override { return m_desc; }

    // One lock at a time covers the surface, whatever rectangle it names. A refused lock leaves
    // 'out' zeroed and the surface unlocked, so it needs no UnlockRect.
    GfxResult LockRect(GfxLockedRect& out, const GfxRect* rect, uint32_t flags) override
    {
        out = {};
        if (m_locked)
            return GFX_E_INVALIDCALL;
        size_t offset = 0;
        if (!GfxLockOffset(m_desc, m_pitch, rect, offset))
            return GFX_E_INVALIDCALL;
        // This must come before the pointer is taken: writing the fill can replace m_bytes through
        // Own, and a pointer taken earlier would then show the bytes without the fill.
        WritePendingFill();
        m_locked = true;
        out.pitch = static_cast<int32_t>(m_pitch);
        // A read-only lock may point into shared bytes, so reading never costs a copy. Any other
        // lock detaches first and keeps the contents, because the caller may write just part of
        // what it locked.
        out.bits = (flags & GFX_LOCK_READONLY ? m_bytes->data() : Own(true)) + offset;
        return GFX_OK;
    }

    GfxResult UnlockRect() override
    {
        if (!m_locked)
            return GFX_E_INVALIDCALL;
        m_locked = false;
        return GFX_OK;
    }

    // Fills every pixel with one value, as a clear does. The bytes take it when they are next
    // locked (a copy of part of the surface locks it; a whole copy carries the fill along): a
    // target cleared every frame that nothing reads back costs nothing, and a fill not yet
    // written gives way to the next one, which writes the same bytes.
    void Fill(uint32_t value)
    {
        // A later Fill simply replaces this value, so two clears with no lock between them cost
        // one write of the bytes at most.
        m_pendingFill = value;
        m_fillPending = true;
        // A lock hands out the bytes as they stand: a clear under it reaches them at once, as
        // it always did, and writes made through the lock after it stay.
        if (m_locked)
            WritePendingFill();
    }

    // Makes this surface a copy of the whole of 'source' by sharing its bytes; false when the two
    // differ in size, format or pitch or either is locked (the caller then copies the bytes).
    bool ShareBytesOf(NullSurface& source)
    {
        // A locked surface is refused because the caller holds a pointer into its bytes:
        // exchanging or sharing them would part that pointer from the surface. Equal format, size
        // and pitch also mean that both byte arrays have the same length.
        if (&source == this || m_locked || source.m_locked || source.m_desc.format != m_desc.format ||
            source.m_desc.width != m_desc.width || source.m_desc.height != m_desc.height || source.m_pitch != m_pitch)
            return false;
        // The copy's bytes are the source's as they stand, with the fill it has yet to write.
        m_fillPending = source.m_fillPending;
        m_pendingFill = source.m_pendingFill;
        // Already shared since an earlier copy, with neither side written since: the fill state
        // taken over above is all that can differ.
        if (m_bytes == source.m_bytes)
            return true;
        // The target's old bytes go to the source only when nobody else holds them, as the source
        // will later write over them. For a back buffer copied to a texture each frame, two byte
        // arrays thus change places: the texture's old one becomes the spare, the next written
        // clear takes it, and the following copy hands the other one back.
        if (m_bytes.use_count() == 1 && !source.m_spare)
            source.m_spare = std::move(m_bytes);
        m_bytes = source.m_bytes;
        return true;
    }

private:
    using Bytes = std::vector<uint8_t>;

    // The fill Fill put off, into the bytes.
    void WritePendingFill()
    {
        if (!m_fillPending)
            return;
        m_fillPending = false;
        const uint32_t value = m_pendingFill;
        // The size of one pixel, which decides how much of the four-byte value lands in each: a
        // 2-byte format takes the first two bytes of it as they lie in memory.
        const uint32_t unit = GfxFormatUnitBytes(m_desc.format);
        if (unit > 4) {
            // Only the first four bytes of each unit take the value; the rest stay.
            uint8_t* bytes = Own(true);
            for (uint32_t y = 0; y < m_desc.height; ++y)
                for (uint32_t x = 0; x < m_desc.width; ++x)
                    std::memcpy(bytes + y * m_pitch + x * unit, &value, 4);
            return;
        }
        // Without this a surface of no rows would still have its first row written below, into an
        // empty array.
        if (m_desc.width == 0 || m_desc.height == 0)
            return;
        // One row unit by unit, then that row into the others: a whole target per frame. Rows
        // without padding leave none of the old bytes.
        const size_t rowBytes = static_cast<size_t>(m_desc.width) * unit;
        // Old bytes need keeping only when the fill leaves gaps. At 640 pixels of 4 bytes a row
        // takes 2560 bytes: with a pitch of 2560 nothing is copied, with a pitch of 2576 the 16
        // padding bytes of each row must survive.
        uint8_t* first = Own(rowBytes != m_pitch);
        for (uint32_t x = 0; x < m_desc.width; ++x)
            std::memcpy(first + x * unit, &value, unit);
        for (uint32_t y = 1; y < m_desc.height; ++y)
            std::memcpy(first + y * m_pitch, first, rowBytes);
    }

    // This surface's bytes to write, its own: shared ones are first replaced by the spare or new
    // bytes, holding a copy of them when 'keep'.
    uint8_t* Own(bool keep)
    {
        // A count of one means no other surface sees these bytes and they can be written in place.
        // The count is dependable only while one thread at a time works on the surfaces that share
        // them.
        if (m_bytes.use_count() > 1) {
            // Moving the spare out empties m_spare in either case: it is used once, or freed here
            // when its size does not match.
            std::shared_ptr<Bytes> own = std::move(m_spare);
            if (!own || own->size() != m_bytes->size())
                own = std::make_shared<Bytes>(m_bytes->size());
            if (keep)
                std::memcpy(own->data(), m_bytes->data(), m_bytes->size());
            // Dropping the shared reference leaves the old bytes to the surfaces still holding
            // them, which may now find themselves the sole owner and write without a copy.
            m_bytes = std::move(own);
        }
        return m_bytes->data();
    }

    GfxSurfaceDesc m_desc;
    size_t m_pitch = 0;
    // Several surfaces may point here at once after whole copies. Write to it only through the
    // pointer Own returns.
    std::shared_ptr<Bytes> m_bytes;
    std::shared_ptr<Bytes> m_spare;  // a copy's target's former bytes, for the next write
    uint32_t m_pendingFill = 0;
    // While this is set, m_bytes is out of date, so anything that reads the bytes has to call
    // WritePendingFill first. It belongs to this surface alone: one that shares the bytes may have
    // a different fill waiting.
    bool m_fillPending = false;  // m_pendingFill still to be written over the bytes
    // Guards against a second lock, keeps ShareBytesOf away, and makes Fill write at once.
    bool m_locked = false;
};

using LevelChain = GfxLevelChain<NullSurface>;

// A texture is a chain of NullSurface levels, and its level methods pass straight on to the chain.
// A level fetched as a surface can therefore be a render target or a StretchRect target like one
// created alone.
class NullTexture final : public GfxTexture {
public:
    NullTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format, GfxPool pool,
                uint32_t padding)
    {
        // The chain asks the lambda for a surface per level. The padding is the same for each of
        // them, so the level number is ignored.
        m_chain.Build(width, height, levels, GfxLevelDesc(format, usage, pool),
                      [padding](uint32_t, const GfxSurfaceDesc& desc) { return new NullSurface(desc, padding); });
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

private:
    LevelChain m_chain;
};

// Six chains built from the same arguments, one per face. As they agree in level count and
// descriptions, face 0 answers those questions for the whole cube.
class NullCubeTexture final : public GfxCubeTexture {
public:
    NullCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, GfxFormat format, GfxPool pool, uint32_t padding)
    {
        for (LevelChain& face : m_faces)
            face.Build(edge, edge, levels, GfxLevelDesc(format, usage, pool),
                       [padding](uint32_t, const GfxSurfaceDesc& desc) { return new NullSurface(desc, padding); });
    }
    GfxResourceType GetType() const override { return GFX_RTYPE_CUBETEXTURE; }
    uint32_t GetLevelCount() const override { return m_faces[0].Count(); }
    GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& out) const override { return m_faces[0].GetDesc(level, out); }
    GfxResult GetCubeMapSurface(GfxCubeFace face, uint32_t level, GfxSurface** out) override
    {
        *out = nullptr;
        // The face is checked before it indexes m_faces; the level is left to the chain to judge.
        // On a bad face 'out' stays null.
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

private:
    LevelChain m_faces[kGfxCubeFaceCount];
};

// Vertex and index buffers share their memory and lock rules.
template <class Interface>
class NullBuffer final : public Interface {
public:
    // The contents start as zeros and the size is fixed from here on, so the address a Lock
    // returns does not move during the buffer's life.
    explicit NullBuffer(const GfxBufferDesc& desc)
        : m_desc(desc)
        , m_bytes(desc.size, 0)
    {
    }
    GfxBufferDesc GetDesc() const override { return m_desc; }
    // The last parameter, the lock flags, has no effect: each lock returns the same memory with
    // its former contents.
    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t) override
    {
        *out = nullptr;
        if (m_locked)
            return GFX_E_INVALIDCALL;
        // The range is tested before the offset is added to the pointer, and before m_locked is
        // set, so a refused Lock must not be paired with an Unlock.
        if (!GfxLockRange(m_desc.size, offset, size))
            return GFX_E_INVALIDCALL;
        m_locked = true;
        *out = m_bytes.data() + offset;
        return GFX_OK;
    }
    GfxResult Unlock() override
    {
        if (!m_locked)
            return GFX_E_INVALIDCALL;
        m_locked = false;
        return GFX_OK;
    }

private:
    GfxBufferDesc m_desc;
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

// Keeps its own list of elements, which no method changes after construction.
class NullDeclaration final : public GfxVertexDeclaration {
public:
    explicit NullDeclaration(std::vector<GfxVertexElement> elements)
        : m_elements(std::move(elements))
    {
    }
    const GfxVertexElement* GetElements(uint32_t& count) const override
    {
        // The pointer returned belongs to the declaration and is good only as long as the
        // declaration lives.
        count = static_cast<uint32_t>(m_elements.size());
        return m_elements.data();
    }

private:
    std::vector<GfxVertexElement> m_elements;
};


// The order must follow GfxNullCall, as some methods index by the enum and others by a plain
// number such as kCallNames[7] for Clear. Add new names at the end, as one put in the middle
// shifts the plain numbers after it.
const char* const kCallNames[] = {
    "CreateTexture", "CreateCubeTexture", "CreateVertexBuffer", "CreateIndexBuffer", "CreateVertexDeclaration",
    "CreateRenderTarget", "CreateDepthStencilSurface", "Clear", "BeginScene", "EndScene", "Present",
    "SetViewport", "SetRenderState", "SetTextureStageState", "SetSamplerState", "SetTexture", "SetStreamSource",
    "SetIndices", "SetFVF", "SetVertexDeclaration", "SetRenderTarget", "SetDepthStencilSurface", "DrawPrimitive",
    "DrawIndexedPrimitive", "DrawPrimitiveUP", "DrawIndexedPrimitiveUP", "StretchRect", "SetTransform",
    "CreateEffect", "SetScissorRect",
};
// This catches a missing or surplus name, but not two names in the wrong order.
static_assert(std::size(kCallNames) == static_cast<size_t>(GfxNullCall::Count));

} // namespace

GfxDeviceNull::GfxDeviceNull(const GfxPresentParameters& parameters, uint32_t behaviourFlags,
                             const GfxNullSettings& settings)
    : m_settings(settings)
    , m_parameters(parameters)
    , m_behaviourFlags(behaviourFlags)
{
    // A back buffer size of zero means the size of the window, which the settings supply here.
    // Width and height fall back separately.
    const uint32_t width = parameters.backBufferWidth ? parameters.backBufferWidth : m_settings.windowWidth;
    const uint32_t height = parameters.backBufferHeight ? parameters.backBufferHeight : m_settings.windowHeight;
    // A format value of zero likewise means that the caller leaves the choice to the device.
    const GfxFormat format = parameters.backBufferFormat ? parameters.backBufferFormat : GFX_FMT_X8R8G8B8;
    GfxSurfaceDesc desc = GfxLevelDesc(format, GFX_USAGE_RENDERTARGET, GFX_POOL_DEFAULT);
    desc.width = width;
    desc.height = height;
    m_backBuffer = new NullSurface(desc, 0);
    // The depth surface reuses the description, so it has the back buffer's size; only format and
    // usage change.
    if (parameters.enableAutoDepthStencil) {
        desc.format = parameters.autoDepthStencilFormat;
        desc.usage = GFX_USAGE_DEPTHSTENCIL;
        m_depthBuffer = new NullSurface(desc, 0);
    }
    // The current target and the device's own buffer are separate references, and the destructor
    // releases both. Binding another target later therefore does not free the back buffer.
    GfxRebind(m_renderTarget, m_backBuffer);
    GfxRebind(m_depthTarget, m_depthBuffer);
    m_viewport = {0, 0, width, height, 0.0f, 1.0f};
    m_scissor = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

GfxDeviceNull::~GfxDeviceNull()
{
    // Bound objects are released, not deleted: a texture or buffer the caller still holds a
    // reference to outlives the device's use of it.
    for (GfxBaseTexture*& texture : m_textures)
        GfxRelease(texture);
    for (GfxNullStream& stream : m_streams)
        GfxRelease(stream.buffer);
    GfxRelease(m_indices);
    GfxRelease(m_declaration);
    GfxRelease(m_renderTarget);
    GfxRelease(m_depthTarget);
    GfxRelease(m_backBuffer);
    GfxRelease(m_depthBuffer);
}

// Counts always, but writes a log line only when logging is on. Clear with flags 1, colour 255 and
// stencil 0 gives "Clear 1 255 0"; arguments appear as unsigned decimals, and those a caller
// leaves out, such as the depth of a clear, are not in the line.
void GfxDeviceNull::Count(GfxNullCall call, const char* name, std::initializer_list<uint64_t> arguments)
{
    ++m_calls[static_cast<size_t>(call)];
    if (!m_logging)
        return;
    std::string line = name;
    for (uint64_t argument : arguments) {
        // Appended in two steps: g++ 12 warns falsely about the temporary of " " + string.
        line += ' ';
        line += std::to_string(argument);
    }
    m_log.push_back(std::move(line));
}

// Adds up draws asked for, including those refused for want of a scene or a layout. m_primitives
// grows only with accepted draws, so the two need not move together.
uint32_t GfxDeviceNull::DrawCount() const
{
    return CallCount(GfxNullCall::DrawPrimitive) + CallCount(GfxNullCall::DrawIndexedPrimitive) +
           CallCount(GfxNullCall::DrawPrimitiveUP) + CallCount(GfxNullCall::DrawIndexedPrimitiveUP);
}

// The log is left alone: after a reset it may hold more lines than the counters tell of.
void GfxDeviceNull::ResetCounts()
{
    m_calls.fill(0);
    m_primitives = 0;
}

// The creation methods ask this after testing their sizes, formats and pointers, so a bad argument
// still gives GFX_E_INVALIDCALL while failure is switched on.
bool GfxDeviceNull::CheckCreate() const { return !m_settings.failResourceCreate; }

GfxResult GfxDeviceNull::GetDeviceCaps(GfxCaps& out) const
{
    NullCaps(m_settings, out);
    return GFX_OK;
}

GfxResult GfxDeviceNull::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       GfxFormat format, GfxPool pool, GfxTexture** out)
{
    // Logged before the clamp below, so the line shows the level count the caller asked for.
    Count(GfxNullCall::CreateTexture, kCallNames[0], {width, height, levels, usage, format, pool});
    *out = nullptr;
    // A unit size of zero marks a format the helpers cannot measure, and no pitch could be worked
    // out for it.
    if (width == 0 || height == 0 || width > kNullMaxTextureSize || height > kNullMaxTextureSize
        || GfxFormatUnitBytes(format) == 0)
        return GFX_E_INVALIDCALL;
    if (!CheckCreate())
        return GFX_E_OUTOFVIDEOMEMORY;
    levels = GfxClampLevels(width, height, levels);
    *out = new NullTexture(width, height, levels, usage, format, pool, m_settings.rowPadding);
    return GFX_OK;
}

GfxResult GfxDeviceNull::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, GfxFormat format,
                                           GfxPool pool, GfxCubeTexture** out)
{
    Count(GfxNullCall::CreateCubeTexture, kCallNames[1], {edge, levels, usage, format, pool});
    *out = nullptr;
    if (edge == 0 || edge > kNullMaxTextureSize || GfxFormatUnitBytes(format) == 0)
        return GFX_E_INVALIDCALL;
    if (!CheckCreate())
        return GFX_E_OUTOFVIDEOMEMORY;
    levels = GfxClampLevels(edge, edge, levels);
    *out = new NullCubeTexture(edge, levels, usage, format, pool, m_settings.rowPadding);
    return GFX_OK;
}

GfxResult GfxDeviceNull::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                            GfxVertexBuffer** out)
{
    Count(GfxNullCall::CreateVertexBuffer, kCallNames[2], {length, usage, fvf, pool});
    *out = nullptr;
    if (length == 0)
        return GFX_E_INVALIDCALL;
    if (!CheckCreate())
        return GFX_E_OUTOFVIDEOMEMORY;
    // The two buffer kinds differ only in their description: a vertex buffer carries an FVF and no
    // format, an index buffer a format and an FVF of zero.
    const GfxBufferDesc desc = GfxMakeBufferDesc(length, usage, pool, GFX_FMT_UNKNOWN, fvf);
    *out = new NullBuffer<GfxVertexBuffer>(desc);
    return GFX_OK;
}

GfxResult GfxDeviceNull::CreateIndexBuffer(uint32_t length, uint32_t usage, GfxFormat format, GfxPool pool,
                                           GfxIndexBuffer** out)
{
    Count(GfxNullCall::CreateIndexBuffer, kCallNames[3], {length, usage, format, pool});
    *out = nullptr;
    if (length == 0 || (format != GFX_FMT_INDEX16 && format != GFX_FMT_INDEX32))
        return GFX_E_INVALIDCALL;
    if (!CheckCreate())
        return GFX_E_OUTOFVIDEOMEMORY;
    const GfxBufferDesc desc = GfxMakeBufferDesc(length, usage, pool, format, 0);
    *out = new NullBuffer<GfxIndexBuffer>(desc);
    return GFX_OK;
}

GfxResult GfxDeviceNull::CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out)
{
    Count(GfxNullCall::CreateVertexDeclaration, kCallNames[4]);
    *out = nullptr;
    if (!elements)
        return GFX_E_INVALIDCALL;
    // This comes before the elements are read, so with failure switched on a list that could not
    // be copied also gives GFX_E_OUTOFMEMORY; a null list was already refused above.
    if (!CheckCreate())
        return GFX_E_OUTOFMEMORY;
    std::vector<GfxVertexElement> copy;
    // The declaration gets a copy, so the caller may reuse or free its array as soon as the call
    // returns.
    if (!GfxCopyDeclaration(elements, copy))
        return GFX_E_INVALIDCALL;
    *out = new NullDeclaration(std::move(copy));
    return GFX_OK;
}

// Does the work for render targets and depth surfaces. It does not call Count; its two callers do,
// each under its own name, so one creation is counted once.
GfxResult GfxDeviceNull::CreateSurface(uint32_t width, uint32_t height, GfxFormat format, uint32_t usage,
                                       GfxSurface** out)
{
    *out = nullptr;
    if (width == 0 || height == 0 || GfxFormatUnitBytes(format) == 0)
        return GFX_E_INVALIDCALL;
    if (!CheckCreate())
        return GFX_E_OUTOFVIDEOMEMORY;
    // Surfaces made here have no row padding, unlike textures, which take the padding from the
    // settings.
    GfxSurfaceDesc desc = GfxLevelDesc(format, usage, GFX_POOL_DEFAULT);
    desc.width = width;
    desc.height = height;
    *out = new NullSurface(desc, 0);
    return GFX_OK;
}

GfxResult GfxDeviceNull::CreateRenderTarget(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** out)
{
    Count(GfxNullCall::CreateRenderTarget, kCallNames[5], {width, height, format});
    return CreateSurface(width, height, format, GFX_USAGE_RENDERTARGET, out);
}

GfxResult GfxDeviceNull::CreateDepthStencilSurface(uint32_t width, uint32_t height, GfxFormat format,
                                                   GfxSurface** out)
{
    Count(GfxNullCall::CreateDepthStencilSurface, kCallNames[6], {width, height, format});
    return CreateSurface(width, height, format, GFX_USAGE_DEPTHSTENCIL, out);
}

GfxResult GfxDeviceNull::CreateEffect(const GfxEffectDesc& desc, uint32_t flags, GfxEffect** out,
                                      std::string* errors)
{
    Count(GfxNullCall::CreateEffect, kCallNames[static_cast<size_t>(GfxNullCall::CreateEffect)], {flags});
    // The description is checked before the creation switch, and its error code is passed on
    // unchanged, so a faulty effect is told apart from a simulated lack of memory.
    const GfxResult checked = GfxCheckEffectForDevice(desc, out, errors);
    if (GfxFailed(checked))
        return checked;
    if (!CheckCreate())
        return GFX_E_OUTOFVIDEOMEMORY;
    *out = new GfxEffectNull(this, desc);
    return GFX_OK;
}

GfxResult GfxDeviceNull::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    Count(GfxNullCall::Clear, kCallNames[7], {flags, color, stencil});
    // The whole target is filled, whatever the viewport and scissor rectangle say. The cast is
    // unchecked, so the surface bound must be one that the null device made.
    if ((flags & GFX_CLEAR_TARGET) && m_renderTarget)
        static_cast<NullSurface*>(m_renderTarget)->Fill(color);
    if ((flags & (GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL)) && m_depthTarget) {
        // D24S8: depth in the high 24 bits, stencil in the low 8.
        const uint32_t depth = static_cast<uint32_t>(std::clamp(static_cast<double>(z), 0.0, 1.0) * 16777215.0 + 0.5);
        static_cast<NullSurface*>(m_depthTarget)->Fill(depth << 8 | (stencil & 0xFF));
    }
    return GFX_OK;
}

GfxResult GfxDeviceNull::BeginScene()
{
    Count(GfxNullCall::BeginScene, kCallNames[8]);
    // Scenes do not nest. The refused second call leaves the first scene open, so one EndScene
    // still closes it.
    if (m_inScene)
        return GFX_E_INVALIDCALL;
    m_inScene = true;
    return GFX_OK;
}

GfxResult GfxDeviceNull::EndScene()
{
    Count(GfxNullCall::EndScene, kCallNames[9]);
    if (!m_inScene)
        return GFX_E_INVALIDCALL;
    m_inScene = false;
    return GFX_OK;
}

// Nothing is shown or swapped: the back buffer keeps its contents and stays the same surface.
GfxResult GfxDeviceNull::Present()
{
    Count(GfxNullCall::Present, kCallNames[10]);
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetViewport(const GfxViewport& viewport)
{
    Count(GfxNullCall::SetViewport, kCallNames[11], {viewport.x, viewport.y, viewport.width, viewport.height});
    // Stored as given, without a check against the target's size; GetViewport returns the same
    // values.
    m_viewport = viewport;
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetTransform(GfxTransformState state, const GfxMatrix& matrix)
{
    Count(GfxNullCall::SetTransform, kCallNames[static_cast<size_t>(GfxNullCall::SetTransform)], {state});
    if (state >= GFX_TS_COUNT)
        return GFX_E_INVALIDCALL;
    m_transforms[state] = matrix;
    return GFX_OK;
}

GfxResult GfxDeviceNull::GetTransform(GfxTransformState state, GfxMatrix& out) const
{
    // On a bad state 'out' is left untouched, so the caller must look at the result before using
    // the matrix.
    if (state >= GFX_TS_COUNT)
        return GFX_E_INVALIDCALL;
    out = m_transforms[state];
    return GFX_OK;
}

GfxResult GfxDeviceNull::GetViewport(GfxViewport& out) const
{
    out = m_viewport;
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetScissorRect(const GfxRect& rect)
{
    // The argument list takes unsigned 64-bit values, and braces do not allow a silent conversion
    // from a signed one. Going through 32 bits logs -1 as 4294967295.
    auto bits = [](int32_t value) { return static_cast<uint64_t>(static_cast<uint32_t>(value)); };
    Count(GfxNullCall::SetScissorRect, kCallNames[static_cast<size_t>(GfxNullCall::SetScissorRect)],
          {bits(rect.left), bits(rect.top), bits(rect.right), bits(rect.bottom)});
    // An inverted rectangle is refused and the old one stays; an empty one, with right equal to
    // left, is accepted.
    if (rect.right < rect.left || rect.bottom < rect.top)
        return GFX_E_INVALIDCALL;
    m_scissor = rect;
    return GFX_OK;
}

GfxResult GfxDeviceNull::GetScissorRect(GfxRect& out) const
{
    out = m_scissor;
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetRenderState(GfxRenderState state, uint32_t value)
{
    Count(GfxNullCall::SetRenderState, kCallNames[12], {state, value});
    // The state is used directly as an index, so this test keeps the write inside the array.
    if (state >= kGfxRenderStateLimit)
        return GFX_E_INVALIDCALL;
    m_renderStates[state] = value;
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value)
{
    Count(GfxNullCall::SetTextureStageState, kCallNames[13], {stage, state, value});
    if (stage >= kGfxTextureStageCount || state >= kGfxTextureStageStateLimit)
        return GFX_E_INVALIDCALL;
    m_stageStates[stage][state] = value;
    return GFX_OK;
}

uint32_t GfxDeviceNull::GetTextureStageStateValue(uint32_t stage, GfxTextureStageState state) const
{
    // Zero is returned for a stage or state out of range, which cannot be told from a state whose
    // value is zero.
    return stage < kGfxTextureStageCount && state < kGfxTextureStageStateLimit ? m_stageStates[stage][state] : 0;
}

GfxResult GfxDeviceNull::SetSamplerState(uint32_t sampler, GfxSamplerState state, uint32_t value)
{
    Count(GfxNullCall::SetSamplerState, kCallNames[14], {sampler, state, value});
    if (sampler >= kGfxSamplerCount || state >= kGfxSamplerStateLimit)
        return GFX_E_INVALIDCALL;
    m_samplerStates[sampler][state] = value;
    return GFX_OK;
}

uint32_t GfxDeviceNull::GetSamplerStateValue(uint32_t sampler, GfxSamplerState state) const
{
    return sampler < kGfxSamplerCount && state < kGfxSamplerStateLimit ? m_samplerStates[sampler][state] : 0;
}

GfxResult GfxDeviceNull::SetTexture(uint32_t stage, GfxBaseTexture* texture)
{
    Count(GfxNullCall::SetTexture, kCallNames[15], {stage, texture != nullptr});
    // The limit is the number of samplers, not the number of texture stages that
    // SetTextureStageState accepts.
    if (stage >= kGfxSamplerCount)
        return GFX_E_INVALIDCALL;
    GfxRebind(m_textures[stage], texture);
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    Count(GfxNullCall::SetStreamSource, kCallNames[16], {stream, buffer != nullptr, offset, stride});
    if (stream >= kGfxStreamCount)
        return GFX_E_INVALIDCALL;
    // A null buffer is allowed and unbinds the stream; while stream 0 is empty, DrawPrimitive and
    // DrawIndexedPrimitive are refused.
    GfxRebind(m_streams[stream].buffer, buffer);
    m_streams[stream].offset = offset;
    m_streams[stream].stride = stride;
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetIndices(GfxIndexBuffer* buffer)
{
    Count(GfxNullCall::SetIndices, kCallNames[17], {buffer != nullptr});
    GfxRebind(m_indices, buffer);
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetFVF(uint32_t fvf)
{
    Count(GfxNullCall::SetFVF, kCallNames[18], {fvf});
    m_fvf = fvf;
    // An FVF and a declaration are two ways to give the layout, and setting the FVF drops the
    // declaration.
    GfxRelease(m_declaration);
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetVertexDeclaration(GfxVertexDeclaration* declaration)
{
    Count(GfxNullCall::SetVertexDeclaration, kCallNames[19], {declaration != nullptr});
    // m_fvf is kept here, so after a null declaration an FVF set earlier still counts as the
    // layout in HasVertexLayout.
    GfxRebind(m_declaration, declaration);
    return GFX_OK;
}

// The caller gets a reference of its own and must release it.
GfxResult GfxDeviceNull::GetRenderTarget(uint32_t index, GfxSurface** out)
{
    *out = index == 0 ? m_renderTarget : nullptr;
    if (!*out)
        return GFX_E_NOTAVAILABLE;
    (*out)->AddRef();
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetRenderTarget(uint32_t index, GfxSurface* surface)
{
    Count(GfxNullCall::SetRenderTarget, kCallNames[20], {index, surface != nullptr});
    // Only target 0 exists here, and it is never left empty.
    if (index != 0 || !surface)
        return GFX_E_INVALIDCALL;
    GfxRebind(m_renderTarget, surface);
    // A new target resets viewport and scissor to its full size, so a caller that wants a smaller
    // area has to set it after the target, not before.
    const GfxSurfaceDesc desc = surface->GetDesc();
    m_viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
    m_scissor = {0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
    return GFX_OK;
}

GfxResult GfxDeviceNull::GetDepthStencilSurface(GfxSurface** out)
{
    *out = m_depthTarget;
    if (!*out)
        return GFX_E_NOTAVAILABLE;
    (*out)->AddRef();
    return GFX_OK;
}

GfxResult GfxDeviceNull::SetDepthStencilSurface(GfxSurface* surface)
{
    Count(GfxNullCall::SetDepthStencilSurface, kCallNames[21], {surface != nullptr});
    // Null is allowed here, unlike for the render target: without a depth surface, Clear skips its
    // depth and stencil part.
    GfxRebind(m_depthTarget, surface);
    return GFX_OK;
}

GfxResult GfxDeviceNull::DrawPrimitive(GfxPrimitiveType type, uint32_t firstVertex, uint32_t primitiveCount)
{
    Count(GfxNullCall::DrawPrimitive, kCallNames[22], {type, firstVertex, primitiveCount});
    // The draw's range is not compared with the buffer's size, as no vertex is read.
    if (!m_inScene || !HasVertexSource())
        return GFX_E_INVALIDCALL;
    m_primitives += primitiveCount;
    return GFX_OK;
}

GfxResult GfxDeviceNull::DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                              uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    // The base vertex may be negative. It is widened with its sign first, so -1 is logged as
    // 18446744073709551615, unlike the 32-bit form SetScissorRect uses.
    Count(GfxNullCall::DrawIndexedPrimitive, kCallNames[23],
          {type, static_cast<uint64_t>(static_cast<int64_t>(baseVertex)), minIndex, vertexCount, startIndex,
           primitiveCount});
    if (!m_inScene || !m_indices || !HasVertexSource())
        return GFX_E_INVALIDCALL;
    m_primitives += primitiveCount;
    return GFX_OK;
}

GfxResult GfxDeviceNull::DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                         uint32_t stride)
{
    Count(GfxNullCall::DrawPrimitiveUP, kCallNames[24], {type, primitiveCount, stride});
    // The vertices come with the call, so a layout is needed but no buffer on stream 0.
    if (!m_inScene || !vertices || !HasVertexLayout())
        return GFX_E_INVALIDCALL;
    m_primitives += primitiveCount;
    KeepUserDraw(vertices, VerticesOf(type, primitiveCount), stride, nullptr, 0);
    // A draw from user memory leaves stream 0 unset, so a following DrawPrimitive fails until
    // SetStreamSource is called again. The release comes first, as clearing the entry alone would
    // lose the pointer with its reference still held.
    GfxRelease(m_streams[0].buffer);
    m_streams[0] = {};
    return GFX_OK;
}

GfxResult GfxDeviceNull::DrawIndexedPrimitiveUP(GfxPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                uint32_t primitiveCount, const void* indices, GfxFormat indexFormat,
                                                const void* vertices, uint32_t stride)
{
    Count(GfxNullCall::DrawIndexedPrimitiveUP, kCallNames[25],
          {type, minIndex, vertexCount, primitiveCount, indexFormat, stride});
    if (!m_inScene || !vertices || !indices || !HasVertexLayout())
        return GFX_E_INVALIDCALL;
    m_primitives += primitiveCount;
    // Indices count from the start of the vertex array, so the vertices before minIndex are kept
    // too: minIndex 4 with 8 vertices keeps 12. Indices are kept only when they are 16 bits wide;
    // for others the count is 0 and the kept list ends up empty.
    KeepUserDraw(vertices, minIndex + vertexCount, stride, indices,
                 indexFormat == GFX_FMT_INDEX16 ? VerticesOf(type, primitiveCount) : 0);
    GfxRelease(m_streams[0].buffer);
    m_streams[0] = {};
    GfxRelease(m_indices);
    return GFX_OK;
}

// Lists use fresh vertices for each primitive, while strips and fans share them: 2 triangles take
// 6 vertices as a list and 4 as a strip. The same numbers serve as index counts for indexed draws.
// An unknown type gives 0.
uint32_t GfxDeviceNull::VerticesOf(GfxPrimitiveType type, uint32_t primitiveCount)
{
    switch (type) {
    case GFX_PT_POINTLIST: return primitiveCount;
    case GFX_PT_LINELIST: return primitiveCount * 2;
    case GFX_PT_LINESTRIP: return primitiveCount + 1;
    case GFX_PT_TRIANGLELIST: return primitiveCount * 3;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN: return primitiveCount + 2;
    }
    return 0;
}

// Copies the data because the caller's memory need only last for the call. Each accepted user draw
// replaces what the one before it left.
void GfxDeviceNull::KeepUserDraw(const void* vertices, uint32_t vertexCount, uint32_t stride, const void* indices,
                                 uint32_t indexCount)
{
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // Widened before multiplying, so that a large count times the stride is not cut to 32 bits.
    m_lastUserVertices.assign(bytes, bytes + static_cast<size_t>(vertexCount) * stride);
    m_lastUserStride = stride;
    const auto* shorts = static_cast<const uint16_t*>(indices);
    m_lastUserIndices.assign(shorts, shorts + (indices ? indexCount : 0));
}

namespace {

// A copy between rectangles of one size and format moves the bytes as they are, as a device's
// copy does (a whole surface onto a whole surface shares them); false when the sizes differ or a
// rectangle does not fit (the scaling path decides).
bool CopySameSize(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target, const GfxRect* targetRect)
{
    const GfxSurfaceDesc from = source->GetDesc(), to = target->GetDesc();
    const auto whole = [](const GfxSurfaceDesc& d) {
        return GfxRect{0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
    };
    // A missing rectangle stands for the whole surface, each side by its own size.
    const GfxRect in = sourceRect ? *sourceRect : whole(from), out = targetRect ? *targetRect : whole(to);
    // Empty and inverted rectangles do not fit either, so the row count and row length below are
    // above zero.
    const auto fits = [](const GfxRect& r, const GfxSurfaceDesc& d) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= static_cast<int32_t>(d.width) && r.bottom <= static_cast<int32_t>(d.height);
    };
    if (!fits(in, from) || !fits(out, to) || in.right - in.left != out.right - out.left ||
        in.bottom - in.top != out.bottom - out.top)
        return false;
    const auto covers = [](const GfxRect& r, const GfxSurfaceDesc& d) {
        return r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(d.width) &&
               r.bottom == static_cast<int32_t>(d.height);
    };
    // Sharing works only between two NullSurface objects. Other surfaces, and pairs that
    // ShareBytesOf turns down, go on to the copy through locks.
    auto* const nullSource = dynamic_cast<NullSurface*>(source);
    auto* const nullTarget = dynamic_cast<NullSurface*>(target);
    if (nullSource && nullTarget && covers(in, from) && covers(out, to) && nullTarget->ShareBytesOf(*nullSource))
        return true;
    GfxLockedRect read, write;
    if (GfxFailed(source->LockRect(read, sourceRect ? &in : nullptr, GFX_LOCK_READONLY)))
        return false;
    // The source is already locked here and must be released before giving up, or its next lock
    // would fail. No byte has been written when this function returns false, so the caller can
    // still try another way.
    if (GfxFailed(target->LockRect(write, targetRect ? &out : nullptr, 0))) {
        source->UnlockRect();
        return false;
    }
    // Rows are copied one by one because the pitches may differ, as between a padded texture and
    // an unpadded back buffer. The loop steps in pixel rows, so the format must not be compressed;
    // StretchRect has refused those by then.
    const size_t rowBytes = GfxRowBytes(from.format, static_cast<uint32_t>(in.right - in.left));
    for (int32_t y = 0; y < in.bottom - in.top; ++y)
        std::memcpy(static_cast<uint8_t*>(write.bits) + static_cast<size_t>(y) * write.pitch,
                    static_cast<const uint8_t*>(read.bits) + static_cast<size_t>(y) * read.pitch, rowBytes);
    target->UnlockRect();
    source->UnlockRect();
    return true;
}

} // namespace

GfxResult GfxDeviceNull::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                                     const GfxRect* targetRect, uint32_t filter)
{
    Count(GfxNullCall::StretchRect, kCallNames[26], {filter});
    // A surface copied onto itself is refused, as both sides would need a lock on the same bytes.
    if (!source || !target || source == target)
        return GFX_E_INVALIDCALL;
    const GfxSurfaceDesc from = source->GetDesc(), to = target->GetDesc();
    // The target must have been created for rendering or depth; the source may be any uncompressed
    // surface.
    if (GfxIsCompressed(from.format) || !(to.usage & (GFX_USAGE_RENDERTARGET | GFX_USAGE_DEPTHSTENCIL)))
        return GFX_E_INVALIDCALL;
    if (to.usage & GFX_USAGE_DEPTHSTENCIL) {
        // Depth surfaces are copied whole and unchanged: no rectangles, no scaling and no
        // conversion, so there is no fallback to the scaling path.
        if (sourceRect || targetRect || from.format != to.format || from.width != to.width || from.height != to.height)
            return GFX_E_INVALIDCALL;
        return CopySameSize(source, nullptr, target, nullptr) ? GFX_OK : GFX_E_INVALIDCALL;
    }
    if (from.format == to.format && CopySameSize(source, sourceRect, target, targetRect))
        return GFX_OK;
    // Reached when the formats or sizes differ, or the plain copy could not be made. Any filter
    // other than linear is treated as point sampling.
    return GfxLoadSurfaceFromSurface(target, targetRect, source, sourceRect,
                                     filter == GFX_TEXF_LINEAR ? GFX_X_FILTER_LINEAR : GFX_X_FILTER_POINT, 0);
}

bool GfxDeviceNull::HasVertexLayout() const { return m_declaration || m_fvf; }

// Only stream 0 is asked for; a draw with just other streams bound is refused.
bool GfxDeviceNull::HasVertexSource() const { return HasVertexLayout() && m_streams[0].buffer; }

std::string GfxSystemNull::GetAdapterDescription(uint32_t adapter) const
{
    // An unknown adapter has an empty description, not an error.
    return adapter < m_settings.adapters.size() ? m_settings.adapters[adapter] : std::string();
}

GfxResult GfxSystemNull::GetDeviceCaps(uint32_t adapter, GfxDeviceType, GfxCaps& out) const
{
    out = {};
    if (adapter >= GetAdapterCount())
        return GFX_E_INVALIDCALL;
    NullCaps(m_settings, out);
    return GFX_OK;
}

GfxResult GfxSystemNull::CreateDevice(uint32_t adapter, GfxDeviceType, uint32_t behaviourFlags,
                                      const GfxPresentParameters& parameters, GfxDevice** out)
{
    *out = nullptr;
    if (adapter >= GetAdapterCount())
        return GFX_E_INVALIDCALL;
    // Tested after the adapter number, so a wrong adapter gives GFX_E_INVALIDCALL even while
    // device creation is set to fail.
    if (m_settings.failDeviceCreate)
        return GFX_E_NOTAVAILABLE;
    *out = new GfxDeviceNull(parameters, behaviourFlags, m_settings);
    return GFX_OK;
}

// Reports the desktop held in the settings, so it shows a change made through ChangeDisplayMode.
bool GfxSystemNull::GetDisplayMode(GfxDisplayMode& out) const
{
    out = {m_settings.desktopWidth, m_settings.desktopHeight, m_settings.desktopBitsPerPixel, 60};
    return true;
}

bool GfxSystemNull::ChangeDisplayMode(uint32_t width, uint32_t height, bool testOnly)
{
    if (!m_settings.acceptDisplayModes || width == 0 || height == 0)
        return false;
    // A test gives the same answer as a real change but leaves the desktop size as it was. The
    // colour depth is not altered in either case.
    if (!testOnly) {
        m_settings.desktopWidth = width;
        m_settings.desktopHeight = height;
    }
    return true;
}
