#include "render/XEffect_NormalMap.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XRenderItem.h"
#include "render/XTexture.h"

XEffect_NormalMap_Shared::XEffect_NormalMap_Shared()
{
    SetTraitDefaults();
}

XEffect_NormalMap_Shared& XEffect_NormalMap_Shared::operator=(const XEffect_NormalMap_Shared& other)
{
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
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        XEnumTraitAttribute{"Specular Type", &C::specularType, SPECULAR_TYPE_OFF},
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        TDefaultTraitAttributes{"Two Sided", &C::twoSided, false},
        TDefaultTraitAttributes{"Decal", &C::decal, false},
        TDefaultTraitAttributes{"Modulated Blending", &C::modulatedBlending, false},
        XEnumTraitAttribute{"Mipmap.MinFilter", &C::minFilter, EMinMagFilterType(2)},
        XEnumTraitAttribute{"Mipmap.MagFilter", &C::magFilter, EMinMagFilterType(2)},
        XEnumTraitAttribute{"Mipmap.MipFilter", &C::mipFilter, EMipFilterType(2)},
        TDefaultTraitAttributes{"Mipmap.LOD Bias", &C::lodBias, -1.0f},
        TDefaultTraitAttributes{"Detail texture filename", &C::detailTextureName, nullptr},
        TDefaultTraitAttributes{"Detail texture scale U", &C::detailScaleU, 4.0f},
        TDefaultTraitAttributes{"Detail texture scale V", &C::detailScaleV, 4.0f},
        XEnumTraitAttribute{"AnimationUV.Type", &C::animType, ANIMUV_NONE},
        TDefaultTraitAttributes{"AnimationUV.Speed", &C::animSpeed, 0.0f},
        TDefaultTraitAttributes{"AnimationUV.NumTilesU", &C::animTilesU, 1},
        TDefaultTraitAttributes{"AnimationUV.NumTilesV", &C::animTilesV, 1},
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
    if (slot >= 0 && slot < 4)
        shared->textures[slot] = texture;
}

bool XEffect_NormalMap::HasAlphaTexture() const
{
    return shared->textures[0] && shared->textures[0]->HasAlpha();
}

XEffectRecord& XEffect_NormalMap::Record()
{
    static XEffectRecord record("NormalMap", {}, {nullptr, 0});
    return record;
}

int XEffect_NormalMap::GetLargestGroupCount(const XNormalMapGroup* groups, int groupCount)
{
    int largest = 0;
    for (int i = 0; groups && i < groupCount; ++i)
        largest = groups[i].count > largest ? groups[i].count : largest;
    return largest;
}

bool XEffect_NormalMap::NextItemSharesBlock(XRenderItem* const* cursor, XRenderItem* const* end) const
{
    if (!cursor || cursor + 1 >= end)
        return false;
    const XRenderItem* next = cursor[1];
    return next && next->effectCount == 1 && next->effect && next->effect->GetShared() == GetShared();
}
