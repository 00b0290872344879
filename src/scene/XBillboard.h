#pragma once
// XBillboard, a textured quad placed in the world and turned toward the camera in one of five
// ways ("Billboard.Align"). Each frame it is queued with the scene's objects and, while it has
// a texture and stands nearer than 100 units to the eye (or the interface asks for every
// billboard), one draw record goes to the current record queue; drawing the record draws the
// quad with its blend mode. An untextured billboard queues nothing. Changing the texture
// releases the old one and loads the new; the same name (compared exactly) does nothing.
// Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitVector.h"
#include "scene/XPlacedObject.h"
#include "scene/XSkyBox.h"

class XTexture;
class XVertexBuffer;
class XSceneCamera;

// The width (R) and height (U) directions of a billboard at 'position' for the camera.
struct XBillboardAxes {
    Vec3 right;
    Vec3 up;
};
XBillboardAxes ComputeBillboardAxes(EALIGN_BILLBOARD_TYPE align, const Vec3& axis, const Vec3& position,
                                    const XSceneCamera& camera);

class XBillboard : public XPlacedObject {
    QDV_DECLARE_TYPE(XBillboard, TypeId::XBillboard)

public:
    static constexpr int kVertexCount = 4;
    static constexpr float kDrawDistanceSquared = 10000.0f;

    XBillboard();
    ~XBillboard() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Load(XFile& stream) override;
    void Activate() override;
    void Deactivate() override;
    void SetupPrimitives() override;
    void Render(XRenderItem* item, int pass) override;
    void RenderHudObj() override {}

    virtual void SetTextureName(const char* name) { SetTexture(name, false); }
    void SetTexture(const char* name, bool fromActivation);
    // Draws the quad (nothing without a texture).
    void Draw();

    // The quad's corners, relative to the world matrix: w R - h U, -w R - h U, w R + h U, -w R + h U.
    static void BuildCorners(const XBillboardAxes& axes, const Vec2& size, Vec3 (&out)[kVertexCount]);

    bool HasTexture() const { return m_hasTexture; }
    const char* GetTextureNameInUse() const { return m_textureInUse.GetText(); }
    const XColoredTexturedVertex* GetVertices() const { return m_vertices; }
    bool IsUvAnimationStarted() const { return m_uvStartTime > 0.0f; }

private:
    void ReleaseTexture();
    void WriteVertexBuffer();

    XTraitString m_textureName;
    XTraitEnum<EALIGN_BILLBOARD_TYPE> m_align;
    XTraitVec2 m_size;
    XTraitVec3 m_axis;
    XTraitEnum<BLEND_MODE> m_blendMode;
    XTraitEnum<EAnimationUVType> m_uvType;
    XTraitFloat m_uvSpeed;
    XTraitInt m_uvTilesU;
    XTraitInt m_uvTilesV;

    XString m_textureInUse;
    XTexture* m_texture = nullptr;
    uint32_t m_textureHash = 0;
    bool m_hasTexture = false;
    XVertexBuffer* m_vertexBuffer = nullptr;  // owned
    XColoredTexturedVertex m_vertices[kVertexCount] = {};
    // UV animation: the settings taken at load and when it started (game time, 0: not yet).
    EAnimationUVType m_uvAnimType = ANIMUV_NONE;
    float m_uvAnimSpeed = 0.0f;
    int m_uvAnimTilesU = 1;
    int m_uvAnimTilesV = 1;
    float m_uvStartTime = 0.0f;
};
