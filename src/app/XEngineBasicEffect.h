#pragma once
// XEngineBasicEffect, the basic effect as the scene's own geometry (sky box, billboards) draws
// with it: each call goes to the basic effect's immediate-mode helpers (render/XEffect_Basic.h).
// A texture transform becomes the effect's texture animation: no scale and no offset draws
// unanimated; otherwise the scale's reciprocal gives the tile counts and the offset the tile's
// corner. One per engine host; game thread only.

#include "scene/XSceneBasicEffect.h"

class XEngineBasicEffect final : public XSceneBasicEffect {
public:
    void SelectTechnique() override;
    void SetMatrices(const Mat4& world, const Mat4& worldViewProjection) override;
    void SetDiffuseTexture(GfxBaseTexture* texture) override;
    void SetTextureTransform(const Mat4& transform) override;
    void Begin(bool alphaBlend, bool vertexColour, bool variant) override;
    void CommitChanges() override;
    void End() override;
};
