#pragma once
// XRenderableMesh, what an effect asks of the geometry it draws: skinning and vertex-colour
// flags, bone matrices, the skinning shader variant, and binding and drawing the geometry.
// Render meshes (XMesh) implement it; effects only call it. Game thread only.

#include "core/XMatrix.h"

class XRenderableMesh {
public:
    virtual ~XRenderableMesh() = default;

    virtual bool IsSkinned() const = 0;
    virtual bool HasVertexColors() const = 0;
    virtual bool IsTranslucent() const = 0;
    // The skinning matrices of the bones bound to 'part', into out[0 .. GetBoneCount()).
    virtual void GetBoneMatrices(int part, Mat4* out) const = 0;
    virtual int GetBoneCount() const = 0;
    virtual int GetVertexShaderIndex() const = 0;
    // Sets the vertex declaration, stream 0 and the index buffer; nothing without geometry.
    virtual void BindGeometry() = 0;
    // Draws every primitive group; nothing without geometry.
    virtual void DrawGeometry() = 0;
};

// A pass that draws parts itself (the ambient-occlusion depth pass, the shadow map being
// rendered); the base effect hands render kinds 2 and 3 to them.
class XEffectPartRenderer {
public:
    virtual ~XEffectPartRenderer() = default;
    virtual void RenderPart(const Mat4& world, XRenderableMesh& mesh, int part) = 0;
};
