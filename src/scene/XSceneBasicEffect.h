#pragma once
// XSceneBasicEffect, the few calls of the basic effect that the scene's own geometry (sky box,
// billboards) draws with: technique, matrices, the diffuse texture and its transform, and one
// begin / commit / end bracket around the draw calls. The effects implement it; the scene
// reaches it through XSceneHost::GetBasicEffect, and without one such geometry sets its states
// and draws nothing. Game thread only.

#include "core/XMatrix.h"

class GfxBaseTexture;

class XSceneBasicEffect {
public:
    virtual ~XSceneBasicEffect() = default;

    virtual void SelectTechnique() = 0;
    virtual void SetMatrices(const Mat4& world, const Mat4& worldViewProjection) = 0;
    virtual void SetDiffuseTexture(GfxBaseTexture* texture) = 0;
    virtual void SetTextureTransform(const Mat4& transform) = 0;
    // Begins the effect's pass: blended or opaque, with or without vertex colours, and the
    // blended draw's variant.
    virtual void Begin(bool alphaBlend, bool vertexColour, bool variant) = 0;
    virtual void CommitChanges() = 0;
    virtual void End() = 0;
};
