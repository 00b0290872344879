/*
 * Draws a texture as a HUD element, either as one quad or as a frame, and manages its loading,
 * tint and fade. Activate picks the file name and its folder and loads through SetImage;
 * Deactivate drops the texture and the name together. All colour changes end in m_drawColor, which
 * both RenderHudObj methods hand to the graphics with the rectangle from DrawRect. While a fade
 * runs, UpdateFade owns that colour and forces blending; afterwards the trait's colour and the
 * texture's own blending return.
 */
#include "hud/XImageObject.h"

#include "core/XGlobalManagers.h"
#include "core/XMathText.h"
#include "core/XResourcePaths.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XGraphics.h"
#include "render/XTexture.h"
#include "render/XTextureResources.h"
#include "resources/XResourceMgr.h"

#include <cmath>

namespace {

// Rounds to the nearest byte and then clamps: 0.5 gives 127.5 and so 128, 1.2 gives 306 and so
// 255, and a negative channel gives 0.
uint8_t ChannelByte(float channel)
{
    const long value = std::lround(channel * 255.0f);
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

uint32_t OpaqueGrey(int level)
{
    const uint8_t grey = static_cast<uint8_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
    return XColorDWord::FromBytes(grey, grey, grey, 255).value;
}

} // namespace

XTexture* LoadInterfaceImage(const char* name, bool localized)
{
    if (!name || !*name)
        return nullptr;
    // The resource paths refuse a name that climbs out of the interface folders.
    const int pathKind = localized ? RESOURCE_PATH_INTERFACE : RESOURCE_PATH_INTERFACE_COMMON;
    // Stands in while there is no resource manager; it is static because 'paths' is a reference
    // and must not outlive what it names.
    static const XResourcePathState kDefaultPaths;
    const XResourcePathState& paths = g_pResourceMgr ? PathStateOf(*g_pResourceMgr) : kDefaultPaths;
    return LoadInterfaceTextureResource(paths, name, pathKind);
}

XImageObject::XImageObject()
{
    SetTraitDefaults();
}

XImageObject::~XImageObject() = default;

const XTraitAttributeLink& XImageObject::ClassTraits()
{
    using C = XImageObject;
    static const TTraitTable traits{XMenuObject::ClassTraits(),
        TDefaultTraitAttributes{"Image.Filename", &C::m_fileName, ""},
        TDefaultTraitAttributes{"Image.Filename Localized", &C::m_fileNameLocalized, ""},
        TDefaultTraitAttributes{"Image.Rotation Angle", &C::m_rotation, 0.0f},
        XEnumTraitAttribute{"Image.Mirror Type", &C::m_mirror, MIRRORTYPE_NONE},
        TColorTraitAttributes{"Image.Color", &C::m_color, XColorFloat(1.0f, 1.0f, 1.0f, 1.0f)},
    };
    return traits.Link();
}

// The name is compared first, so setting the same image again costs no load. Null counts as the
// empty name, which only drops the texture. A texture that loads also decides whether the image is
// blended.
void XImageObject::SetImage(const char* name)
{
    const char* safeName = name ? name : "";
    if (m_currentName == safeName)
        return;
    m_texture.Reset();
    m_currentName.Assign(safeName);
    if (!*safeName)
        return;
    m_texture.Reset(LoadInterfaceImage(safeName, m_localized));
    if (m_texture)
        m_alphaBlend = m_texture->HasAlpha();
}

// Truncates where ChannelByte rounds, so 0.5 gives grey 127. The next UpdateFade outside a fade
// puts the trait's colour back.
void XImageObject::SetGrayLevel(float level)
{
    m_drawColor = OpaqueGrey(static_cast<int>(level * 255.0f));
}

void XImageObject::Activate()
{
    XMenuObject::Activate();
    // The localized name wins when both are set. m_localized must be set before SetImage, which
    // chooses the folder by it.
    if (!m_fileNameLocalized.Get().IsEmpty()) {
        m_localized = true;
        SetImage(m_fileNameLocalized.Get().GetText());
    } else if (!m_fileName.Get().IsEmpty()) {
        m_localized = false;
        SetImage(m_fileName.Get().GetText());
    }
    m_drawColor = TraitColor();
}

void XImageObject::Deactivate()
{
    XSceneObject::Deactivate();
    m_texture.Reset();
    // The name goes with the texture; otherwise SetImage would take the same name for already
    // loaded at the next activation and leave the element without a texture.
    m_currentName.Assign("");
}

uint32_t XImageObject::TraitColor() const
{
    const XColorFloat& c = m_color.Get();
    return XColorDWord::FromBytes(ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)).value;
}

// A timed fade is left to the base class and UpdateFade. An immediate one keeps the trait's red,
// green and blue and sets only the top byte: 0x80FF8040 becomes 0xFFFF8040 when fading in and
// 0x00FF8040 when fading out.
void XImageObject::Fade(bool fadeIn, float duration, bool immediate)
{
    if (!immediate) {
        m_alphaBlend = true;
        XMenuObject::Fade(fadeIn, duration, immediate);
        return;
    }
    m_drawColor = (TraitColor() & 0x00FFFFFFu) | (fadeIn ? 0xFF000000u : 0u);
}

void XImageObject::UpdateFade()
{
    if (!m_fading) {
        m_drawColor = TraitColor();
        return;
    }
    // StepFadeAlpha can end the fade, so m_fading is tested again below. Its level is used as an
    // opaque grey tint, which darkens the image instead of making it transparent.
    const int level = StepFadeAlpha(m_fadeIn ? 0 : 255);
    m_drawColor = OpaqueGrey(level);
    if (!m_fading)
        m_alphaBlend = m_texture ? m_texture->HasAlpha() : false;
}

// With scaleX 2 and scaleY 1.5, a 100 by 50 element at (10, 20) becomes 200 wide and 75 high, or
// 100 high with 'uniformHeight'; its corner goes to (20, 40), or (20, 30) with the proportional y
// trait. Centred on 1280 by 720 with uniform height, it starts at (540, 310) whatever its
// placement.
XBackBufferRect XImageObject::DrawRect(bool uniformHeight, bool centred) const
{
    const XBackBufferScale scale = XBackBufferScale::Current();
    XScreenRect screen = GetScreenRect();
    if (m_scrollBox) {
        screen.x += m_scrollBox->GetPlacement().left;
        screen.y += m_scrollBox->GetPlacement().top;
    }
    XBackBufferRect rect{static_cast<float>(screen.x), static_cast<float>(screen.y), static_cast<float>(screen.width),
                         static_cast<float>(screen.height)};
    if (scale.unscaled)
        return rect;
    rect.width *= scale.scaleX;
    rect.height *= uniformHeight ? scale.scaleX : scale.scaleY;
    if (centred && g_pGraphics) {
        rect.x = (static_cast<float>(g_pGraphics->GetScreenWidth()) - rect.width) / 2.0f;
        rect.y = (static_cast<float>(g_pGraphics->GetScreenHeight()) - rect.height) / 2.0f;
    } else {
        rect.x *= scale.scaleX;
        rect.y *= m_proportionalY.Get() ? scale.scaleY : scale.scaleX;
    }
    // Added after the scaling, so the offset is in back-buffer pixels. An unscaled rectangle has
    // returned before this and never gets it.
    if (!scale.wideScreen) {
        const RECTEX& offset = m_placementStandardDefOffset.Get();
        rect.x += static_cast<float>(offset.left);
        rect.y += static_cast<float>(offset.top);
        rect.width += static_cast<float>(offset.width);
        rect.height += static_cast<float>(offset.height);
    }
    return rect;
}

bool XImageObject::IsMouseOver(bool onlyWhenMoved) const
{
    if (!m_scrollBox)
        return XMenuObject::IsMouseOver(onlyWhenMoved);
    // The same shift by the box's corner as in DrawRect, so that the image is hit where it is
    // drawn.
    XScreenRect rect = GetScreenRect();
    rect.x += m_scrollBox->GetPlacement().left;
    rect.y += m_scrollBox->GetPlacement().top;
    return IsMouseInside(rect, onlyWhenMoved);
}

void XImageObject::RenderHudObj()
{
    if (!m_texture || !g_pGraphics)
        return;
    const XBackBufferRect rect = DrawRect(m_uniformScale, m_centred);
    g_pGraphics->DrawTexturedQuad(rect.x, rect.y, rect.width, rect.height, m_drawColor, m_texture->GetD3DTexture(0),
                                  m_alphaBlend, 0.0f, m_rotation.Get() * kDegreesToRadians,
                                  static_cast<int>(m_mirror.Get()));
}

// ---- the frame image ---------------------------------------------------------------------------

XFrameImageObject::XFrameImageObject()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XFrameImageObject::ClassTraits()
{
    using C = XFrameImageObject;
    static const TTraitTable traits{XImageObject::ClassTraits(),
        TDefaultTraitAttributes{"Frame.Corner.Size", &C::m_cornerSize, Vec2(32.0f, 32.0f)},
    };
    return traits.Link();
}

void XFrameImageObject::RenderHudObj()
{
    if (!m_texture || !g_pGraphics)
        return;
    // Both flags are false here, so a frame ignores SetCentred and SetUniformScale and its height
    // follows the vertical factor. The corner size is passed on unscaled.
    const XBackBufferRect rect = DrawRect(false, false);
    const Vec2& corner = m_cornerSize.Get();
    g_pGraphics->DrawFrame(rect.x, rect.y, rect.width, rect.height, corner.x, corner.y, m_drawColor,
                           m_texture->GetD3DTexture(0), m_alphaBlend, 0.0f, m_rotation.Get() * kDegreesToRadians,
                           static_cast<int>(m_mirror.Get()));
}
