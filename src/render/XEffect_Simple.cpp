#include "render/XEffect_Simple.h"

#include "render/XEffect_Basic.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XTexture.h"

namespace {

const char* const kParameters[] = {"TEXTUREDETAIL", "DETAILTEXTURESCALE", "DETAILTEXTUREENABLE", "MATERIALSPECULAR", "MATERIALPOWER",
    "SPECULARENABLE", "ENVMAP_TEXTURE", "ENVMAP_K", "ENVMAP_ENABLE", "GLOW_TEXTURE", "GLOW_TEXTURED", "EMISSIVE_GLOW"};
const char* const kTechniques[] = {"Simple", "GlowMask", "Untextured", "Black"};
const char* const kLightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vAttenuation", "vSpot", "vSpecular"};
const XEffectLightArray kLights[] = {{"lights", 4, kLightMembers, 7}};

} // namespace

XEffect_Simple_Shared::XEffect_Simple_Shared()
{
    SetTraitDefaults();
}

XEffect_Simple_Shared& XEffect_Simple_Shared::operator=(const XEffect_Simple_Shared& other)
{
    CopyBlock(other);
    diffuseTexture = other.diffuseTexture;
    detailTexture = other.detailTexture;
    envMapTexture = other.envMapTexture;
    glowTexture = other.glowTexture;
    return *this;
}

const XTraitAttributeLink& XEffect_Simple_Shared::ClassTraits()
{
    using C = XEffect_Simple_Shared;
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        TDefaultTraitAttributes{"Additive Blend", &C::additiveBlend, false},
        TDefaultTraitAttributes{"Two Sided", &C::twoSided, false},
        TDefaultTraitAttributes{"Lit", &C::lit, true},
        TDefaultTraitAttributes{"Specular", &C::specular, true},
        XEnumTraitAttribute{"Mipmap.MinFilter", &C::minFilter, EMinMagFilterType(2)},
        XEnumTraitAttribute{"Mipmap.MagFilter", &C::magFilter, EMinMagFilterType(2)},
        XEnumTraitAttribute{"Mipmap.MipFilter", &C::mipFilter, EMipFilterType(1)},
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
        TDefaultTraitAttributes{"Glow.Enable", &C::glowEnable, false},
        TDefaultTraitAttributes{"Glow.Occlusion", &C::glowOcclusion, false},
        TDefaultTraitAttributes{"Glow.Texture filename", &C::glowTextureName, nullptr},
        TDefaultTraitAttributes{"Glow.Bright", &C::glowBright, 1.0f},
        TDefaultTraitAttributes{"Glow.Only", &C::glowOnly, false},
        TDefaultTraitAttributes{"Emissive.Use Glow Mask", &C::emissiveUseGlowMask, false},
        TDefaultTraitAttributes{"Emissive.Bright", &C::emissiveBright, 0.0f},
        TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f},
    };
    return traits.Link();
}

void XEffect_Simple::SetTexture(XTextureBase* texture, int slot)
{
    if (slot == 0)
        shared->diffuseTexture = texture;
    else if (slot == 3)
        shared->detailTexture = texture;
}

const char* XEffect_Simple::GetTextureName(int index) const
{
    if (index == 3 && !shared->detailTextureName.Get().IsEmpty())
        return shared->detailTextureName.Get().GetText();
    return XEffect::GetTextureName(index);
}

void XEffect_Simple::LoadTextures(int pathKind)
{
    LoadTexture(&shared->diffuseTexture, XEffect::GetTextureName(0), pathKind);
    LoadTexture(&shared->detailTexture, shared->detailTextureName.Get().GetText(), pathKind);
    LoadCubeTexture(&shared->envMapTexture, shared->envMapTextureName.Get().GetText(), pathKind);
    LoadTexture(&shared->glowTexture, shared->glowTextureName.Get().GetText(), pathKind);
}

bool XEffect_Simple::HasAlphaTexture() const
{
    return shared->diffuseTexture && shared->diffuseTexture->HasAlpha();
}

XEffectRecord& XEffect_Simple::Record()
{
    static XEffectRecord record("SimpleHLSL", {{kBasicEffectParameters, kBasicEffectParameterCount}, NameList(kParameters)},
                                NameList(kTechniques), kLights, 1);
    return record;
}
