#pragma once
// The interface elements that show on a 3D mesh instead of the screen. XProjectedTextObject
// renders its text into a texture of its own and hands it to a named material of a placed mesh
// (or of a 3D HUD object); XProjectedAnswerTextObject adds the answer label. XProjectedImageObject
// puts an interface image on such a material. A missing object, area, material or name makes
// them do nothing; hiding, stopping or deactivating gives the material its own textures back.
//
// The texture size comes from data: sizes outside 1..4096 either way project nothing. Game
// thread only.

#include "hud/XImageObject.h"
#include "hud/XTextObject.h"
#include "render/XRenderTexture.h"

class XMaterial;
class XMeshObject;

// The mesh that a projection targets: by mesh type, the current area's placed mesh of that name
// (Normal, Terrain) or the 3D HUD object of that name among the element's screen, then, for a
// top-level interface screen, the interface container (HUD). Null when any of them is missing.
XMeshObject* FindProjectionMesh(const XSceneObject& element, MESH_TYPE meshType, const char* objectName);
// The material of exactly that name on the mesh, or null.
XMaterial* FindProjectionMaterial(XMeshObject* mesh, const char* materialName);
// The largest projection texture either way.
constexpr unsigned kMaxProjectionTextureSize = 4096;

class XProjectedTextObject : public XTextObject {
    QDV_DECLARE_TYPE(XProjectedTextObject, TypeId::XProjectedTextObject)

public:
    // The width the font-size choice keeps a line under, whatever the texture's width.
    static constexpr int kAutoSizeWidthLimit = 513;

    XProjectedTextObject();
    ~XProjectedTextObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void OnScreenActivate() override;
    void Activate() override;
    void Deactivate() override;
    void SetStringId(const char* key, bool hudTable) override;
    void SetText(const char16_t* text, uint32_t colour) override;
    XScreenRect GetTextRect() const override;
    bool TextFits(const XScreenRect& rect) override;
    void HandleOverflow() override;
    void DoUpdate() override;
    void RenderHudObj() override;
    bool SetVisible(bool visible) override;
    void StopMedia() override;
    // The label in front of the text; its width, 0 for plain projected text.
    virtual int DrawLabel() { return 0; }

    // Picks "Text.Font.Size" between the minimum and maximum so a line stays under the limit.
    void ChooseFontSize();
    XMeshObject* FindTargetMesh() const;
    const XRenderTexture& GetRenderTexture() const { return m_target; }
    int GetMeasuredWidth() const { return m_measuredWidth; }

protected:
    bool HasTargetNames() const;
    // The material's own textures again.
    void RestoreMaterial();

    XTraitString m_placedObjectName;
    XTraitString m_materialName;
    XTraitbool m_autoSizeWidth;
    XTraitbool m_alphaBlend;
    XTraitUInt m_minFontSize;
    XTraitUInt m_maxFontSize;
    XTraitUInt m_textureWidth;
    XTraitUInt m_textureHeight;
    XTraitStruct<XRectTextureDims> m_margins;
    XTraitEnum<MESH_TYPE> m_meshType;

    XRenderTexture m_target;
    int m_measuredWidth = 0;
};

class XProjectedAnswerTextObject : public XProjectedTextObject {
    QDV_DECLARE_TYPE(XProjectedAnswerTextObject, TypeId::XProjectedAnswerTextObject)

public:
    int DrawLabel() override { return m_label.Draw(*this, true); }
    void SetSecondaryText(const char16_t* text) override { m_label.Set(text); }
    int GetTextInset() override { return m_label.GetWidth(*this, true); }
    void AutoSize() override {}
    const XWString& GetLabel() const { return m_label.Get(); }

private:
    XAnswerLabel m_label;
};

class XProjectedImageObject : public XImageObject {
    QDV_DECLARE_TYPE(XProjectedImageObject, TypeId::XProjectedImageObject)

public:
    XProjectedImageObject();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // Only the name in use changes; the mesh takes it when shown.
    void SetImage(const char* name) override;
    void RenderHudObj() override {}
    bool SetVisible(bool visible) override;
    void StopMedia() override;

private:
    XMeshObject* FindTargetMesh() const;

    XTraitString m_placedObjectName;
    XTraitString m_materialName;
};
