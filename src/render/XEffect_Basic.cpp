#include "render/XEffect_Basic.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XTexture.h"

const char* const kBasicEffectParameters[] = {"VSTECHNIQUE", "PSTECHNIQUE", "WORLDVIEWPROJECTION", "WORLD", "VIEW",
    "WORLDMATRIXARRAY", "CAMERAPOSITION", "TEXTUREDIFFUSE", "TEXTUREENABLE", "VERTEXCOLORENABLE", "AMBIENT",
    "MATERIALDIFFUSE", "MATERIALEMISSIVE", "OPACITY", "MATERIALHIGHLIGHT", "fTime", "fAmount", "UVANIM_ENABLE",
    "OFFSETU", "OFFSETV", "SCALEU", "SCALEV", "LIGHTCOUNT", "iLightDirIni", "iLightDirNum", "iLightPointIni",
    "iLightPointNum", "iLightSpotIni", "iLightSpotNum", "TEXTURESHADOW", "TEXTURESHADOWSTATIC",
    "STATICSHADOWBLOCKING", "SHADOWPROJECTION", "SHADOWBIAS", "SHADOWBLUR", "SHADOWMAPSIZE", "SHADOWBLURMAXDIST",
    "SHADOWFADENEAR", "SHADOWFADERANGE", "SHADOWDETAILENABLE", "TEXTURESHADOWDETAIL", "SHADOWPROJECTIONDETAIL",
    "SHADOWDETAILBLUR", "MINFILTER", "MAGFILTER", "MIPFILTER", "MIPMAPLODBIAS", "DOF_FOCALDIST", "DOF_NEARBLURDIST",
    "DOF_FARBLURDIST", "DOF_FARBLURLIMIT", "DOF_ENABLE", "GLOW_K", "GLOW_ENABLE", "GLOW_BRIGHT", "EMISSIVE_BRIGHT",
    "EMISSIVE_ENABLE", "FOG_ENABLE", "FOG_COLOR", "FOG_NEAR", "FOG_FAR", "LIGHTMAP_TEXTURE", "LIGHTMAP_ENABLE"};
const int kBasicEffectParameterCount = static_cast<int>(std::size(kBasicEffectParameters));

namespace {

const char* const kTechniques[] = {"Basic", "GlowMask", "Untextured", "Black"};
const char* const kLightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vAttenuation", "vSpot"};
const XEffectLightArray kLights[] = {{"lights", 4, kLightMembers, 6}};

} // namespace

XEffect_Basic_Shared::XEffect_Basic_Shared()
{
    SetTraitDefaults();
}

XEffect_Basic_Shared& XEffect_Basic_Shared::operator=(const XEffect_Basic_Shared& other)
{
    CopyBlock(other);
    diffuseTexture = other.diffuseTexture;
    secondTexture = other.secondTexture;
    return *this;
}

const XTraitAttributeLink& XEffect_Basic_Shared::ClassTraits()
{
    using C = XEffect_Basic_Shared;
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        TDefaultTraitAttributes{"Additive Blend", &C::additiveBlend, false},
        TDefaultTraitAttributes{"Two Sided", &C::twoSided, false},
        TDefaultTraitAttributes{"Lit", &C::lit, true},
        XEnumTraitAttribute{"Mipmap.MinFilter", &C::minFilter, EMinMagFilterType(2)},
        XEnumTraitAttribute{"Mipmap.MagFilter", &C::magFilter, EMinMagFilterType(2)},
        XEnumTraitAttribute{"Mipmap.MipFilter", &C::mipFilter, EMipFilterType(1)},
        TDefaultTraitAttributes{"Mipmap.LOD Bias", &C::lodBias, -1.0f},
        XEnumTraitAttribute{"AnimationUV.Type", &C::animType, ANIMUV_NONE},
        TDefaultTraitAttributes{"AnimationUV.Speed", &C::animSpeed, 0.0f},
        TDefaultTraitAttributes{"AnimationUV.NumTilesU", &C::animTilesU, 1},
        TDefaultTraitAttributes{"AnimationUV.NumTilesV", &C::animTilesV, 1},
        TDefaultTraitAttributes{"Glow.Enable", &C::glowEnable, false},
        TDefaultTraitAttributes{"Glow.Occlusion", &C::glowOcclusion, false},
        TDefaultTraitAttributes{"Glow.Bright", &C::glowBright, 1.0f},
        TDefaultTraitAttributes{"Glow.Only", &C::glowOnly, false},
        TDefaultTraitAttributes{"Emissive.Bright", &C::emissiveBright, 0.0f},
        TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f},
    };
    return traits.Link();
}

void XEffect_Basic::SetTexture(XTextureBase* texture, int slot)
{
    if (slot == 0)
        shared->diffuseTexture = texture;
    else if (slot == 3)
        shared->secondTexture = texture;
}

void XEffect_Basic::LoadTextures(int pathKind)
{
    LoadTexture(&shared->diffuseTexture, GetTextureName(0), pathKind);
}

bool XEffect_Basic::HasAlphaTexture() const
{
    return shared->diffuseTexture && shared->diffuseTexture->HasAlpha();
}

XEffectRecord& XEffect_Basic::Record()
{
    static XEffectRecord record("BasicHLSL", {NameList(kBasicEffectParameters)}, NameList(kTechniques), kLights, 1);
    return record;
}
