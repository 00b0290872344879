#pragma once
// Rows that several effect kinds' trait tables share, written once. Each kind places them where
// its own stream order has them (its records are read in that order); a kind names its block
// class C before using them, as every ClassTraits does.

#include "objects/TDefaultTraitAttributes.h"
#include "objects/XEnumTraitAttribute.h"

// "Mipmap.MinFilter", "Mipmap.MagFilter" (both "Linear"), "Mipmap.MipFilter" (mipDefault) and
// "Mipmap.LOD Bias" (-1), into the members minFilter, magFilter, mipFilter and lodBias.
#define QDV_EFFECT_MIPMAP_TRAITS(mipDefault)                                         \
    XEnumTraitAttribute{"Mipmap.MinFilter", &C::minFilter, EMinMagFilterType(2)},    \
    XEnumTraitAttribute{"Mipmap.MagFilter", &C::magFilter, EMinMagFilterType(2)},    \
    XEnumTraitAttribute{"Mipmap.MipFilter", &C::mipFilter, EMipFilterType(mipDefault)}, \
    TDefaultTraitAttributes{"Mipmap.LOD Bias", &C::lodBias, -1.0f}

// "<prefix>AnimationUV.Type" ("None"), ".Speed" (0), ".NumTilesU" and ".NumTilesV" (1), into
// the members <m>AnimType, <m>AnimSpeed, <m>AnimTilesU and <m>AnimTilesV.
#define QDV_EFFECT_ANIMATIONUV_TRAITS_OF(prefix, m)                                  \
    XEnumTraitAttribute{prefix "AnimationUV.Type", &C::m##AnimType, ANIMUV_NONE},    \
    TDefaultTraitAttributes{prefix "AnimationUV.Speed", &C::m##AnimSpeed, 0.0f},     \
    TDefaultTraitAttributes{prefix "AnimationUV.NumTilesU", &C::m##AnimTilesU, 1},   \
    TDefaultTraitAttributes{prefix "AnimationUV.NumTilesV", &C::m##AnimTilesV, 1}

// The same for a kind's one animation, members animType, animSpeed, animTilesU, animTilesV.
#define QDV_EFFECT_ANIMATIONUV_TRAITS                                                \
    XEnumTraitAttribute{"AnimationUV.Type", &C::animType, ANIMUV_NONE},              \
    TDefaultTraitAttributes{"AnimationUV.Speed", &C::animSpeed, 0.0f},               \
    TDefaultTraitAttributes{"AnimationUV.NumTilesU", &C::animTilesU, 1},             \
    TDefaultTraitAttributes{"AnimationUV.NumTilesV", &C::animTilesV, 1}

// "Two Sided" (false) into twoSided.
#define QDV_EFFECT_TWO_SIDED_TRAIT TDefaultTraitAttributes{"Two Sided", &C::twoSided, false}
