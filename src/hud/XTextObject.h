#pragma once
// XTextObject, the 2D text element of menu screens and HUDs: a localized string (from the
// "Hud" or "Dialogs" table through the interface host) or a text the caller supplies, drawn in
// one of the scene's bitmap fonts inside the element's placement, with justification, font-size
// fitting, blur rings and a drop shadow, selection and disabled colours, and four timed effects
// (font size, shake, colour, kerning) on the real clock. XFadeTextObject fades a text in, holds
// it and fades it out on the game clock; XTimeTextObject is a plain text of its own kind;
// XAnswerTextObject draws a label in front of its text.
//
// The shadow and blur come from data; each is capped (kMaxShadowOffset pixels, kMaxBlurRings
// rings) so that a bad value costs a bounded number of copies a frame. Game thread only.

#include "core/XColor.h"
#include "core/XString.h"
#include "core/TAutoPtr.h"
#include "core/XTimer.h"
#include "hud/XMenuObject.h"
#include "objects/XTraitVector.h"

class XFont;
struct XTextRect;

// The colour meaning "no colour set".
constexpr uint32_t kTextColorUnset = 0xFFFF00FFu;

class XTextObject : public XMenuObject {
    QDV_DECLARE_TYPE(XTextObject, TypeId::XTextObject)

public:
    static constexpr int kMaxShadowOffset = 32;
    static constexpr int kMaxBlurRings = 8;

    XTextObject();
    ~XTextObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the scene-object protocol
    void Activate() override;
    void DoUpdate() override;
    void RenderHudObj() override;
    void Fade(bool fadeIn, float duration, bool immediate) override;
    void UpdateFade() override;
    bool IsMouseOver(bool onlyWhenMoved) const override;

    // the text
    virtual void SetStringId(const char* key, bool hudTable);
    virtual void SetText(const char16_t* text, uint32_t colour);
    virtual void SetNumber(int value, uint32_t colour);
    virtual unsigned MeasureText(int ignored);
    virtual void SetCurrentFontSize(unsigned size) { m_currentFontSize = size; }
    virtual unsigned FitText();
    virtual unsigned GetSingleLineFontSize();
    virtual XScreenRect GetTextRect() const { return GetScreenRect(); }
    virtual void HandleOverflow();
    virtual void AutoSize();
    virtual void SetSecondaryText(const char16_t*) {}
    virtual int GetTextInset() { return 0; }
    virtual bool TextFits(const XScreenRect& rect);

    // The font of "Text.Font" at "Text.Font.Size"; null for an empty slot or one above 11.
    XFont* GetFont() const;
    // The font of the slot as it is, its size untouched.
    XFont* FontSlot() const;
    // The text being shown, or null.
    const char16_t* GetText() const { return m_resolved; }
    // The colour SetText or SetNumber asked for; kTextColorUnset without one.
    uint32_t GetTextColor() const { return m_custom ? m_custom->colour : kTextColorUnset; }
    void SetSelected(bool selected) { m_selected = selected; }
    void SetDisabled(bool disabled) { m_disabled = disabled; }
    bool IsSelected() const { return m_selected; }
    bool IsDisabled() const { return m_disabled; }
    void SetMouseSelect(bool enabled) { m_mouseSelect = enabled; }

    void StartFontSizeAnimation(unsigned targetSize, float duration);
    void StartShake(float duration, float xInterval, unsigned xAmplitude, float xDecay, float yInterval,
                    unsigned yAmplitude, float yDecay);
    void StartColorLerp(uint32_t targetColour, float duration);
    void StartKerningAnimation(float targetFactor, float duration, int direction);
    // Trait changes of the HUD actions: "Text.Color" (with its design value when 'design'),
    // "Text.Font.Size" and the kerning pair (current and design values, any kerning animation
    // stopped).
    void SetColor(uint32_t colour, bool design);
    void SetFontSizeTrait(unsigned size);
    void SetKerning(float factor, int direction);
    bool IsIntelliwrap() const { return m_intelliwrap.Get(); }
    // Shows the game time as minutes and seconds; true once it is above 0.
    bool ShowGameTime();

    // The rectangle mapped to the back buffer, the font set to the size drawn there.
    XTextRect ScaleForBackBuffer(const XScreenRect& rect, XFont& font) const;
    FONT_JUSTIFY GetJustification() const { return m_justification.Get(); }

    // "Text.Justification", centring and wrapping as font flags.
    uint8_t GetFormatFlags() const;
    uint32_t GetDrawColor() const;
    // The blur rings, the drop shadow and the text, at the font's current size.
    void DrawShadowedText(const XScreenRect& rect);

    // state the screens and tests read
    unsigned GetCurrentFontSize() const { return m_currentFontSize; }
    bool IsOverflowing() const { return m_overflow; }
    int GetFadeAlpha() const { return m_fadeAlpha; }
    void SetFadeAlpha(int alpha) { m_fadeAlpha = alpha; }
    unsigned GetFontSize() const { return m_fontSize.Get(); }
    uint32_t GetColor() const { return m_color.Get().value; }
    uint32_t GetDesignColor() const { return m_color.GetDesignValue().value; }
    float GetKerningFactor() const { return m_kerningFactor.Get(); }
    int GetKerningDirection() const { return m_kerningDirection.Get(); }
    const char* GetStringId() const { return m_stringId.Get().GetText(); }
    const char* GetSubHud() const { return m_subHud.Get().GetText(); }
    const char* GetHelpStringId() const { return m_helpStringId.Get().GetText(); }
    unsigned GetRowOffset() const { return m_rowOffset.Get(); }

protected:
    // One copy of the text: the font's box drawing with the format flags and kerning. The one
    // place the text reaches the font, so recording doubles can watch every copy.
    virtual void DrawTextInRect(XFont& font, const XTextRect& rect, uint32_t colour);
    void ResolveText(bool hudTable);
    // Intelliwrap fitting into the rectangle, in back-buffer or in the element's own units.
    bool FitsIn(const XScreenRect& rect, bool screenScaled);
    // The rectangle shifted left for Right and Center justification.
    XScreenRect JustifiedRect(XScreenRect rect) const;

    XTraitString m_stringId;
    XTraitString m_subHud;
    XTraitColorDWord m_color;
    XTraitEnum<FONT_JUSTIFY> m_justification;
    XTraitEnum<FONTTYPE> m_font;
    XTraitUInt m_fontSize;
    XTraitbool m_autoSizeFlag;
    XTraitbool m_centerY;
    XTraitString m_helpStringId;
    XTraitUInt m_rowOffset;
    XTraitUInt m_underlineWeight;
    XTraitFloat m_kerningFactor;
    XTraitInt m_kerningDirection;
    XTraitbool m_intelliwrap;
    XTraitFloat m_heightIncrementPercentage;
    XTraitUInt m_minTextHeight;
    XTraitUInt m_rowsBeforeWarning;
    XTraitUInt m_initialRows;
    XTraitbool m_shadowEnabled;
    XTraitColorDWord m_shadowColor;
    XTraitInt m_shadowOffsetVertical;
    XTraitInt m_shadowOffsetHorizontal;
    XTraitFloat m_blurFactor;
    XTraitInt m_blurSize;
    XTraitFloat m_shadowOpacity;

    struct CustomText {
        XWString text;
        uint32_t colour = kTextColorUnset;
    };
    TAutoPtr<CustomText> m_custom;
    XWString m_prompt;   // the table's text with its controls named, when it names any
    const char16_t* m_resolved = nullptr;
    bool m_hudTable = true;
    int m_fadeAlpha = 255;
    mutable bool m_selected = false;   // the mouse hover selects
    bool m_disabled = false;
    bool m_mouseSelect = true;
    unsigned m_currentFontSize = 0;
    bool m_overflow = false;
    unsigned m_savedFontSize = 0;

    struct FontSizeAnim {
        bool active = false;
        float duration = 0.0f;
        float start = 0.0f;
        float target = 0.0f;
        float current = 0.0f;
        XRealTimer timer;
    } m_sizeAnim;
    struct Shake {
        bool active = false;
        bool positive = true;
        float duration = 0.0f;
        float xInterval = 0.0f;
        float yInterval = 0.0f;
        float xDecay = 0.0f;
        float yDecay = 0.0f;
        float xAmplitude = 0.0f;
        float yAmplitude = 0.0f;
        RECTEX saved{};
        XRealTimer timer;
    } m_shake;
    struct ColorLerp {
        bool active = false;
        float duration = 0.0f;
        uint32_t start = 0;
        uint32_t target = 0;
        XRealTimer timer;
    } m_colorLerp;
    struct KerningAnim {
        bool active = false;
        float duration = 0.0f;
        float start = 0.0f;
        float target = 0.0f;
        XRealTimer timer;
    } m_kerningAnim;

private:
    void UpdateEffects();
};

class XFadeTextObject : public XTextObject {
    QDV_DECLARE_TYPE(XFadeTextObject, TypeId::XFadeTextObject)

public:
    void Start(float displayTime, float fadeTime);
    void RenderHudObj() override;
    bool IsShowing() const { return m_showing; }
    int GetPhase() const { return m_phase; }

private:
    int m_phase = 0;
    float m_displayTime = 0.0f;
    float m_fadeTime = 0.0f;
    float m_phaseStart = 0.0f;
    bool m_showing = false;
};

class XTimeTextObject : public XTextObject {
    QDV_DECLARE_TYPE(XTimeTextObject, TypeId::XTimeTextObject)
};

// The answer label drawn in front of an answer's text, in the text's font, size, colour and
// justification. 'projected' is set for answers drawn into a texture: their label is not mapped
// to the back buffer.
class XAnswerLabel {
public:
    void Set(const char16_t* text) { m_label.Assign(text); }
    const XWString& Get() const { return m_label; }
    // The room the label takes before the text; 0 without a label or font.
    int GetWidth(const XTextObject& text, bool projected) const;
    // Draws the label and answers its width.
    int Draw(const XTextObject& text, bool projected) const;

private:
    XWString m_label;
};

class XAnswerTextObject : public XTextObject {
    QDV_DECLARE_TYPE(XAnswerTextObject, TypeId::XAnswerTextObject)

public:
    void SetSecondaryText(const char16_t* text) override { m_label.Set(text); }
    int GetTextInset() override { return GetLabelWidth(); }
    void AutoSize() override {}
    void RenderHudObj() override;
    int GetLabelWidth() { return m_label.GetWidth(*this, false); }
    const XWString& GetLabel() const { return m_label.Get(); }

private:
    XAnswerLabel m_label;
};
