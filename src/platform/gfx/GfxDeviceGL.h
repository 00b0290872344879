#pragma once
// The OpenGL 3.3 core backend. The engine's Direct3D-shaped conventions stop here:
// - positions come in the engine's clip space (row-vector matrices already applied, depth 0..1,
//   pixel centres on integer coordinates); every vertex stage maps them through gfx_Position
//   (GfxGLProgram.h), with glClipControl for depth where the driver has it;
// - every target, the back buffer included, is stored with row 0 at the top, so locks, texture
//   coordinates and render-texture round trips agree with the engine; Present flips the back
//   buffer into the window;
// - clockwise triangles on screen are front faces;
// - render, texture-stage and sampler states keep their numbers; the state cache turns the
//   ones that changed into GL calls at the next draw. Draws without a program of their own run
//   a built-in program made for the texture-stage states in use (GfxGLFixedFunction.h).
// A program an effect pass builds (CreateProgram, SetProgram) runs with the same state cache,
// attribute slots and clip conventions.
//
// A context the driver loses or resets is reported once through the message sink, with the
// driver's words; from then on draws and Present fail with GFX_E_DEVICELOST and no GL call is
// made, so the caller can close cleanly. Game thread only, like the context.

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxGLFixedFunction.h"
#include "platform/gfx/GfxGLProgram.h"
#include "platform/gfx/GfxGLResources.h"

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GfxDeviceGL final : public GfxDevice {
public:
    GfxDeviceGL(std::shared_ptr<GfxGLShared> shared, const GfxPresentParameters& parameters);
    // Makes the back buffer, the depth surface and the GL objects the device keeps.
    bool Start(std::string& error);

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
    // An effect whose passes run their "glsl330" programs (GfxEffectGL.h).
    GfxResult CreateEffect(const GfxEffectDesc& desc, uint32_t flags, GfxEffect** out,
                           std::string* errors = nullptr) override;
    GfxResult CreateDepthStencilSurface(uint32_t width, uint32_t height, GfxFormat format,
                                        GfxSurface** out) override;

    GfxResult Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    GfxResult BeginScene() override;
    GfxResult EndScene() override;
    GfxResult Present() override;
    GfxResult SetViewport(const GfxViewport& viewport) override;
    GfxResult GetViewport(GfxViewport& out) const override;
    // Kept for the shaders that draw with them.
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
    GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                          const GfxRect* targetRect, uint32_t filter) override;
    GfxResult TestCooperativeLevel() override;
    void BeginPreparationSlice(double budgetSeconds) override;
    bool EndPreparationSlice() override;

    // programs of effect passes
    // Builds a program once per name: later calls answer the same one. A program that fails to
    // build is reported once through the message sink, naming it with the driver's log, and
    // every later call answers GFX_E_INVALIDCALL without building or reporting again. Inside
    // a preparation slice whose time is up, a program not built yet is put off: nothing is
    // built and the answer is GFX_E_NOTAVAILABLE.
    GfxResult CreateProgram(const std::string& name, const std::string& vertexBody, const std::string& fragmentBody,
                            GfxGLProgram** out);
    // The program the next draws run, current at once so its uniforms can be set; null
    // returns to the built-in programs. The device does not own it beyond what CreateProgram
    // keeps.
    void SetProgram(GfxGLProgram* program);
    // The current pass's program was put off by a preparation slice: its draws are skipped
    // until the next SetProgram.
    void PutOffPassDraws() { m_passPutOff = true; }
    GfxGLProgram* GetProgram() const { return m_program; }

    // what tests and tools read
    size_t BuiltInProgramCount() const { return m_fixedPrograms.size(); }
    uint32_t DrawCount() const { return m_draws; }
    bool HasClipControl() const { return m_shared->clipControl; }
    bool HasS3tc() const { return m_shared->s3tc; }
    // Treats the context as lost, with the driver's message 'why', as the next Present would
    // find a real loss.
    void SimulateContextLoss(const std::string& why);

protected:
    ~GfxDeviceGL() override;

private:
    struct BoundStream {
        GfxVertexBuffer* buffer = nullptr;
        uint32_t offset = 0;
        uint32_t stride = 0;
    };
    // A stream the next draw reads instead of what is bound: the memory-pointer draws.
    struct StreamOverride {
        GLuint buffer = 0;
        uint32_t offset = 0;
        uint32_t stride = 0;
    };

    bool Lost() const { return m_lost; }
    void ReportLost(const std::string& why);
    bool CheckDriver();

    // the state cache
    void SetDefaultStates();
    void ApplyTargets();
    void ApplyRenderStates();
    void ApplySamplers();
    void ApplyTextures();
    GfxGLProgram* ChooseProgram();
    bool ApplyVertexInput(const StreamOverride* stream0);
    bool PrepareDraw(const StreamOverride* stream0);
    void UpdateClipFix();

    // streaming of the memory-pointer draws; false when the data cannot be placed
    bool StreamData(GLuint& buffer, GLsizeiptr& capacity, GLsizeiptr& head, GLenum target, const void* data,
                size_t bytes, uint32_t align, uint32_t& offset);

    std::shared_ptr<GfxGLShared> m_shared;
    GfxPresentParameters m_parameters;
    bool m_lost = false;
    bool m_inScene = false;
    uint32_t m_draws = 0;

    // GL objects
    GLuint m_vertexArray = 0;
    GLuint m_framebuffer = 0;
    std::array<GLuint, kGfxSamplerCount> m_samplers{};
    GLuint m_streamVertices = 0, m_streamIndices = 0;
    GLsizeiptr m_streamVertexCapacity = 0, m_streamIndexCapacity = 0;
    GLsizeiptr m_streamVertexHead = 0, m_streamIndexHead = 0;

    // targets
    GfxGLSurface* m_backBuffer = nullptr;
    GfxGLSurface* m_depthBuffer = nullptr;
    GfxGLSurface* m_renderTarget = nullptr;
    GfxGLSurface* m_depthTarget = nullptr;
    bool m_targetsDirty = true;
    GfxViewport m_viewport;
    GfxRect m_scissor;
    GfxMatrix m_transforms[GFX_TS_COUNT];
    bool m_viewportDirty = true;
    float m_clipFix[4] = {0, 0, 1, 0};

    // states as the engine set them, and which groups changed since they were last applied
    std::array<uint32_t, kGfxRenderStateLimit> m_renderStates{};
    std::array<std::array<uint32_t, kGfxTextureStageStateLimit>, kGfxTextureStageCount> m_stageStates{};
    std::array<std::array<uint32_t, kGfxSamplerStateLimit>, kGfxSamplerCount> m_samplerStates{};
    uint32_t m_dirtyGroups = ~0u;
    uint32_t m_dirtySamplers = ~0u;

    // bindings; bound objects hold a reference
    std::array<GfxBaseTexture*, kGfxSamplerCount> m_textures{};
    std::array<const GfxGLTextureObject*, kGfxSamplerCount> m_boundTextures{};
    std::array<GLenum, kGfxSamplerCount> m_boundTargets{};
    uint32_t m_dirtyTextures = ~0u;
    std::array<BoundStream, kGfxStreamCount> m_streams{};
    GfxIndexBuffer* m_indices = nullptr;
    GfxVertexDeclaration* m_declaration = nullptr;
    uint32_t m_fvf = 0;
    std::vector<GfxVertexElement> m_fvfElements;
    bool m_inputDirty = true;
    bool m_lastInputOverridden = false;
    bool m_positionT = false;

    // programs
    struct FixedProgram {
        std::unique_ptr<GfxGLProgram> program;  // null: it failed to build, reported once
        GLint viewport = -1, textureFactor = -1, constants = -1, alphaRef = -1;
        float lastViewport[4] = {-1, -1, -1, -1};
        uint32_t lastTextureFactor = 0, lastAlphaRef = 0;
        bool constantsSet = false;
        std::array<uint32_t, kGfxTextureStageCount> lastConstants{};
    };
    GfxGLProgram* m_program = nullptr;
    GLuint m_boundProgram = 0;
    std::unordered_map<GfxGLFixedKey, FixedProgram, GfxGLFixedKeyHash> m_fixedPrograms;
    FixedProgram* m_fixed = nullptr;  // the built-in program of the draw being prepared
    std::map<std::string, std::unique_ptr<GfxGLProgram>> m_namedPrograms;  // null: failed once

    // the preparation slice
    // Whether something new about to be made waits for the next slice (then noted as put off);
    // outside a slice, and for the first new thing of a slice, never.
    bool PutsOffInSlice();
    bool m_slice = false;
    std::chrono::steady_clock::time_point m_sliceEnd;
    bool m_sliceMadeSomething = false;
    bool m_slicePutOff = false;
    bool m_passPutOff = false;
};
