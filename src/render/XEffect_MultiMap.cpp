#include "render/XEffect_MultiMap.h"

#include "render/XEffectTraitRows.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"

XEffect_MultiMap_Shared::XEffect_MultiMap_Shared()
{
    SetTraitDefaults();
}

XEffect_MultiMap_Shared& XEffect_MultiMap_Shared::operator=(const XEffect_MultiMap_Shared& other)
{
    CopyBlock(other);
    for (int c = 0; c < kChannelCount; ++c)
        for (int i = 0; i < 4; ++i)
            textures[c][i] = other.textures[c][i];
    envMapTexture = other.envMapTexture;
    return *this;
}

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

XAnimationUV* XEffect_MultiMap::GetChannelAnimation(int channel)
{
    return channel >= 0 && channel < XEffect_MultiMap_Shared::kChannelCount ? &m_animations[channel] : nullptr;
}

void XEffect_MultiMap::OnBlockLoaded()
{
    const XEffect_MultiMap_Shared& b = *shared;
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

XEffectRecord& XEffect_MultiMap::Record()
{
    static XEffectRecord record("MultiMap", {}, {nullptr, 0});
    return record;
}
