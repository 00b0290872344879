#pragma once
// XImageObject, an interface texture drawn in the element's placement with a tint, rotation and
// mirroring; XFrameImageObject draws it as a nine-part frame with corners of a fixed size. The
// texture is loaded from the interface folders by name (the localized one when its trait is
// set); a name that would leave those folders loads nothing. Images fade through black, not
// through transparency. A texture that does not load leaves the element drawing nothing.
// Game thread only.

#include "core/TAutoPtr.h"
#include "core/XColor.h"
#include "core/XString.h"
#include "hud/XMenuObject.h"
#include "objects/XTraitVector.h"

class XTexture;

// An interface texture by name from the localized or the common interface folder; null for an
// empty name, one that would leave those folders, or one that does not load.
XTexture* LoadInterfaceImage(const char* name, bool localized);

class XImageObject : public XMenuObject {
    QDV_DECLARE_TYPE(XImageObject, TypeId::XImageObject)

public:
    XImageObject();
    ~XImageObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    virtual void SetImage(const char* name);
    void SetLocalized(bool localized) { m_localized = localized; }
    void SetGrayLevel(float level);
    // Degrees, as "Image.Rotation Angle".
    void SetRotation(float degrees) { m_rotation = degrees; }
    float GetRotation() const { return m_rotation.Get(); }

    void Activate() override;
    void Deactivate() override;
    void Fade(bool fadeIn, float duration, bool immediate) override;
    void UpdateFade() override;
    void RenderHudObj() override;
    bool IsMouseOver(bool onlyWhenMoved) const override;

    // A scroll box that owns the image: it is drawn and hit-tested relative to the box.
    void SetScrollBox(const XMenuObject* box) { m_scrollBox = box; }

    const char* GetImageName() const { return m_currentName.GetText(); }
    XTexture* GetTexture() const { return m_texture.Get(); }
    uint32_t GetDrawColor() const { return m_drawColor; }
    bool IsAlphaBlended() const { return m_alphaBlend; }
    void SetCentred(bool centred) { m_centred = centred; }
    void SetUniformScale(bool uniform) { m_uniformScale = uniform; }

protected:
    // The rectangle in back-buffer pixels; 'uniformHeight' scales the height by the horizontal
    // factor, 'centred' centres it on the back buffer.
    XBackBufferRect DrawRect(bool uniformHeight, bool centred) const;
    uint32_t TraitColor() const;

    XTraitString m_fileName;
    XTraitString m_fileNameLocalized;
    XTraitFloat m_rotation;
    XTraitEnum<MIRRORTYPE> m_mirror;
    XTraitColorFloat m_color;

    XString m_currentName;
    TAutoPtr<XTexture> m_texture;
    uint32_t m_drawColor = 0xFFFFFFFFu;
    bool m_alphaBlend = false;
    bool m_localized = false;
    bool m_centred = false;
    bool m_uniformScale = true;
    const XMenuObject* m_scrollBox = nullptr;
};

class XFrameImageObject : public XImageObject {
    QDV_DECLARE_TYPE(XFrameImageObject, TypeId::XFrameImageObject)

public:
    XFrameImageObject();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void RenderHudObj() override;

private:
    XTraitVec2 m_cornerSize;
};
