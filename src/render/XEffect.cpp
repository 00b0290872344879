/*
 * Keeps one table row per effect type, and through it creates effects, translates between types
 * and type ids, and loads or releases the device effects of all the kinds together. Loading takes
 * the records first, then the screen-refraction targets, the quad and finally the optional device
 * effect set, which is also the first to go on release. A lost device drops only the targets,
 * copies, quad and set while the records stay loaded, and a reset makes them again or leaves them
 * to the next draw. The other functions are helpers the kinds share: depth and shadow forwarding,
 * texture loading and filter mapping.
 */
#include "render/XEffect.h"

#include "core/XGlobalManagers.h"
#include "objects/XSceneObject.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XEffectFxKinds.h"
#include "render/XEffect_Basic.h"
#include "render/XEffect_Fur.h"
#include "render/XEffect_MultiMap.h"
#include "render/XEffect_NormalMap.h"
#include "render/XEffect_ScreenRefraction.h"
#include "render/XEffect_Simple.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XRenderItem.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"
#include "render/XVertexBuffer.h"
#include "render/XVertexDecl.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

#include <cstring>

XEffectPartRenderer* XEffect::s_pDepthRenderer = nullptr;
XEffectPartRenderer* XEffect::s_pShadowRenderer = nullptr;
XDeviceEffectSet* XEffect::s_pDeviceEffects = nullptr;

namespace {

// The row holds a function that answers the record, not the record itself, so this table can be
// initialised without any record having been built. Either pointer may be null, and the users of
// the table test for that.
struct Kind {
    int typeId;
    XEffect* (*create)();
    XEffectRecord& (*record)();
};

template <class T>
XEffect* Make()
{
    return new T;
}

// By effect type (EFFECT_TYPE).
// The particle-system kind lives above the rendering core and enters itself (RegisterKind).
Kind kKinds[kEffectKindCount] = {
    {TypeId::XEffect_Basic, Make<XEffect_Basic>, XEffect_Basic::Record},
    {TypeId::XEffect_Simple, Make<XEffect_Simple>, XEffect_Simple::Record},
    {TypeId::XEffect_ParticleSystem, nullptr, nullptr},
    {TypeId::XEffect_NormalMap, Make<XEffect_NormalMap>, XEffect_NormalMap::Record},
    {TypeId::XEffect_RefractionMap, Make<XEffect_RefractionMap>, XEffect_RefractionMap::Record},
    {TypeId::XEffect_ScreenRefraction, Make<XEffect_ScreenRefraction>, XEffect_ScreenRefraction::Record},
    {TypeId::XEffect_Fur, Make<XEffect_Fur>, XEffect_Fur::Record},
    {TypeId::XEffect_Water, Make<XEffect_Water>, XEffect_Water::Record},
    {TypeId::XEffect_MultiMap, Make<XEffect_MultiMap>, XEffect_MultiMap::Record},
};

bool IsEffectType(int effectType) { return effectType >= 0 && effectType < kEffectKindCount; }

// The full-screen quad: a default-pool buffer, made again after a device reset.
GfxVertexBuffer* s_quadBuffer = nullptr;
XVertexBuffer* s_quad = nullptr;

// The field order has to follow the vertex format given in CreateQuad: position, diffuse colour,
// one pair of texture coordinates.
struct QuadVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// 12 bytes of position, 4 of colour and 8 of texture coordinates; padding would break the stride
// used for drawing.
static_assert(sizeof(QuadVertex) == 24);

// The wrapper is only attached to the device buffer and does not own it, so both are let go here,
// the wrapper first so that it never points at a released buffer.
void ReleaseQuad()
{
    delete s_quad;
    s_quad = nullptr;
    GfxRelease(s_quadBuffer);
}

bool CreateQuad()
{
    ReleaseQuad();
    if (!g_pGfxDevice)
        return false;
    // Corners in strip order: vertices 0, 1, 2 and then 1, 2, 3 make the two triangles. V runs
    // downwards while y runs upwards, so the bottom left corner (-1, -1) takes (0, 1) and the top
    // left (-1, 1) takes (0, 0).
    const QuadVertex vertices[4] = {
        {-1, -1, 0, 0xFFFFFFFFu, 0, 1},
        {1, -1, 0, 0xFFFFFFFFu, 1, 1},
        {-1, 1, 0, 0xFFFFFFFFu, 0, 0},
        {1, 1, 0, 0xFFFFFFFFu, 1, 0},
    };
    if (GfxFailed(g_pGfxDevice->CreateVertexBuffer(sizeof vertices, GFX_USAGE_WRITEONLY,
                                                   GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1, GFX_POOL_DEFAULT,
                                                   &s_quadBuffer))) {
        s_quadBuffer = nullptr;
        return false;
    }
    void* memory = nullptr;
    // On any failure s_quad stays null, so the next DrawFullScreenQuad tries again.
    if (GfxFailed(s_quadBuffer->Lock(0, 0, &memory, 0)) || !memory) {
        GfxRelease(s_quadBuffer);
        return false;
    }
    std::memcpy(memory, vertices, sizeof vertices);
    s_quadBuffer->Unlock();
    s_quad = new XVertexBuffer(sizeof(QuadVertex), 4, false);
    s_quad->Attach(s_quadBuffer);
    return true;
}

} // namespace

void XEffect::RegisterKind(int effectType, int typeId, XEffect* (*create)(), XEffectRecord& (*record)())
{
    // Replaces the whole row. LoadAllEffects only loads records present in the table when it runs,
    // so a kind has to be entered before that.
    if (IsEffectType(effectType))
        kKinds[effectType] = {typeId, create, record};
}

XEffect* XEffect::CreateEffectOfType(int effectType)
{
    return IsEffectType(effectType) && kKinds[effectType].create ? kKinds[effectType].create() : nullptr;
}

int XEffect::GetEffectTypeId(int effectType)
{
    return IsEffectType(effectType) ? kKinds[effectType].typeId : -1;
}

int XEffect::GetEffectTypeOfId(int typeId)
{
    for (int i = 0; i < kEffectKindCount; ++i)
        if (kKinds[i].typeId == typeId)
            return i;
    return -1;
}

const char* XEffect::GetEffectFileName(int effectType)
{
    return IsEffectType(effectType) && kKinds[effectType].record ? kKinds[effectType].record().GetFileName() : nullptr;
}

void XEffect::LoadAllEffects()
{
    for (const Kind& kind : kKinds)
        if (kind.record)
            kind.record().Load();
    XEffect_ScreenRefraction::CreateTargets();
    CreateQuad();
    if (s_pDeviceEffects)
        s_pDeviceEffects->Create();
}

void XEffect::ReleaseAllEffects()
{
    // The set goes before the records because it was made after them.
    if (s_pDeviceEffects)
        s_pDeviceEffects->Release();
    for (const Kind& kind : kKinds)
        if (kind.record)
            kind.record().Release();
    XEffect_ScreenRefraction::ReleaseTargets();
    XEffect_Water::Copy().Release();
    XEffect_RefractionMap::Copy().Release();
    ReleaseQuad();
}

// The kinds' records are left alone here, which is why OnDeviceReset does not load them again.
void XEffect::OnDeviceLost()
{
    if (s_pDeviceEffects)
        s_pDeviceEffects->Release();
    XEffect_ScreenRefraction::ReleaseTargets();
    // Releasing a copy also clears its failure mark, so the first refractive draw after the reset
    // makes it anew.
    XEffect_Water::Copy().Release();
    XEffect_RefractionMap::Copy().Release();
    ReleaseQuad();
}

void XEffect::OnDeviceReset()
{
    // A reset may come while no effects are loaded; the targets are then left to LoadAllEffects.
    if (XEffect_ScreenRefraction::Record().IsLoaded())
        XEffect_ScreenRefraction::CreateTargets();
    CreateQuad();
    if (s_pDeviceEffects)
        s_pDeviceEffects->Create();
}

bool XEffect::HasFullScreenQuad() { return s_quad != nullptr; }

void XEffect::DrawFullScreenQuad()
{
    if (!s_quad && !CreateQuad())
        return;
    if (!g_pGraphics)
        return;
    if (XVertexDecl* decl = GetVertexDecl(2))
        g_pGraphics->SetVertexDeclaration(decl->GetDeclaration());
    g_pGraphics->SetStreamSourceOffset(0, s_quad, 0, sizeof(QuadVertex));
    g_pGraphics->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, 2);
}

void XEffect::SetTextureName(const char* name, int index)
{
    if (owner && index >= 0 && index < kTextureNameSlots)
        owner->GetShared().SetTextureName(index, name);
}

const char* XEffect::GetTextureName(int index) const
{
    return owner ? owner->GetShared().GetTextureName(index) : "";
}

void XEffect::RenderDepth(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    // Without a renderer set the part is simply not drawn. Of the item only the world matrix is
    // passed on.
    if (s_pDepthRenderer)
        s_pDepthRenderer->RenderPart(item.world, mesh, part);
}

void XEffect::RenderShadow(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    if (s_pShadowRenderer)
        s_pShadowRenderer->RenderPart(item.world, mesh, part);
}

namespace {

// The loaded resource is cast to XTextureBase unchecked, so resourceKind must name a texture kind,
// as both callers do.
void LoadTextureOfKind(XTextureBase** slot, const char* name, int pathKind, int resourceKind)
{
    if (!slot)
        return;
    // The slot is cleared, not skipped, so a texture loaded for an earlier name does not linger.
    if (!name || !*name) {
        *slot = nullptr;
        return;
    }
    if (*name == '\\')
        ++name;
    *slot = static_cast<XTextureBase*>(XResourceMgr::GetInstance().LoadResource(resourceKind, name, pathKind));
}

} // namespace

void XEffect::LoadTexture(XTextureBase** slot, const char* name, int pathKind)
{
    LoadTextureOfKind(slot, name, pathKind, RESOURCE_TEXTURE);
}

void XEffect::LoadCubeTexture(XTextureBase** slot, const char* name, int pathKind)
{
    LoadTextureOfKind(slot, name, pathKind, RESOURCE_CUBE_TEXTURE);
}

uint32_t XEffect::ToD3DMinMagFilter(int filter)
{
    // Filter 3 is linear here but falls to none in ToD3DMipFilter, so the two mappings cannot be
    // merged.
    switch (filter) {
    case 1: return GFX_TEXF_POINT;
    case 0:
    case 2:
    case 3: return GFX_TEXF_LINEAR;
    default: return GFX_TEXF_NONE;
    }
}

uint32_t XEffect::ToD3DMipFilter(int filter)
{
    switch (filter) {
    case 1: return GFX_TEXF_POINT;
    case 0:
    case 2: return GFX_TEXF_LINEAR;
    default: return GFX_TEXF_NONE;
    }
}
