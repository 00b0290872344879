/*
 * Draws interface text and images onto named materials of 3D meshes. For text, OnScreenActivate
 * must create the element's render texture first; DoUpdate then draws into it and RenderHudObj
 * binds it to the material. Mesh and material are looked up by name at each use, so no pointer to
 * them is kept. The font size is chosen ahead of drawing, and an m_measuredWidth of 0 means that
 * the text must be measured again. An image has no texture of its own: showing it names a file on
 * the material.
 */
#include "hud/XProjectedObjects.h"

#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "hud/XInterfaceMgr.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XFont.h"
#include "render/XMaterial.h"
#include "render/XMeshObject.h"
#include "render/XTexture.h"
#include "scene/XArea.h"
#include "scene/XScene.h"

#include <algorithm>
#include <cmath>

// ---- the target -------------------------------------------------------------------------------

XMeshObject* FindProjectionMesh(const XSceneObject& element, MESH_TYPE meshType, const char* objectName)
{
    if (!objectName || !*objectName)
        return nullptr;
    XSceneObject* found = nullptr;
    if (meshType == MESH_TYPE_HUD) {
        XObjectMgr* screen = element.GetParentMgr();
        if (screen)
            found = screen->FindObject(objectName, 0, TypeId::XHudObject);
        // The container is searched only when the screen found nothing and sits directly under it,
        // so a name in the screen wins over the same name in the container.
        XObjectMgr* container = g_pInterfaceMgr ? g_pInterfaceMgr->GetInterfaceContainer() : nullptr;
        if (!found && screen && container && screen->GetParentMgr() == container)
            found = container->FindObject(objectName, 0, TypeId::XHudObject);
    } else {
        XScene* scene = XScene::Current();
        XArea* area = scene ? scene->GetCurrentArea() : nullptr;
        if (area)
            found = area->FindObject(objectName, 0, TypeId::XPlacedObjectMesh);
    }
    return found ? found->GetMeshObject() : nullptr;
}

XMaterial* FindProjectionMaterial(XMeshObject* mesh, const char* materialName)
{
    if (!mesh || !materialName || !*materialName)
        return nullptr;
    return XCast<XMaterial>(mesh->FindMaterial(materialName, true));
}

// ---- the projected text ---------------------------------------------------------------------------

XProjectedTextObject::XProjectedTextObject()
{
    SetTraitDefaults();
    m_justification = FONT_JUSTIFY_CENTER;
    m_autoSizeFlag = false;
    m_centerY = true;
}

XProjectedTextObject::~XProjectedTextObject() = default;

const XTraitAttributeLink& XProjectedTextObject::ClassTraits()
{
    using C = XProjectedTextObject;
    static const TTraitTable traits{XTextObject::ClassTraits(),
        TDefaultTraitAttributes{"Projected Text.Placed Object Name", &C::m_placedObjectName, ""},
        TDefaultTraitAttributes{"Projected Text.Material Name", &C::m_materialName, ""},
        XboolTraitAttribute{"Projected Text.Auto Size Width", &C::m_autoSizeWidth, true},
        XboolTraitAttribute{"Projected Text.Alpha Blend", &C::m_alphaBlend, true},
        TDefaultTraitAttributes{"Projected Text.Min Font Size", &C::m_minFontSize, 23u},
        TDefaultTraitAttributes{"Projected Text.Max Font Size", &C::m_maxFontSize, 23u},
        TDefaultTraitAttributes{"Projected Text.Texture Width", &C::m_textureWidth, 512u},
        TDefaultTraitAttributes{"Projected Text.Texture Height", &C::m_textureHeight, 512u},
        TStructTraitAttributes{"Projected Text.Margins", &C::m_margins},
        XEnumTraitAttribute{"Projected Text.Mesh Type", &C::m_meshType, MESH_TYPE_NORMAL},
    };
    return traits.Link();
}

bool XProjectedTextObject::HasTargetNames() const
{
    return !m_placedObjectName.Get().IsEmpty() && !m_materialName.Get().IsEmpty();
}

XMeshObject* XProjectedTextObject::FindTargetMesh() const
{
    return FindProjectionMesh(*this, m_meshType.Get(), m_placedObjectName.Get().GetText());
}

void XProjectedTextObject::RestoreMaterial()
{
    if (XMaterial* material = FindProjectionMaterial(FindTargetMesh(), m_materialName.Get().GetText()))
        material->ReloadTextures();
}

void XProjectedTextObject::OnScreenActivate()
{
    // The range is checked on the unsigned values, before the casts to int: 4096 passes, while 0
    // and 4097 return without creating a texture.
    const unsigned width = m_textureWidth.Get();
    const unsigned height = m_textureHeight.Get();
    // A size from data outside the device's range projects nothing.
    if (width < 1 || width > kMaxProjectionTextureSize || height < 1 || height > kMaxProjectionTextureSize)
        return;
    m_target.Create(static_cast<int>(width), static_cast<int>(height), GFX_FMT_A8R8G8B8);
}

void XProjectedTextObject::Activate()
{
    XTextObject::Activate();
    // Clearing the width is what makes ChooseFontSize work again; with any other value it returns
    // at once.
    m_measuredWidth = 0;
    ChooseFontSize();
}

void XProjectedTextObject::Deactivate()
{
    // The material gets its own textures back before the release, so that it does not go on using
    // a texture that is being given up.
    RestoreMaterial();
    m_target.Release();
    XTextObject::Deactivate();
}

void XProjectedTextObject::StopMedia()
{
    RestoreMaterial();
    m_target.Release();
}

void XProjectedTextObject::SetStringId(const char* key, bool hudTable)
{
    XTextObject::SetStringId(key, hudTable);
    m_measuredWidth = 0;
    ChooseFontSize();
}

void XProjectedTextObject::SetText(const char16_t* text, uint32_t colour)
{
    XTextObject::SetText(text, colour);
    m_measuredWidth = 0;
    ChooseFontSize();
}

void XProjectedTextObject::ChooseFontSize()
{
    if (!m_autoSizeWidth.Get() || m_intelliwrap.Get() || m_measuredWidth != 0)
        return;
    XFont* font = FontSlot();
    // The width stays 0 here, so DoUpdate tries again each time until both the font and the text
    // are there.
    if (!font || !m_resolved)
        return;
    const int minimum = static_cast<int>(m_minFontSize.Get());
    // Sizes are tried from the maximum down, and the first under the limit of 513 wins. With
    // bounds 23 and 30 and sizes 28 to 30 too wide, a width of 511.3 at 27 gives 512 + 1 = 513,
    // which is refused, and 492.5 at 26 gives 494, which is kept. The added 1 also keeps the width
    // of an empty text from being 0, which would read as not measured.
    for (int size = static_cast<int>(m_maxFontSize.Get());; --size) {
        font->SetSize(size);
        const int width = static_cast<int>(std::ceil(font->MeasureWidth(m_resolved))) + 1;
        // The minimum is tested before the width, so it is accepted even when the text is too
        // wide, and the loop ends at its first step when the maximum lies below the minimum.
        if (size <= minimum) {
            m_fontSize = static_cast<unsigned>(minimum);
            m_measuredWidth = width;
            return;
        }
        if (width < kAutoSizeWidthLimit) {
            m_fontSize = static_cast<unsigned>(size);
            m_measuredWidth = width;
            return;
        }
    }
}

XScreenRect XProjectedTextObject::GetTextRect() const
{
    const XRectTextureDims& m = m_margins.Get();
    const int textureWidth = static_cast<int>(std::min(m_textureWidth.Get(), kMaxProjectionTextureSize));
    const int textureHeight = static_cast<int>(std::min(m_textureHeight.Get(), kMaxProjectionTextureSize));
    const int inner = textureWidth - m.right - m.left;
    int64_t left = m.left;
    // Centred text takes the middle of the inner width as its x, while the width stays whole: a
    // texture 512 wide with margins 20 and 30 has an inner width of 462 and an x of 20 + 231 =
    // 251.
    if (m_justification.Get() == FONT_JUSTIFY_CENTER)
        left = static_cast<int64_t>(m.left) + static_cast<int64_t>(static_cast<unsigned>(inner) / 2u);
    // Margins come from data and may exceed the texture. With 300 on both sides of 512 the inner
    // width is -88: the width is held at 0, and the centre, halved as an unsigned number, is huge
    // and is held at 512.
    auto fit = [](int64_t value, int cap) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, cap)); };
    return XScreenRect{fit(left, textureWidth), fit(m.top, textureHeight), fit(inner, textureWidth),
                       fit(static_cast<int64_t>(textureHeight) - m.bottom, textureHeight)};
}

bool XProjectedTextObject::TextFits(const XScreenRect& rect)
{
    return FitsIn(rect, false);
}

void XProjectedTextObject::HandleOverflow()
{
    if (XMaterial* material = FindProjectionMaterial(FindTargetMesh(), m_materialName.Get().GetText()))
        material->SetEffectSharedFlag(m_overflow);
}

void XProjectedTextObject::DoUpdate()
{
    XTextObject::DoUpdate();
    ChooseFontSize();
    if (!IsVisible() || !HasTargetNames() || !m_resolved || !m_target.IsCreated())
        return;
    XFont* font = FontSlot();
    if (!font || !m_target.BeginRender(XColorFloat(1.0f, 1.0f, 1.0f, 0.0f)))
        return;
    const int inset = DrawLabel();
    // The fitted size of wrapped text replaces the trait for this draw only; the design size goes
    // back at the end, so the next update does not start from the fitted one.
    const unsigned designSize = m_fontSize.Get();
    if (m_intelliwrap.Get() && m_currentFontSize > 0)
        m_fontSize = m_currentFontSize;
    font->SetSize(static_cast<int>(m_fontSize.Get()));
    font->SetUnderlineWeight(static_cast<int>(m_underlineWeight.Get()));
    XScreenRect rect = GetTextRect();
    rect.x += inset;
    rect.width -= inset;
    // Projected text draws without kerning.
    m_kerningFactor = 0.0f;
    m_kerningDirection = 0;
    DrawShadowedText(rect);
    font->SetUnderlineWeight(1);
    m_target.EndRender();
    m_fontSize = designSize;
}

void XProjectedTextObject::RenderHudObj()
{
    if (!IsVisible() || !HasTargetNames() || !m_target.GetTexture())
        return;
    XMeshObject* mesh = FindTargetMesh();
    if (!mesh)
        return;
    m_target.GetTexture()->SetHasAlpha(m_alphaBlend.Get());
    // Binding again at each call lets a mesh that has just become the target, or a material that
    // RestoreMaterial has reloaded, take the texture.
    mesh->SetMaterialTexture(m_materialName.Get().GetText(), m_target.GetTexture(), 0);
}

bool XProjectedTextObject::SetVisible(bool visible)
{
    if (!FindTargetMesh())
        return false;
    XSceneObject::SetVisible(visible);
    if (visible) {
        m_measuredWidth = 0;
        ChooseFontSize();
    } else {
        // RenderHudObj stops binding once the element is hidden, so the reloaded textures stay.
        RestoreMaterial();
    }
    return true;
}

// ---- the projected image ------------------------------------------------------------------------

XProjectedImageObject::XProjectedImageObject()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XProjectedImageObject::ClassTraits()
{
    using C = XProjectedImageObject;
    static const TTraitTable traits{XImageObject::ClassTraits(),
        TDefaultTraitAttributes{"Projected Image.Placed Object Name", &C::m_placedObjectName, ""},
        TDefaultTraitAttributes{"Projected Image.Material Name", &C::m_materialName, ""},
    };
    return traits.Link();
}

// A null name is stored as an empty one. An image already shown needs another SetVisible(true)
// before the mesh takes the new name.
void XProjectedImageObject::SetImage(const char* name)
{
    (m_localized ? m_fileNameLocalized : m_fileName) = name ? name : "";
}

XMeshObject* XProjectedImageObject::FindTargetMesh() const
{
    return FindProjectionMesh(*this, MESH_TYPE_NORMAL, m_placedObjectName.Get().GetText());
}

bool XProjectedImageObject::SetVisible(bool visible)
{
    XMeshObject* mesh = FindTargetMesh();
    if (!mesh)
        return false;
    XSceneObject::SetVisible(visible);
    const char* material = m_materialName.Get().GetText();
    if (visible) {
        // A localized name, when there is one, wins over the plain one and is looked up under its
        // own resource path.
        const bool localized = !m_fileNameLocalized.Get().IsEmpty();
        const XString& file = localized ? m_fileNameLocalized.Get() : m_fileName.Get();
        // The resource paths refuse a name that climbs out of the interface folders.
        mesh->SetMaterialTextureName(material, file.GetText(),
                                     localized ? RESOURCE_PATH_INTERFACE : RESOURCE_PATH_INTERFACE_COMMON, 0);
    } else if (XMaterial* target = FindProjectionMaterial(mesh, material)) {
        target->ReloadTextures();
    }
    return true;
}

void XProjectedImageObject::StopMedia()
{
    if (XMaterial* material = FindProjectionMaterial(FindTargetMesh(), m_materialName.Get().GetText()))
        material->SetTexture(nullptr, 0);
}
