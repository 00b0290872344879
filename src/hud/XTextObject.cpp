/*
 * Turns a string key, a caller's text or a number into one character pointer, fits it to the
 * element and draws it with its blur rings and shadow copies. Setting a text resolves the pointer
 * and then fits the size if intelliwrap is on; updates advance the timed effects, which write into
 * the element's own values; drawing maps the rectangle and the font size to the back buffer. The
 * font of a slot is shared state, so code here sets the size it needs before it measures or draws.
 * The fade text drives the fade alpha through phases, and the answer text moves its placement past
 * a label.
 */
#include "hud/XTextObject.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControlMgrWin32.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XFont.h"
#include "render/XFontSystem.h"
#include "render/XFontTags.h"
#include "render/XGraphics.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, so an offset and its negative round to
// the same distance.
int RoundHalfAway(float value)
{
    return static_cast<int>(std::lround(value));
}

int CeilInt(float value)
{
    return static_cast<int>(std::ceil(value));
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

uint32_t WithAlpha(uint32_t colour, float alpha)
{
    // The clamp must come before the cast, because converting a negative float to an unsigned
    // integer is undefined. 300 gives 255 and -5 gives 0; the fraction is cut, so 127.9 gives
    // 0x7F.
    const float clamped = alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha);
    return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(clamped) << 24);
}

XWString Widen(const char* text)
{
    std::u16string wide;
    // The step through unsigned char keeps bytes above 0x7F between 0x80 and 0xFF; where char is
    // signed, a direct cast would turn 0xE9 into 0xFFE9. The text must not be null and must end in
    // a zero.
    for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return XWString(wide.c_str());
}

} // namespace

// ---- the text object ---------------------------------------------------------------------------

XTextObject::XTextObject()
{
    SetTraitDefaults();
}

XTextObject::~XTextObject() = default;

const XTraitAttributeLink& XTextObject::ClassTraits()
{
    using C = XTextObject;
    // Built once, on the first call, and linked to the parent's traits. The names of the two
    // shadow offsets end in a space that is part of the string; trimming it would change the name
    // of the trait.
    static const TTraitTable traits{XMenuObject::ClassTraits(),
        TDefaultTraitAttributes{"Text.String ID", &C::m_stringId, ""},
        TDefaultTraitAttributes{"Text.Sub Hud", &C::m_subHud, ""},
        TColorTraitAttributes{"Text.Color", &C::m_color, XColorDWord(kTextColorUnset)},
        XEnumTraitAttribute{"Text.Justification", &C::m_justification, FONT_JUSTIFY_LEFT},
        XFontNameTraitAttrib{"Text.Font", &C::m_font, static_cast<FONTTYPE>(2)},
        TDefaultTraitAttributes{"Text.Font.Size", &C::m_fontSize, 23u},
        XboolTraitAttribute{"Text.Auto Size", &C::m_autoSizeFlag, true},
        XboolTraitAttribute{"Text.Justification.CenterY", &C::m_centerY, false},
        TDefaultTraitAttributes{"Text.Help String ID", &C::m_helpStringId, ""},
        TDefaultTraitAttributes{"Text.Row Offset", &C::m_rowOffset, 0u},
        TDefaultTraitAttributes{"Text.Underline Weight", &C::m_underlineWeight, 1u},
        TDefaultTraitAttributes{"Text.Kerning Factor", &C::m_kerningFactor, 0.0f},
        TDefaultTraitAttributes{"Text.Kerning Increase Direction", &C::m_kerningDirection, 0},
        XboolTraitAttribute{"Intelliwrap.Enabled", &C::m_intelliwrap, false},
        TDefaultTraitAttributes{"Intelliwrap.Height Increment Percentage", &C::m_heightIncrementPercentage, 0.5f},
        TDefaultTraitAttributes{"Intelliwrap.Min Text Height", &C::m_minTextHeight, 30u},
        TDefaultTraitAttributes{"Intelliwrap.Num Rows Before Warning", &C::m_rowsBeforeWarning, 2u},
        TDefaultTraitAttributes{"Intelliwrap.Initial Text Rows", &C::m_initialRows, 1u},
        XboolTraitAttribute{"Shadow.Enabled", &C::m_shadowEnabled, false},
        TColorTraitAttributes{"Shadow.Color", &C::m_shadowColor, XColorDWord(0xFF808080u)},
        TDefaultTraitAttributes{"Shadow.Offset Vertical ", &C::m_shadowOffsetVertical, 3},
        TDefaultTraitAttributes{"Shadow.Offset Horizontal ", &C::m_shadowOffsetHorizontal, 3},
        TDefaultTraitAttributes{"Shadow.Text Blur Factor", &C::m_blurFactor, 0.2f},
        TDefaultTraitAttributes{"Shadow.Text Blur Size", &C::m_blurSize, 1},
        TDefaultTraitAttributes{"Shadow.Opacity", &C::m_shadowOpacity, 0.6f},
    };
    return traits.Link();
}

XFont* XTextObject::FontSlot() const
{
    const int slot = static_cast<int>(m_font.Get());
    // The slot comes from a trait, so it is checked against both ends of the range before it
    // serves as an index.
    if (!g_pTextBatch || slot < 0 || slot >= kFontCount)
        return nullptr;
    return g_pTextBatch->GetFont(slot);
}

// Setting the size changes the slot's font itself, not a copy for this element. Code that has
// already chosen the size to draw at must use FontSlot instead, or the design size would replace
// it.
XFont* XTextObject::GetFont() const
{
    XFont* font = FontSlot();
    if (font)
        font->SetSize(static_cast<int>(m_fontSize.Get()));
    return font;
}

// ---- the text ----------------------------------------------------------------------------------

void XTextObject::ResolveText(bool hudTable)
{
    m_hudTable = hudTable;
    // Cleared first so that each early return leaves no text rather than a pointer to the previous
    // one. A caller's text wins over the key, and the pointer is only borrowed from the custom
    // text, the table or m_prompt.
    m_resolved = nullptr;
    if (m_custom) {
        m_resolved = m_custom->text.GetText();
        return;
    }
    const XString& key = m_stringId.Get();
    if (key.IsEmpty() || !g_pInterfaceMgr || !g_pInterfaceMgr->GetHost())
        return;
    m_resolved = g_pInterfaceMgr->GetHost()->GetLocalizedText(key.GetText(), hudTable);
    // A prompt names its controls by the keys of the device in use.
    if (g_pControlMgr && g_pControlMgr->NameControlsInPrompt(m_resolved, m_prompt))
        m_resolved = m_prompt.GetText();
}

void XTextObject::SetStringId(const char* key, bool hudTable)
{
    const char* safeKey = key ? key : "";
    // A prompt is named afresh: the device in use may have changed.
    if (!m_custom && m_resolved && m_stringId.Get() == safeKey && m_resolved != m_prompt.GetText()) {
        // The key and its text are unchanged, so the lookup is skipped and only the fit is
        // repeated.
        AutoSize();
        return;
    }
    // The custom text has to go before resolving, because ResolveText prefers it to the key. Until
    // that call sets m_resolved again the pointer may refer to the deleted text, so nothing may
    // read it in between.
    m_custom.Reset();
    m_stringId = safeKey;
    ResolveText(hudTable);
    AutoSize();
}

void XTextObject::SetText(const char16_t* text, uint32_t colour)
{
    // Reset ahead of the early returns, so that each call starts its fit from the design size with
    // no overflow noted.
    m_currentFontSize = m_fontSize.Get();
    m_overflow = false;
    // An empty text is ignored when there is no custom text to clear, which leaves a localized
    // string on display. After a non-empty custom text it does take effect and blanks the element.
    const bool empty = !text || !*text;
    if (empty && (!m_custom || m_custom->text.IsEmpty()))
        return;
    // Setting the same text and colour again, as a HUD may do on each frame, skips the assignment
    // and only refits.
    if (m_custom && m_custom->text == (text ? text : u"") && m_custom->colour == colour) {
        AutoSize();
        return;
    }
    if (!m_custom)
        m_custom.Reset(new CustomText());
    m_custom->text.Assign(text);
    m_custom->colour = colour;
    // Must follow the assignment, since m_resolved points into the string that was just changed.
    ResolveText(true);
    AutoSize();
}

void XTextObject::SetNumber(int value, uint32_t colour)
{
    // The longest value, -2,147,483,648, needs 14 characters and a terminator, so 32 leaves room.
    char16_t text[32];
    FormatNumberWithCommas(text, 32, value);
    SetText(text, colour);
}

// Answers the height, rounded up, at the design font size and not at the fitted one; 0 without a
// font or a text.
unsigned XTextObject::MeasureText(int)
{
    XFont* font = GetFont();
    if (!font || !m_resolved)
        return 0;
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureText(m_resolved, width, height);
    return static_cast<unsigned>(std::ceil(height));
}

// ---- fitting -----------------------------------------------------------------------------------

bool XTextObject::TextFits(const XScreenRect& rect)
{
    return FitsIn(rect, true);
}

// Passes m_currentFontSize in through a local and stores what the local holds afterwards, whether
// or not the text fits. Without a font or a text it answers true and leaves the size alone, so an
// empty element does not count as overflowing.
bool XTextObject::FitsIn(const XScreenRect& rect, bool screenScaled)
{
    XFont* font = GetFont();
    if (!font || !m_resolved)
        return true;
    int size = static_cast<int>(m_currentFontSize);
    const bool fits = font->FitTextSize(XTextRect{rect.x, rect.y, rect.width, rect.height}, m_resolved, size,
                                        static_cast<int>(m_fontSize.Get()), static_cast<int>(m_minTextHeight.Get()),
                                        m_heightIncrementPercentage.Get(), static_cast<int>(m_rowsBeforeWarning.Get()),
                                        static_cast<int>(m_initialRows.Get()), screenScaled);
    m_currentFontSize = size < 0 ? 0u : static_cast<unsigned>(size);
    return fits;
}

// Fits into what the inset leaves: an inset of 40 turns x 10 and width 200 into x 50 and width
// 160. The overflow flag is only raised here; SetText is what lowers it.
unsigned XTextObject::FitText()
{
    XScreenRect rect = GetTextRect();
    const int inset = GetTextInset();
    rect.x += inset;
    rect.width -= inset;
    if (!TextFits(rect))
        m_overflow = true;
    return m_currentFontSize;
}

// Unlike FitText this touches neither m_currentFontSize nor the overflow flag, so the size
// animation can ask for its upper limit on every step. Without a font or a text the minimum height
// is the answer.
unsigned XTextObject::GetSingleLineFontSize()
{
    XFont* font = GetFont();
    if (!font || !m_resolved)
        return m_minTextHeight.Get();
    XScreenRect rect = GetTextRect();
    rect.width -= GetTextInset();
    int size = static_cast<int>(m_minTextHeight.Get());
    font->FitSingleLineSize(XTextRect{rect.x, rect.y, rect.width, rect.height}, m_resolved, size,
                            static_cast<int>(m_minTextHeight.Get()), true);
    return size < 0 ? 0u : static_cast<unsigned>(size);
}

// The size goes through the virtual setter, so a derived class sees it even though FitsIn has
// already stored it. Without intelliwrap nothing is fitted.
void XTextObject::AutoSize()
{
    if (m_intelliwrap.Get())
        SetCurrentFontSize(FitText());
}

// ---- drawing -----------------------------------------------------------------------------------

uint8_t XTextObject::GetFormatFlags() const
{
    // Left justification has no flag, so a left text with auto size on and no vertical centring
    // yields 0. Wrapping is asked for when auto size is off.
    uint8_t flags = 0;
    const int justify = m_justification.Get();
    if (justify == FONT_JUSTIFY_RIGHT)
        flags |= TEXT_RIGHT;
    else if (justify == FONT_JUSTIFY_CENTER)
        flags |= TEXT_CENTRE;
    if (m_centerY.Get())
        flags |= TEXT_VCENTRE;
    if (!m_autoSizeFlag.Get())
        flags |= TEXT_WRAP;
    return flags;
}

uint32_t XTextObject::GetDrawColor() const
{
    const XScene* scene = XScene::Current();
    // Disabled is tested first and so beats selected. Both colours are returned with the alpha
    // they carry; the fade alpha is applied only on the normal path below.
    if (m_disabled)
        return scene ? scene->GetMenuTextDisabled() : 0xFF303030u;
    if (m_selected)
        return scene ? scene->GetMenuTextSelected() : 0xFFFFFFFFu;
    uint32_t colour = m_color.Get().value;
    // The trait colour comes first, then the colour given with the text, then the scene's, and a
    // fixed one when there is no scene.
    if (colour == kTextColorUnset) {
        if (m_custom && m_custom->colour != kTextColorUnset)
            colour = m_custom->colour;
        else
            colour = scene ? scene->GetMenuTextNormal() : 0xFFC0C0C0u;
    }
    // The colour's own alpha byte gives way to the fade: 0xFF102030 at a fade of 128 becomes
    // 0x80102030. Only the low eight bits of the fade count, so 256 would come out as 0.
    return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(m_fadeAlpha & 0xFF) << 24);
}

void XTextObject::DrawTextInRect(XFont& font, const XTextRect& rect, uint32_t colour)
{
    font.DrawTextBox(rect, colour, m_resolved, GetFormatFlags(), false, m_kerningFactor.Get(),
                     m_kerningDirection.Get());
}

void XTextObject::DrawShadowedText(const XScreenRect& screenRect)
{
    // Drawn at the size the caller set on the font (scaled to the back buffer).
    XFont* font = FontSlot();
    if (!font || !m_resolved)
        return;
    const XTextRect rect{screenRect.x, screenRect.y, screenRect.width, screenRect.height};
    const uint32_t colour = GetDrawColor();
    const float alpha = static_cast<float>(colour >> 24);
    // At a fade of 192 or less the rings and the shadow are left out, so a text that fades away
    // loses them before it is gone.
    if (m_shadowEnabled.Get() && m_fadeAlpha > 192) {
        const float opacity = Clamp01(m_shadowOpacity.Get());
        const float blur = Clamp01(m_blurFactor.Get());
        const uint32_t shadow = m_shadowColor.Get().value;
        if (blur > 0.05f) {
            const uint32_t ringColour = WithAlpha(shadow, blur * alpha);
            const int rings = std::clamp(m_blurSize.Get(), 0, kMaxBlurRings);
            // The loop stops one short of the count: 1, the default, draws no ring, 2 draws the
            // four diagonals and 3 adds ten copies at radius 2. At the cap of 8 that makes 4 + 5 *
            // (2 + 3 + 4 + 5 + 6 + 7) = 139 copies.
            for (int r = 1; r < rings; ++r) {
                if (r == 1) {
                    static constexpr int kDiagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
                    for (const auto& d : kDiagonals)
                        DrawTextInRect(*font, XTextRect{rect.x + d[0], rect.y + d[1], rect.width, rect.height},
                                       ringColour);
                    continue;
                }
                for (int i = 0; i < 5 * r; ++i) {
                    // The index is used as an angle in radians, so the copies wander round the
                    // circle instead of dividing it evenly. The casts cut towards zero: r = 2 and
                    // i = 1 give 1.08 and 1.68, hence an offset of 1, 1.
                    const int dx = static_cast<int>(std::cos(static_cast<float>(i)) * static_cast<float>(r));
                    const int dy = static_cast<int>(std::sin(static_cast<float>(i)) * static_cast<float>(r));
                    DrawTextInRect(*font, XTextRect{rect.x + dx, rect.y + dy, rect.width, rect.height}, ringColour);
                }
            }
        }
        const int vertical = std::clamp(m_shadowOffsetVertical.Get(), -kMaxShadowOffset, kMaxShadowOffset);
        const int horizontal = std::clamp(m_shadowOffsetHorizontal.Get(), -kMaxShadowOffset, kMaxShadowOffset);
        if (vertical != 0 || horizontal != 0) {
            const int steps = std::max(std::abs(vertical), std::abs(horizontal));
            const int stepY = vertical > 0 ? 1 : -1;
            const int stepX = horizontal > 0 ? 1 : -1;
            float k = 1.0f;
            XTextRect copy = rect;
            // Each axis moves one pixel a step until it has reached its own offset. Vertical 1 and
            // horizontal 3 place the copies at x, y offsets of (1, 1), (2, 1) and (3, 1).
            for (int step = 0; step < steps; ++step) {
                if (step < std::abs(vertical))
                    copy.y += stepY;
                if (step < std::abs(horizontal))
                    copy.x += stepX;
                // At full fade the copies thin out with distance: three steps use k = 1, 0.75 and
                // 0.5, so opacity 0.6 and alpha 255 give about 153, 114 and 76. Below full fade
                // they share one faint value, 0.05 * 200 = 10 at a fade of 200.
                const float copyAlpha =
                    m_fadeAlpha < 255 ? 0.05f * static_cast<float>(m_fadeAlpha) : opacity * alpha * k;
                DrawTextInRect(*font, copy, WithAlpha(shadow, copyAlpha));
                k -= 1.0f / static_cast<float>(steps + 1);
            }
        }
    }
    // Drawn last so that the text lies over its rings and shadow.
    DrawTextInRect(*font, rect, colour);
}

XTextRect XTextObject::ScaleForBackBuffer(const XScreenRect& rect, XFont& font) const
{
    const XBackBufferScale scale = XBackBufferScale::Current();
    const bool animating = m_sizeAnim.active;
    if (scale.unscaled) {
        font.SetSizeFloat(animating ? m_sizeAnim.current : static_cast<float>(m_fontSize.Get()));
        return XTextRect{rect.x, rect.y, rect.width, rect.height};
    }
    XTextRect scaled{};
    // Positions are cut towards zero while sizes are rounded up: at a scale of 1.5 an x of 101
    // becomes 151 and a width of 101 becomes 152. The vertical position follows the horizontal
    // scale unless m_proportionalY is set.
    scaled.x = static_cast<int32_t>(static_cast<float>(rect.x) * scale.scaleX);
    scaled.y = static_cast<int32_t>(static_cast<float>(rect.y) * (m_proportionalY.Get() ? scale.scaleY : scale.scaleX));
    scaled.width = CeilInt(static_cast<float>(rect.width) * scale.scaleX);
    scaled.height = CeilInt(static_cast<float>(rect.height) * scale.scaleY);
    if (animating)
        font.SetSizeFloat(m_sizeAnim.current * scale.scaleY);
    else
        font.SetSize(CeilInt(static_cast<float>(m_fontSize.Get()) * scale.scaleX));
    if (!scale.wideScreen) {
        // Added after the scaling, so the offset counts in back-buffer pixels and is not scaled
        // itself.
        const RECTEX& offset = m_placementStandardDefOffset.Get();
        scaled.x += offset.left;
        scaled.y += offset.top;
        scaled.width += offset.width;
        scaled.height += offset.height;
    }
    return scaled;
}

void XTextObject::RenderHudObj()
{
    XFont* font = GetFont();
    if (!font)
        return;
    font->SetUnderlineWeight(static_cast<int>(m_underlineWeight.Get()));
    const XScreenRect rect = GetScreenRect();
    const unsigned designSize = m_fontSize.Get();
    // ScaleForBackBuffer reads m_fontSize, so the fitted size stands in for it while drawing. The
    // design size must be put back below, or the next fit would work from the fitted size instead.
    if (m_intelliwrap.Get() && m_currentFontSize > 0)
        m_fontSize = m_currentFontSize;
    if (m_resolved) {
        const XTextRect scaled = ScaleForBackBuffer(rect, *font);
        DrawShadowedText(XScreenRect{scaled.x, scaled.y, scaled.width, scaled.height});
    }
    m_fontSize = designSize;
    // Other elements may draw with the same slot, so its font is left at the design size with an
    // underline weight of 1.
    font->SetSize(static_cast<int>(designSize));
    font->SetUnderlineWeight(1);
}

// Turns the anchor into a left edge: x 100 and width 40 give 80 when centred and 60 when right
// justified. Drawing does not use this, as the format flags already carry the justification to the
// font.
XScreenRect XTextObject::JustifiedRect(XScreenRect rect) const
{
    if (m_justification.Get() == FONT_JUSTIFY_CENTER)
        rect.x -= rect.width / 2;
    else if (m_justification.Get() == FONT_JUSTIFY_RIGHT)
        rect.x -= rect.width;
    return rect;
}

void XTextObject::HandleOverflow()
{
    if (!m_overflow || !g_pGraphics)
        return;
    const XScreenRect rect = JustifiedRect(GetScreenRect());
    const XBackBufferScale scale = XBackBufferScale::Current();
    float x = static_cast<float>(rect.x);
    float y = static_cast<float>(rect.y);
    float width = static_cast<float>(rect.width);
    float height = static_cast<float>(rect.height);
    if (!scale.unscaled) {
        // Repeats the mapping of ScaleForBackBuffer in floats, because that method would also
        // change the size of a font.
        x = std::floor(x * scale.scaleX);
        y = std::floor(y * (m_proportionalY.Get() ? scale.scaleY : scale.scaleX));
        width = std::ceil(width * scale.scaleX);
        height = std::ceil(height * scale.scaleY);
        if (!scale.wideScreen) {
            const RECTEX& offset = m_placementStandardDefOffset.Get();
            x += static_cast<float>(offset.left);
            y += static_cast<float>(offset.top);
            width += static_cast<float>(offset.width);
            height += static_cast<float>(offset.height);
        }
    }
    g_pGraphics->DrawScreenQuad(x, y, width, height, 0x80FF00FFu, true);
}

bool XTextObject::IsMouseOver(bool onlyWhenMoved) const
{
    // The early answers, this one included, leave m_selected as it was, so a selection made by
    // gamepad is not undone by a resting mouse.
    if (g_pControlMgr && g_pControlMgr->IsGamepadActive())
        return false;
    if (!g_pInterfaceMgr)
        return false;
    const XInterfaceMgr& ui = *g_pInterfaceMgr;
    if (onlyWhenMoved && ui.m_nMouseX == ui.m_nPrevMouseX && ui.m_nMouseY == ui.m_nPrevMouseY)
        return false;
    const XScreenRect rect = JustifiedRect(GetScreenRect());
    const int mx = ui.m_nMouseX;
    const int my = ui.m_nMouseY;
    // The edges themselves are outside: x 10 and width 100 are hit from 11 to 109.
    const bool over = rect.x < mx && mx < rect.x + rect.width && rect.y < my && my < rect.y + rect.height;
    if (m_mouseSelect && GetMouseClickEvent() != 0)
        m_selected = over;
    return over;
}

bool XTextObject::ShowGameTime()
{
    const float seconds = XScene::Host().GetGameTime();
    const int minutes = static_cast<int>(seconds / 60.0f);
    char text[64];
    // For 75.5 seconds this gives 1 minute and 15.5 seconds, written as 1:15.500. The zero-filled
    // width of 6 writes 5 seconds as 05.000.
    std::snprintf(text, sizeof text, "%d:%06.3f", minutes, std::fmod(static_cast<double>(seconds), 60.0));
    SetText(Widen(text).GetText(), kTextColorUnset);
    return seconds > 0.0f;
}

// ---- effects -----------------------------------------------------------------------------------

void XTextObject::StartFontSizeAnimation(unsigned targetSize, float duration)
{
    m_sizeAnim.active = true;
    m_sizeAnim.duration = duration;
    m_sizeAnim.start = static_cast<float>(m_fontSize.Get());
    m_sizeAnim.target = static_cast<float>(targetSize);
    // Set at once because ScaleForBackBuffer uses it as soon as the animation is active, which may
    // be before the first update.
    m_sizeAnim.current = m_sizeAnim.start;
    m_sizeAnim.timer.Start();
}

void XTextObject::StartShake(float duration, float xInterval, unsigned xAmplitude, float xDecay, float yInterval,
                             unsigned yAmplitude, float yDecay)
{
    m_shake.active = true;
    m_shake.positive = true;
    m_shake.duration = duration;
    m_shake.xInterval = xInterval;
    m_shake.xAmplitude = static_cast<float>(xAmplitude);
    m_shake.xDecay = xDecay;
    m_shake.yInterval = yInterval;
    m_shake.yAmplitude = static_cast<float>(yAmplitude);
    m_shake.yDecay = yDecay;
    // UpdateEffects measures each offset from this copy and takes the left and top edges back from
    // it at the end.
    m_shake.saved = m_placement.Get();
    m_shake.timer.Start();
}

void XTextObject::StartColorLerp(uint32_t targetColour, float duration)
{
    m_colorLerp.active = true;
    m_colorLerp.duration = duration;
    m_colorLerp.start = m_color.Get().value;
    m_colorLerp.target = targetColour;
    m_colorLerp.timer.Start();
}

void XTextObject::StartKerningAnimation(float targetFactor, float duration, int direction)
{
    // The direction changes at once; only the factor moves over time.
    m_kerningDirection = direction;
    m_kerningAnim.active = true;
    m_kerningAnim.duration = duration;
    m_kerningAnim.start = m_kerningFactor.Get();
    m_kerningAnim.target = targetFactor;
    m_kerningAnim.timer.Start();
}

void XTextObject::SetColor(uint32_t colour, bool design)
{
    m_color = XColorDWord{colour};
    if (design)
        m_color.SaveDesignValue();
}

void XTextObject::SetFontSizeTrait(unsigned size)
{
    m_fontSize = size;
    m_fontSize.SaveDesignValue();
}

void XTextObject::SetKerning(float factor, int direction)
{
    // A running animation would write over the new factor on the next update, so it is stopped
    // first.
    m_kerningAnim.active = false;
    m_kerningFactor = factor;
    m_kerningFactor.SaveDesignValue();
    m_kerningDirection = direction;
    m_kerningDirection.SaveDesignValue();
}

namespace {

// t of an effect; an effect of no duration is at its end at once.
float EffectFraction(const XRealTimer& timer, float duration)
{
    // The negated test also catches a duration that is not a number. A duration of 2 seconds gives
    // 0.25 after half a second.
    if (!(duration > 0.0f))
        return 1.0f;
    return timer.GetElapsed() / duration;
}

} // namespace

// The effects do not depend on each other and may overlap. Each works from the time elapsed since
// its start, and turns itself off and resets its timer once that time is over.
void XTextObject::UpdateEffects()
{
    if (m_sizeAnim.active && m_sizeAnim.timer.IsRunning()) {
        const float t = EffectFraction(m_sizeAnim.timer, m_sizeAnim.duration);
        if (t >= 1.0f) {
            m_sizeAnim.active = false;
            m_sizeAnim.timer.Reset();
        } else {
            float size = m_sizeAnim.start * (1.0f - t) + m_sizeAnim.target * t;
            m_fontSize = static_cast<unsigned>(std::max(0, RoundHalfAway(size)));
            if (m_intelliwrap.Get()) {
                // With intelliwrap the size is held to what fits on one line. Going from 20 to 40
                // at t = 0.25 gives 25; if one line allows 22, m_fontSize holds 25 but 22 is
                // drawn.
                size = std::min(size, static_cast<float>(GetSingleLineFontSize()));
                m_currentFontSize = static_cast<unsigned>(std::max(0, RoundHalfAway(size)));
            }
            m_sizeAnim.current = size;
        }
    }
    if (m_shake.active && m_shake.timer.IsRunning()) {
        const float elapsed = m_shake.timer.GetElapsed();
        RECTEX& placement = m_placement.Get();
        if (elapsed >= m_shake.duration) {
            m_shake.active = false;
            m_shake.timer.Reset();
            // Only the two edges that the shake moves are restored, so a width or height changed
            // meanwhile is kept.
            placement.left = m_shake.saved.left;
            placement.top = m_shake.saved.top;
        } else {
            // Half the amplitude is the offset, taken from the saved edge so that steps do not add
            // up. With no delay, amplitude 10 and decay 2 give +5, -4, +3, -2 and +1 on successive
            // updates, after which the axis rests until the shake ends. A negative decay makes the
            // swing grow, so it may start from 0. The interval is compared with the whole elapsed
            // time and so acts as a delay.
            auto axis = [&](float& amplitude, float decay, float interval, int32_t saved, int32_t& edge) {
                if (((decay >= 0.0f && amplitude > 0.0f) || (decay < 0.0f && amplitude >= 0.0f)) &&
                    elapsed >= interval) {
                    const int offset = RoundHalfAway(amplitude * 0.5f);
                    edge = m_shake.positive ? saved + offset : saved - offset;
                    amplitude -= decay;
                }
            };
            axis(m_shake.xAmplitude, m_shake.xDecay, m_shake.xInterval, m_shake.saved.left, placement.left);
            axis(m_shake.yAmplitude, m_shake.yDecay, m_shake.yInterval, m_shake.saved.top, placement.top);
            // Flipped once, after both axes, so that they share the sign within an update.
            m_shake.positive = !m_shake.positive;
        }
    }
    if (m_colorLerp.active && m_colorLerp.timer.IsRunning()) {
        const float t = EffectFraction(m_colorLerp.timer, m_colorLerp.duration);
        if (t >= 1.0f) {
            m_colorLerp.active = false;
            m_colorLerp.timer.Reset();
        } else {
            const XColorDWord from(m_colorLerp.start);
            const XColorDWord to(m_colorLerp.target);
            auto channel = [t](uint8_t a, uint8_t b) {
                // Computed from the fixed ends on every step, so rounding errors do not build up:
                // 200 to 100 at t = 0.25 gives 175.
                return static_cast<uint8_t>(std::clamp(RoundHalfAway(a + (static_cast<float>(b) - a) * t), 0, 255));
            };
            // Supplies the alpha, which the lerp leaves alone; the alpha of the target colour has
            // no effect.
            const XColorDWord now(m_color.Get().value);
            m_color = XColorDWord::FromBytes(channel(from.Red(), to.Red()), channel(from.Green(), to.Green()),
                                             channel(from.Blue(), to.Blue()), now.Alpha());
        }
    }
    if (m_kerningAnim.active && m_kerningAnim.timer.IsRunning()) {
        const float t = EffectFraction(m_kerningAnim.timer, m_kerningAnim.duration);
        if (t >= 1.0f) {
            m_kerningAnim.active = false;
            m_kerningAnim.timer.Reset();
        } else {
            m_kerningFactor = m_kerningAnim.start * (1.0f - t) + m_kerningAnim.target * t;
        }
    }
}

// ---- lifecycle ---------------------------------------------------------------------------------

void XTextObject::Activate()
{
    XMenuObject::Activate();
    // Uses the table of the last resolve, the HUD one at first, so an element keeps its table from
    // one activation to the next.
    ResolveText(m_hudTable);
    m_savedFontSize = m_fontSize.Get();
    if (GetFont() && m_resolved)
        AutoSize();
}

void XTextObject::DoUpdate()
{
    XMenuObject::DoUpdate();
    UpdateEffects();
}

void XTextObject::Fade(bool fadeIn, float duration, bool immediate)
{
    // An immediate fade sets the end value here and bypasses the base class, so the duration plays
    // no part.
    if (immediate) {
        m_fadeAlpha = fadeIn ? 255 : 0;
        return;
    }
    XMenuObject::Fade(fadeIn, duration, immediate);
}

void XTextObject::UpdateFade()
{
    m_fadeAlpha = StepFadeAlpha(m_fadeAlpha);
}

// ---- the fade text -----------------------------------------------------------------------------

void XFadeTextObject::Start(float displayTime, float fadeTime)
{
    // A display time of 0 is ignored and leaves a text already showing undisturbed. Otherwise the
    // phase goes back to 0, and the clock is read only at the first rendering, so the wait until
    // then does not count.
    if (displayTime == 0.0f)
        return;
    m_phase = 0;
    m_displayTime = displayTime;
    m_fadeTime = fadeTime;
    m_showing = true;
}

// The phases run 0 to arm, 1 to fade in, 2 to hold and 3 to fade out. They advance only here, at
// most one phase for each rendering.
void XFadeTextObject::RenderHudObj()
{
    if (!m_showing)
        return;
    const float now = g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f;
    // A phase of no length is over at once instead of dividing by it.
    auto fraction = [now, this](float length) { return length > 0.0f ? (now - m_phaseStart) / length : 1.0f; };
    float d = 1.0f;
    switch (m_phase) {
    // Nothing is drawn in this pass; it only gives the fade-in its starting time.
    case 0:
        m_phase = 1;
        m_phaseStart = now;
        return;
    case 1:
        d = fraction(m_fadeTime);
        if (d >= 1.0f) {
            m_phase = 2;
            m_phaseStart = now;
            d = 1.0f;
        }
        break;
    case 2:
        d = 1.0f;
        if (fraction(m_displayTime) >= 1.0f) {
            m_phase = 3;
            // The new phase starts from now and not from the moment the hold was due to end, so a
            // late frame lengthens the whole display and does not shorten the fade-out.
            m_phaseStart = now;
        }
        break;
    default:
        // Runs from 1 down to 0: half a second into a fade of 2 seconds gives 0.75, an alpha of
        // 191. At 0 the text stops showing without a last drawing.
        d = 1.0f - fraction(m_fadeTime);
        if (d <= 0.0f) {
            m_showing = false;
            return;
        }
        break;
    }
    m_fadeAlpha = static_cast<int>(std::clamp(d, 0.0f, 1.0f) * 255.0f);
    XTextObject::RenderHudObj();
}

// ---- the answer text ---------------------------------------------------------------------------

int XAnswerLabel::GetWidth(const XTextObject& text, bool projected) const
{
    if (m_label.IsEmpty())
        return 0;
    XFont* font = text.FontSlot();
    if (!font)
        return 0;
    const XBackBufferScale scale = XBackBufferScale::Current();
    const bool scaled = !scale.unscaled;
    float size = static_cast<float>(text.GetFontSize());
    if (scaled && projected)
        size = static_cast<float>(RoundHalfAway(size * scale.scaleY));
    font->SetSizeFloat(size);
    // A measured width of 40 takes up 60 for an unprojected label on a scaled back buffer and 50
    // in the other cases.
    const float factor = scaled && !projected ? 1.5f : 1.25f;
    return RoundHalfAway(font->MeasureWidth(m_label.GetText()) * factor);
}

int XAnswerLabel::Draw(const XTextObject& text, bool projected) const
{
    if (m_label.IsEmpty())
        return 0;
    XFont* font = text.FontSlot();
    if (!font)
        return 0;
    const XScreenRect saved = text.GetTextRect();
    const XBackBufferScale scale = XBackBufferScale::Current();
    XTextRect rect{saved.x, saved.y, saved.width, saved.height};
    // Either branch has to set the font size before the width is measured below;
    // ScaleForBackBuffer does so besides mapping the rectangle.
    if (!scale.unscaled && !projected)
        rect = text.ScaleForBackBuffer(saved, *font);
    else
        font->SetSize(static_cast<int>(text.GetFontSize()));
    // A measured width of 40 counts as 50, which shifts a centred label left by 25 and a
    // right-justified one by 50.
    const float width = font->MeasureWidth(m_label.GetText()) * 1.25f;
    if (text.GetJustification() == FONT_JUSTIFY_CENTER)
        rect.x -= static_cast<int32_t>(width * 0.5f);
    else if (text.GetJustification() == FONT_JUSTIFY_RIGHT)
        rect.x -= static_cast<int32_t>(width);
    font->DrawTextBox(rect, text.GetDrawColor(), m_label.GetText(), text.GetFormatFlags());
    // Asked for after the drawing, because GetWidth sets the size of the same font again.
    return GetWidth(text, projected);
}

void XAnswerTextObject::RenderHudObj()
{
    // The whole placement is saved, since the label's width is taken off it for the drawing: an
    // inset of 30 turns left 100 and width 200 into 130 and 170. Without the restore at the end
    // the text would creep to the right on every frame.
    const RECTEX saved = m_placement.Get();
    const int inset = m_label.Draw(*this, false);
    m_placement.Get().left += inset;
    m_placement.Get().width -= inset;
    XTextObject::RenderHudObj();
    m_placement.Get() = saved;
}
