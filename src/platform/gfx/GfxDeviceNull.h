#pragma once
// The headless backend. Every resource keeps its real contents in CPU memory; the device keeps
// every state it is given, fills its back buffer and depth surface on Clear, and counts each
// call that reaches it (and, when asked, logs it), so tests can see what the renderer did.
// Nothing is drawn, but a draw is refused (GFX_E_INVALIDCALL) as a real device refuses it:
// outside a scene, without a vertex declaration or format, without a vertex buffer on stream 0
// (or memory for the memory forms), or, indexed, without an index buffer. Effects are
// GfxEffectNull (GfxEffectNull.h), which keep every value and record their passes. Its settings (GfxNullSettings, given when the system is created and copied
// into each device it creates) make it fail the way a real machine can; a test changes them on
// its own system or device.

#include "platform/gfx/GfxBackendOptions.h"
#include "platform/gfx/GfxDevice.h"

#include <array>
#include <memory>
#include <string>
#include <vector>


enum class GfxNullCall {
    CreateTexture,
    CreateCubeTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateVertexDeclaration,
    CreateRenderTarget,
    CreateDepthStencilSurface,
    Clear,
    BeginScene,
    EndScene,
    Present,
    SetViewport,
    SetRenderState,
    SetTextureStageState,
    SetSamplerState,
    SetTexture,
    SetStreamSource,
    SetIndices,
    SetFVF,
    SetVertexDeclaration,
    SetRenderTarget,
    SetDepthStencilSurface,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    DrawIndexedPrimitiveUP,
    StretchRect,
    SetTransform,
    CreateEffect,
    SetScissorRect,
    Count,
};

struct GfxNullStream {
    GfxVertexBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

class GfxDeviceNull : public GfxDevice {
public:
    GfxDeviceNull(const GfxPresentParameters& parameters, uint32_t behaviourFlags, const GfxNullSettings& settings = {});

    // What this device does from now on (failing creations, row padding).
    GfxNullSettings& Settings() { return m_settings; }

    GfxResult GetDeviceCaps(GfxCaps& out) const override;

    GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format,
                            GfxPool pool, GfxTexture** out) override;
    GfxResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, GfxFormat format, GfxPool pool,
                                GfxCubeTexture** out) override;
    GfxResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                 GfxVertexBuffer** out) override;
    GfxResult CreateIndexBuffer(uint32_t length, uint32_t usage, GfxFormat format, GfxPool pool,
                                GfxIndexBuffer** out) override;
    GfxResult CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out) override;
    GfxResult CreateRenderTarget(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** out) override;
    GfxResult CreateDepthStencilSurface(uint32_t width, uint32_t height, GfxFormat format,
                                        GfxSurface** out) override;
    GfxResult CreateEffect(const GfxEffectDesc& desc, uint32_t flags, GfxEffect** out,
                           std::string* errors = nullptr) override;

    GfxResult Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    GfxResult BeginScene() override;
    GfxResult EndScene() override;
    GfxResult Present() override;
    GfxResult SetViewport(const GfxViewport& viewport) override;
    GfxResult GetViewport(GfxViewport& out) const override;
    GfxResult SetTransform(GfxTransformState state, const GfxMatrix& matrix) override;
    GfxResult GetTransform(GfxTransformState state, GfxMatrix& out) const override;
    GfxResult SetScissorRect(const GfxRect& rect) override;
    GfxResult GetScissorRect(GfxRect& out) const override;

    GfxResult SetRenderState(GfxRenderState state, uint32_t value) override;
    GfxResult SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value) override;
    GfxResult SetSamplerState(uint32_t sampler, GfxSamplerState state, uint32_t value) override;
    GfxResult SetTexture(uint32_t stage, GfxBaseTexture* texture) override;
    GfxResult SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    GfxResult SetIndices(GfxIndexBuffer* buffer) override;
    GfxResult SetFVF(uint32_t fvf) override;
    GfxResult SetVertexDeclaration(GfxVertexDeclaration* declaration) override;
    GfxResult GetRenderTarget(uint32_t index, GfxSurface** out) override;
    GfxResult SetRenderTarget(uint32_t index, GfxSurface* surface) override;
    GfxResult GetDepthStencilSurface(GfxSurface** out) override;
    GfxResult SetDepthStencilSurface(GfxSurface* surface) override;

    GfxResult DrawPrimitive(GfxPrimitiveType type, uint32_t firstVertex, uint32_t primitiveCount) override;
    GfxResult DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                   uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) override;
    GfxResult DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride) override;
    GfxResult DrawIndexedPrimitiveUP(GfxPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                     uint32_t primitiveCount, const void* indices, GfxFormat indexFormat,
                                     const void* vertices, uint32_t stride) override;
    // Converts through A8R8G8B8 like the texture loader; depth surfaces copy only whole and
    // alike.
    GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                          const GfxRect* targetRect, uint32_t filter) override;
    GfxResult TestCooperativeLevel() override { return GFX_OK; }
    // Nothing here takes long to make: every slice is whole.
    void BeginPreparationSlice(double) override {}
    bool EndPreparationSlice() override { return true; }

    // what tests read
    uint32_t CallCount(GfxNullCall call) const { return m_calls[static_cast<size_t>(call)]; }
    uint32_t DrawCount() const;
    uint32_t PrimitiveCount() const { return m_primitives; }
    void ResetCounts();
    // While on, every counted call appends a line such as "SetRenderState 27 1".
    void EnableLog(bool enable) { m_logging = enable; }
    const std::vector<std::string>& GetLog() const { return m_log; }
    void ClearLog() { m_log.clear(); }

    // The vertices (and 16-bit indices) of the last user-memory draw, as the caller gave them.
    const std::vector<uint8_t>& GetLastUserVertices() const { return m_lastUserVertices; }
    uint32_t GetLastUserStride() const { return m_lastUserStride; }
    const std::vector<uint16_t>& GetLastUserIndices() const { return m_lastUserIndices; }
    GfxSurface* GetCurrentRenderTarget() const { return m_renderTarget; }
    GfxSurface* GetCurrentDepthTarget() const { return m_depthTarget; }

    uint32_t GetRenderStateValue(GfxRenderState state) const { return m_renderStates[state % kGfxRenderStateLimit]; }
    uint32_t GetTextureStageStateValue(uint32_t stage, GfxTextureStageState state) const;
    uint32_t GetSamplerStateValue(uint32_t sampler, GfxSamplerState state) const;
    GfxBaseTexture* GetBoundTexture(uint32_t stage) const { return stage < kGfxSamplerCount ? m_textures[stage] : nullptr; }
    GfxNullStream GetBoundStream(uint32_t stream) const { return stream < kGfxStreamCount ? m_streams[stream] : GfxNullStream{}; }
    GfxIndexBuffer* GetBoundIndices() const { return m_indices; }
    uint32_t GetFVF() const { return m_fvf; }
    GfxVertexDeclaration* GetBoundDeclaration() const { return m_declaration; }
    bool IsInScene() const { return m_inScene; }
    uint32_t GetBehaviourFlags() const { return m_behaviourFlags; }
    const GfxPresentParameters& GetPresentParameters() const { return m_parameters; }

protected:
    ~GfxDeviceNull() override;

private:
    void Count(GfxNullCall call, const char* name, std::initializer_list<uint64_t> arguments = {});
    GfxResult CreateSurface(uint32_t width, uint32_t height, GfxFormat format, uint32_t usage, GfxSurface** out);
    bool CheckCreate() const;
    bool HasVertexLayout() const;
    bool HasVertexSource() const;
    static uint32_t VerticesOf(GfxPrimitiveType type, uint32_t primitiveCount);
    void KeepUserDraw(const void* vertices, uint32_t vertexCount, uint32_t stride, const void* indices,
                      uint32_t indexCount);

    GfxNullSettings m_settings;
    GfxPresentParameters m_parameters;
    uint32_t m_behaviourFlags = 0;
    std::array<uint32_t, static_cast<size_t>(GfxNullCall::Count)> m_calls{};
    uint32_t m_primitives = 0;
    bool m_logging = false;
    std::vector<std::string> m_log;

    std::array<uint32_t, kGfxRenderStateLimit> m_renderStates{};
    std::array<std::array<uint32_t, kGfxTextureStageStateLimit>, kGfxTextureStageCount> m_stageStates{};
    std::array<std::array<uint32_t, kGfxSamplerStateLimit>, kGfxSamplerCount> m_samplerStates{};
    // Bound objects hold a reference, as a real device does.
    std::array<GfxBaseTexture*, kGfxSamplerCount> m_textures{};
    std::array<GfxNullStream, kGfxStreamCount> m_streams{};
    GfxIndexBuffer* m_indices = nullptr;
    GfxVertexDeclaration* m_declaration = nullptr;
    uint32_t m_fvf = 0;
    GfxViewport m_viewport;
    GfxRect m_scissor;
    GfxMatrix m_transforms[GFX_TS_COUNT];
    GfxSurface* m_backBuffer = nullptr;
    GfxSurface* m_depthBuffer = nullptr;
    GfxSurface* m_renderTarget = nullptr;
    GfxSurface* m_depthTarget = nullptr;
    bool m_inScene = false;
    std::vector<uint8_t> m_lastUserVertices;
    uint32_t m_lastUserStride = 0;
    std::vector<uint16_t> m_lastUserIndices;
};

// The null system: its adapters, capabilities and desktop are its settings'; display-mode
// changes it accepts change its desktop.
class GfxSystemNull final : public GfxSystem {
public:
    explicit GfxSystemNull(const GfxNullSettings& settings) : m_settings(settings) {}

    uint32_t GetAdapterCount() const override { return static_cast<uint32_t>(m_settings.adapters.size()); }
    std::string GetAdapterDescription(uint32_t adapter) const override;
    GfxResult GetDeviceCaps(uint32_t adapter, GfxDeviceType type, GfxCaps& out) const override;
    GfxResult CreateDevice(uint32_t adapter, GfxDeviceType type, uint32_t behaviourFlags,
                           const GfxPresentParameters& parameters, GfxDevice** out) override;
    bool GetDisplayMode(GfxDisplayMode& out) const override;
    bool ChangeDisplayMode(uint32_t width, uint32_t height, bool testOnly) override;

    // The settings the next device gets, and the desktop as it stands.
    GfxNullSettings& Settings() { return m_settings; }

private:
    GfxNullSettings m_settings;
};
