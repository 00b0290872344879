/*
 * Draws the two refractive kinds, water and refraction map, through one shared Render and
 * RenderGlow, with an XRefractiveKind saying where they differ. A main draw binds the handles,
 * copies the current render target, sets block, item and light values, and then runs one pass per
 * group of lights plus an optional fog pass. The block's values are skipped when the previous draw
 * used the same block, so whatever varies by item or effect is set outside that step. The target
 * copy is made on first use and kept until it is released.
 */
#include "render/XEffectFxKinds.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XEffectHandles.h"
#include "render/XEffectSteps.h"
#include "render/XEffectTraitRows.h"
#include "render/XEffectView.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XRenderItem.h"
#include "render/XRenderLight.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"

// ---- the copy of the render target -------------------------------------------------------------

bool XBackBufferCopy::GetBackBufferSize(uint32_t& width, uint32_t& height)
{
    // GetRenderTarget hands out a reference, so the surface is released once its description has
    // been copied out.
    GfxSurface* target = nullptr;
    if (!g_pGfxDevice || GfxFailed(g_pGfxDevice->GetRenderTarget(0, &target)) || !target)
        return false;
    const GfxSurfaceDesc desc = target->GetDesc();
    target->Release();
    width = desc.width;
    height = desc.height;
    return width > 0 && height > 0;
}

bool XBackBufferCopy::Create()
{
    // An existing copy is used as it is, without comparing sizes; a different target size is
    // picked up only after Release.
    if (m_surface)
        return true;
    // After a failure nothing is tried again until Release, so a device that refuses is not asked
    // on every draw.
    if (m_failed)
        return false;
    uint32_t width = 0, height = 0;
    if (!GetBackBufferSize(width, height) ||
        GfxFailed(g_pGfxDevice->CreateTexture(width, height, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8,
                                              GFX_POOL_DEFAULT, &m_texture)) ||
        !m_texture || GfxFailed(m_texture->GetSurfaceLevel(0, &m_surface)) || !m_surface) {
        // Release frees whatever was made before the failing step, such as a texture without its
        // surface. It also clears m_failed, so the mark has to be set after it.
        Release();
        m_failed = true;
        return false;
    }
    return true;
}

void XBackBufferCopy::Release()
{
    GfxRelease(m_surface);
    GfxRelease(m_texture);
    m_failed = false;
}

// Copies whatever is render target 0 at this moment, which need not be the back buffer. Create
// must have succeeded first; without a surface the answer is false.
bool XBackBufferCopy::Take()
{
    GfxSurface* target = nullptr;
    if (!m_surface || !g_pGfxDevice || GfxFailed(g_pGfxDevice->GetRenderTarget(0, &target)) || !target)
        return false;
    const bool copied = GfxSucceeded(g_pGfxDevice->StretchRect(target, nullptr, m_surface, nullptr, GFX_TEXF_POINT));
    target->Release();
    return copied;
}

// ---- blocks -----------------------------------------------------------------------------------

void XEffectRefractiveShared::CopyRefractive(const XEffectRefractiveShared& other)
{
    // CopyBlock is followed by the loaded texture pointers, which have no rows in the trait
    // tables: those hold only the file names. With the pointers copied, the new block can draw
    // without loading its textures again.
    CopyBlock(other);
    for (int i = 0; i < 4; ++i)
        textures[i] = other.textures[i];
    glowTexture = other.glowTexture;
    envMapTexture = other.envMapTexture;
}

XEffect_Water_Shared::XEffect_Water_Shared()
{
    SetTraitDefaults();
}

XEffect_Water_Shared& XEffect_Water_Shared::operator=(const XEffect_Water_Shared& other)
{
    CopyRefractive(other);
    return *this;
}

XEffect_RefractionMap_Shared::XEffect_RefractionMap_Shared()
{
    SetTraitDefaults();
}

XEffect_RefractionMap_Shared& XEffect_RefractionMap_Shared::operator=(const XEffect_RefractionMap_Shared& other)
{
    CopyRefractive(other);
    return *this;
}

// The rows before the kind's own and after them; both kinds keep this stream order.
#define QDV_REFRACTIVE_HEAD_TRAITS                                                        \
    TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},                                \
    XEnumTraitAttribute{"Specular Type", &C::specularType, SPECULAR_TYPE_OFF},            \
    QDV_EFFECT_TWO_SIDED_TRAIT,                                                           \
    QDV_EFFECT_MIPMAP_TRAITS(2),                                                          \
    TDefaultTraitAttributes{"Detail texture filename", &C::detailTextureName, nullptr},   \
    TDefaultTraitAttributes{"Detail texture scale U", &C::detailScaleU, 4.0f},            \
    TDefaultTraitAttributes{"Detail texture scale V", &C::detailScaleV, 4.0f},            \
    QDV_EFFECT_ANIMATIONUV_TRAITS

// 'index' is the default of both refraction indices. Water passes 1.0 and 1.333, refraction map
// 0.5 and 1.0; at 1.0 SetPerMaterial leaves the index-based reflection off. Both macros name the
// block class as C, so the function using them has to declare that alias.
#define QDV_REFRACTIVE_TAIL_TRAITS(reflection, index)                                     \
    TDefaultTraitAttributes{"Envmap.Texture filename", &C::envMapTextureName, nullptr},   \
    TDefaultTraitAttributes{"Envmap.Reflection factor", &C::envMapReflection, reflection}, \
    TDefaultTraitAttributes{"Envmap.Refraction Index", &C::envMapRefractionIndex, index}, \
    TDefaultTraitAttributes{"Refraction.Refraction Index", &C::refractionIndex, index},   \
    TDefaultTraitAttributes{"Refraction.Translucency factor", &C::translucency, 1.0f},    \
    TDefaultTraitAttributes{"Glow.Enable", &C::glowEnable, false},                        \
    TDefaultTraitAttributes{"Glow.Occlusion", &C::glowOcclusion, false},                  \
    TDefaultTraitAttributes{"Glow.Texture filename", &C::glowTextureName, nullptr},       \
    TDefaultTraitAttributes{"Glow.Bright", &C::glowBright, 1.0f},                         \
    TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f}

const XTraitAttributeLink& XEffect_Water_Shared::ClassTraits()
{
    using C = XEffect_Water_Shared;
    // Water's own six rows stand between the shared head and tail. The order of rows is the stream
    // order, so a row that is moved or inserted changes how stored blocks are read.
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        QDV_REFRACTIVE_HEAD_TRAITS,
        TDefaultTraitAttributes{"NormalA.AnimationUV.Scale", &C::layerAScale, 1.0f},
        TDefaultTraitAttributes{"NormalA.AnimationUV.SpeedU", &C::layerASpeedU, 0.0f},
        TDefaultTraitAttributes{"NormalA.AnimationUV.SpeedV", &C::layerASpeedV, 0.0f},
        TDefaultTraitAttributes{"NormalB.AnimationUV.Scale", &C::layerBScale, 1.0f},
        TDefaultTraitAttributes{"NormalB.AnimationUV.SpeedU", &C::layerBSpeedU, 0.0f},
        TDefaultTraitAttributes{"NormalB.AnimationUV.SpeedV", &C::layerBSpeedV, 0.0f},
        QDV_REFRACTIVE_TAIL_TRAITS(1.0f, 1.333f),
    };
    return traits.Link();
}

const XTraitAttributeLink& XEffect_RefractionMap_Shared::ClassTraits()
{
    using C = XEffect_RefractionMap_Shared;
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        QDV_REFRACTIVE_HEAD_TRAITS,
        QDV_REFRACTIVE_TAIL_TRAITS(0.5f, 1.0f),
    };
    return traits.Link();
}

// ---- drawing ----------------------------------------------------------------------------------

namespace {

// Indices into the technique names listed in each kind's Record, so the two orders have to agree.
enum Technique { kMain, kGlowMask };
// Pass numbers within the main technique. The light pass is run again for each further group of
// lights; the glow mask technique uses pass 0 alone.
enum EffectPass { kFirstPass, kLightPass, kFogPass };
constexpr float kDirectionalDistance = -100000.0f;
// Flagged blocks start above the ordinary vertex variants, which are the skinning index plus 5
// when shadowed.
constexpr int kBlockFlagVertexBase = 10;
// Ordinary pixel variants run from 0 to 5: three specular choices, plus 3 when shadowed.
constexpr int kBlockFlagPixel = 6;

GfxBaseTexture* Device(const XTextureBase* texture) { return texture ? texture->GetD3DTexture(0) : nullptr; }

const XMaterialParameters* MaterialOf(const XEffect& effect, const XRenderItem& item)
{
    // The effect's owner comes before the item's material. With neither the answer is null, and
    // the callers fall back to white diffuse.
    const XMaterial* material = effect.GetOwner() ? effect.GetOwner() : item.material;
    return material ? &material->GetShared().parameters : nullptr;
}

XEffectHandles* Bound(const XRefractiveKind& kind, XEffectHandles& handles)
{
    // When binding fails the table is blanked, so no handle of an earlier binding survives, and
    // the callers then draw nothing.
    if (!handles.Bind(kind.record())) {
        handles = XEffectHandles{};
        return nullptr;
    }
    return &handles;
}

XEffectHandles& HandlesOf(const XRefractiveKind& kind)
{
    // one table per kind, each bound to its own file
    static XEffectHandles water, refraction;
    // The kinds are told apart by their first-pass light count, 1 for water and 2 for refraction
    // map. Changing those counts in Describe would also change which table is picked here.
    return kind.firstLights == 1 ? water : refraction;
}

// Sets only what comes from the block, because Render skips this call when the previous draw used
// the same block. Values that depend on the item, the lights or the animation must not be moved in
// here.
void SetPerMaterial(const XEffectHandles& h, const XEffectRefractiveShared& b)
{
    GfxEffect* e = h.effect;
    e->SetTexture(h.textureDiffuse, Device(b.textures[0]));
    e->SetTexture(h.textureNormal, Device(b.textures[1]));
    if (b.specularType == SPECULAR_TYPE_USE_SPECULAR_MAP)
        e->SetTexture(h.textureSpecular, Device(b.textures[2]));
    XEffectSteps::SetTextureParameter(e, h.textureDetail, h.detailTextureEnable, b.textures[3]);
    const float scale[2] = {b.detailScaleU, b.detailScaleV};
    e->SetFloatArray(h.detailTextureScale, scale, 2);
    XEffectSteps::SetTextureParameter(e, h.envMapTexture, h.envMapEnable, b.envMapTexture);
    const float n = b.envMapRefractionIndex;
    // At an index of 1 or less the switch is off and envMapRZero is left as it was.
    e->SetBool(h.envMapUseRefractionIndex, n > 1.0f);
    if (n > 1.0f) {
        // Reflectance looking straight at the surface, the base term of Schlick's Fresnel
        // approximation. For n = 1.333, k is about 0.75 and the result (0.25 / 1.75) squared,
        // about 0.02.
        const float k = 1.0f / n;
        e->SetFloat(h.envMapRZero, (1.0f - k) * (1.0f - k) / ((1.0f + k) * (1.0f + k)));
    }
    e->SetFloat(h.refractionIndex, b.refractionIndex);
    e->SetFloat(h.envMapK, b.envMapReflection);
    e->SetFloat(h.refractionK, b.translucency);
    XEffectSteps::SetFilters(h, b.minFilter, b.magFilter, b.mipFilter, b.lodBias);
}

// 'enableForNone' is for water: with no animation type the coordinates still go through the
// animation path, scaled by the tile counts with no offset. With tilesU 4 the U scale is 4.0.
void SetAnimation(const XEffectHandles& h, XAnimationUV& animation, bool enableForNone, bool update)
{
    if (animation.type != ANIMUV_NONE || !enableForNone) {
        XEffectSteps::SetUVAnimation(h, &animation, update);
        return;
    }
    h.effect->SetBool(h.uvAnimEnable, true);
    h.effect->SetFloat(h.scaleU, static_cast<float>(animation.tilesU));
    h.effect->SetFloat(h.scaleV, static_cast<float>(animation.tilesV));
    h.effect->SetFloat(h.offsetU, 0.0f);
    h.effect->SetFloat(h.offsetV, 0.0f);
}

// The seven textures every pass of both kinds leaves bound.
void UnbindSurface(const XEffectHandles& h)
{
    for (GfxEffectHandle texture : {h.textureDiffuse, h.textureBackBuffer, h.textureNormal, h.textureSpecular,
                                    h.textureDetail, h.textureShadow, h.textureShadowStatic})
        h.effect->SetTexture(texture, nullptr);
}

} // namespace

const char* XEffectRefractive::GetTextureName(const XEffect& effect, const XEffectRefractiveShared& block, int index)
{
    if (index == 3 && !block.detailTextureName.Get().IsEmpty())
        return block.detailTextureName.Get().GetText();
    // The qualified call goes straight to the base version, so a kind whose override forwards to
    // this function does not end in endless recursion.
    return effect.XEffect::GetTextureName(index);
}

void XEffectRefractive::SetTexture(XEffectRefractiveShared& block, XTextureBase* texture, int slot)
{
    if (slot >= 0 && slot < 4)
        block.textures[slot] = texture;
}

void XEffectRefractive::LoadTextures(const XEffect& effect, XEffectRefractiveShared& block, int pathKind)
{
    // These three names come through the virtual GetTextureName, so a kind may supply its own.
    for (int i = 0; i < 3; ++i)
        XEffect::LoadTexture(&block.textures[i], effect.GetTextureName(i), pathKind);
    // the detail texture only from the block's own name
    if (block.detailTextureName.Get().IsEmpty())
        block.textures[3] = nullptr;
    else
        XEffect::LoadTexture(&block.textures[3], block.detailTextureName.Get().GetText(), pathKind);
    // An empty name clears the slot, so the cube and glow textures need no test of their own here.
    XEffect::LoadCubeTexture(&block.envMapTexture, block.envMapTextureName.Get().GetText(), pathKind);
    XEffect::LoadTexture(&block.glowTexture, block.glowTextureName.Get().GetText(), pathKind);
}

// In both callers 'self' is the same object as 'effect', passed a second time as non-const because
// 'layers' changes offsets kept in it. 'layers' may be null.
void XEffectRefractive::Render(const XRefractiveKind& kind, const XEffect& effect, XEffectRefractiveShared& b,
                               XAnimationUV& animation, XRenderItem& item, XRenderableMesh& mesh, int part,
                               void (*layers)(const XEffectHandles&, XEffect&), XEffect& self)
{
    XEffectHandles* bound = Bound(kind, HandlesOf(kind));
    if (!bound)
        return;
    const XEffectHandles& h = *bound;
    GfxEffect* e = h.effect;
    const bool alphaTest = b.alphaRef > 0;
    if (b.glowEnable)
        XEffectSteps::View().NoteGlowingObjects();
    const bool fog = XEffectSteps::SetFog(h, b.fogScale, true);
    // A block with the shared flag gets no fog pass, whatever the item asks for.
    const bool fogPass = XEffectSteps::WantsFogPass(fog, item) && !b.GetSharedFlag();

    // The update argument is true here and false in RenderGlow, so drawing the glow mask does not
    // ask for a second update.
    SetAnimation(h, animation, kind.animateWhenNone, true);
    // The layer offsets belong to the effect and not to its block, so they are set on each draw,
    // even when the block has not changed.
    if (layers)
        layers(h, self);
    XEffectSteps::SetTransforms(h, item, mesh, part);

    // The picture as it stands just before this item; without a copy the item draws without
    // refraction (no translucency through it) rather than reading a missing target.
    XBackBufferCopy& copy = kind.copy();
    const bool copied = copy.Create() && copy.Take();
    // Set on each draw, as whether the copy succeeded can differ between items of the same block.
    e->SetTexture(h.textureBackBuffer, copied ? copy.GetTexture() : nullptr);

    if (!XEffectSteps::FollowsSameBlock(&b))
        SetPerMaterial(h, b);
    // Has to follow SetPerMaterial, which writes the block's translucency to the same parameter.
    if (!copied)
        e->SetFloat(h.refractionK, 0.0f);

    // CollectLights leaves this colour unchanged without a light environment, so it starts as
    // black.
    XColorFloat ambient(0.0f, 0.0f, 0.0f, 1.0f);
    TArray<const XRenderLight*> lights;
    // -1 asks for every candidate light; the pass loop below works through them in groups.
    XEffect::CollectLights(item, ambient, lights, -1, item.centre, item.radius);
    // Only the first light, the best one, can be shadowed, so the shadow variant is used in the
    // first pass alone.
    const bool shadowed = lights.GetCount() > 0 && XEffectSteps::UsesShadows(item.owner, lights[0]);
    const Vec3 camera = XEffectSteps::View().GetCameraPosition();
    const float cameraPosition[3] = {camera.x, camera.y, camera.z};
    e->SetFloatArray(h.cameraPosition, cameraPosition, 3);
    e->SetFloat(h.opacity, item.fadeAlpha);
    const XMaterialParameters* material = MaterialOf(effect, item);
    const XColorFloat diffuse = material ? material->diffuse : XColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
    // The product is formed here and handed over as one colour: ambient 0.5 with diffuse 0.4 gives
    // 0.2.
    XEffectSteps::SetColour3(e, h.totalAmbient,
                             XColorFloat(ambient.r * diffuse.r, ambient.g * diffuse.g, ambient.b * diffuse.b, 1.0f));
    XEffectSteps::SetColour3(e, h.materialDiffuse, diffuse);
    XEffectSteps::SetColour3(e, h.materialEmissive, material ? material->emissive : XColorFloat());
    e->SetFloat(h.materialPower, material ? material->power : 0.0f);
    XEffectSteps::SetColour3(e, h.materialSpecular,
                             b.specularType == SPECULAR_TYPE_OFF || !material ? XColorFloat(0.0f, 0.0f, 0.0f, 1.0f)
                                                                              : material->specular);

    const int skinning = mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0;
    const bool flag = b.GetSharedFlag();
    // With skinning index 2 this is 2 unshadowed, 7 shadowed and 12 for a flagged block. The
    // skinning index has to stay below 5, or the ranges would overlap.
    e->SetInt(h.vsTechnique, flag ? kBlockFlagVertexBase + skinning : skinning + (shadowed ? 5 : 0));
    const SPECULAR_TYPE type = b.specularType;
    // 1 reads the specular map, 2 the normal map's alpha, and 0 stands for the rest.
    const int s = type == SPECULAR_TYPE_USE_SPECULAR_MAP ? 1 : type == SPECULAR_TYPE_IN_NORMALMAP_ALPHA ? 2 : 0;
    e->SetTechnique(kind.record().Technique(kMain));
    if (shadowed && !flag)
        XEffectSteps::SetShadows(h, *lights[0]);

    if (XGraphics* graphics = g_pGraphics) {
        // The state block comes first because the calls after it change single states on top of
        // it.
        graphics->SetRenderStateBlock(alphaTest ? 14 : 0);
        graphics->SetRenderState(XRS_ZENABLE, 1);
        graphics->SetBlendMode(0, false);
        graphics->SetRenderState(XRS_CULLMODE, b.twoSided ? GFX_CULL_NONE : GFX_CULL_CCW);
        if (alphaTest)
            XEffectSteps::SetAlphaTest(b.alphaRef);
        for (int sampler = 0; sampler < 4; ++sampler)
            graphics->SetSamplerAddressMode(sampler, GFX_TADDRESS_WRAP, false);
        // RenderGlow sets this sampler to wrap, so the main draw has to set clamp again each time.
        graphics->SetSamplerAddressMode(4, GFX_TADDRESS_CLAMP, false);
    }
    e->SetBool(h.vertexColorEnable, mesh.HasVertexColors());

    const int passCount = XEffectSteps::PassCount(lights.GetCount(), kind.firstLights, kind.laterLights);
    // With this flag the effect does not save and restore device state around the passes, so what
    // is set here is still in force after End.
    if (GfxSucceeded(e->Begin(nullptr, GFX_FX_DONOTSAVESTATE))) {
        // The fog pass is one extra turn at the end: with a passCount of 2 and fog, l runs 0, 1, 2
        // and turn 2 is the fog.
        for (int l = 0; l < passCount + (fogPass ? 1 : 0); ++l) {
            const bool isFog = l == passCount;
            // the fog pass carries no light and darkens every slot it has
            static const TArray<const XRenderLight*> none;
            XEffectSteps::SetPassLights(h, isFog ? none : lights, l, kind.firstLights, kind.laterLights, false,
                                        kDirectionalDistance);
            // Later light passes switch the blend factors to adding, so the fog pass sets blend
            // mode 0 again before it darkens the result.
            if (isFog) {
                if (g_pGraphics)
                    g_pGraphics->SetBlendMode(0, false);
            } else if (l > 0) {
                // The first pass has laid down the surface; each further group of lights is added
                // to it at full weight.
                XEffectSteps::SetBlendFactors(GFX_BLEND_ONE, GFX_BLEND_ONE);
            }
            // For specular in the normal map's alpha (s = 2) and a shadowed first light, pass 0
            // takes variant 5 and the later light passes take 2.
            e->SetInt(h.psTechnique, flag ? kBlockFlagPixel : s + (l == 0 && shadowed ? 3 : 0));
            XEffectSteps::DrawPass(e, isFog ? kFogPass : l == 0 ? kFirstPass : kLightPass, mesh);
        }
        e->End();
    }
    // Textures may stay bound only when the next draw uses the same block, since that draw skips
    // SetPerMaterial, which binds most of them.
    if (!XEffectSteps::KeepsTexturesBound(&b)) {
        UnbindSurface(h);
        // The environment cube is not in UnbindSurface's list, so it is cleared separately.
        e->SetTexture(h.envMapTexture, nullptr);
    }
}

// Draws the part once into the glow mask. It needs neither lights, shadows nor the target copy, so
// it sets its few parameters itself and does not go through SetPerMaterial.
void XEffectRefractive::RenderGlow(const XRefractiveKind& kind, const XEffect& effect, XEffectRefractiveShared& b,
                                   XAnimationUV& animation, XRenderItem& item, XRenderableMesh& mesh, int part)
{
    if (!b.glowEnable)
        return;
    XEffectHandles* bound = Bound(kind, HandlesOf(kind));
    if (!bound)
        return;
    const XEffectHandles& h = *bound;
    GfxEffect* e = h.effect;
    const bool alphaTest = b.alphaRef > 0;
    XEffectSteps::SetFog(h, b.fogScale, false);
    // Water has no special case here: without an animation type the animation is switched off for
    // both kinds.
    if (animation.type != ANIMUV_NONE)
        XEffectSteps::SetUVAnimation(h, &animation, false);
    else
        e->SetBool(h.uvAnimEnable, false);
    XEffectSteps::SetTransforms(h, item, mesh, part);
    e->SetTexture(h.textureDiffuse, Device(b.textures[0]));
    e->SetBool(h.glowEnable, true);
    XEffectSteps::SetTextureParameter(e, h.glowTexture, h.glowTextured, b.glowTexture);
    e->SetFloat(h.glowBright, b.glowBright);
    e->SetFloat(h.opacity, item.fadeAlpha);
    const XMaterialParameters* material = MaterialOf(effect, item);
    XEffectSteps::SetColour3(e, h.materialDiffuse, material ? material->diffuse : XColorFloat(1, 1, 1, 1));
    // Just the skinning index, without the shadow or block flag offsets of the main technique.
    e->SetInt(h.vsTechnique, mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0);
    e->SetTechnique(kind.record().Technique(kGlowMask));

    if (XGraphics* graphics = g_pGraphics) {
        graphics->SetRenderStateBlock(alphaTest ? 14 : 0);
        const auto depth = [&](bool writes) {
            graphics->SetRenderState(XRS_ZENABLE, 1);
            graphics->SetRenderState(XRS_ZWRITEENABLE, writes ? 1 : 0);
        };
        // Where depth writes are switched off matters, because SetBlendMode can switch them on
        // again. Water does it before, so an occluder's blend mode can still enable them;
        // refraction map does it after, so its writes stay off.
        if (!kind.glowDepthLast)
            depth(false);
        // occluders blend modulated (water writes depth with it), sources add up
        graphics->SetBlendMode(b.glowOcclusion ? 0 : 1, b.glowOcclusion && !kind.glowDepthLast);
        if (alphaTest)
            XEffectSteps::SetAlphaTest(b.alphaRef);
        graphics->SetRenderState(XRS_CULLMODE, b.twoSided ? GFX_CULL_NONE : GFX_CULL_CCW);
        if (kind.glowDepthLast)
            depth(false);
        for (int sampler = 0; sampler <= 4; ++sampler)
            graphics->SetSamplerAddressMode(sampler, GFX_TADDRESS_WRAP, false);
    }
    if (GfxSucceeded(e->Begin(nullptr, GFX_FX_DONOTSAVESTATE))) {
        XEffectSteps::DrawPass(e, 0, mesh);
        e->End();
    }
    UnbindSurface(h);
    e->SetTexture(h.glowTexture, nullptr);
    if (kind.glowDepthLast)
        e->SetTexture(h.envMapTexture, nullptr);  // water's glow pass leaves the cube bound
}

// ---- the two kinds -------------------------------------------------------------------------------

int XEffect_Water::GetPassCount(int lights) { return XEffectSteps::PassCount(lights, 1, 3); }
// The light counts repeat those in each kind's Describe, which Render uses, so a change has to be
// made in both places.
int XEffect_RefractionMap::GetPassCount(int lights) { return XEffectSteps::PassCount(lights, 2, 4); }

const XRefractiveKind& XEffect_Water::Describe()
{
    // One light in the first pass and up to three in each later one, scaling by tile counts even
    // without an animation, and glow depth set before the blend mode.
    static const XRefractiveKind kind{Record, Copy, 1, 3, true, false};
    return kind;
}

const XRefractiveKind& XEffect_RefractionMap::Describe()
{
    // Two lights in the first pass and up to four in each later one, which fills the four elements
    // of the light arrays declared below.
    static const XRefractiveKind kind{Record, Copy, 2, 4, false, true};
    return kind;
}

void XEffect_Water::SetLayers(const XEffectHandles& h, XEffect& self)
{
    // The cast holds because only XEffect_Water::Render passes this function, together with itself
    // as 'self'.
    auto& water = static_cast<XEffect_Water&>(self);
    const XEffect_Water_Shared& b = *water.shared;
    // Without the clocks the step is 0: the layers stand still but their parameters are still set.
    const float dt = g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f;
    // Offsets build up from frame steps: speed 0.5 with a step of 0.02 adds 0.01. They are kept in
    // the effect, so effects sharing one block scroll independently.
    water.m_offsets[0][0] += b.layerASpeedU * dt;
    water.m_offsets[0][1] += b.layerASpeedV * dt;
    water.m_offsets[1][0] += b.layerBSpeedU * dt;
    water.m_offsets[1][1] += b.layerBSpeedV * dt;
    GfxEffect* e = h.effect;
    e->SetFloat(h.offsetUA, water.m_offsets[0][0]);
    e->SetFloat(h.offsetVA, water.m_offsets[0][1]);
    e->SetFloat(h.offsetUB, water.m_offsets[1][0]);
    e->SetFloat(h.offsetVB, water.m_offsets[1][1]);
    // The block has one scale per layer, so U and V get the same value.
    e->SetFloat(h.scaleUA, b.layerAScale);
    e->SetFloat(h.scaleVA, b.layerAScale);
    e->SetFloat(h.scaleUB, b.layerBScale);
    e->SetFloat(h.scaleVB, b.layerBScale);
}

void XEffect_Water::Render(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    XEffectRefractive::Render(Describe(), *this, *shared, animation, item, mesh, part, SetLayers, *this);
}

void XEffect_Water::ResetUVAnimation()
{
    animation.Reset();
    // The layer offsets are separate from the ordinary animation and have to be cleared with it.
    m_offsets[0][0] = m_offsets[0][1] = m_offsets[1][0] = m_offsets[1][1] = 0.0f;
}

void XEffect_RefractionMap::Render(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    // Refraction map has no scrolling layers, hence the null callback.
    XEffectRefractive::Render(Describe(), *this, *shared, animation, item, mesh, part, nullptr, *this);
}

namespace {

const char* const kLightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vSpecular", "vAttenuation", "vSpot"};
const char* const kPixelMembers[] = {"vDiffuse", "vSpecular"};
// Each row gives the array's name, its element count, the member names and how many there are. The
// counts 7 and 2 have to match the lists above. Both kinds use these rows.
const XEffectLightArray kLights[] = {{"lights", 4, kLightMembers, 7}, {"lightsPS", 4, kPixelMembers, 2}};

} // namespace

XEffectRecord& XEffect_RefractionMap::Record()
{
    // The order follows the Technique enum: the main technique first, then the glow mask.
    static const char* const techniques[] = {"RefractionMap", "GlowMask"};
    static XEffectRecord record("RefractionMap", {}, NameList(techniques), kLights, 2);
    return record;
}

XEffectRecord& XEffect_Water::Record()
{
    static const char* const techniques[] = {"Water", "GlowMask"};
    // The record is built on the first call and shared by every water effect after that. The last
    // argument is the number of rows in kLights.
    static XEffectRecord record("Water", {}, NameList(techniques), kLights, 2);
    return record;
}
