/*
 * Draws a mesh with two or three texture layers (red, green, blue) picked out by a shared mask
 * texture. The shared block keeps the traits and texture pointers, which LoadTextures fills, while
 * each effect keeps one UV animation per layer, which OnBlockLoaded fills from the traits. Render
 * sets the values common to the draw, then for each chosen layer draws a first pass and its extra
 * light passes, and may end with one fog pass over the whole. RenderGlow draws the same mesh
 * untextured and solid as an occluder. Both go through one static set of effect handles and draw
 * nothing when it cannot be bound.
 */
#include "render/XEffect_MultiMap.h"

#include "render/XEffectTraitRows.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XEffectHandles.h"
#include "render/XEffectSteps.h"
#include "render/XEffectView.h"
#include "render/XEffect_NormalMap.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XRenderItem.h"
#include "render/XRenderLight.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"

XEffect_MultiMap_Shared::XEffect_MultiMap_Shared()
{
    // Called from this constructor because the trait members exist by now; a base constructor runs
    // before they do.
    SetTraitDefaults();
}

XEffect_MultiMap_Shared& XEffect_MultiMap_Shared::operator=(const XEffect_MultiMap_Shared& other)
{
    // The texture pointers are not in the trait table, so they are copied one by one below. A
    // texture pointer added to the block needs its own line here. Only pointers are copied: both
    // blocks then refer to the same textures.
    CopyBlock(other);
    maskTexture = other.maskTexture;
    for (int c = 0; c < kChannelCount; ++c)
        for (int i = 0; i < 4; ++i)
            textures[c][i] = other.textures[c][i];
    envMapTexture = other.envMapTexture;
    return *this;
}

// The Colour argument must be a string literal, since it is joined to its neighbours, and c a bare
// member prefix. For example ("Red", red) ties "MultiMap.Red.Texture scale U" to redScaleU. The
// macro also relies on the alias C being in scope where it is used.
#define QDV_MULTIMAP_CHANNEL_TRAITS(Colour, c)                                                              \
    TDefaultTraitAttributes{"MultiMap." Colour ".Texture scale U", &C::c##ScaleU, 1.0f},                   \
    TDefaultTraitAttributes{"MultiMap." Colour ".Texture scale V", &C::c##ScaleV, 1.0f},                   \
    TDefaultTraitAttributes{"MultiMap." Colour ".Diffuse.Texture filename", &C::c##DiffuseName, nullptr},  \
    TDefaultTraitAttributes{"MultiMap." Colour ".Normal.Texture filename", &C::c##NormalName, nullptr},    \
    TDefaultTraitAttributes{"MultiMap." Colour ".Specular.Texture filename", &C::c##SpecularName, nullptr}, \
    TDefaultTraitAttributes{"MultiMap." Colour ".Detail.Texture filename", &C::c##DetailName, nullptr},    \
    TDefaultTraitAttributes{"MultiMap." Colour ".Detail texture scale U", &C::c##DetailScaleU, 4.0f},      \
    TDefaultTraitAttributes{"MultiMap." Colour ".Detail texture scale V", &C::c##DetailScaleV, 4.0f},      \
    QDV_EFFECT_ANIMATIONUV_TRAITS_OF("MultiMap." Colour ".", c),                                           \
    XEnumTraitAttribute{"MultiMap." Colour ".Specular Type", &C::c##SpecularType, SPECULAR_TYPE_OFF},      \
    TDefaultTraitAttributes{"MultiMap." Colour ".Offset U", &C::c##OffsetU, 0.0f},                         \
    TDefaultTraitAttributes{"MultiMap." Colour ".Offset V", &C::c##OffsetV, 0.0f},                         \
    TDefaultTraitAttributes{"MultiMap." Colour ".Envmap.Reflection factor", &C::c##EnvMapReflection, 0.5f}, \
    TDefaultTraitAttributes{"MultiMap." Colour ".Envmap.Mask.Use Specular", &C::c##EnvMapMaskUseSpecular, false}, \
    TDefaultTraitAttributes{"MultiMap." Colour ".Envmap.Refraction Index", &C::c##EnvMapRefractionIndex, 1.0f}, \
    TDefaultTraitAttributes{"MultiMap." Colour ".Envmap.Active", &C::c##EnvMapActive, true}

const XTraitAttributeLink& XEffect_MultiMap_Shared::ClassTraits()
{
    using C = XEffect_MultiMap_Shared;
    // Built on the first call and kept for the program's life, so the returned link stays valid.
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Additive Blend", &C::additiveBlend, false},
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        QDV_EFFECT_TWO_SIDED_TRAIT,
        TDefaultTraitAttributes{"Decal", &C::decal, false},
        QDV_EFFECT_MIPMAP_TRAITS(2),
        TDefaultTraitAttributes{"Glow.Occlusion", &C::glowOcclusion, false},
        TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f},
        TDefaultTraitAttributes{"Normal Fog.Use Local", &C::normalFogUseLocal, false},
        TDefaultTraitAttributes{"Normal Fog.Near", &C::normalFogNear, 8.0f},
        TDefaultTraitAttributes{"Normal Fog.Range", &C::normalFogRange, 4.0f},
        TDefaultTraitAttributes{"MultiMap.Texture scale U", &C::textureScaleU, 20.0f},
        TDefaultTraitAttributes{"MultiMap.Texture scale V", &C::textureScaleV, 20.0f},
        XEnumTraitAttribute{"MultiMap.Channels", &C::channels, MULTIMAP_CHANNELS_RED_GREEN_BLUE},
        QDV_MULTIMAP_CHANNEL_TRAITS("Red", red),
        QDV_MULTIMAP_CHANNEL_TRAITS("Green", green),
        QDV_MULTIMAP_CHANNEL_TRAITS("Blue", blue),
        TDefaultTraitAttributes{"Envmap.Texture filename", &C::envMapTextureName, nullptr},
    };
    return traits.Link();
}

void XEffect_MultiMap::ResetUVAnimation()
{
    for (XAnimationUV& animation : m_animations)
        animation.Reset();
}

// Any layer other than 0 or 1, even a negative one, gives the blue animation, so the result is
// never null.
XAnimationUV* XEffect_MultiMap::GetChannelUVAnimation(int layer)
{
    return &m_animations[layer == 0 ? 0 : layer == 1 ? 1 : 2];
}

// Copies the animation traits into m_animations, which is what Render reads. A trait changed later
// does not reach the drawing until this runs again.
void XEffect_MultiMap::OnBlockLoaded()
{
    const XEffect_MultiMap_Shared& b = *shared;
    // The rows must stay in red, green, blue order, because the row index is used as the layer
    // index into m_animations.
    const struct {
        const XTraitEnum<EAnimationUVType>& type;
        float speed;
        int tilesU;
        int tilesV;
    } channels[] = {
        {b.redAnimType, b.redAnimSpeed, b.redAnimTilesU, b.redAnimTilesV},
        {b.greenAnimType, b.greenAnimSpeed, b.greenAnimTilesU, b.greenAnimTilesV},
        {b.blueAnimType, b.blueAnimSpeed, b.blueAnimTilesU, b.blueAnimTilesV},
    };
    for (int c = 0; c < XEffect_MultiMap_Shared::kChannelCount; ++c) {
        m_animations[c].type = channels[c].type;
        m_animations[c].tilesU = static_cast<uint32_t>(channels[c].tilesU);
        m_animations[c].tilesV = static_cast<uint32_t>(channels[c].tilesV);
        m_animations[c].SetSpeed(channels[c].speed);
    }
}

// Builds the record once, on first use. The technique names must keep the order of the Technique
// enum, whose values are used to look them up. Both light arrays have four entries, matching the
// four lights a later pass can carry. The name lists are static so that they live as long as the
// record.
XEffectRecord& XEffect_MultiMap::Record()
{
    static const char* const techniques[] = {"MultiMap", "Untextured"};
    static const char* const lightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vSpecular", "vAttenuation",
                                               "vSpot"};
    static const char* const pixelMembers[] = {"vDiffuse", "vSpecular"};
    static const XEffectLightArray lights[] = {{"lights", 4, lightMembers, 7}, {"lightsPS", 4, pixelMembers, 2}};
    static XEffectRecord record("MultiMap", {}, NameList(techniques), lights, 2);
    return record;
}

// ---- drawing ----------------------------------------------------------------------------------

namespace {

enum Technique { kMultiMap, kUntextured };
// Pass indices inside the "MultiMap" technique, handed to DrawPass; their order has to match the
// passes in the effect.
enum EffectPass { kFirstPass, kLightPass, kFogPass };
constexpr float kDirectionalDistance = -100000.0f;
// The first pixel shader index after the ordinary ones, which end at 2 + 3 + 6 = 11 (see the sum
// in Render).
constexpr int kBlockFlagPixel = 12;

// A null texture gives a null device texture, so setting the result clears the parameter instead
// of leaving the previous draw's texture there.
GfxBaseTexture* Device(const XTextureBase* texture) { return texture ? texture->GetD3DTexture(0) : nullptr; }

// One layer's values, whichever colour it is.
struct Layer {
    float scaleU, scaleV;
    // Diffuse, normal, specular, detail: the same order as the second index of the block's
    // textures and as 'kind' in GetChannelTextureName. These point into the block, so a Layer must
    // not outlive it.
    const XTraitString* names[4];
    float detailScaleU, detailScaleV;
    SPECULAR_TYPE specularType;
    float offsetU, offsetV;
    float envMapReflection;
    bool envMapMaskUseSpecular;
    float envMapRefractionIndex;
    bool envMapActive;
};

// Fills Layer by position, so the arguments must follow the order of its members. Two floats
// swapped here would still compile and quietly exchange their values.
#define QDV_MULTIMAP_LAYER(b, c)                                                                             \
    Layer{b.c##ScaleU, b.c##ScaleV, {&b.c##DiffuseName, &b.c##NormalName, &b.c##SpecularName, &b.c##DetailName}, \
          b.c##DetailScaleU, b.c##DetailScaleV, b.c##SpecularType, b.c##OffsetU, b.c##OffsetV,                 \
          b.c##EnvMapReflection, b.c##EnvMapMaskUseSpecular, b.c##EnvMapRefractionIndex, b.c##EnvMapActive}

// Turns the per-colour members into one common form, so that Render can loop over layers. Any
// channel other than 0 or 1 gives blue.
Layer LayerOf(const XEffect_MultiMap_Shared& b, int channel)
{
    return channel == 0 ? QDV_MULTIMAP_LAYER(b, red) : channel == 1 ? QDV_MULTIMAP_LAYER(b, green)
                                                                    : QDV_MULTIMAP_LAYER(b, blue);
}

// One set of handles serves every effect of this class. When binding fails the set is cleared, so
// nothing from an earlier binding lingers and the next call starts afresh; callers must check for
// null.
XEffectHandles* Handles()
{
    static XEffectHandles handles;
    if (!handles.Bind(XEffect_MultiMap::Record())) {
        handles = XEffectHandles{};
        return nullptr;
    }
    return &handles;
}

// Clears the texture parameters after a draw, so the effect does not go on referring to textures
// that may be released before the next one.
void Unbind(const XEffectHandles& h)
{
    for (GfxEffectHandle texture : {h.textureMultiMask, h.textureDiffuse, h.textureNormal, h.textureSpecular,
                                    h.textureDetail, h.textureShadow, h.textureShadowStatic, h.envMapTexture,
                                    h.lightmapTexture})
        h.effect->SetTexture(texture, nullptr);
}

} // namespace

// The 1 and 4 are the lights in the first pass and in each later one. They must equal the numbers
// Render gives SetPassLights, or lights would be skipped or passes drawn without any.
int XEffect_MultiMap::GetPassCount(int lights) { return XEffectSteps::PassCount(lights, 1, 4); }

// Writes the layers to draw, in drawing order, and returns how many. The first is the base and the
// others are blended over it: green and blue give {1, 2}, so green becomes the base. With two
// layers order[2] is not written. An unknown value is treated as all three.
int XEffect_MultiMap::GetLayerOrder(MULTIMAP_CHANNELS channels, int (&order)[3])
{
    switch (channels) {
    case MULTIMAP_CHANNELS_RED_AND_GREEN: order[0] = 0; order[1] = 1; return 2;
    case MULTIMAP_CHANNELS_RED_AND_BLUE: order[0] = 0; order[1] = 2; return 2;
    case MULTIMAP_CHANNELS_GREEN_AND_BLUE: order[0] = 1; order[1] = 2; return 2;
    default: order[0] = 0; order[1] = 1; order[2] = 2; return 3;
    }
}

const char* XEffect_MultiMap::GetChannelTextureName(int kind, int layer) const
{
    // Outside kinds 0 to 3 and the existing layers, the question falls back to the effect's
    // general texture name instead of indexing past the names.
    if (kind < 0 || kind > 3 || layer < 0 || layer >= XEffect_MultiMap_Shared::kChannelCount)
        return GetTextureName(kind);
    return LayerOf(*shared, layer).names[kind]->Get().GetText();
}

void XEffect_MultiMap::SetTexture(XTextureBase* texture, int slot)
{
    // Only the mask can be replaced this way; other slots are ignored. The pointer goes into the
    // shared block, so every effect using that block sees the change.
    if (slot == 0)
        shared->maskTexture = texture;
}

void XEffect_MultiMap::LoadTextures(int pathKind)
{
    LoadTexture(&shared->maskTexture, GetTextureName(0), pathKind);
    for (int c = 0; c < XEffect_MultiMap_Shared::kChannelCount; ++c)
        for (int i = 0; i < 4; ++i)
            LoadTexture(&shared->textures[c][i], GetChannelTextureName(i, c), pathKind);
    LoadCubeTexture(&shared->envMapTexture, shared->envMapTextureName.Get().GetText(), pathKind);
}

// Looks at the mask and at each layer's diffuse texture (index 0). Layers left out by the channels
// setting count too. The answer feeds the translucency test in both Render and RenderGlow.
bool XEffect_MultiMap::HasAlphaTexture() const
{
    if (shared->maskTexture && shared->maskTexture->HasAlpha())
        return true;
    for (int c = 0; c < XEffect_MultiMap_Shared::kChannelCount; ++c)
        if (shared->textures[c][0] && shared->textures[c][0]->HasAlpha())
            return true;
    return false;
}

void XEffect_MultiMap::Render(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    XEffectHandles* bound = Handles();
    if (!bound)
        return;
    const XEffectHandles& h = *bound;
    GfxEffect* e = h.effect;
    XEffect_MultiMap_Shared& b = *shared;
    // When set, this flag moves both shader choices to their own range (vertex 10 and up, pixel
    // 12) and drops the fog pass.
    const bool flag = b.GetSharedFlag();

    // 1. translucency, fog, normal fog, shadows
    const bool translucent = XEffectSteps::IsTranslucent(item, mesh, HasAlphaTexture());
    const bool alphaTest = translucent && b.alphaRef > 0;
    const bool fog = XEffectSteps::SetFog(h, b.fogScale, true);
    const bool fogPass = XEffectSteps::WantsFogPass(fog, item) && !flag;
    float fogNear = 0.0f, fogRange = 0.0f;
    // When 'beyond' is true the layers below are drawn without their normal maps.
    const bool beyond = XEffectSteps::GetNormalFog(item, b.normalFogUseLocal, b.normalFogNear, b.normalFogRange,
                                                   fogNear, fogRange);
    e->SetFloat(h.normalFogNear, fogNear);
    e->SetFloat(h.normalFogRange, fogRange);
    XColorFloat ambient(0.0f, 0.0f, 0.0f, 1.0f);
    TArray<const XRenderLight*> lights;
    CollectLights(item, ambient, lights, -1, item.centre, item.radius);
    // The count is tested first because lights[0] does not exist in an unlit draw. Only this first
    // light can cast the shadow.
    const bool shadowed = lights.GetCount() > 0 && XEffectSteps::UsesShadows(item.owner, lights[0]);

    // 2. the draw's values
    XEffectSteps::SetTransforms(h, item, mesh, part);
    XEffectSteps::SetDepthOfField(h, !translucent, false);
    e->SetTexture(h.textureMultiMask, Device(b.maskTexture));
    e->SetTexture(h.envMapTexture, Device(b.envMapTexture));
    e->SetBool(h.decal, b.decal);
    const XTextureBase* lightmap = item.mesh ? item.mesh->GetLightmap() : nullptr;
    XEffectSteps::SetTextureParameter(e, h.lightmapTexture, h.lightmapEnable, const_cast<XTextureBase*>(lightmap));
    XEffectSteps::SetFilters(h, b.minFilter, b.magFilter, b.mipFilter, b.lodBias);
    const Vec3 camera = XEffectSteps::View().GetCameraPosition();
    const float cameraPosition[3] = {camera.x, camera.y, camera.z};
    e->SetFloatArray(h.cameraPosition, cameraPosition, 3);
    e->SetFloat(h.opacity, item.fadeAlpha);
    // The effect's own material wins over the item's. With neither, diffuse is white and emissive,
    // specular and power fall back to defaults, so the draw needs no material.
    const XMaterial* owning = owner ? owner : item.material;
    const XMaterialParameters* material = owning ? &owning->GetShared().parameters : nullptr;
    const XColorFloat diffuse = material ? material->diffuse : XColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
    XEffectSteps::SetColour3(e, h.totalAmbient,
                             XColorFloat(ambient.r * diffuse.r, ambient.g * diffuse.g, ambient.b * diffuse.b, 1.0f));
    XEffectSteps::SetColour3(e, h.materialDiffuse, diffuse);
    XEffectSteps::SetColour3(e, h.materialEmissive, material ? material->emissive : XColorFloat());
    e->SetFloat(h.materialPower, material ? material->power : 0.0f);
    const int skinning = mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0;
    // Indices come in blocks of five: plain from 0, shadowed from 5, flagged from 10. Skinning
    // index 2 gives 2, 7 or 12, so that index must stay below 5 for the blocks not to overlap.
    const int vertexTechnique = flag ? 10 + skinning : skinning + (shadowed ? 5 : 0);
    e->SetInt(h.vsTechnique, vertexTechnique);
    e->SetTechnique(Record().Technique(kMultiMap));
    if (shadowed)
        XEffectSteps::SetShadows(h, *lights[0]);

    // 3. states
    XGraphics* graphics = g_pGraphics;
    const bool opaque = !translucent && !b.additiveBlend && !b.decal;
    XEffectSteps::SetSurfaceStates(h, alphaTest, opaque, b.twoSided, mesh);
    if (graphics) {
        // The order decides which mode wins: additive, then decal, then translucent, then opaque.
        if (b.additiveBlend) {
            graphics->SetBlendMode(1, false);
        } else if (b.decal) {
            XEffectSteps::SetBlendFactors(GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA);
        } else if (translucent) {
            graphics->SetBlendMode(0, false);
            if (alphaTest)
                XEffectSteps::SetAlphaTest(b.alphaRef);
        } else {
            graphics->SetBlendMode(-1, true);
        }
        // Border addressing stops a decal from repeating outside the 0 to 1 range. The other
        // samplers wrap, since the layer textures are tiled many times across the mesh.
        graphics->SetSamplerAddressMode(0, b.decal ? GFX_TADDRESS_BORDER : GFX_TADDRESS_WRAP, false);
        for (int sampler = 1; sampler <= 4; ++sampler)
            graphics->SetSamplerAddressMode(sampler, GFX_TADDRESS_WRAP, false);
    }
    // With this flag the effect does not save and restore device state, so the states set above
    // hold during the passes and are still in force after End.
    if (GfxFailed(e->Begin(nullptr, GFX_FX_DONOTSAVESTATE)))
        return;

    // 4, 5. the layers, each with its light passes
    const int passCount = GetPassCount(lights.GetCount());
    int order[3] = {};
    const int layerCount = GetLayerOrder(b.channels, order);
    for (int k = 0; k < layerCount; ++k) {
        const int c = order[k];
        const Layer layer = LayerOf(b, c);
        // "First" means first in drawing order, not channel 0: with green and blue, channel 1 is
        // the first.
        e->SetBool(h.multiFirst, k == 0);
        e->SetInt(h.multiMap, c);
        XAnimationUV& animation = m_animations[c];
        XEffectSteps::SetUVAnimation(h, animation.type == ANIMUV_NONE ? nullptr : &animation, true);
        const float scaleU = b.textureScaleU * layer.scaleU;
        const float scaleV = b.textureScaleV * layer.scaleV;
        const float scale[2] = {scaleU, scaleV};
        e->SetFloatArray(h.multiTextureScale, scale, 2);
        // The offset is divided by the combined scale: 0.5 with scales 20 and 1 becomes 0.5 / 20 =
        // 0.025. A zero scale gives offset 0 and avoids the division.
        const float offset[2] = {scaleU != 0.0f ? layer.offsetU / scaleU : 0.0f,
                                 scaleV != 0.0f ? layer.offsetV / scaleV : 0.0f};
        e->SetFloatArray(h.offsetUV, offset, 2);

        XTextureBase* const* textures = b.textures[c];
        XEffectSteps::SetTextureParameter(e, h.textureDiffuse, h.useDiffuse, textures[0]);
        e->SetTexture(h.textureNormal, Device(textures[1]));
        const bool environment = b.envMapTexture && layer.envMapActive;
        // The specular map has two uses, highlights and the environment mask, so a masked layer
        // needs it even when its specular type is off.
        if (layer.specularType == SPECULAR_TYPE_USE_SPECULAR_MAP || (environment && layer.envMapMaskUseSpecular))
            e->SetTexture(h.textureSpecular, Device(textures[2]));
        XEffectSteps::SetTextureParameter(e, h.textureDetail, h.detailTextureEnable, textures[3]);
        const float detail[2] = {layer.detailScaleU, layer.detailScaleV};
        e->SetFloatArray(h.detailTextureScale, detail, 2);

        e->SetBool(h.envMapEnable, environment);
        if (environment) {
            e->SetBool(h.envMapMask, layer.envMapMaskUseSpecular);
            e->SetFloat(h.envMapK, layer.envMapReflection);
            // An index of 1, the default, or less switches the refraction term off, and
            // envMapRZero is then not updated.
            const float n = layer.envMapRefractionIndex;
            e->SetBool(h.envMapUseRefractionIndex, n > 1.0f);
            if (n > 1.0f)
                e->SetFloat(h.envMapRZero, XEffect_NormalMap::GetRZero(n));
        }
        if (layer.specularType == SPECULAR_TYPE_OFF) {
            XEffectSteps::SetColour3(e, h.materialSpecular, XColorFloat(0.0f, 0.0f, 0.0f, 1.0f));
            e->SetBool(h.specularEnable, false);
        } else {
            XEffectSteps::SetColour3(e, h.materialSpecular, material ? material->specular : XColorFloat());
            e->SetBool(h.specularEnable, true);
        }
        const SPECULAR_TYPE type = layer.specularType;
        // The pixel shader index is a sum: specular source 0 to 2, plus 3 with a shadow, plus 6
        // with a normal map that is not beyond its fog range. A specular map with shadow and
        // normal map gives 1 + 3 + 6 = 10.
        const int s = flag ? kBlockFlagPixel
                           : type == SPECULAR_TYPE_USE_SPECULAR_MAP ? 1
                           : type == SPECULAR_TYPE_IN_NORMALMAP_ALPHA ? 2 : 0;
        const int first = flag ? kBlockFlagPixel : s + (shadowed ? 3 : 0) + (textures[1] && !beyond ? 6 : 0);
        e->SetInt(h.psTechnique, first);
        // Later layers are blended over what is already drawn. This also undoes the additive
        // factors left by the previous layer's light passes, which would otherwise add this layer
        // on top instead of covering.
        if (k > 0 && !b.additiveBlend && graphics)
            graphics->SetBlendMode(0, false);

        for (int l = 0; l < passCount; ++l) {
            XEffectSteps::SetPassLights(h, lights, l, 1, 4, false, kDirectionalDistance);
            if (l > 0) {
                // Later passes use the specular part alone, without the shadow and normal map
                // offsets, as the shadowed light belongs to the first pass.
                e->SetInt(h.psTechnique, s);
                // Light passes add to the picture. For a decal or a layer above the base the light
                // is weighted by source alpha, so that it falls only where that layer shows; the
                // base layer adds it in full.
                XEffectSteps::SetBlendFactors(b.decal || k > 0 ? GFX_BLEND_SRCALPHA : GFX_BLEND_ONE, GFX_BLEND_ONE);
            }
            XEffectSteps::DrawPass(e, l == 0 ? kFirstPass : kLightPass, mesh);
        }
    }

    // 6. the fog pass
    if (fogPass && vertexTechnique < 10) {
        // The last light pass has left its values in the effect. The first light entry is set to
        // black here so that the fog pass does not add that light again.
        const XColorFloat none(0.0f, 0.0f, 0.0f, 1.0f);
        for (int m : {XEffectHandles::kAmbient, XEffectHandles::kDiffuse, XEffectHandles::kSpecular})
            XEffectSteps::SetColour4(e, h.lights[0][m], none);
        for (int m : {XEffectHandles::kPixelDiffuse, XEffectHandles::kPixelSpecular})
            XEffectSteps::SetColour4(e, h.lightsPS[0][m], none);
        if (graphics)
            graphics->SetBlendMode(0, false);
        XEffectSteps::DrawPass(e, kFogPass, mesh);
    }
    e->End();
    Unbind(h);
}

void XEffect_MultiMap::RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    XEffectHandles* bound = Handles();
    if (!bound)
        return;
    const XEffectHandles& h = *bound;
    GfxEffect* e = h.effect;
    const float range = XEffectSteps::View().GetGlowRange();
    // The depth is compared with the square of the range, so it is a squared distance: a range of
    // 100 drops items whose depth is over 10000.
    if (item.depth > range * range)
        return;
    const XEffect_MultiMap_Shared& b = *shared;
    // Only a translucent mesh with "Glow.Occlusion" on is drawn here; an opaque one is left out.
    if (!b.glowOcclusion || !XEffectSteps::IsTranslucent(item, mesh, HasAlphaTexture()))
        return;
    XEffectSteps::SetFog(h, b.fogScale, false);
    // The effect is shared with Render, which may have left UV animation on for its last layer.
    e->SetBool(h.uvAnimEnable, false);
    XEffectSteps::SetTransforms(h, item, mesh, part);
    e->SetInt(h.vsTechnique, mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0);
    e->SetTechnique(Record().Technique(kUntextured));
    // Drawn as opaque although the mesh is translucent, so that it blocks the glow behind it; a
    // positive alpha reference still asks for the alpha test.
    XEffectSteps::SetSurfaceStates(h, b.alphaRef > 0, true, b.twoSided, mesh);
    if (XGraphics* graphics = g_pGraphics) {
        graphics->SetBlendMode(-1, true);
        graphics->SetSamplerAddressMode(0, b.decal ? GFX_TADDRESS_BORDER : GFX_TADDRESS_WRAP, false);
    }
    if (GfxSucceeded(e->Begin(nullptr, GFX_FX_DONOTSAVESTATE))) {
        // Pass 0 of the "Untextured" technique; the EffectPass names apply to "MultiMap" only.
        XEffectSteps::DrawPass(e, 0, mesh);
        e->End();
    }
}
