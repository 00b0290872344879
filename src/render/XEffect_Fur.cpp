#include "render/XEffect_Fur.h"

#include "render/XEffectTraitRows.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"

XEffect_Fur_Shared::XEffect_Fur_Shared()
{
    SetTraitDefaults();
}

XEffect_Fur_Shared& XEffect_Fur_Shared::operator=(const XEffect_Fur_Shared& other)
{
    CopyBlock(other);
    texture = other.texture;
    drawState = other.drawState;
    return *this;
}

const XTraitAttributeLink& XEffect_Fur_Shared::ClassTraits()
{
    using C = XEffect_Fur_Shared;
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Additive Blend", &C::additiveBlend, false},
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        QDV_EFFECT_TWO_SIDED_TRAIT,
        TDefaultTraitAttributes{"Lit", &C::lit, true},
        QDV_EFFECT_MIPMAP_TRAITS(1),
        TDefaultTraitAttributes{"Fur.Texture.Programmatic", &C::programmatic, true},
        TDefaultTraitAttributes{"Fur.Shell.Layers", &C::shellLayers, 8},
        TDefaultTraitAttributes{"Fur.Shell.Thickness", &C::shellThickness, 0.5f},
        TDefaultTraitAttributes{"Fur.Shell.Maximum LOD Distance", &C::shellMaxLodDistance, 5.0f},
        TDefaultTraitAttributes{"Fur.Strand.Radius", &C::strandRadius, 1.5f},
        TDefaultTraitAttributes{"Fur.Strand.Spacing", &C::strandSpacing, 10},
        TDefaultTraitAttributes{"Fur.Strand.Length Variation", &C::strandLengthVariation, 0.0f},
        TDefaultTraitAttributes{"Fur.Strand.Brightness Variation", &C::strandBrightnessVariation, 0.2f},
        TDefaultTraitAttributes{"Fur.Texture.Size.Width Power", &C::textureWidthPower, 8},
        TDefaultTraitAttributes{"Fur.Texture.Size.Height Power", &C::textureHeightPower, 8},
        TDefaultTraitAttributes{"Fur.Texture.Tiled.Horizontal", &C::tiledHorizontal, false},
        TDefaultTraitAttributes{"Fur.Texture.Tiled.Vertical", &C::tiledVertical, false},
        TDefaultTraitAttributes{"Fur.Texture.Sample Radius", &C::sampleRadius, 0.0f},
        TDefaultTraitAttributes{"Fur.Texture.Inner Darkness Ramp", &C::innerDarknessRamp, 0.5f},
        TColorTraitAttributes{"Fur.Texture.Default Color", &C::defaultColor, XColorDWord(0xFF808080u)},
        TDefaultTraitAttributes{"Fur.Motion.Enabled", &C::motionEnabled, false},
        TDefaultTraitAttributes{"Fur.Motion.Node", &C::motionNode, nullptr},
        TDefaultTraitAttributes{"Fur.Motion.Time Scale", &C::motionTimeScale, 1.0f},
    };
    return traits.Link();
}

void XEffect_Fur::SetTexture(XTextureBase* texture, int slot)
{
    if (slot == 0)
        shared->texture = texture;
}

XEffectRecord& XEffect_Fur::Record()
{
    static XEffectRecord record("Fur", {}, {nullptr, 0});
    return record;
}
