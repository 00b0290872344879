/*
 * Stands between the renderer and the global device and remembers the render states, stage states,
 * textures and streams it has set, so that a repeated value costs no device call. While a render
 * state block is open, the first change of each state is logged, and closing the block plays the
 * old values back through the same setters. The viewport, its pixel matrix and the clip rectangle
 * are kept here as well. With no device the remembered values still change, but nothing is sent.
 * States set on the device behind this class make the copies wrong until ResetDeviceStates sends
 * the defaults again.
 */
#include "render/XGraphics.h"

#include "render/XEffect.h"
#include "render/XIndexBuffer.h"
#include "render/XVertexBuffer.h"
#include "render/XVertexDecl.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

// Rows are found by their XRS_ index, so a new constant needs its row at the same position. The
// values fill the remembered states in the constructor and are sent to the device by
// ResetDeviceStates.
const XRenderStateEntry g_renderStateTable[XRS_COUNT] = {
    {GFX_RS_ALPHABLENDENABLE, 0},
    {GFX_RS_ALPHATESTENABLE, 0},
    {GFX_RS_ALPHAREF, 8},
    {GFX_RS_ALPHAFUNC, GFX_CMP_ALWAYS},
    {GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA},
    {GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA},
    {GFX_RS_ZENABLE, 1},
    {GFX_RS_ZWRITEENABLE, 1},
    {GFX_RS_CULLMODE, GFX_CULL_CW},
    {GFX_RS_STENCILENABLE, 0},
    {GFX_RS_POINTSPRITEENABLE, 0},
    {GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP},
    {GFX_RS_STENCILZFAIL, GFX_STENCILOP_KEEP},
    {GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP},
    {GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS},
    {GFX_RS_STENCILREF, 0},
    {GFX_RS_STENCILMASK, 0xFFFFFFFFu},
    {GFX_RS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {GFX_RS_COLORWRITEENABLE, 15},
    {GFX_RS_MULTISAMPLEANTIALIAS, 1},
    {GFX_RS_DEPTHBIAS, 0},
    {GFX_RS_LIGHTING, 0},
    {GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD},
    {GFX_RS_NORMALIZENORMALS, 1},
    {GFX_RS_SPECULARENABLE, 0},
    {GFX_RS_AMBIENTMATERIALSOURCE, GFX_MCS_COLOR1},
    {GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_COLOR1},
    {GFX_RS_SPECULARMATERIALSOURCE, GFX_MCS_MATERIAL},
    {GFX_RS_EMISSIVEMATERIALSOURCE, GFX_MCS_MATERIAL},
    {GFX_RS_FOGENABLE, 0},
    {GFX_RS_FOGCOLOR, 0},
    {GFX_RS_TEXTUREFACTOR, 0},
    {GFX_RS_AMBIENT, 0},
    {GFX_RS_FOGTABLEMODE, GFX_FOG_EXP},
    {GFX_RS_FOGDENSITY, 1},   // the raw integer 1, not the float
    {GFX_RS_POINTSIZE, 10},   // the raw integer 10, not the float
    {GFX_RS_POINTSIZE_MAX, std::bit_cast<uint32_t>(64.0f)},
};

// Indexed by the XTSS_ constants; the two arrays in StageDefault follow the same order and must
// change with it.
const GfxTextureStageState g_textureStageMap[XTSS_COUNT] = {
    GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TSS_TEXCOORDINDEX, GFX_TSS_COLOROP,   GFX_TSS_COLORARG1,
    GFX_TSS_COLORARG2,             GFX_TSS_ALPHAOP,       GFX_TSS_ALPHAARG1, GFX_TSS_ALPHAARG2,
};

namespace {

constexpr int32_t kStageLogFlag = 0x8000;

// Lets stage states share the change log with render states: the flag lands in the sign bit, so a
// packed stage entry is negative while a plain render state index is not. Stage 1, index 2 becomes
// 0x80010002.
int32_t PackStageIndex(int stage, int index)
{
    return static_cast<int32_t>(static_cast<uint32_t>(kStageLogFlag | stage) << 16 | static_cast<uint32_t>(index));
}

uint32_t StageDefault(int stage, int index)
{
    // Only stage 0 draws by default, multiplying texture and diffuse colour. The later stages are
    // disabled, and each starts with the texture coordinate set of its own number.
    const uint32_t stage0[XTSS_COUNT] = {0, 0, GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
                                         GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE};
    const uint32_t others[XTSS_COUNT] = {0, static_cast<uint32_t>(stage), GFX_TOP_DISABLE, GFX_TA_TEXTURE,
                                         GFX_TA_CURRENT, GFX_TOP_DISABLE, GFX_TA_TEXTURE, GFX_TA_CURRENT};
    return stage == 0 ? stage0[index] : others[index];
}

uint32_t ColourByte(float channel)
{
    // Clamping before the scaling keeps the result within 0 to 255, so a channel cannot spill into
    // its neighbour when PackColour shifts it. 0.5 gives 127.5, which rounds to 128.
    return static_cast<uint32_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace

XGraphics::XGraphics()
{
    // Fills the remembered copies only. The device is sure to agree with them once
    // ResetDeviceStates has sent the same values.
    for (int i = 0; i < XRS_COUNT; ++i)
        m_renderStates[i] = g_renderStateTable[i].defaultValue;
    for (int stage = 0; stage < kTextureStageCount; ++stage)
        for (int index = 0; index < XTSS_COUNT; ++index)
            m_stageStates[stage][index] = StageDefault(stage, index);
}

XDeviceBuffers::XDeviceBuffers() : m_device(g_pGraphics)
{
    // The list lets the graphics object release these buffers before its device goes. An object
    // made while there is no graphics object has a null device and is not listed.
    if (m_device)
        m_device->m_deviceBuffers.Add(this);
}

XDeviceBuffers::~XDeviceBuffers()
{
    int index = 0;
    // Leaves the list, so that the graphics destructor does not reach a deleted object. A null
    // device means there is no list to leave, either because none existed or because it has gone
    // already.
    if (m_device && m_device->m_deviceBuffers.Find(this, &index))
        m_device->m_deviceBuffers.RemoveAt(index);
}

XGraphics::~XGraphics()
{
    for (XDeviceBuffers* buffers : m_deviceBuffers) {
        // Objects that outlive the graphics object give up their device buffers now, while the
        // device still exists. The null device afterwards keeps their own destructors away from
        // the list that is about to vanish.
        buffers->ReleaseBuffers();
        buffers->m_device = nullptr;
    }
    m_deviceBuffers.RemoveAll();
    // The shadow maps and post effects are released here too once the post-processing passes
    // exist.
    XEffect::ReleaseAllEffects();
    ReleaseVertexDecls();
    // The device goes after the buffers, effects and vertex declarations released above.
    GfxRelease(g_pGfxDevice);
    delete m_pSystem;
    m_pSystem = nullptr;
    // Cleared only when it points here, so destroying another instance leaves the current one
    // reachable.
    if (g_pGraphics == this)
        g_pGraphics = nullptr;
}

bool XGraphics::Create(const XGraphicsWindow&)
{
    // The four shared vertex declarations, the effects with the full-screen quad, the three
    // shadow maps and the post effects are made here by the effect framework and the
    // post-processing passes when they arrive.
    return true;
}

uint32_t XGraphics::PackColour(const XColorFloat& colour)
{
    // The layout is 0xAARRGGBB: opaque red is 0xFFFF0000.
    return ColourByte(colour.a) << 24 | ColourByte(colour.r) << 16 | ColourByte(colour.g) << 8 | ColourByte(colour.b);
}

void XGraphics::BeginScene(const XColorFloat& colour)
{
    // The colour is kept even without a device. The scene flag below follows the device's answer,
    // so a refused BeginScene leaves it false.
    m_clearColour = PackColour(colour);
    if (!g_pGfxDevice)
        return;
    g_pGfxDevice->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, m_clearColour, 1.0f, 0);
    m_bInScene = GfxSucceeded(g_pGfxDevice->BeginScene());
}

void XGraphics::EndScene()
{
    if (g_pGfxDevice)
        g_pGfxDevice->EndScene();
    m_bInScene = false;
}

void XGraphics::Present()
{
    if (g_pGfxDevice)
        g_pGfxDevice->Present();
}

void XGraphics::SetScreenSize(int width, int height)
{
    m_nScreenWidth = width;
    m_nScreenHeight = height;
    // Uses the size just stored, so it has to come after the two assignments. The viewport is not
    // touched: ResetViewport or SetSplitScreenViewport picks up the new size.
    ComputeTitleSafeRect();
    screenScaleX = static_cast<float>(width) / static_cast<float>(kDesignWidth);
    screenScaleY = static_cast<float>(height) / static_cast<float>(kDesignHeight);
    // The exact comparison is sound because a size divided by itself gives exactly 1. Against the
    // 1280 x 720 layout, 1920 x 1080 gives 1.5 for both factors.
    isNativeResolution = screenScaleX == 1.0f && screenScaleY == 1.0f;
}

void XGraphics::ComputeTitleSafeRect()
{
    // Fifteen per cent of each dimension, rounded, is shared by the two opposite margins. For 1280
    // x 720 that is 192 and 108, so the margins are 96 and 54 and the rectangle runs from (96, 54)
    // to (1184, 666).
    const int dx = static_cast<int>(std::floor(m_nScreenWidth * 0.15 + 0.5)) / 2;
    const int dy = static_cast<int>(std::floor(m_nScreenHeight * 0.15 + 0.5)) / 2;
    m_titleSafeRect = {dx, dy, m_nScreenWidth - dx, m_nScreenHeight - dy};
}

void XGraphics::SetViewport(int width, int height, int x, int y)
{
    // An empty or negatively placed rectangle is ignored and the former viewport stays, which also
    // keeps zero out of the divisions below.
    if (width <= 0 || height <= 0 || x < 0 || y < 0)
        return;
    const GfxViewport viewport{static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                               static_cast<uint32_t>(height), 0.0f, 1.0f};
    if (viewport == m_viewport)
        return;
    m_viewport = viewport;
    if (g_pGfxDevice)
        g_pGfxDevice->SetViewport(viewport);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Maps target pixels to clip space, with the translation in the last four values: the
    // viewport's left edge goes to -1 and its right to 1, its top to 1 and its bottom to -1. For a
    // width of 640 at x = 640, pixel 960 gives 3 - 2 - 1 = 0, the centre.
    m_screenMatrix = Mat4(2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 1, 0, -2.0f * fx / w - 1.0f,
                          2.0f * fy / h + 1.0f, 0, 1);
}

void XGraphics::SetTransform(GfxTransformState state, const Mat4& matrix)
{
    if (state >= GFX_TS_COUNT)
        return;
    // Stored before the device test, so GetTransform answers correctly without a device too.
    m_transforms[state] = matrix;
    if (!g_pGfxDevice)
        return;
    GfxMatrix device;
    static_assert(sizeof(device.m) == sizeof(matrix.m), "both are sixteen floats row by row");
    std::memcpy(device.m, matrix.m, sizeof(device.m));
    g_pGfxDevice->SetTransform(state, device);
}

const Mat4& XGraphics::GetTransform(GfxTransformState state) const
{
    // Static, because a reference to it is returned for an unknown state and has to outlive the
    // call.
    static const Mat4 kIdentity;
    return state < GFX_TS_COUNT ? m_transforms[state] : kIdentity;
}

void XGraphics::ResetViewport() { SetViewport(m_nScreenWidth, m_nScreenHeight, 0, 0); }

void XGraphics::SetSplitScreenViewport(int kind)
{
    m_nSplitScreenKind = kind;
    const int w = m_nScreenWidth, h = m_nScreenHeight;
    // Kinds 1 and 2 are the upper and lower half, 3 to 6 the quarters row by row; any other kind
    // gets the whole screen. At 1280 x 720, kind 4 covers 640 x 360 from (640, 0).
    m_bSplitScreenQuarter = kind >= 3 && kind <= 6;
    switch (kind) {
    case 1: SetViewport(w, h / 2, 0, 0); break;
    case 2: SetViewport(w, h / 2, 0, h / 2); break;
    case 3: SetViewport(w / 2, h / 2, 0, 0); break;
    case 4: SetViewport(w / 2, h / 2, w / 2, 0); break;
    case 5: SetViewport(w / 2, h / 2, 0, h / 2); break;
    case 6: SetViewport(w / 2, h / 2, w / 2, h / 2); break;
    default: ResetViewport(); break;
    }
}

void XGraphics::LogChange(int32_t packedIndex, uint32_t oldValue)
{
    // The first-change rule keeps the count below XRS_COUNT + 8 x XTSS_COUNT; the test is a
    // guard for the array, not a path that is taken.
    if (m_nLoggedChanges >= kChangeLogSize)
        return;
    m_changeLog[m_nLoggedChanges++] = {packedIndex, oldValue};
}

void XGraphics::SetRenderState(int index, uint32_t value)
{
    assert(index >= 0 && index < XRS_COUNT);
    if (index < 0 || index >= XRS_COUNT || m_renderStates[index] == value)
        return;
    if (g_pGfxDevice)
        g_pGfxDevice->SetRenderState(g_renderStateTable[index].state, value);
    // Only the first change within a block is logged, with the value from before it: a state going
    // 0, 1, 2 logs 0 alone, which is what the restore needs. This must happen before the
    // remembered value is overwritten below.
    if (m_bRecording && !m_renderStateLogged[index]) {
        m_renderStateLogged[index] = true;
        LogChange(index, m_renderStates[index]);
    }
    m_renderStates[index] = value;
}

// The device takes float states as raw bits: 64.0f is passed as 0x42800000.
void XGraphics::SetRenderStateFloat(int index, float value) { SetRenderState(index, std::bit_cast<uint32_t>(value)); }

void XGraphics::SetNegatedPointSize(float size) { SetRenderStateFloat(XRS_POINTSIZE, -size); }

uint32_t XGraphics::GetRenderState(int index) const
{
    // Answers from the remembered copy without asking the device. An index out of range gives 0,
    // which a state may also hold.
    return index >= 0 && index < XRS_COUNT ? m_renderStates[index] : 0;
}

void XGraphics::SetTextureStageState(int stage, int index, uint32_t value)
{
    assert(stage >= 0 && stage < kTextureStageCount && index >= 0 && index < XTSS_COUNT);
    if (stage < 0 || stage >= kTextureStageCount || index < 0 || index >= XTSS_COUNT ||
        m_stageStates[stage][index] == value)
        return;
    if (g_pGfxDevice)
        g_pGfxDevice->SetTextureStageState(static_cast<uint32_t>(stage), g_textureStageMap[index], value);
    // The same first-change rule as for render states; the packed index tells the restore which
    // setter to use.
    if (m_bRecording && !m_stageStateLogged[stage][index]) {
        m_stageStateLogged[stage][index] = true;
        LogChange(PackStageIndex(stage, index), m_stageStates[stage][index]);
    }
    m_stageStates[stage][index] = value;
}

uint32_t XGraphics::GetTextureStageState(int stage, int index) const
{
    return stage >= 0 && stage < kTextureStageCount && index >= 0 && index < XTSS_COUNT ? m_stageStates[stage][index]
                                                                                        : 0;
}

void XGraphics::SetSamplerState(int sampler, int index, uint32_t value)
{
    // Callers pass the device's sampler constant less one, and the one is added back here. Sampler
    // states are neither remembered nor logged, so each valid call reaches the device and closing
    // a render state block does not undo it.
    if (g_pGfxDevice && sampler >= 0 && index >= 0 && index + 1 < static_cast<int>(kGfxSamplerStateLimit))
        g_pGfxDevice->SetSamplerState(static_cast<uint32_t>(sampler), static_cast<GfxSamplerState>(index + 1), value);
}

void XGraphics::SetSamplerAddressMode(int sampler, uint32_t mode, bool alsoW)
{
    SetSamplerState(sampler, GFX_SAMP_ADDRESSU - 1, mode);
    SetSamplerState(sampler, GFX_SAMP_ADDRESSV - 1, mode);
    if (alsoW)
        SetSamplerState(sampler, GFX_SAMP_ADDRESSW - 1, mode);
}

void XGraphics::SetSamplerLinear(int sampler)
{
    SetSamplerState(sampler, GFX_SAMP_MIPFILTER - 1, GFX_TEXF_LINEAR);
    SetSamplerState(sampler, GFX_SAMP_MAGFILTER - 1, GFX_TEXF_LINEAR);
    SetSamplerState(sampler, GFX_SAMP_MINFILTER - 1, GFX_TEXF_LINEAR);
}

void XGraphics::SetShadowSampler(int sampler, bool point)
{
    // Samples outside the texture read the white border instead of a stretched edge texel. The mip
    // filter is left as it was.
    SetSamplerAddressMode(sampler, GFX_TADDRESS_BORDER, false);
    SetSamplerState(sampler, GFX_SAMP_BORDERCOLOR - 1, 0xFFFFFFFFu);
    const uint32_t filter = point ? GFX_TEXF_POINT : GFX_TEXF_LINEAR;
    SetSamplerState(sampler, GFX_SAMP_MAGFILTER - 1, filter);
    SetSamplerState(sampler, GFX_SAMP_MINFILTER - 1, filter);
}

void XGraphics::SetTexture(int stage, GfxBaseTexture* texture)
{
    if (stage < 0)
        return;
    // Stages past the remembered ones have no cache slot, so their textures go to the device on
    // each call.
    if (stage < kTextureStageCount) {
        if (m_textureCache[stage] == texture)
            return;
        m_textureCache[stage] = texture;
    }
    if (g_pGfxDevice)
        g_pGfxDevice->SetTexture(static_cast<uint32_t>(stage), texture);
}

void XGraphics::SetStreamSource(int stream, XVertexBufferBase* buffer)
{
    if (stream < 0 || stream >= kStreamCount || m_streamCache[stream] == buffer)
        return;
    m_streamCache[stream] = buffer;
    // A null buffer unbinds the stream, with stride 0.
    if (g_pGfxDevice)
        g_pGfxDevice->SetStreamSource(static_cast<uint32_t>(stream), buffer ? buffer->GetD3DBuffer() : nullptr, 0,
                                      buffer ? static_cast<uint32_t>(buffer->GetStride()) : 0);
}

void XGraphics::SetStreamSourceOffset(int stream, XVertexBufferBase* buffer, int offsetBytes, int stride)
{
    if (stream < 0 || stream >= kStreamCount || offsetBytes < 0 || stride < 0)
        return;
    // The cache means "bound at offset 0 with its own stride", which this binding is not.
    m_streamCache[stream] = nullptr;
    if (g_pGfxDevice)
        g_pGfxDevice->SetStreamSource(static_cast<uint32_t>(stream), buffer ? buffer->GetD3DBuffer() : nullptr,
                                      static_cast<uint32_t>(offsetBytes), static_cast<uint32_t>(stride));
}

void XGraphics::SetIndices(XIndexBufferBase* buffer)
{
    // Index buffers, vertex formats and declarations are not remembered, so each call is passed
    // on.
    if (g_pGfxDevice)
        g_pGfxDevice->SetIndices(buffer ? buffer->GetD3DBuffer() : nullptr);
}

void XGraphics::SetFVF(uint32_t fvf)
{
    if (g_pGfxDevice)
        g_pGfxDevice->SetFVF(fvf);
}

void XGraphics::SetVertexDeclaration(GfxVertexDeclaration* declaration)
{
    // A null declaration is ignored and the one bound before stays in force.
    if (g_pGfxDevice && declaration)
        g_pGfxDevice->SetVertexDeclaration(declaration);
}

void XGraphics::ClearBindings()
{
    SetTexture(0, nullptr);
    SetStreamSource(0, nullptr);
}

void XGraphics::DrawPrimitive(GfxPrimitiveType type, int firstVertex, int primitiveCount)
{
    if (g_pGfxDevice && firstVertex >= 0 && primitiveCount > 0)
        g_pGfxDevice->DrawPrimitive(type, static_cast<uint32_t>(firstVertex), static_cast<uint32_t>(primitiveCount));
}

void XGraphics::DrawIndexedPrimitive(GfxPrimitiveType type, int baseVertex, int vertexCount, int primitiveCount,
                                     int startIndex)
{
    // The base vertex is not checked because it may be negative: the device adds it to each index.
    // The 0 after it is the lowest index used, so the indices are expected to lie between 0 and
    // vertexCount - 1.
    if (g_pGfxDevice && vertexCount >= 0 && primitiveCount > 0 && startIndex >= 0)
        g_pGfxDevice->DrawIndexedPrimitive(type, baseVertex, 0, static_cast<uint32_t>(vertexCount),
                                           static_cast<uint32_t>(startIndex), static_cast<uint32_t>(primitiveCount));
}

void XGraphics::DrawPrimitiveUP(GfxPrimitiveType type, int primitiveCount, const void* vertices, int stride)
{
    if (g_pGfxDevice && primitiveCount > 0 && stride > 0)
        g_pGfxDevice->DrawPrimitiveUP(type, static_cast<uint32_t>(primitiveCount), vertices,
                                      static_cast<uint32_t>(stride));
    // The device unbinds stream 0 after a user-memory draw.
    std::fill(std::begin(m_streamCache), std::end(m_streamCache), nullptr);
}

void XGraphics::DrawIndexedPrimitiveUP(GfxPrimitiveType type, int minIndex, int vertexCount, int primitiveCount,
                                       const void* indices, GfxFormat indexFormat, const void* vertices, int stride)
{
    if (g_pGfxDevice && minIndex >= 0 && vertexCount >= 0 && primitiveCount > 0 && stride > 0)
        g_pGfxDevice->DrawIndexedPrimitiveUP(type, static_cast<uint32_t>(minIndex), static_cast<uint32_t>(vertexCount),
                                             static_cast<uint32_t>(primitiveCount), indices, indexFormat, vertices,
                                             static_cast<uint32_t>(stride));
    // Stream 0 is unbound by this draw as well. A stale entry would make the next SetStreamSource
    // with the same buffer return early and leave the device without it. The index binding needs
    // no such step, since SetIndices remembers nothing.
    std::fill(std::begin(m_streamCache), std::end(m_streamCache), nullptr);
}

void XGraphics::DrawScreenQuad(float x, float y, float width, float height, uint32_t colour, bool blend)
{
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    // Pixel centres sit half a pixel in, so the rectangle covers whole pixels.
    const float left = x - 0.5f, top = y - 0.5f, right = x + width - 0.5f, bottom = y + height - 0.5f;
    // The XYZRHW format marks the corners as already transformed, so they are target pixels and
    // neither the matrices nor the viewport's origin shift them. An x of 10 with a width of 4
    // gives edges at 9.5 and 13.5.
    const Vertex quad[4] = {
        {left, top, 0.0f, 1.0f, colour},
        {right, top, 0.0f, 1.0f, colour},
        {left, bottom, 0.0f, 1.0f, colour},
        {right, bottom, 0.0f, 1.0f, colour},
    };
    // Without blending this turns depth writes on, but the depth test is switched off next, and
    // the device writes no depth without it.
    SetBlendMode(blend ? 0 : -1, false);
    SetRenderState(XRS_ZENABLE, 0);
    // The strip winds one way in screen space and the other once a backend flips y: it is
    // drawn whatever the cull mode, which is put back after.
    const uint32_t cull = GetRenderState(XRS_CULLMODE);
    SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
    SetUntexturedStageStates();
    SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE);
    DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    // Only the cull mode gets its former value back. Depth testing is simply switched on, and the
    // blend mode, stage states and vertex format stay as set here, so a caller that relies on
    // others must set them again.
    SetRenderState(XRS_CULLMODE, cull);
    SetRenderState(XRS_ZENABLE, 1);
}

void XGraphics::SetBlendMode(int kind, bool zWrite)
{
    // Opaque drawing: the blend factors, alpha function and reference keep their values, as they
    // have no effect while blending and the alpha test are off.
    if (kind == -1) {
        SetRenderState(XRS_ALPHABLENDENABLE, 0);
        SetRenderState(XRS_ZWRITEENABLE, 1);
        SetRenderState(XRS_ALPHATESTENABLE, 0);
        return;
    }
    SetRenderState(XRS_ALPHABLENDENABLE, 1);
    SetRenderState(XRS_ZWRITEENABLE, zWrite ? 1 : 0);
    SetRenderState(XRS_ALPHATESTENABLE, 1);
    // With reference 8, alpha 8 is dropped and 9 is drawn, so nearly transparent pixels touch
    // neither colour nor depth.
    SetRenderState(XRS_ALPHAFUNC, GFX_CMP_GREATER);
    SetRenderState(XRS_ALPHAREF, 8);
    // In order: ordinary transparency, adding the source scaled by its alpha, darkening the target
    // by the source alpha without adding colour, and plain adding.
    static const uint32_t kBlends[4][2] = {
        {GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
        {GFX_BLEND_SRCALPHA, GFX_BLEND_ONE},
        {GFX_BLEND_ZERO, GFX_BLEND_INVSRCALPHA},
        {GFX_BLEND_ONE, GFX_BLEND_ONE},
    };
    // An unknown kind still blends, with whatever factors were set last.
    if (kind < 0 || kind > 3)
        return;
    SetRenderState(XRS_SRCBLEND, kBlends[kind][0]);
    SetRenderState(XRS_DESTBLEND, kBlends[kind][1]);
}

void XGraphics::SetUntexturedStageStates()
{
    // SELECTARG2 takes the diffuse argument alone, so a texture left bound does not show.
    // Disabling stage 1 ends the chain there.
    SetTextureStageState(0, XTSS_COLOROP, GFX_TOP_SELECTARG2);
    SetTextureStageState(0, XTSS_COLORARG1, GFX_TA_TEXTURE);
    SetTextureStageState(0, XTSS_COLORARG2, GFX_TA_DIFFUSE);
    SetTextureStageState(0, XTSS_ALPHAOP, GFX_TOP_SELECTARG2);
    SetTextureStageState(0, XTSS_ALPHAARG1, GFX_TA_TEXTURE);
    SetTextureStageState(0, XTSS_ALPHAARG2, GFX_TA_DIFFUSE);
    SetTextureStageState(1, XTSS_COLOROP, GFX_TOP_DISABLE);
    SetTextureStageState(1, XTSS_ALPHAOP, GFX_TOP_DISABLE);
}

void XGraphics::SetDetailStage(int stage, int sampler, bool additiveAlpha)
{
    // True passes the alpha of the stage before on unchanged and blends as usual. False adds the
    // texture's alpha to it and multiplies the target by zero, so the result is the new colour
    // scaled by that alpha.
    if (additiveAlpha) {
        SetBlendMode(0, false);
        SetTextureStageState(stage, XTSS_ALPHAOP, GFX_TOP_SELECTARG2);
    } else {
        SetRenderState(XRS_ALPHABLENDENABLE, 1);
        SetRenderState(XRS_SRCBLEND, GFX_BLEND_SRCALPHA);
        SetRenderState(XRS_DESTBLEND, GFX_BLEND_ZERO);
        SetTextureStageState(stage, XTSS_ALPHAOP, GFX_TOP_ADD);
    }
    // Doubling the product makes a mid-grey detail texture neutral: 2 * 0.5 leaves the colour as
    // it was, while lighter texels brighten it and darker ones darken it.
    SetTextureStageState(stage, XTSS_COLOROP, GFX_TOP_MODULATE2X);
    SetTextureStageState(stage, XTSS_COLORARG1, GFX_TA_TEXTURE);
    SetTextureStageState(stage, XTSS_COLORARG2, GFX_TA_CURRENT);
    SetTextureStageState(stage, XTSS_ALPHAARG1, GFX_TA_TEXTURE);
    SetTextureStageState(stage, XTSS_ALPHAARG2, GFX_TA_CURRENT);
    // The stage reads the first coordinate set through its own two-component texture transform,
    // which the caller supplies; wrapping lets the detail repeat when that transform scales it up.
    SetTextureStageState(stage, XTSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    SetTextureStageState(stage, XTSS_TEXCOORDINDEX, 0);
    SetSamplerAddressMode(sampler, GFX_TADDRESS_WRAP, false);
}

bool XGraphics::SetRenderStateBlock(int id)
{
    // True means the block is already open and its states are in place, so the caller can skip
    // setting them. After false with a non-zero id, the caller sets the states and they are
    // recorded.
    if (id == m_nRenderStateBlock)
        return true;
    // Blocks do not stack: the open one is undone before the next starts, so each log is taken
    // against the states that hold outside blocks. An id of 0 only closes.
    if (m_nRenderStateBlock != 0)
        RestoreRenderStates();
    if (id != 0) {
        m_nLoggedChanges = 0;
        // Without clearing the flags, a state changed in an earlier block would not be logged in
        // this one and would keep its value after the restore.
        std::fill(std::begin(m_renderStateLogged), std::end(m_renderStateLogged), false);
        for (auto& stage : m_stageStateLogged)
            std::fill(std::begin(stage), std::end(stage), false);
        m_bRecording = true;
        m_nRenderStateBlock = id;
    }
    return false;
}

void XGraphics::RestoreRenderStates()
{
    // From here on changes are no longer logged, and the same id has to open its block anew.
    m_bRecording = false;
    m_nRenderStateBlock = 0;
    for (int i = m_nLoggedChanges - 1; i >= 0; --i) {
        const LoggedChange& change = m_changeLog[i];
        // A negative entry is a packed stage state. Masking with 0x7FFF removes the flag:
        // 0x80010002 gives stage 1, index 2. Both setters skip states that already hold their old
        // value.
        if (change.packedIndex < 0) {
            const uint32_t packed = static_cast<uint32_t>(change.packedIndex);
            SetTextureStageState(static_cast<int>(packed >> 16 & 0x7FFF), static_cast<int>(packed & 0xFFFF),
                                 change.oldValue);
        } else {
            SetRenderState(change.packedIndex, change.oldValue);
        }
    }
    m_nLoggedChanges = 0;
}

XGraphics::XClipState XGraphics::PushClipRect(int x, int y, int width, int height)
{
    XClipState previous;
    previous.enabled = m_bClipping;
    if (g_pGfxDevice)
        g_pGfxDevice->GetScissorRect(previous.rect);
    // In target pixels, inside the viewport and inside the clip already set.
    const int64_t vx = m_viewport.x, vy = m_viewport.y;
    // The rectangle is given relative to the viewport. 64-bit sums keep large positions and widths
    // from overflowing. The right edge uses the unclamped x, so x = -10 with width 30 leaves 20
    // pixels, not 30.
    int64_t left = std::max<int64_t>(vx + x, vx);
    int64_t top = std::max<int64_t>(vy + y, vy);
    int64_t right = std::min<int64_t>(vx + x + static_cast<int64_t>(std::max(width, 0)), vx + m_viewport.width);
    int64_t bottom = std::min<int64_t>(vy + y + static_cast<int64_t>(std::max(height, 0)), vy + m_viewport.height);
    if (previous.enabled) {
        left = std::max<int64_t>(left, previous.rect.left);
        top = std::max<int64_t>(top, previous.rect.top);
        right = std::min<int64_t>(right, previous.rect.right);
        bottom = std::min<int64_t>(bottom, previous.rect.bottom);
    }
    // A rectangle wholly outside the viewport or the former clip would come out inverted; this
    // makes it empty instead, so nothing is drawn.
    right = std::max(right, left);
    bottom = std::max(bottom, top);
    const GfxRect rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                       static_cast<int32_t>(bottom)};
    if (g_pGfxDevice) {
        g_pGfxDevice->SetScissorRect(rect);
        if (!previous.enabled)
            g_pGfxDevice->SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
    }
    m_bClipping = true;
    // The caller keeps this and hands it to RestoreClip. Nested clips have to be restored in the
    // reverse order of their pushes, because each result describes only the state just before its
    // own push.
    return previous;
}

void XGraphics::RestoreClip(const XClipState& previous)
{
    if (g_pGfxDevice) {
        g_pGfxDevice->SetScissorRect(previous.rect);
        // The scissor test is switched only when it differs, while the rectangle is always put
        // back. This state is not in the render state table, so blocks neither log nor restore it.
        if (previous.enabled != m_bClipping)
            g_pGfxDevice->SetRenderState(GFX_RS_SCISSORTESTENABLE, previous.enabled ? 1 : 0);
    }
    m_bClipping = previous.enabled;
}

void XGraphics::ResetDeviceStates()
{
    // An open block is dropped, not undone: its old values no longer matter, as each state gets
    // its default below.
    m_nRenderStateBlock = 0;
    m_bRecording = false;
    m_nLoggedChanges = 0;
    // Forgetting the bindings makes the next texture or buffer reach the device even if it is the
    // one used before.
    std::fill(std::begin(m_textureCache), std::end(m_textureCache), nullptr);
    std::fill(std::begin(m_streamCache), std::end(m_streamCache), nullptr);
    for (int i = 0; i < XRS_COUNT; ++i) {
        m_renderStates[i] = g_renderStateTable[i].defaultValue;
        // Sent without comparing, since the remembered values need not match what the device holds
        // at this point.
        if (g_pGfxDevice)
            g_pGfxDevice->SetRenderState(g_renderStateTable[i].state, m_renderStates[i]);
    }
    // The exchange clears the flag even without a device, and the scissor test is switched off
    // only if it was on.
    if (std::exchange(m_bClipping, false) && g_pGfxDevice)
        g_pGfxDevice->SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
    for (int stage = 0; stage < kTextureStageCount; ++stage)
        for (int index = 0; index < XTSS_COUNT; ++index) {
            m_stageStates[stage][index] = StageDefault(stage, index);
            if (g_pGfxDevice)
                g_pGfxDevice->SetTextureStageState(static_cast<uint32_t>(stage), g_textureStageMap[index],
                                                   m_stageStates[stage][index]);
        }
}
