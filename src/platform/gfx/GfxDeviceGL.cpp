/*
 * Runs a stateful graphics device, with render states, texture stages, streams and surfaces, on an
 * OpenGL 3.3 core context. Setters mostly record values in member caches and mark them dirty;
 * PrepareDraw turns the dirty parts into GL calls just before a draw and picks a program, either
 * the one given to SetProgram or one built from the texture stage states. Drawing goes into
 * surfaces held by the device, and Present copies the back buffer to the window, flipped.
 * GfxSystemGL creates the context and hands it to its devices through GfxGLShared; CreateDevice
 * runs Start before it gives a device out. Draws are accepted only between BeginScene and
 * EndScene, and a lost context sets m_lost, after which they answer GFX_E_DEVICELOST.
 */
#include "platform/gfx/GfxDeviceGL.h"

#include "platform/gfx/GfxEffectGL.h"
#include "platform/gfx/GfxGLStateMap.h"
#include "platform/gfx/GfxLevelChain.h"
#include "platform/gfx/GfxPixelFormat.h"
#include "platform/gfx/GfxVertexFormat.h"
#include "platform/os/MessageSink.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// Render states that are not in the engine's list but that effect files may set.
constexpr uint32_t kRsSlopeScaleDepthBias = 175;
constexpr uint32_t kRsBlendFactor = 193;
constexpr uint32_t kRsSeparateAlphaBlendEnable = 206;
constexpr uint32_t kRsSrcBlendAlpha = 207;
constexpr uint32_t kRsDestBlendAlpha = 208;
constexpr uint32_t kRsBlendOpAlpha = 209;

constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

// State groups: one GL call sequence each, redone when one of its states changed.
enum : uint32_t {
    kGroupBlend = 1u << 0,
    kGroupDepth = 1u << 1,
    kGroupCull = 1u << 2,
    kGroupFill = 1u << 3,
    kGroupStencil = 1u << 4,
    kGroupColourMask = 1u << 5,
    kGroupDepthBias = 1u << 6,
    kGroupPoint = 1u << 7,
    kGroupScissor = 1u << 8,
};

// Answers 0 for a state that needs no GL call of its own. SetRenderState still stores such a
// state; the alpha test states and the texture factor, for example, are read from the array at
// draw time. A new state that ApplyRenderStates reads has to be listed here, or changing it would
// not reach GL.
uint32_t GroupOf(uint32_t state)
{
    switch (state) {
    case GFX_RS_ALPHABLENDENABLE:
    case GFX_RS_SRCBLEND:
    case GFX_RS_DESTBLEND:
    case GFX_RS_BLENDOP:
    case kRsBlendFactor:
    case kRsSeparateAlphaBlendEnable:
    case kRsSrcBlendAlpha:
    case kRsDestBlendAlpha:
    case kRsBlendOpAlpha: return kGroupBlend;
    case GFX_RS_ZENABLE:
    case GFX_RS_ZWRITEENABLE:
    case GFX_RS_ZFUNC: return kGroupDepth;
    case GFX_RS_CULLMODE: return kGroupCull;
    case GFX_RS_FILLMODE: return kGroupFill;
    case GFX_RS_STENCILENABLE:
    case GFX_RS_STENCILFAIL:
    case GFX_RS_STENCILZFAIL:
    case GFX_RS_STENCILPASS:
    case GFX_RS_STENCILFUNC:
    case GFX_RS_STENCILREF:
    case GFX_RS_STENCILMASK:
    case GFX_RS_STENCILWRITEMASK: return kGroupStencil;
    case GFX_RS_COLORWRITEENABLE: return kGroupColourMask;
    case GFX_RS_DEPTHBIAS:
    case kRsSlopeScaleDepthBias: return kGroupDepthBias;
    case GFX_RS_POINTSIZE: return kGroupPoint;
    case GFX_RS_SCISSORTESTENABLE: return kGroupScissor;
    default: return 0;
    }
}

// Float-valued states travel as the raw bits of the float in a 32-bit slot, so 0x3F800000 gives
// 1.0. Copying the bytes avoids the undefined behaviour of reading an integer through a float
// pointer.
float AsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// An unknown kind also falls to GL_TRIANGLES, but the draw methods refuse it earlier because
// VertexCount gives 0 for it.
GLenum PrimitiveMode(GfxPrimitiveType type)
{
    switch (type) {
    case GFX_PT_POINTLIST: return GL_POINTS;
    case GFX_PT_LINELIST: return GL_LINES;
    case GFX_PT_LINESTRIP: return GL_LINE_STRIP;
    case GFX_PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case GFX_PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Vertices a draw of 'primitives' primitives reads; 0 for an unknown kind.
uint32_t VertexCount(GfxPrimitiveType type, uint32_t primitives)
{
    // Ten triangles read 30 vertices as a list but 12 as a strip or fan, since after the first
    // triangle each further one adds a single vertex.
    switch (type) {
    case GFX_PT_POINTLIST: return primitives;
    case GFX_PT_LINELIST: return primitives * 2;
    case GFX_PT_LINESTRIP: return primitives + 1;
    case GFX_PT_TRIANGLELIST: return primitives * 3;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

// Fills the arguments of glVertexAttribPointer for one element type. On false, size and glType are
// left unset, so the caller has to skip the element without reading them.
bool AttributeFormat(uint8_t type, GLint& size, GLenum& glType, GLboolean& normalized)
{
    normalized = GL_FALSE;
    switch (type) {
    case GFX_DECLTYPE_FLOAT1: size = 1; glType = GL_FLOAT; return true;
    case GFX_DECLTYPE_FLOAT2: size = 2; glType = GL_FLOAT; return true;
    case GFX_DECLTYPE_FLOAT3: size = 3; glType = GL_FLOAT; return true;
    case GFX_DECLTYPE_FLOAT4: size = 4; glType = GL_FLOAT; return true;
    // B, G, R, A in memory: GL reorders it into red first.
    case GFX_DECLTYPE_D3DCOLOR: size = GL_BGRA; glType = GL_UNSIGNED_BYTE; normalized = GL_TRUE; return true;
    // Without normalizing, a byte of 200 reaches the shader as 200.0; the normalized form below
    // gives 200 / 255, about 0.784.
    case GFX_DECLTYPE_UBYTE4: size = 4; glType = GL_UNSIGNED_BYTE; return true;
    case GFX_DECLTYPE_UBYTE4N: size = 4; glType = GL_UNSIGNED_BYTE; normalized = GL_TRUE; return true;
    case GFX_DECLTYPE_SHORT2: size = 2; glType = GL_SHORT; return true;
    case GFX_DECLTYPE_SHORT4: size = 4; glType = GL_SHORT; return true;
    case GFX_DECLTYPE_FLOAT16_2: size = 2; glType = GL_HALF_FLOAT; return true;
    case GFX_DECLTYPE_FLOAT16_4: size = 4; glType = GL_HALF_FLOAT; return true;
    default: return false;
    }
}


// Gives null both for a null surface and for one of another class, so one test of the result
// covers both cases.
GfxGLSurface* AsGL(GfxSurface* surface) { return dynamic_cast<GfxGLSurface*>(surface); }

// A null rectangle means the whole surface. The right and bottom edges are exclusive, so 800 is
// still inside a surface 800 wide, while empty or reversed rectangles are refused. 'out' is
// written even when the answer is false.
bool RectIn(const GfxRect* rect, const GfxSurfaceDesc& desc, GfxRect& out)
{
    out = rect ? *rect : GfxRect{0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
    return out.left >= 0 && out.top >= 0 && out.left < out.right && out.top < out.bottom &&
           out.right <= static_cast<int32_t>(desc.width) && out.bottom <= static_cast<int32_t>(desc.height);
}

// The least storage a stream buffer is given, 1,048,576 bytes; StreamData goes above it when a
// single upload is larger.
constexpr GLsizeiptr kStreamBytes = 1 << 20;

} // namespace

// Makes no GL call. The GL objects, the surfaces and the default states come from Start, which has
// to succeed before the device is used.
GfxDeviceGL::GfxDeviceGL(std::shared_ptr<GfxGLShared> shared, const GfxPresentParameters& parameters)
    : m_shared(std::move(shared))
    , m_parameters(parameters)
{
}

// Gives back the references the device holds, then deletes its GL names. The back buffer can be
// released twice, once as render target and once as back buffer, because the two members hold
// separate references; the same goes for the depth surface.
GfxDeviceGL::~GfxDeviceGL()
{
    for (GfxBaseTexture*& texture : m_textures)
        GfxRelease(texture);
    for (BoundStream& stream : m_streams)
        GfxRelease(stream.buffer);
    GfxRelease(m_indices);
    GfxRelease(m_declaration);
    GfxRelease(m_renderTarget);
    GfxRelease(m_depthTarget);
    GfxRelease(m_backBuffer);
    GfxRelease(m_depthBuffer);
    m_fixedPrograms.clear();
    m_namedPrograms.clear();
    // After a loss no more GL calls are made here, as the names went with the context. The read
    // framebuffer is not deleted below either: it sits in m_shared, where other devices of the
    // same context use it.
    if (!m_shared->alive)
        return;
    glDeleteSamplers(kGfxSamplerCount, m_samplers.data());
    glDeleteBuffers(1, &m_streamVertices);
    glDeleteBuffers(1, &m_streamIndices);
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteVertexArrays(1, &m_vertexArray);
}

// Settles the back-buffer size, creates the GL objects, sets the GL state that stays fixed for the
// device's life, then makes the surfaces and attaches them. On false 'error' says why, and the
// caller releases the half-started device, as CreateDevice does.
bool GfxDeviceGL::Start(std::string& error)
{
    uint32_t width = m_parameters.backBufferWidth, height = m_parameters.backBufferHeight;
    // A size of 0 means that the drawable decides, or the headless options if the drawable has no
    // size either. Each side is filled in separately: a request of 0 by 600 on a drawable of 800
    // by 700 gives 800 by 600.
    if (width == 0 || height == 0) {
        uint32_t w = 0, h = 0;
        m_shared->context->GetDrawableSize(w, h);
        if (w == 0 || h == 0) {
            w = m_shared->options.headlessWidth;
            h = m_shared->options.headlessHeight;
        }
        width = width ? width : w;
        height = height ? height : h;
    }
    if (width == 0 || height == 0) {
        error = "The back buffer has no size.";
        return false;
    }
    // Written back so that the stored parameters hold the real size and not the zeros of the
    // request.
    m_parameters.backBufferWidth = width;
    m_parameters.backBufferHeight = height;

    glGenVertexArrays(1, &m_vertexArray);
    // A core context refuses to draw without a vertex array object. One stays bound, and
    // ApplyVertexInput rewrites its attributes instead of switching between several.
    glBindVertexArray(m_vertexArray);
    glGenFramebuffers(1, &m_framebuffer);
    // The first device started on a context makes the read framebuffer; later ones find it in
    // m_shared and reuse it.
    if (!m_shared->readFramebuffer)
        glGenFramebuffers(1, &m_shared->readFramebuffer);
    // A sampler object bound to a unit overrides the filtering and wrapping stored in the texture
    // there. That lets sampler states belong to the unit, as in SetSamplerState, whatever texture
    // is bound. The bindings are made once, and ApplySamplers later changes just the parameters.
    glGenSamplers(kGfxSamplerCount, m_samplers.data());
    for (int i = 0; i < kGfxSamplerCount; ++i)
        glBindSampler(static_cast<GLuint>(i), m_samplers[i]);
    glGenBuffers(1, &m_streamVertices);
    glGenBuffers(1, &m_streamIndices);
    // Rows are tightly packed in both directions. With GL's default alignment of 4, a row of five
    // one-byte texels would be taken as 8 bytes and the rows after it would shift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Makes GL clip depth to 0..1 like the engine, in place of its own -1..1. Without this feature
    // UpdateClipFix supplies a scale and offset for depth instead.
    if (m_shared->clipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // Targets are stored upside down, which turns the engine's clockwise into GL's
    // counter-clockwise.
    glFrontFace(GL_CCW);
    // Inputs a declaration does not feed: white diffuse, everything else (0, 0, 0, 1).
    for (GLuint slot = 0; slot < kGfxGLSlotCount; ++slot)
        glVertexAttrib4f(slot, 0.0f, 0.0f, 0.0f, 1.0f);
    // Has to follow the loop, which has just given this slot black as well.
    glVertexAttrib4f(static_cast<GLuint>(GfxGLAttributeSlot(GFX_DECLUSAGE_COLOR, 0)), 1.0f, 1.0f, 1.0f, 1.0f);

    const GfxFormat colour =
        m_parameters.backBufferFormat == GFX_FMT_UNKNOWN ? GFX_FMT_A8R8G8B8 : m_parameters.backBufferFormat;
    m_backBuffer = GfxGLCreateSurface(m_shared, width, height, colour, GFX_USAGE_RENDERTARGET);
    if (!m_backBuffer) {
        error = "The back-buffer format has no OpenGL form.";
        return false;
    }
    // The back buffer starts as render target. m_backBuffer stays set when SetRenderTarget chooses
    // another surface, since Present copies from it whatever the current target is.
    GfxRebind(m_renderTarget, m_backBuffer);
    if (m_parameters.enableAutoDepthStencil) {
        const GfxFormat depth = m_parameters.autoDepthStencilFormat == GFX_FMT_UNKNOWN
                                    ? GFX_FMT_D24S8
                                    : m_parameters.autoDepthStencilFormat;
        m_depthBuffer = GfxGLCreateSurface(m_shared, width, height, depth, GFX_USAGE_DEPTHSTENCIL);
        if (!m_depthBuffer) {
            error = "The depth format has no OpenGL form.";
            return false;
        }
        GfxRebind(m_depthTarget, m_depthBuffer);
    }
    m_viewport = {0, 0, width, height, 0.0f, 1.0f};
    m_scissor = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    // Marks the render state and sampler caches dirty as well, so the first draw sends complete
    // state and does not depend on what GL held before.
    SetDefaultStates();
    const uint32_t interval = m_parameters.presentationInterval;
    // Presentation waits for the display unless the parameters ask for immediate presentation or
    // the options turn vsync off; either one is enough to give an interval of 0.
    m_shared->context->SetSwapInterval(interval == kPresentIntervalImmediate || !m_shared->options.vsync ? 0 : 1);
    ApplyTargets();
    // The check needs ApplyTargets before it, because it judges the framebuffer bound for drawing
    // and the surfaces attached to it.
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "The back buffer cannot be drawn into.";
        return false;
    }
    // The comma expression sets the message and yields false, so 'error' is written only when the
    // driver check fails.
    return CheckDriver() || (error = "The graphics driver failed while the device started.", false);
}

// Fills the caches without calling GL; the dirty marks at the end make the next draw send them.
// Clearing to 0 first gives every state not named below a defined value, which for float states
// such as the depth bias is also 0.0.
void GfxDeviceGL::SetDefaultStates()
{
    m_renderStates.fill(0);
    // Depth testing starts on only when the device makes its own depth surface.
    m_renderStates[GFX_RS_ZENABLE] = m_parameters.enableAutoDepthStencil ? 1 : 0;
    m_renderStates[GFX_RS_FILLMODE] = 3;
    m_renderStates[GFX_RS_SHADEMODE] = GFX_SHADE_GOURAUD;
    m_renderStates[GFX_RS_ZWRITEENABLE] = 1;
    m_renderStates[GFX_RS_SRCBLEND] = GFX_BLEND_ONE;
    m_renderStates[GFX_RS_DESTBLEND] = GFX_BLEND_ZERO;
    m_renderStates[GFX_RS_CULLMODE] = GFX_CULL_CCW;
    m_renderStates[GFX_RS_ZFUNC] = GFX_CMP_LESSEQUAL;
    m_renderStates[GFX_RS_ALPHAFUNC] = GFX_CMP_ALWAYS;
    m_renderStates[GFX_RS_STENCILFAIL] = GFX_STENCILOP_KEEP;
    m_renderStates[GFX_RS_STENCILZFAIL] = GFX_STENCILOP_KEEP;
    m_renderStates[GFX_RS_STENCILPASS] = GFX_STENCILOP_KEEP;
    m_renderStates[GFX_RS_STENCILFUNC] = GFX_CMP_ALWAYS;
    m_renderStates[GFX_RS_STENCILMASK] = 0xFFFFFFFFu;
    m_renderStates[GFX_RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    m_renderStates[GFX_RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_renderStates[GFX_RS_LIGHTING] = 1;
    // Stored as bits, because ApplyRenderStates reads the point size back through AsFloat.
    m_renderStates[GFX_RS_POINTSIZE] = FloatBits(1.0f);
    // The four low bits let red, green, blue and alpha through.
    m_renderStates[GFX_RS_COLORWRITEENABLE] = 0xF;
    m_renderStates[GFX_RS_BLENDOP] = 1;
    // The extra state numbers index this array directly, so it has to reach past 209, the highest
    // of them.
    m_renderStates[kRsBlendFactor] = 0xFFFFFFFFu;
    m_renderStates[kRsSrcBlendAlpha] = GFX_BLEND_ONE;
    m_renderStates[kRsDestBlendAlpha] = GFX_BLEND_ZERO;
    m_renderStates[kRsBlendOpAlpha] = 1;
    for (int stage = 0; stage < kGfxTextureStageCount; ++stage) {
        auto& s = m_stageStates[stage];
        s.fill(0);
        // Just stage 0 is active at first. ChooseProgram stops at the first disabled stage, so the
        // default states give a program of one stage.
        s[GFX_TSS_COLOROP] = stage == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
        s[GFX_TSS_COLORARG1] = GFX_TA_TEXTURE;
        s[GFX_TSS_COLORARG2] = GFX_TA_CURRENT;
        s[GFX_TSS_ALPHAOP] = stage == 0 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
        s[GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        s[GFX_TSS_ALPHAARG2] = GFX_TA_CURRENT;
        // Each stage starts with the texture coordinates of its own number.
        s[GFX_TSS_TEXCOORDINDEX] = static_cast<uint32_t>(stage);
        s[GFX_TSS_RESULTARG] = GFX_TA_CURRENT;
    }
    for (auto& s : m_samplerStates) {
        s.fill(0);
        s[GFX_SAMP_ADDRESSU] = s[GFX_SAMP_ADDRESSV] = s[GFX_SAMP_ADDRESSW] = GFX_TADDRESS_WRAP;
        s[GFX_SAMP_MAGFILTER] = s[GFX_SAMP_MINFILTER] = GFX_TEXF_POINT;
        s[GFX_SAMP_MIPFILTER] = GFX_TEXF_NONE;
        s[GFX_SAMP_MAXANISOTROPY] = 1;
    }
    // Sets bits beyond those in use as well. ApplyRenderStates tests only the groups it knows, and
    // ApplySamplers masks the surplus away.
    m_dirtyGroups = ~0u;
    m_dirtySamplers = ~0u;
}

// ---- loss -------------------------------------------------------------------------------

void GfxDeviceGL::ReportLost(const std::string& why)
{
    // The first reason wins: a later failure caused by the same loss shows no second message.
    if (m_lost)
        return;
    m_lost = true;
    // Seen by whatever shares the context: CreateDevice refuses new devices on it, and the
    // destructor skips its GL deletes.
    m_shared->alive = false;
    const std::string text = "The graphics driver lost the OpenGL context: " + why;
    os::GetMessageSink().Show(text.c_str(), os::MB_OK | os::MB_ICONSTOP);
}

// Asks the context first, then drains GL's error queue. False means that the device is lost, now
// or from before, and that ReportLost has told the user.
bool GfxDeviceGL::CheckDriver()
{
    if (m_lost)
        return false;
    std::string why;
    if (!m_shared->context->CheckAlive(why)) {
        ReportLost(why);
        return false;
    }
    // GL can hold several error flags, and each call returns and clears one, so reading goes on
    // until none is left. Errors other than a lost context or exhausted memory are dropped here
    // and do not stop the device.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (error == GL_CONTEXT_LOST || error == GL_OUT_OF_MEMORY) {
            why = error == GL_CONTEXT_LOST ? "the context was lost" : "the driver ran out of memory";
            if (!m_shared->context->LastDriverMessage().empty())
                why += " (" + m_shared->context->LastDriverMessage() + ")";
            ReportLost(why);
            return false;
        }
    }
    return true;
}

// Takes the path of a real loss, with the same flags and the same message.
void GfxDeviceGL::SimulateContextLoss(const std::string& why) { ReportLost(why); }

GfxResult GfxDeviceGL::TestCooperativeLevel() { return m_lost ? GFX_E_DEVICELOST : GFX_OK; }

// ---- resources --------------------------------------------------------------------------

namespace {

// Shared by GfxDeviceGL::GetDeviceCaps and GfxSystemGL::GetDeviceCaps, so both fill the
// capabilities by the same rule.
void GLCaps(uint32_t maxTextureSize, GfxCaps& out)
{
    // A 3.3 core context runs programs of every shader model the engine asks for.
    out.vertexShaderVersion = GfxVertexShaderVersion(3, 0);
    out.pixelShaderVersion = GfxPixelShaderVersion(3, 0);
    out.maxTextureWidth = out.maxTextureHeight = maxTextureSize;
}

} // namespace

GfxResult GfxDeviceGL::GetDeviceCaps(GfxCaps& out) const
{
    out = {};
    GLCaps(m_shared->maxTextureSize, out);
    return GFX_OK;
}

// The result is null on every failure, since *out is cleared before the checks. Bad arguments
// answer GFX_E_INVALIDCALL, while a format that passes the checks but yields no GL texture answers
// GFX_E_NOTAVAILABLE.
GfxResult GfxDeviceGL::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                     GfxFormat format, GfxPool pool, GfxTexture** out)
{
    *out = nullptr;
    // A format with no unit size is one the format table cannot measure, so no storage could be
    // worked out for it.
    if (width == 0 || height == 0 || GfxFormatUnitBytes(format) == 0)
        return GFX_E_INVALIDCALL;
    // A render target of a compressed format cannot be drawn into.
    if ((usage & GFX_USAGE_RENDERTARGET) && GfxIsCompressed(format))
        return GFX_E_INVALIDCALL;
    // The count is adjusted to the texture's size before creation, so the texture is made with the
    // adjusted value and not with the caller's.
    levels = GfxClampLevels(width, height, levels);
    *out = GfxGLCreateTexture(m_shared, width, height, levels, usage, format, pool);
    return *out ? GFX_OK : GFX_E_NOTAVAILABLE;
}

// Follows the rules of CreateTexture, with one edge length standing for both width and height.
GfxResult GfxDeviceGL::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, GfxFormat format,
                                         GfxPool pool, GfxCubeTexture** out)
{
    *out = nullptr;
    if (edge == 0 || GfxFormatUnitBytes(format) == 0)
        return GFX_E_INVALIDCALL;
    if ((usage & GFX_USAGE_RENDERTARGET) && GfxIsCompressed(format))
        return GFX_E_INVALIDCALL;
    levels = GfxClampLevels(edge, edge, levels);
    *out = GfxGLCreateCubeTexture(m_shared, edge, levels, usage, format, pool);
    return *out ? GFX_OK : GFX_E_NOTAVAILABLE;
}

GfxResult GfxDeviceGL::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                          GfxVertexBuffer** out)
{
    *out = nullptr;
    if (length == 0)
        return GFX_E_INVALIDCALL;
    const GfxBufferDesc desc = GfxMakeBufferDesc(length, usage, pool, GFX_FMT_UNKNOWN, fvf);
    *out = GfxGLCreateVertexBuffer(m_shared, desc);
    return GFX_OK;
}

GfxResult GfxDeviceGL::CreateIndexBuffer(uint32_t length, uint32_t usage, GfxFormat format, GfxPool pool,
                                         GfxIndexBuffer** out)
{
    *out = nullptr;
    // An index buffer has to state its index size, since DrawIndexedPrimitive takes the width of
    // the indices from the buffer's format.
    if (length == 0 || (format != GFX_FMT_INDEX16 && format != GFX_FMT_INDEX32))
        return GFX_E_INVALIDCALL;
    const GfxBufferDesc desc = GfxMakeBufferDesc(length, usage, pool, format, 0);
    *out = GfxGLCreateIndexBuffer(m_shared, desc);
    return GFX_OK;
}

// The elements are copied, so the caller's array may go away after the call. A list that
// GfxCopyDeclaration refuses makes no object.
GfxResult GfxDeviceGL::CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out)
{
    *out = nullptr;
    if (!elements)
        return GFX_E_INVALIDCALL;
    std::vector<GfxVertexElement> copy;
    if (!GfxCopyDeclaration(elements, copy))
        return GFX_E_INVALIDCALL;
    *out = new GfxGLDeclaration(std::move(copy));
    return GFX_OK;
}

GfxResult GfxDeviceGL::CreateRenderTarget(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** out)
{
    *out = nullptr;
    if (width == 0 || height == 0 || GfxFormatUnitBytes(format) == 0 || GfxIsCompressed(format))
        return GFX_E_INVALIDCALL;
    *out = GfxGLCreateSurface(m_shared, width, height, format, GFX_USAGE_RENDERTARGET);
    return *out ? GFX_OK : GFX_E_NOTAVAILABLE;
}

GfxResult GfxDeviceGL::CreateDepthStencilSurface(uint32_t width, uint32_t height, GfxFormat format,
                                                 GfxSurface** out)
{
    *out = nullptr;
    // Asks the GL format table whether this is a depth format, so colour formats are refused even
    // when they have a valid size.
    if (width == 0 || height == 0 || !GfxGLFormatOf(format, false).depth)
        return GFX_E_INVALIDCALL;
    *out = GfxGLCreateSurface(m_shared, width, height, format, GFX_USAGE_DEPTHSTENCIL);
    return *out ? GFX_OK : GFX_E_NOTAVAILABLE;
}

// The description is checked before the loss test, so a bad one gets its own error and text even
// on a lost device. The effect receives this device, and the unnamed flags argument is ignored.
GfxResult GfxDeviceGL::CreateEffect(const GfxEffectDesc& desc, uint32_t, GfxEffect** out, std::string* errors)
{
    const GfxResult checked = GfxCheckEffectForDevice(desc, out, errors);
    if (GfxFailed(checked))
        return checked;
    if (m_lost)
        return GFX_E_DEVICELOST;
    *out = new GfxEffectGL(this, desc);
    return GFX_OK;
}

// ---- the frame --------------------------------------------------------------------------

GfxResult GfxDeviceGL::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    if (m_lost)
        return GFX_E_DEVICELOST;
    // glClear works on whatever framebuffer is bound for drawing, so a pending target change has
    // to be carried out first.
    ApplyTargets();
    GLbitfield mask = 0;
    if (flags & GFX_CLEAR_TARGET) {
        float rgba[4];
        GfxGLColour(color, rgba);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        // glClear obeys the write masks, so a mask left by an earlier draw would keep channels
        // from being cleared. The depth and stencil masks below are opened for the same reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // Asking to clear depth or stencil that the current surfaces lack is not an error; that part
    // of the request is left out.
    if ((flags & GFX_CLEAR_ZBUFFER) && m_depthTarget) {
        glClearDepth(std::clamp(static_cast<double>(z), 0.0, 1.0));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & GFX_CLEAR_STENCIL) && m_depthTarget && m_depthTarget->Format().stencil) {
        // Only the low eight bits count, so a value of 0x1FF clears to 0xFF.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // A clear covers the viewport only.
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores glViewport, so the scissor box has to do the limiting. It takes the viewport
    // as cached, whether or not UpdateClipFix has sent it yet.
    glScissor(static_cast<GLint>(m_viewport.x), static_cast<GLint>(m_viewport.y),
              static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
    if (mask)
        glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    // The masks and the scissor were changed behind the cache. Marking these groups makes the next
    // draw restore the values set through SetRenderState and SetScissorRect.
    m_dirtyGroups |= kGroupColourMask | kGroupDepth | kGroupStencil | kGroupScissor;
    return GFX_OK;
}

// Scenes do not nest: a second call before EndScene is refused. PrepareDraw relies on this flag to
// turn away draws outside a scene.
GfxResult GfxDeviceGL::BeginScene()
{
    if (m_inScene)
        return GFX_E_INVALIDCALL;
    m_inScene = true;
    return GFX_OK;
}

GfxResult GfxDeviceGL::EndScene()
{
    if (!m_inScene)
        return GFX_E_INVALIDCALL;
    m_inScene = false;
    return GFX_OK;
}

GfxResult GfxDeviceGL::Present()
{
    // Errors left by the frame's calls are examined here, so a loss during drawing is noticed
    // before the picture is copied.
    if (!CheckDriver())
        return GFX_E_DEVICELOST;
    GfxGLContext& context = *m_shared->context;
    // A headless context has no window to copy to and goes straight to the swap.
    if (!context.IsHeadless()) {
        uint32_t width = 0, height = 0;
        context.GetDrawableSize(width, height);
        // The surface is read through its own framebuffer, because m_framebuffer may by now hold
        // another render target.
        const GfxSurfaceDesc desc = m_backBuffer->GetDesc();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_shared->readFramebuffer);
        m_backBuffer->Attach(GL_READ_FRAMEBUFFER);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The back buffer's row 0 is the top of the picture; the window's is the bottom.
        const bool same = width == desc.width && height == desc.height;
        // A blit is scissored too: a clip left on by the frame's last clipped draw would copy
        // only that rectangle and leave the rest of the window showing older frames.
        glDisable(GL_SCISSOR_TEST);
        m_dirtyGroups |= kGroupScissor;
        // The target's vertical corners are swapped to flip the picture: with a window 600 high,
        // source row 0 lands at y = 600, the top edge. When window and back buffer differ in size
        // the copy stretches, and linear filtering smooths it.
        glBlitFramebuffer(0, 0, static_cast<GLint>(desc.width), static_cast<GLint>(desc.height), 0,
                          static_cast<GLint>(height), static_cast<GLint>(width), 0, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
        // Framebuffer 0 is now bound for drawing. Without this mark the next draw would go to the
        // window instead of the render target.
        m_targetsDirty = true;
    }
    std::string error;
    if (!context.Swap(error)) {
        ReportLost(error);
        return GFX_E_DEVICELOST;
    }
    // Returns to the device's own framebuffer at once, so the next frame starts with its targets
    // bound.
    ApplyTargets();
    return CheckDriver() ? GFX_OK : GFX_E_DEVICELOST;
}

// An empty viewport is refused because UpdateClipFix divides by both sizes. Nothing reaches GL
// until the next draw.
GfxResult GfxDeviceGL::SetViewport(const GfxViewport& viewport)
{
    if (viewport.width == 0 || viewport.height == 0)
        return GFX_E_INVALIDCALL;
    m_viewport = viewport;
    m_viewportDirty = true;
    return GFX_OK;
}

GfxResult GfxDeviceGL::GetViewport(GfxViewport& out) const
{
    out = m_viewport;
    return GFX_OK;
}

GfxResult GfxDeviceGL::SetTransform(GfxTransformState state, const GfxMatrix& matrix)
{
    // Checked before indexing, as a larger value would write outside m_transforms.
    if (state >= GFX_TS_COUNT)
        return GFX_E_INVALIDCALL;
    m_transforms[state] = matrix;
    return GFX_OK;
}

GfxResult GfxDeviceGL::GetTransform(GfxTransformState state, GfxMatrix& out) const
{
    if (state >= GFX_TS_COUNT)
        return GFX_E_INVALIDCALL;
    out = m_transforms[state];
    return GFX_OK;
}

// An empty rectangle, with right equal to left, is allowed; a reversed one would give glScissor a
// negative size, which is a GL error.
GfxResult GfxDeviceGL::SetScissorRect(const GfxRect& rect)
{
    if (rect.right < rect.left || rect.bottom < rect.top)
        return GFX_E_INVALIDCALL;
    m_scissor = rect;
    m_dirtyGroups |= kGroupScissor;
    return GFX_OK;
}

GfxResult GfxDeviceGL::GetScissorRect(GfxRect& out) const
{
    out = m_scissor;
    return GFX_OK;
}

// ---- state ------------------------------------------------------------------------------

GfxResult GfxDeviceGL::SetRenderState(GfxRenderState state, uint32_t value)
{
    if (state >= kGfxRenderStateLimit)
        return GFX_E_INVALIDCALL;
    // An unchanged value marks nothing, so code that sets the same states before each draw costs
    // no GL calls.
    if (m_renderStates[state] != value) {
        m_renderStates[state] = value;
        m_dirtyGroups |= GroupOf(state);
    }
    return GFX_OK;
}

// Needs no dirty mark: ChooseProgram reads the stage states anew for each draw that uses a
// built-in program, and PrepareDraw compares the stage constants with those last sent.
GfxResult GfxDeviceGL::SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value)
{
    if (stage >= kGfxTextureStageCount || state >= kGfxTextureStageStateLimit)
        return GFX_E_INVALIDCALL;
    m_stageStates[stage][state] = value;
    return GFX_OK;
}

GfxResult GfxDeviceGL::SetSamplerState(uint32_t sampler, GfxSamplerState state, uint32_t value)
{
    if (sampler >= kGfxSamplerCount || state >= kGfxSamplerStateLimit)
        return GFX_E_INVALIDCALL;
    // One bit stands for one sampler, so changing sampler 3 sets bit 3 and ApplySamplers rewrites
    // that sampler alone.
    if (m_samplerStates[sampler][state] != value) {
        m_samplerStates[sampler][state] = value;
        m_dirtySamplers |= 1u << sampler;
    }
    return GFX_OK;
}

// Keeps two pointers per unit: the texture the device holds on to, and the GL object behind it
// that ApplyTextures binds and ChooseProgram inspects. A texture with no GL object is refused
// before either one changes.
GfxResult GfxDeviceGL::SetTexture(uint32_t stage, GfxBaseTexture* texture)
{
    if (stage >= kGfxSamplerCount)
        return GFX_E_INVALIDCALL;
    const GfxGLTextureObject* object = texture ? GfxGLTextureObjectOf(texture) : nullptr;
    if (texture && !object)
        return GFX_E_INVALIDCALL;
    GfxRebind(m_textures[stage], texture);
    // Compares the GL object, so setting the same texture again causes no new binding.
    if (m_boundTextures[stage] != object) {
        m_boundTextures[stage] = object;
        m_dirtyTextures |= 1u << stage;
    }
    return GFX_OK;
}

GfxResult GfxDeviceGL::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    if (stream >= kGfxStreamCount)
        return GFX_E_INVALIDCALL;
    BoundStream& s = m_streams[stream];
    // Vertex attribute pointers contain buffer, offset and stride together, so a change in one of
    // them means setting the pointers again.
    if (s.buffer != buffer || s.offset != offset || s.stride != stride)
        m_inputDirty = true;
    GfxRebind(s.buffer, buffer);
    s.offset = offset;
    s.stride = stride;
    return GFX_OK;
}

// Sends nothing to GL, because DrawIndexedPrimitive binds the index buffer itself at each draw.
GfxResult GfxDeviceGL::SetIndices(GfxIndexBuffer* buffer)
{
    GfxRebind(m_indices, buffer);
    return GFX_OK;
}

// Turns a packed vertex format into the same element list that a declaration uses, so
// ApplyVertexInput has a single path. A format that cannot be turned into elements leaves the old
// one in place. Zero is allowed and gives an empty list.
GfxResult GfxDeviceGL::SetFVF(uint32_t fvf)
{
    std::vector<GfxVertexElement> elements;
    uint32_t stride = 0;
    if (fvf && !GfxElementsFromFvf(fvf, elements, stride))
        return GFX_E_INVALIDCALL;
    m_fvf = fvf;
    m_fvfElements = std::move(elements);
    // Dropping the declaration is what puts the new format into effect, since ApplyVertexInput
    // prefers a declaration while there is one.
    GfxRelease(m_declaration);
    m_inputDirty = true;
    return GFX_OK;
}

// Null is accepted and returns the device to the elements of the last SetFVF.
GfxResult GfxDeviceGL::SetVertexDeclaration(GfxVertexDeclaration* declaration)
{
    // ApplyVertexInput later uses an unchecked cast to this class, so the type has to be tested
    // here.
    if (declaration && !dynamic_cast<GfxGLDeclaration*>(declaration))
        return GFX_E_INVALIDCALL;
    GfxRebind(m_declaration, declaration);
    m_inputDirty = true;
    return GFX_OK;
}

// The surface comes with an added reference that the caller has to release. An index other than 0
// gives null.
GfxResult GfxDeviceGL::GetRenderTarget(uint32_t index, GfxSurface** out)
{
    *out = index == 0 ? m_renderTarget : nullptr;
    if (!*out)
        return GFX_E_NOTAVAILABLE;
    (*out)->AddRef();
    return GFX_OK;
}

GfxResult GfxDeviceGL::SetRenderTarget(uint32_t index, GfxSurface* surface)
{
    GfxGLSurface* target = AsGL(surface);
    // Only target 0 exists here, and it is never left empty.
    if (index != 0 || !target || !(target->GetDesc().usage & GFX_USAGE_RENDERTARGET))
        return GFX_E_INVALIDCALL;
    GfxRebind(m_renderTarget, target);
    m_targetsDirty = true;
    // A new target resets the viewport and the scissor to its full size, so a caller wanting
    // smaller ones has to set them after this call.
    const GfxSurfaceDesc desc = target->GetDesc();
    m_viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
    m_viewportDirty = true;
    m_scissor = {0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
    m_dirtyGroups |= kGroupScissor;
    return GFX_OK;
}

// Like GetRenderTarget, adds a reference for the caller; without a depth surface the answer is
// null and GFX_E_NOTAVAILABLE.
GfxResult GfxDeviceGL::GetDepthStencilSurface(GfxSurface** out)
{
    *out = m_depthTarget;
    if (!*out)
        return GFX_E_NOTAVAILABLE;
    (*out)->AddRef();
    return GFX_OK;
}

// Null is allowed and detaches the depth surface, while a surface without a depth format is
// refused.
GfxResult GfxDeviceGL::SetDepthStencilSurface(GfxSurface* surface)
{
    GfxGLSurface* depth = AsGL(surface);
    if (surface && (!depth || !depth->Format().depth))
        return GFX_E_INVALIDCALL;
    GfxRebind(m_depthTarget, depth);
    m_targetsDirty = true;
    m_dirtyGroups |= kGroupDepth;  // depth testing follows whether there is a depth surface
    return GFX_OK;
}

// ---- applying the state cache -----------------------------------------------------------

void GfxDeviceGL::ApplyTargets()
{
    // StretchRect, Present and the target setters mark the targets dirty, so in the common case
    // this returns without touching GL.
    if (!m_targetsDirty || m_lost)
        return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    m_renderTarget->Attach(GL_DRAW_FRAMEBUFFER);
    // A framebuffer keeps its attachments until they are replaced. With no depth surface, the
    // former one has to be detached explicitly or it would still be tested and written.
    if (m_depthTarget)
        m_depthTarget->Attach(GL_DRAW_FRAMEBUFFER);
    else
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    m_targetsDirty = false;
    // Makes the next UpdateClipFix send the viewport again along with the new target.
    m_viewportDirty = true;
}

// Sends the viewport and works out four numbers that PrepareDraw passes to the program: two
// offsets for x and y, then a scale and an offset for depth.
void GfxDeviceGL::UpdateClipFix()
{
    if (!m_viewportDirty)
        return;
    glViewport(static_cast<GLint>(m_viewport.x), static_cast<GLint>(m_viewport.y),
               static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
    glDepthRange(m_viewport.minZ, m_viewport.maxZ);
    // Clip space is 2 units wide, so 1 / width is half a pixel: at 800 pixels a pixel measures
    // 0.0025 and this value is 0.00125.
    m_clipFix[0] = 1.0f / static_cast<float>(m_viewport.width);
    m_clipFix[1] = 1.0f / static_cast<float>(m_viewport.height);
    // Without clip control, GL expects depth from -1 to 1. The pair 2 and -1 maps the engine's
    // range onto it: 0 becomes -1, 0.5 becomes 0 and 1 stays 1. With clip control the pair 1 and 0
    // changes nothing.
    m_clipFix[2] = m_shared->clipControl ? 1.0f : 2.0f;
    m_clipFix[3] = m_shared->clipControl ? 0.0f : -1.0f;
    m_viewportDirty = false;
}

// Sends the groups marked dirty, each as a whole, because calls such as glBlendFuncSeparate take
// several states at once. The factors and functions are sent even while their feature is disabled,
// so enabling it later finds them current.
void GfxDeviceGL::ApplyRenderStates()
{
    const uint32_t dirty = m_dirtyGroups;
    if (!dirty)
        return;
    const auto& rs = m_renderStates;
    if (dirty & kGroupBlend) {
        if (rs[GFX_RS_ALPHABLENDENABLE])
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        // Unless separate alpha blending is on, alpha takes the colour factors and operation, and
        // the separate alpha states wait in the cache unused.
        const bool separate = rs[kRsSeparateAlphaBlendEnable] != 0;
        glBlendFuncSeparate(GfxGLBlendFactor(rs[GFX_RS_SRCBLEND]), GfxGLBlendFactor(rs[GFX_RS_DESTBLEND]),
                            GfxGLBlendFactor(separate ? rs[kRsSrcBlendAlpha] : rs[GFX_RS_SRCBLEND]),
                            GfxGLBlendFactor(separate ? rs[kRsDestBlendAlpha] : rs[GFX_RS_DESTBLEND]));
        glBlendEquationSeparate(GfxGLBlendOp(rs[GFX_RS_BLENDOP]),
                                GfxGLBlendOp(separate ? rs[kRsBlendOpAlpha] : rs[GFX_RS_BLENDOP]));
        float factor[4];
        GfxGLColour(rs[kRsBlendFactor], factor);
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    }
    if (dirty & kGroupDepth) {
        // Without depth testing GL writes no depth either, as the engine expects.
        if (rs[GFX_RS_ZENABLE] && m_depthTarget)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthMask(rs[GFX_RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        glDepthFunc(GfxGLCompare(rs[GFX_RS_ZFUNC]));
    }
    // With culling off, the default case leaves glCullFace as it was, which has no effect until a
    // later case enables culling and sets it again.
    if (dirty & kGroupCull) {
        // Culling counter-clockwise faces culls GL's back faces (see glFrontFace in Start).
        switch (rs[GFX_RS_CULLMODE]) {
        case GFX_CULL_CW:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        case GFX_CULL_CCW:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        default: glDisable(GL_CULL_FACE); break;
        }
    }
    if (dirty & kGroupFill)
        glPolygonMode(GL_FRONT_AND_BACK, GfxGLPolygonMode(rs[GFX_RS_FILLMODE]));
    if (dirty & kGroupStencil) {
        if (rs[GFX_RS_STENCILENABLE])
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        // The reference and the read mask belong to the comparison; the write mask is sent apart,
        // through glStencilMask below.
        glStencilFunc(GfxGLCompare(rs[GFX_RS_STENCILFUNC]), static_cast<GLint>(rs[GFX_RS_STENCILREF]),
                      rs[GFX_RS_STENCILMASK]);
        glStencilOp(GfxGLStencilOp(rs[GFX_RS_STENCILFAIL]), GfxGLStencilOp(rs[GFX_RS_STENCILZFAIL]),
                    GfxGLStencilOp(rs[GFX_RS_STENCILPASS]));
        glStencilMask(rs[GFX_RS_STENCILWRITEMASK]);
    }
    if (dirty & kGroupColourMask) {
        const uint32_t mask = rs[GFX_RS_COLORWRITEENABLE];
        // Bits 0 to 3 are red, green, blue and alpha: a value of 7 writes the colour and leaves
        // the target's alpha alone.
        glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    }
    if (dirty & kGroupDepthBias) {
        const float bias = AsFloat(rs[GFX_RS_DEPTHBIAS]), slope = AsFloat(rs[kRsSlopeScaleDepthBias]);
        // Both states hold float bits. The offset is switched off when both are zero, which is
        // also the default.
        if (bias != 0.0f || slope != 0.0f) {
            // The engine's bias is in depth units; GL's in steps of a 24-bit depth buffer.
            glEnable(GL_POLYGON_OFFSET_FILL);
            // 16777216 is 2 to the power 24, so a bias of 0.00001 becomes about 168 steps.
            glPolygonOffset(slope, bias * 16777216.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    // GL rejects a size of zero or less, so sizes below one pixel are raised to 1.
    if (dirty & kGroupPoint)
        glPointSize(std::max(1.0f, AsFloat(rs[GFX_RS_POINTSIZE])));
    if (dirty & kGroupScissor) {
        // Target rows run top-down here, as the viewport's do.
        if (rs[GFX_RS_SCISSORTESTENABLE]) {
            glEnable(GL_SCISSOR_TEST);
            // glScissor takes a corner and a size: the rectangle 10, 20, 110, 70 becomes a box of
            // 100 by 50 at 10, 20.
            glScissor(m_scissor.left, m_scissor.top, m_scissor.right - m_scissor.left, m_scissor.bottom - m_scissor.top);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    m_dirtyGroups = 0;
}

// Rewrites the parameters of the sampler objects whose states changed. The objects stay bound to
// their units from Start, so no binding is needed here.
void GfxDeviceGL::ApplySamplers()
{
    // Visits the set bits from the lowest up, as bits &= bits - 1 clears the lowest one: binary
    // 1010 handles sampler 1, then sampler 3. The mask drops the surplus bits that
    // SetDefaultStates sets, and the loop condition keeps zero away from __builtin_ctz, whose
    // result for zero is undefined.
    for (uint32_t bits = m_dirtySamplers & ((1u << kGfxSamplerCount) - 1); bits; bits &= bits - 1) {
        const int i = __builtin_ctz(bits);
        const auto& s = m_samplerStates[i];
        const GLuint sampler = m_samplers[i];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(GfxGLAddress(s[GFX_SAMP_ADDRESSU])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(GfxGLAddress(s[GFX_SAMP_ADDRESSV])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(GfxGLAddress(s[GFX_SAMP_ADDRESSW])));
        float border[4];
        GfxGLColour(s[GFX_SAMP_BORDERCOLOR], border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GfxGLMagFilter(s[GFX_SAMP_MAGFILTER])));
        // GL has one setting for minifying and for choosing between mip levels, so two engine
        // states are combined into it.
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            static_cast<GLint>(GfxGLMinFilter(s[GFX_SAMP_MINFILTER], s[GFX_SAMP_MIPFILTER])));
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, AsFloat(s[GFX_SAMP_MIPMAPLODBIAS]));
        // The most detailed level the sampler may use.
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(s[GFX_SAMP_MAXMIPLEVEL]));
        // Setting this parameter on a driver without the extension would be a GL error.
        if (m_shared->anisotropy) {
            const bool anisotropic = s[GFX_SAMP_MINFILTER] == GFX_TEXF_ANISOTROPIC ||
                                     s[GFX_SAMP_MAGFILTER] == GFX_TEXF_ANISOTROPIC;
            // Asking for anisotropic filtering in either direction turns it on. Otherwise the
            // value is put back to 1, which clears a higher one left from before; GL refuses
            // values below 1.
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                anisotropic ? static_cast<float>(std::max(1u, s[GFX_SAMP_MAXANISOTROPY])) : 1.0f);
        }
    }
    m_dirtySamplers = 0;
}

// Binds the textures whose units changed, walking the dirty bits as ApplySamplers does.
// m_boundTargets remembers which kind of target was last used on each unit.
void GfxDeviceGL::ApplyTextures()
{
    for (uint32_t bits = m_dirtyTextures & ((1u << kGfxSamplerCount) - 1); bits; bits &= bits - 1) {
        const int i = __builtin_ctz(bits);
        const GfxGLTextureObject* object = m_boundTextures[i];
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        // A unit has separate binding points for 2D and cube textures. When the kind changes or
        // the texture is removed, the old point is emptied, or the former texture would stay bound
        // beside the new one.
        if (m_boundTargets[i] && (!object || object->Target() != m_boundTargets[i]))
            glBindTexture(m_boundTargets[i], 0);
        if (object)
            glBindTexture(object->Target(), object->Name());
        m_boundTargets[i] = object ? object->Target() : 0;
    }
    m_dirtyTextures = 0;
}

// Answers the program set through SetProgram or, without one, a built-in program matching the
// current stage, alpha test and vertex input states. Built-in programs are made on first need and
// kept under their key. Null means that the draw has to be skipped, because making the program
// failed or was put off.
GfxGLProgram* GfxDeviceGL::ChooseProgram()
{
    // Cleared first so that PrepareDraw sends the built-in uniforms only when a built-in program
    // is chosen.
    m_fixed = nullptr;
    if (m_program)
        return m_program;
    GfxGLFixedKey key;
    for (int i = 0; i < kGfxTextureStageCount; ++i) {
        const auto& s = m_stageStates[i];
        // The first disabled stage ends the chain, even if later stages hold other operations, and
        // stageCount is then the number of stages before it.
        if (s[GFX_TSS_COLOROP] == GFX_TOP_DISABLE)
            break;
        GfxGLFixedStage& stage = key.stages[i];
        stage.colorOp = static_cast<uint8_t>(s[GFX_TSS_COLOROP]);
        stage.colorArg1 = static_cast<uint8_t>(s[GFX_TSS_COLORARG1]);
        stage.colorArg2 = static_cast<uint8_t>(s[GFX_TSS_COLORARG2]);
        stage.alphaOp = static_cast<uint8_t>(s[GFX_TSS_ALPHAOP]);
        stage.alphaArg1 = static_cast<uint8_t>(s[GFX_TSS_ALPHAARG1]);
        stage.alphaArg2 = static_cast<uint8_t>(s[GFX_TSS_ALPHAARG2]);
        // Keeps the low three bits, a coordinate set from 0 to 7, and drops what a caller may have
        // stored above them: 0x20001 gives 1.
        stage.texCoordIndex = static_cast<uint8_t>(s[GFX_TSS_TEXCOORDINDEX] & 7);
        const GfxGLTextureObject* texture = m_boundTextures[i];
        // The kind of texture is part of the key because GLSL uses different sampler types for 2D
        // and cube textures. Swapping one for the other on a unit therefore selects another
        // program.
        stage.textureKind = !texture                                  ? GFX_GL_TEXTURE_NONE
                            : texture->Target() == GL_TEXTURE_CUBE_MAP ? GFX_GL_TEXTURE_CUBE
                                                                       : GFX_GL_TEXTURE_2D;
        key.stageCount = static_cast<uint8_t>(i + 1);
    }
    // Set by ApplyVertexInput, which is why PrepareDraw runs that first.
    key.positionT = m_positionT ? 1 : 0;
    const uint32_t alphaFunc = m_renderStates[GFX_RS_ALPHAFUNC];
    // 0 stands for no alpha test. A test that lets everything pass is folded into it, so both
    // cases share one program. The cap at 8 keeps a larger stored value from being cut down to an
    // unrelated one by the cast to a byte.
    key.alphaFunc = m_renderStates[GFX_RS_ALPHATESTENABLE] && alphaFunc != GFX_CMP_ALWAYS
                        ? static_cast<uint8_t>(std::min(alphaFunc, 8u))
                        : 0;

    auto found = m_fixedPrograms.find(key);
    if (found == m_fixedPrograms.end()) {
        // Returns before anything is stored, so a later draw with the same key tries again.
        if (PutsOffInSlice())
            return nullptr;
        FixedProgram fixed;
        auto program = std::make_unique<GfxGLProgram>();
        std::string error;
        if (program->Build(GfxGLFixedVertexSource(key), GfxGLFixedFragmentSource(key), error)) {
            program->MarkDrawn();
            fixed.program = std::move(program);
            const GLuint name = fixed.program->Name();
            // glUniform1i acts on the program in use, so the new one is made current, and
            // m_boundProgram is updated so that PrepareDraw knows.
            glUseProgram(name);
            m_boundProgram = name;
            for (int i = 0; i < key.stageCount; ++i) {
                // Sampler i reads texture unit i, the unit ApplyTextures binds stage i to. The
                // assignment is stored in the program and is needed once.
                const std::string sampler = "gfx_Sampler" + std::to_string(i);
                glUniform1i(fixed.program->Uniform(sampler.c_str()), i);
            }
            fixed.viewport = fixed.program->Uniform("gfx_Viewport");
            fixed.textureFactor = fixed.program->Uniform("gfx_TextureFactor");
            fixed.constants = fixed.program->Uniform("gfx_StageConstant");
            fixed.alphaRef = fixed.program->Uniform("gfx_AlphaRef");
        } else {
            const std::string text = "A built-in drawing program failed to build: " + error;
            os::GetMessageSink().Show(text.c_str(), os::MB_OK | os::MB_ICONEXCLAMATION);
        }
        // A failed build is stored too, with no program in it. Later draws with this key then get
        // null without building again or showing the message again.
        found = m_fixedPrograms.emplace(key, std::move(fixed)).first;
    }
    m_fixed = &found->second;
    return m_fixed->program.get();
}

// Points the vertex attributes at the streams according to the declaration, or to the elements of
// SetFVF when there is none. 'stream0', used by the draws from memory, replaces stream 0 for this
// draw alone.
bool GfxDeviceGL::ApplyVertexInput(const StreamOverride* stream0)
{
    if (!m_inputDirty && !stream0 && !m_lastInputOverridden)
        return true;
    const std::vector<GfxVertexElement>& elements =
        m_declaration ? static_cast<GfxGLDeclaration*>(m_declaration)->Elements() : m_fvfElements;
    uint32_t enabled = 0;
    bool positionT = false;
    // A value no real buffer is expected to have, so the first element binds its buffer.
    GLuint boundBuffer = ~0u;
    for (const GfxVertexElement& element : elements) {
        if (element.stream == 0xFF)
            break;
        const int slot = GfxGLAttributeSlot(element.usage, element.usageIndex);
        GLint size;
        GLenum type;
        GLboolean normalized;
        // An element with no slot, an unknown stream or an unsupported type is passed over, and
        // the rest of the layout still applies.
        if (slot < 0 || element.stream >= kGfxStreamCount ||
            !AttributeFormat(element.type, size, type, normalized))
            continue;
        GLuint buffer;
        uint32_t offset, stride;
        if (element.stream == 0 && stream0) {
            buffer = stream0->buffer;
            offset = stream0->offset;
            stride = stream0->stride;
        } else {
            const BoundStream& s = m_streams[element.stream];
            buffer = GfxGLBufferName(s.buffer);
            offset = s.offset;
            stride = s.stride;
        }
        // An element whose stream has no buffer stays disabled, so the shader reads the constant
        // value Start gave the slot.
        if (!buffer)
            continue;
        // glVertexAttribPointer records the buffer bound at the time of the call, so it has to be
        // bound first. Elements of one stream usually follow one another and share a single
        // binding.
        if (buffer != boundBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            boundBuffer = buffer;
        }
        // With a buffer bound, the pointer argument is a byte offset into it: a stream offset of
        // 64 and an element offset of 12 give 76.
        glVertexAttribPointer(static_cast<GLuint>(slot), size, type, normalized, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + element.offset)));
        enabled |= 1u << slot;
        if (element.usage == GFX_DECLUSAGE_POSITIONT)
            positionT = true;
    }
    // Slots that this layout does not feed have to be switched off, or they would go on reading
    // the buffer of an earlier layout.
    for (GLuint slot = 0; slot < kGfxGLSlotCount; ++slot) {
        if (enabled & (1u << slot))
            glEnableVertexAttribArray(slot);
        else
            glDisableVertexAttribArray(slot);
    }
    // Remembered for ChooseProgram, which uses another built-in program for vertices with this
    // kind of position.
    m_positionT = positionT;
    m_inputDirty = false;
    // After a draw from memory the attributes point into the stream buffer. This flag makes the
    // next ordinary draw set them again, although no stream was changed through SetStreamSource.
    m_lastInputOverridden = stream0 != nullptr;
    // Slot 0 is the position, and nothing can be drawn without it.
    return (enabled & 1u) != 0;
}

// Brings GL in line with the caches and makes the right program current with its uniforms. False
// means that nothing may be drawn, which the draw methods report as GFX_E_INVALIDCALL. The targets
// come before the viewport because ApplyTargets marks the viewport dirty.
bool GfxDeviceGL::PrepareDraw(const StreamOverride* stream0)
{
    if (m_lost || !m_inScene)
        return false;
    ApplyTargets();
    UpdateClipFix();
    ApplyRenderStates();
    ApplySamplers();
    ApplyTextures();
    if (!ApplyVertexInput(stream0))
        return false;  // nothing feeds the position
    // While this is set, draws are dropped, though the state above has been sent and its dirty
    // marks cleared. SetProgram and EndPreparationSlice clear it.
    if (m_passPutOff)
        return false;
    // Has to come after ApplyVertexInput, whose m_positionT goes into the key.
    GfxGLProgram* program = ChooseProgram();
    if (!program)
        return false;
    // The first draw with a program can cost as much as building it, so it counts against the
    // preparation slice. Programs made by ChooseProgram and CreateProgram arrive already marked.
    if (!program->WasDrawn()) {
        if (PutsOffInSlice())
            return false;
        program->MarkDrawn();
    }
    if (m_boundProgram != program->Name()) {
        glUseProgram(program->Name());
        m_boundProgram = program->Name();
    }
    program->SetClipFix(m_clipFix);
    // Uniform values belong to the program and survive a switch to another one. The last values
    // sent are therefore kept per built-in program, and only differences are sent again.
    if (FixedProgram* fixed = m_fixed) {
        const float viewport[4] = {static_cast<float>(m_viewport.x), static_cast<float>(m_viewport.y),
                                   static_cast<float>(m_viewport.width), static_cast<float>(m_viewport.height)};
        if (std::memcmp(viewport, fixed->lastViewport, sizeof(viewport)) != 0) {
            std::memcpy(fixed->lastViewport, viewport, sizeof(viewport));
            glUniform4fv(fixed->viewport, 1, viewport);
        }
        const uint32_t factor = m_renderStates[GFX_RS_TEXTUREFACTOR];
        // constantsSet is false until the program's first draw. It forces the values out once, as
        // the remembered ones do not yet reflect what GL holds.
        if (factor != fixed->lastTextureFactor || !fixed->constantsSet) {
            float rgba[4];
            GfxGLColour(factor, rgba);
            glUniform4fv(fixed->textureFactor, 1, rgba);
            fixed->lastTextureFactor = factor;
        }
        // The reference is passed on a scale of 0 to 255 and not as a fraction; 0x1A0 is cut to
        // 0xA0 and sent as 160.0.
        const uint32_t alphaRef = m_renderStates[GFX_RS_ALPHAREF] & 0xFF;
        if (alphaRef != fixed->lastAlphaRef || !fixed->constantsSet) {
            glUniform1f(fixed->alphaRef, static_cast<float>(alphaRef));
            fixed->lastAlphaRef = alphaRef;
        }
        bool constantsChanged = !fixed->constantsSet;
        for (int i = 0; i < kGfxTextureStageCount; ++i)
            constantsChanged |= fixed->lastConstants[i] != m_stageStates[i][GFX_TSS_CONSTANT];
        // The location is negative when the program has no such uniform, and gathering the colours
        // would then be wasted. Otherwise the constants of all stages go in one array, four floats
        // to a stage.
        if (constantsChanged && fixed->constants >= 0) {
            float values[kGfxTextureStageCount * 4];
            for (int i = 0; i < kGfxTextureStageCount; ++i) {
                fixed->lastConstants[i] = m_stageStates[i][GFX_TSS_CONSTANT];
                GfxGLColour(fixed->lastConstants[i], values + i * 4);
            }
            glUniform4fv(fixed->constants, kGfxTextureStageCount, values);
        }
        fixed->constantsSet = true;
    }
    return true;
}

// ---- drawing ----------------------------------------------------------------------------

GfxResult GfxDeviceGL::DrawPrimitive(GfxPrimitiveType type, uint32_t firstVertex, uint32_t primitiveCount)
{
    if (m_lost)
        return GFX_E_DEVICELOST;
    // An unknown primitive kind gives 0 here and is refused below.
    const uint32_t count = VertexCount(type, primitiveCount);
    if (!m_inScene || count == 0)
        return GFX_E_INVALIDCALL;
    if (!PrepareDraw(nullptr))
        return GFX_E_INVALIDCALL;
    // The attribute pointers already contain the stream offset, so firstVertex counts from there.
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(firstVertex), static_cast<GLsizei>(count));
    ++m_draws;
    return GFX_OK;
}

// The two unnamed arguments describe the range of vertices used, which this GL call does not take.
// baseVertex is added by GL to each index after it is read.
GfxResult GfxDeviceGL::DrawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertex, uint32_t, uint32_t,
                                            uint32_t startIndex, uint32_t primitiveCount)
{
    if (m_lost)
        return GFX_E_DEVICELOST;
    const uint32_t count = VertexCount(type, primitiveCount);
    if (!m_inScene || !m_indices || count == 0)
        return GFX_E_INVALIDCALL;
    if (!PrepareDraw(nullptr))
        return GFX_E_INVALIDCALL;
    const bool wide = m_indices->GetDesc().format == GFX_FMT_INDEX32;
    // Bound at each draw, because DrawIndexedPrimitiveUP binds its own index buffer at the same
    // point.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GfxGLBufferName(m_indices));
    // The start is a byte offset: index 6 lies at byte 12 with 16-bit indices and at byte 24 with
    // 32-bit ones.
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(count),
                             wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * (wide ? 4 : 2)),
                             baseVertex);
    ++m_draws;
    return GFX_OK;
}

// Appends data to a stream buffer and gives back where it landed. 'head' is the first free byte
// and moves forward with each upload until the buffer is full. The caller passes at least one
// byte, as GL refuses to map an empty range. False means that the data did not arrive and must not
// be drawn.
bool GfxDeviceGL::StreamData(GLuint& buffer, GLsizeiptr& capacity, GLsizeiptr& head, GLenum target, const void* data,
                         size_t bytes, uint32_t align, uint32_t& offset)
{
    (void)target;
    const GLsizeiptr size = static_cast<GLsizeiptr>(bytes);
    // The copy target is used for the upload so that the vertex array's index buffer binding and
    // the GL_ARRAY_BUFFER binding stay as they are.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    // Rounds up to a multiple of 'align', which must not be 0: with 4, a head of 10 becomes 12 and
    // a head of 12 stays.
    head = (head + align - 1) / align * align;
    // With a capacity of 1,048,576 and the head at 1,000,000, an upload of 100,000 bytes does not
    // fit and starts over at 0 in fresh storage. An upload of 3,000,000 bytes raises the capacity
    // to that size, and it is not lowered again here.
    if (size > capacity || head + size > capacity) {
        // A full stream buffer is orphaned: draws still reading it keep their storage.
        capacity = std::max(capacity, std::max<GLsizeiptr>(kStreamBytes, size));
        glBufferData(GL_COPY_WRITE_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
        head = 0;
    }
    // The unsynchronized flag skips waiting for the GPU. That holds because bytes from 'head' on
    // have not been given to a draw since the storage was last replaced; moving 'head' back
    // without new storage would break it.
    void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, head, size,
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (!mapped) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        return false;
    }
    std::memcpy(mapped, data, bytes);
    // Unmapping can report that the contents were lost meanwhile, for instance when the display
    // mode changes. The result is passed on so the caller skips the draw.
    const bool intact = glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE;
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    offset = static_cast<uint32_t>(head);
    head += size;
    return intact;
}

// Draws from the caller's memory by copying the vertices to the stream buffer first, so the memory
// may be reused when the call returns. Stream 0 is left empty afterwards, and a caller has to set
// it again before an ordinary draw that reads it.
GfxResult GfxDeviceGL::DrawPrimitiveUP(GfxPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                       uint32_t stride)
{
    if (m_lost)
        return GFX_E_DEVICELOST;
    const uint32_t count = VertexCount(type, primitiveCount);
    if (!m_inScene || !vertices || stride == 0 || count == 0)
        return GFX_E_INVALIDCALL;
    // The reference has to go before the assignment below overwrites the pointer.
    GfxRelease(m_streams[0].buffer);
    m_streams[0] = {};
    StreamOverride stream{m_streamVertices, 0, stride};
    // Comes before PrepareDraw, because the attribute pointers need the offset that the upload
    // fills in.
    if (!StreamData(m_streamVertices, m_streamVertexCapacity, m_streamVertexHead, GL_ARRAY_BUFFER, vertices,
                static_cast<size_t>(count) * stride, 4, stream.offset))
        return GFX_E_FAIL;
    if (!PrepareDraw(&stream))
        return GFX_E_INVALIDCALL;
    // Starts at vertex 0, since the place of the data in the buffer is already part of the
    // attribute pointers.
    glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(count));
    ++m_draws;
    return GFX_OK;
}

GfxResult GfxDeviceGL::DrawIndexedPrimitiveUP(GfxPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t primitiveCount, const void* indices, GfxFormat indexFormat,
                                              const void* vertices, uint32_t stride)
{
    if (m_lost)
        return GFX_E_DEVICELOST;
    const uint32_t count = VertexCount(type, primitiveCount);
    if (!m_inScene || !vertices || !indices || stride == 0 || count == 0 || vertexCount == 0 ||
        (indexFormat != GFX_FMT_INDEX16 && indexFormat != GFX_FMT_INDEX32))
        return GFX_E_INVALIDCALL;
    GfxRelease(m_streams[0].buffer);
    m_streams[0] = {};
    // The index buffer is unset as well, so the next DrawIndexedPrimitive needs a new SetIndices.
    GfxRelease(m_indices);
    const bool wide = indexFormat == GFX_FMT_INDEX32;
    // The vertices up to the last one the indices may name, from the start of the data.
    StreamOverride stream{m_streamVertices, 0, stride};
    uint32_t indexOffset = 0;
    // Vertices below minIndex are copied too, so the indices can be used as they are, without a
    // base vertex: a minIndex of 10 with 20 vertices uploads 30. Vertices and indices go to
    // separate buffers, each with its own head.
    if (!StreamData(m_streamVertices, m_streamVertexCapacity, m_streamVertexHead, GL_ARRAY_BUFFER, vertices,
                static_cast<size_t>(minIndex + vertexCount) * stride, 4, stream.offset) ||
        !StreamData(m_streamIndices, m_streamIndexCapacity, m_streamIndexHead, GL_ELEMENT_ARRAY_BUFFER, indices,
                static_cast<size_t>(count) * (wide ? 4 : 2), 4, indexOffset))
        return GFX_E_FAIL;
    if (!PrepareDraw(&stream))
        return GFX_E_INVALIDCALL;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_streamIndices);
    glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset)));
    ++m_draws;
    return GFX_OK;
}

GfxResult GfxDeviceGL::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                                   const GfxRect* targetRect, uint32_t filter)
{
    if (m_lost)
        return GFX_E_DEVICELOST;
    GfxGLSurface* from = AsGL(source);
    GfxGLSurface* to = AsGL(target);
    // Copying a surface onto itself and reading a compressed one are refused before GL state is
    // touched.
    if (!from || !to || from == to || from->Format().compressed || !to->OnGpu())
        return GFX_E_INVALIDCALL;
    // Depth copies have to keep format and size: GL blits depth only between equal formats, and
    // the size check below rules out scaling. Mixing depth with colour is refused.
    const bool depth = to->Format().depth;
    if (depth != from->Format().depth || (depth && from->GetDesc().format != to->GetDesc().format))
        return GFX_E_INVALIDCALL;
    GfxRect in, out;
    if (!RectIn(sourceRect, from->GetDesc(), in) || !RectIn(targetRect, to->GetDesc(), out))
        return GFX_E_INVALIDCALL;
    if (depth && (in.right - in.left != out.right - out.left || in.bottom - in.top != out.bottom - out.top))
        return GFX_E_INVALIDCALL;
    // Borrows the two framebuffers for the copy. The earlier attachments are taken off first, so
    // that a colour surface from before does not stay beside a depth surface of another size.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_shared->readFramebuffer);
    // Present leaves the back buffer attached here, so it has to be taken off for a depth copy.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    from->Attach(GL_READ_FRAMEBUFFER);
    // With a depth source no colour is attached, and a read buffer naming the empty attachment
    // would make the framebuffer incomplete.
    glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    to->Attach(GL_DRAW_FRAMEBUFFER);
    // Rows count from the top in every surface, so the rectangles go over unchanged.
    const GLbitfield mask = depth ? (GL_DEPTH_BUFFER_BIT | (to->Format().stencil ? GL_STENCIL_BUFFER_BIT : 0))
                                  : GL_COLOR_BUFFER_BIT;
    // The filter counts for colour alone, because GL accepts only nearest filtering when depth or
    // stencil is copied.
    glBlitFramebuffer(in.left, in.top, in.right, in.bottom, out.left, out.top, out.right, out.bottom, mask,
                      !depth && filter == GFX_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    // Detached again so the framebuffers do not hold on to surfaces that their owners may release.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    // The device's drawing framebuffer was taken over, so the next draw has to attach the real
    // targets again.
    m_targetsDirty = true;
    return GFX_OK;
}

// ---- programs of effect passes ----------------------------------------------------------

GfxResult GfxDeviceGL::CreateProgram(const std::string& name, const std::string& vertexBody,
                                     const std::string& fragmentBody, GfxGLProgram** out)
{
    *out = nullptr;
    if (m_lost)
        return GFX_E_DEVICELOST;
    // Programs are kept by name alone: a second request under the same name gets the first
    // program, whatever bodies it passes. The device owns them until it is destroyed, so the
    // caller does not delete the result.
    auto found = m_namedPrograms.find(name);
    if (found == m_namedPrograms.end()) {
        // Nothing is stored in this case, so the same call can succeed in a later slice. The
        // distinct result tells it apart from a failed build.
        if (PutsOffInSlice())
            return GFX_E_NOTAVAILABLE;
        auto program = std::make_unique<GfxGLProgram>();
        std::string error;
        if (!program->Build(vertexBody, fragmentBody, error)) {
            const std::string text = "The program \"" + name + "\" failed to build: " + error;
            os::GetMessageSink().Show(text.c_str(), os::MB_OK | os::MB_ICONEXCLAMATION);
            program.reset();
        }
        // Its first draw, where the driver finishes it, belongs to its making.
        if (program)
            program->MarkDrawn();
        // A failed build is stored as null, so later requests answer GFX_E_INVALIDCALL without
        // another build or message.
        found = m_namedPrograms.emplace(name, std::move(program)).first;
        // Building made the new program current on the GL side only if it linked.
        m_boundProgram = 0;
    }
    *out = found->second.get();
    return *out ? GFX_OK : GFX_E_INVALIDCALL;
}

void GfxDeviceGL::SetProgram(GfxGLProgram* program)
{
    // Null returns the device to the built-in programs that ChooseProgram makes from the stage
    // states.
    m_program = program;
    m_passPutOff = false;
    // Current at once, so the caller can set its uniforms before drawing.
    if (program && !m_lost && m_boundProgram != program->Name()) {
        glUseProgram(program->Name());
        m_boundProgram = program->Name();
    }
}

// ---- the system -------------------------------------------------------------------------

namespace {

// Makes 'shared''s context current and reads what the driver offers; false with 'error' when
// it is below OpenGL 3.3 core.
bool StartContext(GfxGLShared& shared, std::unique_ptr<GfxGLContext> context, std::string& error)
{
    // 'error' keeps what the context's creation put there.
    if (!context)
        return false;
    // epoxy gives the version as ten times the major number plus the minor, so 33 is 3.3. The
    // second test turns away OpenGL ES, whose version numbers could pass the first.
    if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        error = std::string("OpenGL 3.3 core is needed; the driver offers ") + (version ? version : "none");
        return false;
    }
    shared.context = std::move(context);
    shared.s3tc = shared.options.compressedTextures && epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    // Clip control is part of OpenGL 4.5 and an extension before it; anisotropic filtering entered
    // the core with 4.6. The options can switch clip control off even where the driver has it.
    shared.clipControl = shared.options.clipControl &&
                         (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
    shared.anisotropy = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    return true;
}

// Owns the context, through GfxGLShared, and hands it to the devices it creates. The context is
// made either in Start or, when the window is known only to the device, in the first CreateDevice;
// later devices use the same one.
class GfxSystemGL final : public GfxSystem {
public:
    explicit GfxSystemGL(GfxGLOptions options) { m_options = std::move(options); }

    // The context when it comes with the system: headless, or for the window of the options.
    bool Start(std::string& error)
    {
        if (m_options.windowOf && !m_options.sdlWindow)
            return true;  // made with the device, for its window
        auto shared = MakeShared();
        std::string why;
        std::unique_ptr<GfxGLContext> context = m_options.sdlWindow
                                                    ? GfxGLContext::CreateForWindow(m_options.sdlWindow, why)
                                                    : GfxGLContext::CreateHeadless(why);
        if (!StartContext(*shared, std::move(context), why)) {
            error = why;
            return false;
        }
        Adopt(std::move(shared));
        return true;
    }

    uint32_t GetAdapterCount() const override { return 1; }
    std::string GetAdapterDescription(uint32_t adapter) const override
    {
        // Before a context exists there is no driver text to show, so the plain name stands in.
        return adapter == 0 ? (m_description.empty() ? std::string("OpenGL") : m_description) : std::string();
    }
    GfxResult GetDeviceCaps(uint32_t adapter, GfxDeviceType, GfxCaps& out) const override
    {
        out = {};
        if (adapter != 0)
            return GFX_E_INVALIDCALL;
        // Until a context has been adopted this reports the initial limit of m_maxTexture.
        GLCaps(m_maxTexture, out);
        return GFX_OK;
    }
    GfxResult CreateDevice(uint32_t adapter, GfxDeviceType, uint32_t, const GfxPresentParameters& parameters,
                           GfxDevice** out) override
    {
        *out = nullptr;
        if (adapter != 0)
            return GFX_E_INVALIDCALL;
        std::string error;
        std::shared_ptr<GfxGLShared> shared = m_shared;
        // Reached only when Start left the context to the device, which it does only if windowOf
        // is set, so windowOf can be called here without a test.
        if (!shared) {
            // The context of a device's window is made with the device.
            void* window = m_options.windowOf(parameters.deviceWindow);
            shared = MakeShared();
            std::unique_ptr<GfxGLContext> context = GfxGLContext::CreateForWindow(window, error);
            if (!StartContext(*shared, std::move(context), error))
                return Refuse(error, GFX_E_NOTAVAILABLE);
            // Passes a copy of the pointer, because 'shared' is still needed for the device below.
            Adopt(shared);
        }
        // Nothing here sets the flag back, so once the context is lost this system refuses further
        // devices.
        if (!shared->alive)
            return GFX_E_DEVICELOST;
        auto* device = new GfxDeviceGL(shared, parameters);
        if (!device->Start(error)) {
            // The device is reference-counted, so it is given up through Release, which also
            // covers what Start had already made.
            device->Release();
            return Refuse(error, GFX_E_NOTAVAILABLE);
        }
        *out = device;
        return GFX_OK;
    }
    bool GetDisplayMode(GfxDisplayMode& out) const override
    {
        SDL_DisplayMode mode;
        // Without a window, or when SDL cannot name the desktop's mode, a mode made from the
        // headless size is reported, so the answer is true either way.
        if ((!m_options.sdlWindow && !m_options.windowOf) || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
            out = {m_options.headlessWidth, m_options.headlessHeight, 32, 60};
            return true;
        }
        // A desktop of 24 colour bits is what the engine calls 32-bit colour.
        const uint32_t bits = SDL_BITSPERPIXEL(mode.format);
        out = {static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), bits >= 24 ? 32u : bits,
               static_cast<uint32_t>(mode.refresh_rate)};
        return true;
    }
    bool ChangeDisplayMode(uint32_t width, uint32_t height, bool testOnly) override
    {
        // Full-screen play uses a window over the desktop; the desktop itself never switches.
        if (!testOnly || width == 0 || height == 0 || (!m_options.sdlWindow && !m_options.windowOf))
            return false;
        // Only answers whether such a mode would be possible. SDL looks for the closest mode at
        // least as large as the wanted one, so null means that the size exceeds what the display
        // offers.
        SDL_DisplayMode wanted{}, closest{};
        wanted.w = static_cast<int>(width);
        wanted.h = static_cast<int>(height);
        return SDL_GetClosestDisplayMode(0, &wanted, &closest) != nullptr;
    }

private:
    std::shared_ptr<GfxGLShared> MakeShared() const
    {
        // Each shared block carries its own copy of the options, which devices read after the
        // system has handed it over.
        auto shared = std::make_shared<GfxGLShared>();
        shared->options = m_options;
        return shared;
    }
    // Takes over a block whose context has started and reads the driver's description and texture
    // limit. The context has to be current, as glGetString and glGetIntegerv ask the current one.
    void Adopt(std::shared_ptr<GfxGLShared> shared)
    {
        m_shared = std::move(shared);
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        m_description = std::string("OpenGL ") + (version ? version : "") + " on " + (renderer ? renderer : "");
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        // A failed query leaves 0, which also keeps a negative number from turning into a huge
        // unsigned one.
        m_maxTexture = static_cast<uint32_t>(size > 0 ? size : 0);
        m_shared->maxTextureSize = m_maxTexture;
    }
    // Reports why a device could not start, in the driver's words, and answers 'result'.
    static GfxResult Refuse(const std::string& error, GfxResult result)
    {
        const std::string text = "The OpenGL device could not start: " + error;
        os::GetMessageSink().Show(text.c_str(), os::MB_OK | os::MB_ICONSTOP);
        return result;
    }

    GfxGLOptions m_options;
    std::shared_ptr<GfxGLShared> m_shared;  // null until a context exists
    std::string m_description;
    uint32_t m_maxTexture = 4096;
};

} // namespace

// Answers null with 'error' filled when no context can be made. If the context is to come with the
// device's window, this succeeds without one and CreateDevice reports trouble later.
GfxSystem* CreateGfxSystemGL(const GfxGLOptions& options, std::string& error)
{
    auto* system = new GfxSystemGL(options);
    if (!system->Start(error)) {
        delete system;
        return nullptr;
    }
    return system;
}

// ---- preparation slices -----------------------------------------------------------------------

void GfxDeviceGL::BeginPreparationSlice(double budgetSeconds)
{
    m_slice = true;
    // The budget becomes a fixed end time. The cast is needed because a count of seconds in
    // floating point does not convert to the clock's whole ticks by itself.
    m_sliceEnd = std::chrono::steady_clock::now()
                 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(budgetSeconds));
    m_sliceMadeSomething = false;
    m_slicePutOff = false;
}

// True means that nothing was put off, so the same drawing needs no further slice. False asks the
// caller to run another slice, in which the missing programs are requested again.
bool GfxDeviceGL::EndPreparationSlice()
{
    m_slice = false;
    m_passPutOff = false;
    return !m_slicePutOff;
}

// Asked just before something costly is made. Outside a slice the answer is false and everything
// is made at once. A true answer obliges the caller to skip the work, and it is remembered for
// EndPreparationSlice.
bool GfxDeviceGL::PutsOffInSlice()
{
    if (!m_slice)
        return false;
    // The first new thing of a slice is always made, so every slice moves the drawing on.
    if (m_sliceMadeSomething && std::chrono::steady_clock::now() >= m_sliceEnd) {
        m_slicePutOff = true;
        return true;
    }
    // Set when permission is given, before the work is done, so a build that fails also counts as
    // the slice's first.
    m_sliceMadeSomething = true;
    return false;
}
