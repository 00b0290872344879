#pragma once
// The graphics layer: the only thing the renderer calls to reach a GPU. A GfxSystem stands for
// the installed graphics driver (adapters, capabilities, the desktop) and creates one
// GfxDevice; the device creates resources and takes the frame's calls. Resources are
// reference counted: a create call hands out one reference, Release drops it, and an object
// goes when its last reference does. Lock calls hand out CPU memory until the matching unlock;
// locking a locked resource, or unlocking one that is not, fails with GFX_E_INVALIDCALL.
// One thread at a time calls a device and its resources.
//
// GfxSystem::Create is the one place that chooses a backend.

#include "platform/gfx/GfxTypes.h"

struct GfxBackendOptions;
struct GfxEffectDesc;
class GfxEffect;

#include <cstddef>
#include <cstdint>
#include <string>

class GfxResource {
public:
    GfxResource() = default;
    GfxResource(const GfxResource&) = delete;
    GfxResource& operator=(const GfxResource&) = delete;

    uint32_t AddRef() { return ++m_references; }
    uint32_t Release();
    uint32_t GetReferenceCount() const { return m_references; }

protected:
    virtual ~GfxResource() = default;

private:
    uint32_t m_references = 1;
};

// Releases and clears a resource pointer.
template <class T>
void GfxRelease(T*& resource)
{
    if (resource)
        resource->Release();
    resource = nullptr;
}

// Points a slot that holds a reference at another resource (or none).
template <class T, class U>
void GfxRebind(T*& slot, U* resource)
{
    if (resource)
        resource->AddRef();
    GfxRelease(slot);
    slot = resource;
}

class GfxSurface : public GfxResource {
public:
    virtual GfxSurfaceDesc GetDesc() const = 0;
    // 'rect' null locks the whole surface; a compressed surface locks whole 4 x 4 blocks.
    virtual GfxResult LockRect(GfxLockedRect& out, const GfxRect* rect, uint32_t flags) = 0;
    virtual GfxResult UnlockRect() = 0;
};

class GfxBaseTexture : public GfxResource {
public:
    virtual GfxResourceType GetType() const = 0;
    virtual uint32_t GetLevelCount() const = 0;
};

class GfxTexture : public GfxBaseTexture {
public:
    virtual GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& out) const = 0;
    // The surface of a level, with a reference for the caller.
    virtual GfxResult GetSurfaceLevel(uint32_t level, GfxSurface** out) = 0;
    virtual GfxResult LockRect(uint32_t level, GfxLockedRect& out, const GfxRect* rect, uint32_t flags) = 0;
    virtual GfxResult UnlockRect(uint32_t level) = 0;
};

class GfxCubeTexture : public GfxBaseTexture {
public:
    virtual GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& out) const = 0;
    virtual GfxResult GetCubeMapSurface(GfxCubeFace face, uint32_t level, GfxSurface** out) = 0;
    virtual GfxResult LockRect(GfxCubeFace face, uint32_t level, GfxLockedRect& out, const GfxRect* rect,
                               uint32_t flags) = 0;
    virtual GfxResult UnlockRect(GfxCubeFace face, uint32_t level) = 0;
};

class GfxVertexBuffer : public GfxResource {
public:
    virtual GfxBufferDesc GetDesc() const = 0;
    // 'size' 0 with 'offset' 0 locks the whole buffer.
    virtual GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
    virtual GfxResult Unlock() = 0;
};

class GfxIndexBuffer : public GfxResource {
public:
    virtual GfxBufferDesc GetDesc() const = 0;
    virtual GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
    virtual GfxResult Unlock() = 0;
};

class GfxVertexDeclaration : public GfxResource {
public:
    // The elements up to and including the end marker; 'count' receives how many.
    virtual const GfxVertexElement* GetElements(uint32_t& count) const = 0;
};

// Capabilities the engine reads.
struct GfxCaps {
    uint32_t vertexShaderVersion = 0;  // 0xFFFE0000 | major << 8 | minor
    uint32_t pixelShaderVersion = 0;   // 0xFFFF0000 | major << 8 | minor
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
};
constexpr uint32_t GfxVertexShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFE0000u | major << 8 | minor; }
constexpr uint32_t GfxPixelShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFF0000u | major << 8 | minor; }

enum GfxDeviceType : uint32_t {
    GFX_DEVTYPE_HAL = 1,
    GFX_DEVTYPE_REF = 2,
};

constexpr uint32_t GFX_CREATE_MULTITHREADED = 0x4;
constexpr uint32_t GFX_CREATE_PUREDEVICE = 0x10;
constexpr uint32_t GFX_CREATE_HARDWARE_VERTEXPROCESSING = 0x40;

constexpr uint32_t GFX_SWAPEFFECT_DISCARD = 1;
constexpr uint32_t GFX_PRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;
constexpr uint32_t GFX_PRESENT_INTERVAL_DEFAULT = 0;

// How the device presents. A zero back-buffer size takes the window's client size.
struct GfxPresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    GfxFormat backBufferFormat = GFX_FMT_UNKNOWN;
    uint32_t backBufferCount = 0;
    uint32_t swapEffect = 0;
    uint64_t deviceWindow = 0;  // the platform window handle's value
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    GfxFormat autoDepthStencilFormat = GFX_FMT_UNKNOWN;
    uint32_t flags = 0;
    uint32_t refreshRate = 0;
    uint32_t presentationInterval = 0;
};

class GfxDevice : public GfxResource {
public:
    // What this device can do; texture loaders refuse images larger than it allows.
    virtual GfxResult GetDeviceCaps(GfxCaps& out) const = 0;

    // resources
    virtual GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    GfxFormat format, GfxPool pool, GfxTexture** out) = 0;
    virtual GfxResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, GfxFormat format,
                                        GfxPool pool, GfxCubeTexture** out) = 0;
    virtual GfxResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                         GfxVertexBuffer** out) = 0;
    virtual GfxResult CreateIndexBuffer(uint32_t length, uint32_t usage, GfxFormat format, GfxPool pool,
                                        GfxIndexBuffer** out) = 0;
    virtual GfxResult CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out) = 0;
    virtual GfxResult CreateRenderTarget(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** out) = 0;
    virtual GfxResult CreateDepthStencilSurface(uint32_t width, uint32_t height, GfxFormat format,
                                                GfxSurface** out) = 0;
    // An effect with the description's parameters at their defaults and no technique chosen
    // (GfxEffect.h). A backend that cannot build one of its programs fails with a message in
    // 'errors' when given.
    virtual GfxResult CreateEffect(const GfxEffectDesc& desc, uint32_t flags, GfxEffect** out,
                                   std::string* errors = nullptr) = 0;

    // the frame
    virtual GfxResult Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
    virtual GfxResult BeginScene() = 0;
    virtual GfxResult EndScene() = 0;
    virtual GfxResult Present() = 0;
    virtual GfxResult SetViewport(const GfxViewport& viewport) = 0;
    virtual GfxResult GetViewport(GfxViewport& out) const = 0;
    virtual GfxResult SetTransform(GfxTransformState state, const GfxMatrix& matrix) = 0;
    virtual GfxResult GetTransform(GfxTransformState state, GfxMatrix& out) const = 0;
    // The scissor rectangle in render-target pixels, which draws keep inside while
    // GFX_RS_SCISSORTESTENABLE is on (clears ignore it). It starts, and comes back whenever
    // render target 0 changes, as the whole target. A rectangle whose right lies left of its
    // left, or bottom above its top, is refused with GFX_E_INVALIDCALL.
    virtual GfxResult SetScissorRect(const GfxRect& rect) = 0;
    virtual GfxResult GetScissorRect(GfxRect& out) const = 0;

    // state
    virtual GfxResult SetRenderState(GfxRenderState state, uint32_t value) = 0;
    virtual GfxResult SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value) = 0;
    virtual GfxResult SetSamplerState(uint32_t sampler, GfxSamplerState state, uint32_t value) = 0;
    virtual GfxResult SetTexture(uint32_t stage, GfxBaseTexture* texture) = 0;
    virtual GfxResult SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset,
                                      uint32_t stride) = 0;
    virtual GfxResult SetIndices(GfxIndexBuffer* buffer) = 0;
    virtual GfxResult SetFVF(uint32_t fvf) = 0;
    virtual GfxResult SetVertexDeclaration(GfxVertexDeclaration* declaration) = 0;
    // The back buffer, the depth surface and render target 0 with a reference for the caller.
    virtual GfxResult GetRenderTarget(uint32_t index, GfxSurface** out) = 0;
    virtual GfxResult SetRenderTarget(uint32_t index, GfxSurface* surface) = 0;
    virtual GfxResult GetDepthStencilSurface(GfxSurface** out) = 0;
    virtual GfxResult SetDepthStencilSurface(GfxSurface* surface) = 0;

    // drawing
    virtual GfxResult DrawPrimitive(GfxPrimitiveType type, uint32_t firstVertex, uint32_t primitiveCount) = 0;
    virtual GfxResult DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                           uint32_t vertexCount, uint32_t startIndex,
                                           uint32_t primitiveCount) = 0;
    // The memory-pointer forms leave stream 0 and the index buffer unbound afterwards.
    virtual GfxResult DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                      uint32_t stride) = 0;
    virtual GfxResult DrawIndexedPrimitiveUP(GfxPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                             uint32_t primitiveCount, const void* indices, GfxFormat indexFormat,
                                             const void* vertices, uint32_t stride) = 0;

    // Copies a rectangle of one surface into a rectangle of a render target or depth surface,
    // scaling with 'filter' (GFX_TEXF_POINT or GFX_TEXF_LINEAR). Null rectangles are whole
    // surfaces. Compressed surfaces and targets that are neither kind are refused.
    virtual GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                                  const GfxRect* targetRect, uint32_t filter) = 0;
    // GFX_OK while the device works; GFX_E_DEVICELOST once the driver lost it, after which
    // every call that would reach the driver fails with the same code.
    virtual GfxResult TestCooperativeLevel() = 0;

    // An unseen drawing done a slice at a time, so that a screen can be shown between the
    // slices: within a slice, once 'budgetSeconds' have gone by and something new was made,
    // whatever else would first be made now (a program, a program's first draw) is put off,
    // and the draws that need it are skipped. EndPreparationSlice answers whether the slice's
    // drawing was whole (nothing was put off).
    virtual void BeginPreparationSlice(double budgetSeconds) = 0;
    virtual bool EndPreparationSlice() = 0;
};

enum class GfxBackend {
    Null,
    OpenGL,  // OpenGL 3.3 core: an SDL window's GL context, or EGL without a display
};

// "null" or "gl" (any case) as a backend; false for anything else.
bool GfxParseBackendName(const char* name, GfxBackend& out);
// Why the last GfxSystem::Create of this thread answered null, in the driver's words; empty
// after one that worked.
const std::string& GfxLastSystemError();

struct GfxDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t refreshRate = 0;
};

class GfxSystem {
public:
    // Null when the backend cannot start (GfxLastSystemError says why). The backend reads its
    // part of 'options'.
    static GfxSystem* Create(GfxBackend backend, const GfxBackendOptions& options);

    GfxSystem() = default;
    GfxSystem(const GfxSystem&) = delete;
    GfxSystem& operator=(const GfxSystem&) = delete;
    virtual ~GfxSystem() = default;

    // adapters
    virtual uint32_t GetAdapterCount() const = 0;
    virtual std::string GetAdapterDescription(uint32_t adapter) const = 0;
    virtual GfxResult GetDeviceCaps(uint32_t adapter, GfxDeviceType type, GfxCaps& out) const = 0;
    virtual GfxResult CreateDevice(uint32_t adapter, GfxDeviceType type, uint32_t behaviourFlags,
                                   const GfxPresentParameters& parameters, GfxDevice** out) = 0;

    // the desktop of the primary display
    virtual bool GetDisplayMode(GfxDisplayMode& out) const = 0;
    // Only the size changes; depth and rate stay. 'testOnly' checks without switching.
    virtual bool ChangeDisplayMode(uint32_t width, uint32_t height, bool testOnly) = 0;
};
