/*
 * Adapts the scene's effect interface to the static functions of XEffect_Basic and keeps no state
 * of its own. Only the texture transform is translated on the way, from a matrix to tile counts
 * and a corner.
 */
#include "app/XEngineBasicEffect.h"

#include "render/XAnimationUV.h"
#include "render/XEffect_Basic.h"

#include <cmath>

namespace {

// Tiles across one texture for a scale of 'scale' (at least one).
uint32_t TilesOf(float scale)
{
    // Written as a negated test so that NaN, like zero and negative scales, gives one tile and
    // never reaches the division.
    if (!(scale > 0.0f) || scale >= 1.0f)
        return 1;
    // Rounded, not truncated: 0.25 gives 4, and 0.3 gives 3.33 and so 3.
    return static_cast<uint32_t>(std::lround(1.0f / scale));
}

}  // namespace

void XEngineBasicEffect::SelectTechnique()
{
    XEffect_Basic::SelectTechnique();
}

void XEngineBasicEffect::SetMatrices(const Mat4& world, const Mat4& worldViewProjection)
{
    // The helper takes the combined matrix first, the reverse of this method; both are Mat4, so a
    // swap would still compile.
    XEffect_Basic::SetTransforms(worldViewProjection, world);
}

void XEngineBasicEffect::SetDiffuseTexture(GfxBaseTexture* texture)
{
    XEffect_Basic::SetTexture(texture);
}

void XEngineBasicEffect::SetTextureTransform(const Mat4& transform)
{
    XAnimationUV animation;
    const float scaleU = transform.m[0][0];
    const float scaleV = transform.m[1][1];
    // The offset is read from row 2, as in a 3x3 texture matrix, not from row 3.
    const float offsetU = transform.m[2][0];
    const float offsetV = transform.m[2][1];
    if (scaleU != 1.0f || scaleV != 1.0f || offsetU != 0.0f || offsetV != 0.0f) {
        animation.type = ANIMUV_TILED;
        animation.tilesU = TilesOf(scaleU);
        animation.tilesV = TilesOf(scaleV);
        animation.tileRect.u0 = offsetU;
        animation.tileRect.v0 = offsetV;
    }
    // Passed on even when untouched, so that an identity transform replaces the tiling of an
    // earlier draw.
    XEffect_Basic::SetUVAnimation(animation);
}

void XEngineBasicEffect::Begin(bool alphaBlend, bool vertexColour, bool variant)
{
    XEffect_Basic::BeginDraw(alphaBlend, vertexColour, variant);
}

void XEngineBasicEffect::CommitChanges()
{
    XEffect_Basic::CommitChanges();
}

void XEngineBasicEffect::End()
{
    XEffect_Basic::EndDraw();
}
