/*
 * Turns a render item's material block, lights and mesh into parameters, device states and draw
 * calls of one effect file. Render and RenderObjs share one path: Prepare gathers lights once per
 * item, SetMaterialParameters writes block values, and SetObjectParameters writes the item's
 * values for a pass and says whether it is drawn. The technique numbers are set after that, just
 * before the draw. Parameters live in a single effect shared by all materials and keep their
 * values between draws, so a skipped write relies on what the previous draw left. RenderGlow is a
 * separate single-pass path that uses neither Prepare nor the lights.
 */
#include "render/XEffect_NormalMap.h"

#include "render/XEffectTraitRows.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "render/XEffectHandles.h"
#include "render/XEffectSteps.h"
#include "render/XEffectView.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XRenderItem.h"
#include "render/XRenderLight.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"

XEffect_NormalMap_Shared::XEffect_NormalMap_Shared()
{
    // Runs in this constructor's body, when the trait members exist and a virtual
    // GetTraitAttributes call resolves to this class's table; in the base constructor neither
    // would hold.
    SetTraitDefaults();
}

XEffect_NormalMap_Shared& XEffect_NormalMap_Shared::operator=(const XEffect_NormalMap_Shared& other)
{
    // The texture pointers are not in the trait table, so they are copied by hand below. Only the
    // pointers are copied: both blocks then refer to the same textures. A new texture member needs
    // its own line here.
    CopyBlock(other);
    for (int i = 0; i < 4; ++i)
        textures[i] = other.textures[i];
    envMapTexture = other.envMapTexture;
    glowTexture = other.glowTexture;
    return *this;
}

const XTraitAttributeLink& XEffect_NormalMap_Shared::ClassTraits()
{
    using C = XEffect_NormalMap_Shared;
    // Built on the first call and kept for the life of the program, so the returned link stays
    // valid. Each row ties a trait name to its member and default; renaming a row changes the name
    // the trait goes by, not just a label.
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        XEnumTraitAttribute{"Specular Type", &C::specularType, SPECULAR_TYPE_OFF},
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        QDV_EFFECT_TWO_SIDED_TRAIT,
        TDefaultTraitAttributes{"Decal", &C::decal, false},
        TDefaultTraitAttributes{"Modulated Blending", &C::modulatedBlending, false},
        QDV_EFFECT_MIPMAP_TRAITS(2),
        TDefaultTraitAttributes{"Detail texture filename", &C::detailTextureName, nullptr},
        TDefaultTraitAttributes{"Detail texture scale U", &C::detailScaleU, 4.0f},
        TDefaultTraitAttributes{"Detail texture scale V", &C::detailScaleV, 4.0f},
        QDV_EFFECT_ANIMATIONUV_TRAITS,
        TDefaultTraitAttributes{"Envmap.Texture filename", &C::envMapTextureName, nullptr},
        TDefaultTraitAttributes{"Envmap.Reflection factor", &C::envMapReflection, 0.5f},
        TDefaultTraitAttributes{"Envmap.Mask.Use Specular", &C::envMapMaskUseSpecular, false},
        TDefaultTraitAttributes{"Envmap.Refraction Index", &C::envMapRefractionIndex, 1.0f},
        TDefaultTraitAttributes{"Glow.Enable", &C::glowEnable, false},
        TDefaultTraitAttributes{"Glow.Occlusion", &C::glowOcclusion, false},
        TDefaultTraitAttributes{"Glow.Texture filename", &C::glowTextureName, nullptr},
        TDefaultTraitAttributes{"Glow.Bright", &C::glowBright, 1.0f},
        TDefaultTraitAttributes{"Glow.Only", &C::glowOnly, false},
        TDefaultTraitAttributes{"Emissive.Use Glow Mask", &C::emissiveUseGlowMask, false},
        TDefaultTraitAttributes{"Emissive.Bright", &C::emissiveBright, 0.0f},
        TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f},
        TDefaultTraitAttributes{"Normal Fog.Use Local", &C::normalFogUseLocal, false},
        TDefaultTraitAttributes{"Normal Fog.Near", &C::normalFogNear, 8.0f},
        TDefaultTraitAttributes{"Normal Fog.Range", &C::normalFogRange, 4.0f},
    };
    return traits.Link();
}

void XEffect_NormalMap::SetTexture(XTextureBase* texture, int slot)
{
    // Slots outside 0 to 3 are ignored; the environment and glow textures are not reachable from
    // here and come from LoadTextures. The write goes into the block, so effects sharing it see
    // the new texture too.
    if (slot >= 0 && slot < 4)
        shared->textures[slot] = texture;
}

bool XEffect_NormalMap::HasAlphaTexture() const
{
    // Only the diffuse texture decides, and a block without one counts as opaque. The answer feeds
    // IsTranslucent, and through it blending, alpha test and depth writes.
    return shared->textures[0] && shared->textures[0]->HasAlpha();
}

XEffectRecord& XEffect_NormalMap::Record()
{
    // The order must match the Technique enum below, whose values index this list.
    static const char* const techniques[] = {"Normal", "GlowMask", "Black"};
    static const char* const lightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vSpecular", "vAttenuation",
                                               "vSpot"};
    static const char* const pixelMembers[] = {"vDiffuse", "vSpecular"};
    // The numbers after the member lists are their lengths and must change with them. Four
    // elements per array match the largest number of lights a pass carries.
    static const XEffectLightArray lights[] = {{"lights", 4, lightMembers, 7}, {"lightsPS", 4, pixelMembers, 2}};
    static XEffectRecord record("NormalMap", {}, NameList(techniques), lights, 2);
    return record;
}

int XEffect_NormalMap::GetLargestGroupCount(const XNormalMapGroup* groups, int groupCount)
{
    int largest = 0;
    // A null group array ends the loop at once, so it gives 0, as does a count of zero or less.
    for (int i = 0; groups && i < groupCount; ++i)
        largest = groups[i].count > largest ? groups[i].count : largest;
    return largest;
}

bool XEffect_NormalMap::NextItemSharesBlock(XRenderItem* const* cursor, XRenderItem* const* end) const
{
    // The cursor must have a successor before 'end'; the last item therefore answers false without
    // reading past the list.
    if (!cursor || cursor + 1 >= end)
        return false;
    const XRenderItem* next = cursor[1];
    // Blocks are compared by address: two blocks with equal values still count as different.
    return next && next->effectCount == 1 && next->effect && next->effect->GetShared() == GetShared();
}

// ---- drawing ----------------------------------------------------------------------------------

namespace {

enum Technique { kNormal, kGlowMask, kBlack };
// These values go to BeginPass and DrawPass as pass indices, so their order must match the passes
// of the "Normal" technique.
enum EffectPass { kFirstPass, kLightPass, kFogPass };
constexpr float kDirectionalDistance = -100000.0f;
// Follows the two ranges of five that GetVertexTechnique uses, 0 to 4 unshadowed and 5 to 9
// shadowed.
constexpr int kBlockFlagVertexBase = 10;
// The first number after the 0 to 11 that GetPixelTechnique can otherwise form (2 + 3 + 6 = 11).
constexpr int kBlockFlagPixel = 12;

XEffectHandles& Handles()
{
    // Without a loaded effect nothing draws: no handle of an effect released since stays.
    static XEffectHandles handles;
    // The drawing methods test the effect member for null, so clearing the handles is what makes
    // them return early.
    if (!handles.Bind(XEffect_NormalMap::Record()))
        handles = XEffectHandles{};
    return handles;
}

GfxBaseTexture* Device(const XTextureBase* texture) { return texture ? texture->GetD3DTexture(0) : nullptr; }

const XMaterialParameters* MaterialOf(const XEffect& effect, const XRenderItem* item)
{
    // The effect's owner wins over the item's material, and with neither the result is null, for
    // which callers must supply defaults.
    const XMaterial* material = effect.GetOwner() ? effect.GetOwner() : item ? item->material : nullptr;
    return material ? &material->GetShared().parameters : nullptr;
}

void SetVec3(GfxEffect* effect, GfxEffectHandle handle, const Vec3& v)
{
    const float f[3] = {v.x, v.y, v.z};
    effect->SetFloatArray(handle, f, 3);
}

// The eight textures a batch leaves bound.
void UnbindTextures(const XEffectHandles& h)
{
    for (GfxEffectHandle texture : {h.textureDiffuse, h.textureNormal, h.textureSpecular, h.textureDetail,
                                    h.textureShadow, h.textureShadowStatic, h.envMapTexture, h.lightmapTexture})
        h.effect->SetTexture(texture, nullptr);
}

} // namespace

const char* XEffect_NormalMap::GetTextureName(int index) const
{
    // Only a non-empty name in the block replaces slot 3; otherwise the base class answers, called
    // by its qualified name so that this override is not entered again.
    if (index == 3 && !shared->detailTextureName.Get().IsEmpty())
        return shared->detailTextureName.Get().GetText();
    return XEffect::GetTextureName(index);
}

void XEffect_NormalMap::LoadTextures(int pathKind)
{
    // Goes through the virtual GetTextureName, so slot 3 picks up the block's detail texture name
    // when there is one.
    for (int i = 0; i < 4; ++i)
        LoadTexture(&shared->textures[i], GetTextureName(i), pathKind);
    LoadCubeTexture(&shared->envMapTexture, shared->envMapTextureName.Get().GetText(), pathKind);
    LoadTexture(&shared->glowTexture, shared->glowTextureName.Get().GetText(), pathKind);
}

int XEffect_NormalMap::GetPassCount(int lights)
{
    return XEffectSteps::PassCount(lights, 2, 4);
}

float XEffect_NormalMap::GetRZero(float refractionIndex)
{
    // For n = 1.5, k is 0.667 and the result 0.111 / 2.778 = 0.04. n must not be zero;
    // SetMaterialParameters calls this only for n above 1.
    const float k = 1.0f / refractionIndex;
    return (1.0f - k) * (1.0f - k) / ((k + 1.0f) * (k + 1.0f));
}

int XEffect_NormalMap::GetVertexTechnique(const XRenderableMesh& mesh, bool shadowed) const
{
    // A skinning index of 2 gives 2, or 7 when shadowed; with the block flag it gives 12 and the
    // shadow is left out. The index has to stay below 5, or the ranges would overlap.
    const int skinning = mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0;
    if (shared->GetSharedFlag())
        return kBlockFlagVertexBase + skinning;
    return skinning + (shadowed ? 5 : 0);
}

int XEffect_NormalMap::GetPixelTechnique(bool firstOrFogPass, bool shadowed, bool beyondNormalFog) const
{
    if (shared->GetSharedFlag())
        return kBlockFlagPixel;
    const SPECULAR_TYPE type = shared->specularType;
    const int s = type == SPECULAR_TYPE_USE_SPECULAR_MAP ? 1 : type == SPECULAR_TYPE_IN_NORMALMAP_ALPHA ? 2 : 0;
    // Later light passes use the specular variant alone. A shadowed item with a specular map
    // beyond the normal fog gets 1 + 3 + 6 = 10 in the first pass and 1 in the following ones.
    if (!firstOrFogPass)
        return s;
    return s + (shadowed ? 3 : 0) + (beyondNormalFog ? 6 : 0);
}

bool XEffect_NormalMap::GetNormalFog(const XRenderItem& item, float& nearDistance, float& range) const
{
    return XEffectSteps::GetNormalFog(item, shared->normalFogUseLocal, shared->normalFogNear, shared->normalFogRange,
                                      nearDistance, range);
}

void XEffect_NormalMap::Prepare(Prepared& out, XRenderItem& item, XRenderableMesh& mesh, int part) const
{
    // Only pointers to the item, mesh and lights are kept, so these must outlive the Prepared
    // record.
    out.item = &item;
    out.mesh = &mesh;
    out.part = part;
    out.ambient = XColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
    out.lights.Clear();
    CollectLights(item, out.ambient, out.lights, -1, item.centre, item.radius);
    // Only the first light is asked about shadows, and the count test comes first so that an empty
    // list is never indexed. SetObjectParameters relies on this: a set shadow flag means lights[0]
    // exists.
    out.shadowed = out.lights.GetCount() > 0 && XEffectSteps::UsesShadows(item.owner, out.lights[0]);
    out.vertexTechnique = GetVertexTechnique(mesh, out.shadowed);
}

void XEffect_NormalMap::SetMaterialParameters(const XEffectHandles& h) const
{
    // Nothing here comes from a render item, which lets callers skip this step while consecutive
    // items use the same block. A value that varies by item belongs in SetObjectParameters.
    const XEffect_NormalMap_Shared& b = *shared;
    GfxEffect* e = h.effect;
    e->SetTexture(h.textureDiffuse, Device(b.textures[0]));
    e->SetTexture(h.textureNormal, Device(b.textures[1]));
    // The specular map is also needed with the specular type off when it masks the environment
    // reflection.
    if (b.specularType == SPECULAR_TYPE_USE_SPECULAR_MAP || (b.envMapTexture && b.envMapMaskUseSpecular))
        e->SetTexture(h.textureSpecular, Device(b.textures[2]));
    XEffectSteps::SetTextureParameter(e, h.textureDetail, h.detailTextureEnable, b.textures[3]);
    const float scale[2] = {b.detailScaleU, b.detailScaleV};
    e->SetFloatArray(h.detailTextureScale, scale, 2);
    XEffectSteps::SetTextureParameter(e, h.envMapTexture, h.envMapEnable, b.envMapTexture);
    e->SetBool(h.envMapMask, b.envMapMaskUseSpecular);
    e->SetFloat(h.envMapK, b.envMapReflection);
    const float n = b.envMapRefractionIndex;
    e->SetBool(h.envMapUseRefractionIndex, n > 1.0f);
    // For an index of 1 or less the switch above is off and envMapRZero keeps its old value. The
    // test also keeps a zero index away from the division in GetRZero.
    if (n > 1.0f)
        e->SetFloat(h.envMapRZero, GetRZero(n));
    e->SetBool(h.decal, b.decal);
    XEffectSteps::SetFilters(h, b.minFilter, b.magFilter, b.mipFilter, b.lodBias);
    if (b.emissiveUseGlowMask) {
        e->SetBool(h.emissiveGlow, true);
        XEffectSteps::SetTextureParameter(e, h.glowTexture, h.glowTextured, b.glowTexture);
    } else {
        // Both values are written here as well, since the effect would otherwise keep the glow
        // mask of the material drawn before.
        e->SetBool(h.emissiveGlow, false);
        e->SetTexture(h.glowTexture, nullptr);
    }
    // The default brightness of 0 switches the emissive term off.
    e->SetBool(h.emissiveEnable, b.emissiveBright > 0.0f);
    e->SetFloat(h.emissiveBright, b.emissiveBright);
    const XMaterialParameters* material = MaterialOf(*this, nullptr);
    // Both branches write colour and switch, because either would otherwise carry over from the
    // previous material.
    if (b.specularType == SPECULAR_TYPE_OFF) {
        XEffectSteps::SetColour3(e, h.materialSpecular, XColorFloat(0.0f, 0.0f, 0.0f, 1.0f));
        e->SetBool(h.specularEnable, false);
    } else {
        XEffectSteps::SetColour3(e, h.materialSpecular, material ? material->specular : XColorFloat());
        e->SetBool(h.specularEnable, true);
    }
}

void XEffect_NormalMap::SetPassLights(const XEffectHandles& h, const Prepared& item, int pass, bool fogPass)
{
    // With 2 lights in the first pass and 4 in each later one, pass 1 starts at light 2 and pass 2
    // at light 6.
    XEffectSteps::SetPassLights(h, item.lights, pass, 2, 4, fogPass, kDirectionalDistance);
}

bool XEffect_NormalMap::SetObjectParameters(const XEffectHandles& h, Prepared& p, int pass, bool fogPass)
{
    XEffect_NormalMap_Shared& b = *shared;
    XRenderItem& item = *p.item;
    XRenderableMesh& mesh = *p.mesh;
    GfxEffect* e = h.effect;
    // The fog pass is dropped for items that want none and for blocks with the shared flag; Render
    // makes the same test before adding that pass to its loop.
    if (fogPass && (!XEffectSteps::WantsFogPass(true, item) || b.GetSharedFlag()))
        return false;
    // Must come before the glow-only return: such an item draws nothing here, but the view still
    // has to learn that something glows.
    if (b.glowEnable)
        XEffectSteps::View().NoteGlowingObjects();
    if (b.glowOnly)
        return false;
    const int passCount = GetPassCount(p.lights.GetCount());
    // Matters for batches, whose pass count follows the item with the most lights. An item with 2
    // lights has one pass and drops out here from pass 1 on.
    if (!fogPass && passCount <= pass)
        return false;

    float fogNear = 0.0f, fogRange = 0.0f;
    // Only the near distance and range are used here; the callers ask again for the result, which
    // selects the pixel technique.
    const bool beyond = GetNormalFog(item, fogNear, fogRange);
    e->SetFloat(h.normalFogNear, fogNear);
    e->SetFloat(h.normalFogRange, fogRange);
    // Callers hand in pass 0 for the fog pass too, so the last argument needs both tests to be
    // true in the first light pass alone.
    XEffectSteps::SetUVAnimation(h, b.animType == ANIMUV_NONE ? nullptr : &animation, pass == 0 && !fogPass);
    XEffectSteps::SetTransforms(h, item, mesh, p.part);
    const bool translucent = XEffectSteps::IsTranslucent(item, mesh, HasAlphaTexture());
    XEffectSteps::SetDepthOfField(h, !translucent, false);
    const XTextureBase* lightmap = item.mesh ? item.mesh->GetLightmap() : nullptr;
    XEffectSteps::SetTextureParameter(e, h.lightmapTexture, h.lightmapEnable, const_cast<XTextureBase*>(lightmap));
    SetVec3(e, h.cameraPosition, XEffectSteps::View().GetCameraPosition());
    e->SetFloat(h.opacity, item.fadeAlpha);
    const XMaterialParameters* material = MaterialOf(*this, &item);
    // Without a material the diffuse colour is white, so the product below leaves the ambient
    // unchanged; an ambient of 0.5 with a diffuse of 0.8 gives 0.4.
    const XColorFloat diffuse = material ? material->diffuse : XColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
    XEffectSteps::SetColour3(e, h.totalAmbient,
                             XColorFloat(p.ambient.r * diffuse.r, p.ambient.g * diffuse.g, p.ambient.b * diffuse.b, 1.0f));
    XEffectSteps::SetColour3(e, h.materialDiffuse, diffuse);
    XEffectSteps::SetColour3(e, h.materialEmissive, material ? material->emissive : XColorFloat());
    e->SetFloat(h.materialPower, material ? material->power : 0.0f);
    if (p.shadowed)
        XEffectSteps::SetShadows(h, *p.lights[0]);

    // states
    const bool alphaTest = translucent && b.alphaRef > 0;
    // The third argument is the depth write: translucent surfaces and decals are drawn without it.
    XEffectSteps::SetSurfaceStates(h, alphaTest, !translucent && !b.decal, b.twoSided, mesh);
    if (XGraphics* graphics = g_pGraphics) {
        // Border addressing keeps a decal from repeating outside the 0 to 1 texture range; other
        // surfaces tile. It is set on each call because the sampler keeps the mode of the previous
        // draw.
        graphics->SetSamplerAddressMode(0, b.decal ? GFX_TADDRESS_BORDER : GFX_TADDRESS_WRAP, false);
        for (int sampler = 1; sampler <= 4; ++sampler)
            graphics->SetSamplerAddressMode(sampler, GFX_TADDRESS_WRAP, false);
        if (b.decal) {
            XEffectSteps::SetBlendFactors(GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA);
        } else if (translucent) {
            graphics->SetBlendMode(0, false);
            if (alphaTest)
                XEffectSteps::SetAlphaTest(b.alphaRef);
        } else {
            graphics->SetBlendMode(-1, true);
        }
    }
    e->SetInt(h.passesTotal, passCount);
    SetPassLights(h, p, pass, fogPass);
    // Has to follow the blend set-up above, which it replaces. Later light passes add onto the
    // first pass through the ONE destination factor, with decals weighted by their alpha. The fog
    // test comes first because that pass arrives with pass 0.
    if (XGraphics* graphics = g_pGraphics) {
        if (fogPass)
            graphics->SetBlendMode(0, false);
        else if (pass > 0)
            XEffectSteps::SetBlendFactors(b.decal ? GFX_BLEND_SRCALPHA : GFX_BLEND_ONE, GFX_BLEND_ONE);
    }
    (void)beyond;
    return true;
}

void XEffect_NormalMap::Render(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    XEffectHandles& h = Handles();
    GfxEffect* e = h.effect;
    if (!e)
        return;
    Prepared p;
    Prepare(p, item, mesh, part);
    e->SetTechnique(Record().Technique(kNormal));
    const bool fog = XEffectSteps::SetFog(h, shared->fogScale, true);
    // When skipped, this draw uses the values and textures left by the previous one. That works
    // only because the end of Render leaves the textures bound when KeepsTexturesBound says so;
    // the two tests belong together.
    if (!XEffectSteps::FollowsSameBlock(shared))
        SetMaterialParameters(h);
    float fogNear = 0.0f, fogRange = 0.0f;
    const bool beyond = GetNormalFog(item, fogNear, fogRange);
    const int passCount = GetPassCount(p.lights.GetCount());
    const bool fogPass = fog && XEffectSteps::WantsFogPass(true, item) && !shared->GetSharedFlag();
    // The effect does not save or restore device state, so states set during the passes remain
    // after End and the next draw must set its own.
    if (GfxFailed(e->Begin(nullptr, GFX_FX_DONOTSAVESTATE)))
        return;
    // The fog pass takes the index after the last light pass. With 7 lights and fog, passCount is
    // 3: l = 0 to 2 draw light and l = 3 draws fog.
    for (int l = 0; l < passCount + (fogPass ? 1 : 0); ++l) {
        const bool isFog = l == passCount;
        if (!SetObjectParameters(h, p, isFog ? 0 : l, isFog))
            continue;
        e->SetInt(h.vsTechnique, p.vertexTechnique);
        e->SetInt(h.psTechnique, GetPixelTechnique(l == 0 || isFog, p.shadowed, beyond));
        XEffectSteps::DrawPass(e, isFog ? kFogPass : l == 0 ? kFirstPass : kLightPass, mesh);
    }
    e->End();
    if (!XEffectSteps::KeepsTexturesBound(shared))
        UnbindTextures(h);
}

int XEffect_NormalMap::RenderObjs(XRenderItem* const* list, int index, int count)
{
    XEffectHandles& h = Handles();
    GfxEffect* e = h.effect;
    // A result of -1 means nothing was taken from the list; otherwise the result is the index of
    // the last item the batch covers.
    if (!e || !list || index < 0 || index >= count)
        return -1;
    const EFFECT_TYPE type = owner ? owner->GetEffectType() : EFFECT_TYPE(3);
    // The batch: this item and every following single-material item of the same effect type.
    TArray<Prepared> batch;
    int last = index;
    // Stops at the first item that does not fit instead of skipping it, so the batch is a gapless
    // run and 'last' describes it fully.
    for (int i = index; i < count; ++i) {
        XRenderItem* item = list[i];
        if (!item || !item->effect || item->effectCount != 1 || !item->mesh)
            break;
        const XMaterial* material = item->effect->GetOwner() ? item->effect->GetOwner() : item->material;
        // The first item is exempt because the type was taken from this effect's own owner, not
        // from the list.
        if (i > index && (!material || material->GetEffectType() != type))
            break;
        // This check is what makes the static_casts to XEffect_NormalMap here and in the pass loop
        // valid.
        if (!dynamic_cast<XEffect_NormalMap*>(item->effect))
            break;
        batch.Add(Prepared{});
        // The element is looked up again after each Add, since a growing array may move its
        // elements; no pointer into the batch is kept while it fills.
        static_cast<XEffect_NormalMap*>(item->effect)->Prepare(batch[batch.GetCount() - 1], *item, *item->mesh, 0);
        last = i;
    }
    if (batch.GetCount() == 0)
        return -1;
    int largest = 0;
    for (const Prepared& p : batch)
        largest = p.lights.GetCount() > largest ? p.lights.GetCount() : largest;

    e->SetTechnique(Record().Technique(kNormal));
    const bool fog = XEffectSteps::SetFog(h, shared->fogScale, true);
    // The batch counts as handled even when Begin fails, so the result is 'last' and not -1.
    if (GfxFailed(e->Begin(nullptr, GFX_FX_DONOTSAVESTATE)))
        return last;
    // The extra one is the fog pass. If the richest item has 5 lights, it needs 2 light passes and
    // total is 3, with l = 2 for fog.
    const int total = GetPassCount(largest) + 1;
    // Passes are the outer loop and items the inner one: the first pass of the whole batch is
    // drawn before any additive light pass, and fog comes last.
    for (int l = 0; l < total; ++l) {
        const bool isFog = l == total - 1;
        if (isFog && !fog)
            break;
        const int effectPass = isFog ? kFogPass : l == 0 ? kFirstPass : kLightPass;
        // These remember what was last set and start afresh in each pass, so the first item writes
        // its values again.
        const void* previousBlock = nullptr;
        const XRenderableMesh* previousMesh = nullptr;
        int vs = -1, ps = -1;
        for (Prepared& p : batch) {
            auto* effect = static_cast<XEffect_NormalMap*>(p.item->effect);
            // Only neighbours are compared: blocks in the order A, A, B, A are written three
            // times.
            if (effect->GetShared() != previousBlock) {
                effect->SetMaterialParameters(h);
                previousBlock = effect->GetShared();
            }
            if (!effect->SetObjectParameters(h, p, isFog ? 0 : l, isFog))
                continue;
            float fogNear = 0.0f, fogRange = 0.0f;
            const bool beyond = effect->GetNormalFog(*p.item, fogNear, fogRange);
            const int pixel = effect->GetPixelTechnique(l == 0 || isFog, p.shadowed, beyond);
            if (p.vertexTechnique != vs)
                e->SetInt(h.vsTechnique, vs = p.vertexTechnique);
            if (pixel != ps)
                e->SetInt(h.psTechnique, ps = pixel);
            // A failed BeginPass must not be matched by EndPass. It also leaves previousMesh
            // alone, so that still names the mesh whose geometry was really bound.
            if (GfxFailed(e->BeginPass(static_cast<uint32_t>(effectPass))))
                continue;
            e->CommitChanges();
            if (p.mesh != previousMesh)
                p.mesh->BindGeometry();
            previousMesh = p.mesh;
            p.mesh->DrawGeometry();
            e->EndPass();
        }
    }
    e->End();
    UnbindTextures(h);
    return last;
}

void XEffect_NormalMap::RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    XEffectHandles& h = Handles();
    GfxEffect* e = h.effect;
    if (!e)
        return;
    const XEffectView& view = XEffectSteps::View();
    const float range = view.GetGlowRange();
    // The depth is compared with the square of the range and is thus a squared distance: with a
    // range of 50, items above 2500 are left out.
    if (item.depth > range * range)
        return;
    XEffect_NormalMap_Shared& b = *shared;
    const bool glowing = b.glowEnable;
    const bool translucent = XEffectSteps::IsTranslucent(item, mesh, HasAlphaTexture());
    // An item that does not glow is drawn only as a translucent occluder, and only if both its
    // block and the view ask for that.
    if (!glowing && !(translucent && b.glowOcclusion && view.IsGlowTransparentOcclusion()))
        return;
    const bool alphaTest = translucent && b.alphaRef > 0;

    XEffectSteps::SetFog(h, b.fogScale, false);
    XEffectSteps::SetUVAnimation(h, b.animType != ANIMUV_NONE && (glowing || translucent) ? &animation : nullptr, false);
    XEffectSteps::SetTransforms(h, item, mesh, part);
    if (glowing || translucent)
        e->SetTexture(h.textureDiffuse, Device(b.textures[0]));
    e->SetBool(h.glowEnable, glowing);
    if (glowing) {
        XEffectSteps::SetTextureParameter(e, h.glowTexture, h.glowTextured, b.glowTexture);
        e->SetFloat(h.glowBright, b.glowBright);
        e->SetFloat(h.opacity, item.fadeAlpha);
        const XMaterialParameters* material = MaterialOf(*this, &item);
        XEffectSteps::SetColour3(e, h.materialDiffuse, material ? material->diffuse : XColorFloat(1, 1, 1, 1));
    }
    // The plain skinning index: neither the shadow offset nor the block flag's base applies to the
    // glow techniques.
    e->SetInt(h.vsTechnique, mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0);
    e->SetTechnique(Record().Technique(glowing ? kGlowMask : kBlack));

    // Carries the choice of the branches below to SetSurfaceStates, so that the blend mode and the
    // surface states agree on depth writes. It becomes true only for opaque surfaces with glow
    // occlusion.
    bool depthWrites = false;
    if (XGraphics* graphics = g_pGraphics) {
        if (translucent || b.glowTexture) {
            depthWrites = !translucent && b.glowOcclusion;
            graphics->SetBlendMode(b.glowOcclusion ? 0 : 1, depthWrites);
            if (alphaTest)
                XEffectSteps::SetAlphaTest(b.alphaRef);
        } else if (b.decal) {
            XEffectSteps::SetBlendFactors(GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA);
        } else if (b.glowOcclusion) {
            graphics->SetBlendMode(-1, true);
            depthWrites = true;
        } else {
            graphics->SetBlendMode(1, false);
        }
    }
    XEffectSteps::SetSurfaceStates(h, alphaTest, depthWrites, b.twoSided, mesh);
    if (XGraphics* graphics = g_pGraphics)
        graphics->SetSamplerAddressMode(0, b.decal ? GFX_TADDRESS_BORDER : GFX_TADDRESS_WRAP, false);
    if (GfxSucceeded(e->Begin(nullptr, GFX_FX_DONOTSAVESTATE))) {
        XEffectSteps::DrawPass(e, 0, mesh);
        e->End();
    }
    // Stands outside the Begin test, so the textures set above are released from the effect even
    // when nothing was drawn.
    for (GfxEffectHandle texture : {h.textureDiffuse, h.textureDetail, h.textureShadow, h.textureShadowStatic,
                                    h.glowTexture})
        e->SetTexture(texture, nullptr);
}
