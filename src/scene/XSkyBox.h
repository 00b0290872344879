#pragma once
// XSkyBox and XFogObject, the sky and the fog of an area, owned by the area and handed to the
// scene while the area is current.
//
// The sky box is a cube two units from its centre to each face, drawn around the eye with
// depth testing off so that it looks infinitely far; its six faces come from a sky-box texture
// resource and exist, with its vertex buffer, only while it is active. Without a texture it
// draws nothing. The fog object carries the fog settings the effects read and sends the
// density to the device when it changed (or when the scene made it current). Game thread only.

#include "core/XMatrix.h"
#include "objects/TTrait.h"
#include "objects/XSceneObject.h"
#include "objects/XTraitVector.h"

#include <cstdint>

class XTextureSkyBox;
class XVertexBuffer;
class XSceneCamera;

// The fixed-function vertex of the sky box and billboards: position, colour, one UV pair.
struct XColoredTexturedVertex {
    static constexpr uint32_t kFvf = 322;  // XYZ | DIFFUSE | TEX1
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(XColoredTexturedVertex) == 24, "24-byte fixed-function vertex");

class XSkyBox : public XSceneObject {
    QDV_DECLARE_TYPE(XSkyBox, TypeId::XSkyBox)

public:
    static constexpr int kFaceCount = 6;
    static constexpr int kVertexCount = 24;

    XSkyBox();
    ~XSkyBox() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void PostLoad() override;
    void Activate() override;
    void Deactivate() override;

    // Releases a held texture, then loads the one "SkyBox.Texture" names; true when one came.
    bool LoadTexture();
    // The sky matrix's translation = centre + the camera's view reference point.
    void FollowCamera(const XSceneCamera* camera);
    // Draws the cube around the current camera's eye (nothing without a texture).
    virtual void Draw();

    // The 24 vertices: six faces of four, rotated from Y-up to the world's Z-up.
    static void BuildVertices(XColoredTexturedVertex (&out)[kVertexCount], uint32_t colour);
    // The texture face that cube face 'face' shows.
    static int TextureFaceOf(int face);

    const Mat4& GetSkyMatrix() const { return m_skyMatrix; }
    XTextureSkyBox* GetTexture() const { return m_texture; }
    XVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }

private:
    void ReleaseTexture();

    XTraitVec3 m_center;
    XTraitString m_textureName;
    XTraitColorDWord m_color;

    Mat4 m_skyMatrix;
    XTextureSkyBox* m_texture = nullptr;
    uint32_t m_textureHash = 0;
    XVertexBuffer* m_vertexBuffer = nullptr;  // owned
};

class XFogObject : public XSceneObject {
    QDV_DECLARE_TYPE(XFogObject, TypeId::XFogObject)

public:
    XFogObject();
    ~XFogObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void OnTraitChanged(void* member) override;

    // When the settings changed: the density goes to the fog-density state and, negated and
    // divided by 1000, to the point-size state that the fog pass has always read.
    virtual void Draw();
    // The scene made it current (or stopped): a current fog object sends its settings again.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    bool IsChanged() const { return m_changed; }

    float GetDensity() const { return m_density; }
    uint32_t GetColor() const { return m_color.Get().value; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }

private:
    XTraitFloat m_density;
    XTraitColorDWord m_color;
    XTraitFloat m_near;
    XTraitFloat m_far;
    bool m_changed = false;
    bool m_active = false;
};
