#include "render/XEffect_ScreenRefraction.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"

namespace {

const char* const kParameters[] = {"VSTECHNIQUE", "PSTECHNIQUE", "WORLDVIEWPROJECTION", "WORLD", "VIEW",
    "CAMERAPOSITION", "OPACITY", "TEXTUREDIFFUSE", "TEXTUREBACKBUFFER", "TEXTURENORMAL", "TEXTURESPECULAR",
    "TEXTUREDETAIL", "TEXTUREDISPLACEMENT", "TEXTURELIGHTING", "TEXTUREDEPTH", "DETAILTEXTURESCALE",
    "DETAILTEXTUREENABLE", "TOTALAMBIENT", "MATERIALDIFFUSE", "MATERIALSPECULAR", "MATERIALEMISSIVE",
    "MATERIALPOWER", "WORLDMATRIXARRAY", "LIGHTCOUNT", "TEXTURESHADOW", "TEXTURESHADOWSTATIC",
    "STATICSHADOWBLOCKING", "SHADOWPROJECTION", "SHADOWBIAS", "SHADOWBLUR", "SHADOWMAPSIZE", "SHADOWBLURMAXDIST",
    "SHADOWFADENEAR", "SHADOWFADERANGE", "SHADOWDETAILENABLE", "TEXTURESHADOWDETAIL", "SHADOWPROJECTIONDETAIL",
    "SHADOWDETAILBLUR", "MINFILTER", "MAGFILTER", "MIPFILTER", "MIPMAPLODBIAS", "DOF_FOCALDIST", "DOF_NEARBLURDIST",
    "DOF_FARBLURDIST", "DOF_FARBLURLIMIT", "DOF_ENABLE", "OFFSETU", "OFFSETV", "SCALEU", "SCALEV", "UVANIM_ENABLE",
    "ENVMAP_TEXTURE", "ENVMAP_K", "ENVMAP_ENABLE", "ENVMAP_USEREFRACTIONINDEX", "ENVMAP_RZERO", "REFRACTIONINDEX",
    "REFRACTION_K", "FOG_ENABLE", "FOG_COLOR", "FOG_NEAR", "FOG_FAR"};
const char* const kTechniques[] = {"ScreenRefraction"};
const char* const kLightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vSpecular", "vAttenuation", "vSpot"};
const char* const kPixelLightMembers[] = {"vDiffuse", "vSpecular"};
const XEffectLightArray kLights[] = {{"lights", 4, kLightMembers, 7}, {"lightsPS", 4, kPixelLightMembers, 2}};

} // namespace

XEffect_ScreenRefraction_Shared::XEffect_ScreenRefraction_Shared()
{
    SetTraitDefaults();
}

XEffect_ScreenRefraction_Shared& XEffect_ScreenRefraction_Shared::operator=(const XEffect_ScreenRefraction_Shared& other)
{
    CopyBlock(other);
    for (int i = 0; i < 4; ++i)
        textures[i] = other.textures[i];
    envMapTexture = other.envMapTexture;
    return *this;
}

const XTraitAttributeLink& XEffect_ScreenRefraction_Shared::ClassTraits()
{
    using C = XEffect_ScreenRefraction_Shared;
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        XEnumTraitAttribute{"Specular Type", &C::specularType, SPECULAR_TYPE_OFF},
        TDefaultTraitAttributes{"Two Sided", &C::twoSided, false},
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
        TDefaultTraitAttributes{"Envmap.Refraction Index", &C::envMapRefractionIndex, 1.0f},
        TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f},
        TDefaultTraitAttributes{"Refraction.Refraction Index", &C::refractionIndex, 1.0f},
        TDefaultTraitAttributes{"Refraction.Translucency factor", &C::translucency, 1.0f},
    };
    return traits.Link();
}

void XEffect_ScreenRefraction::SetTexture(XTextureBase* texture, int slot)
{
    if (slot >= 0 && slot < 4)
        shared->textures[slot] = texture;
}

const char* XEffect_ScreenRefraction::GetTextureName(int index) const
{
    if (index == 3 && !shared->detailTextureName.Get().IsEmpty())
        return shared->detailTextureName.Get().GetText();
    return XEffect::GetTextureName(index);
}

void XEffect_ScreenRefraction::LoadTextures(int pathKind)
{
    for (int i = 0; i < 3; ++i)
        LoadTexture(&shared->textures[i], XEffect::GetTextureName(i), pathKind);
    LoadTexture(&shared->textures[3], shared->detailTextureName.Get().GetText(), pathKind);
    LoadCubeTexture(&shared->envMapTexture, shared->envMapTextureName.Get().GetText(), pathKind);
}

XEffectRecord& XEffect_ScreenRefraction::Record()
{
    static XEffectRecord record("ScreenRefraction", {NameList(kParameters)}, NameList(kTechniques), kLights, 2);
    return record;
}
