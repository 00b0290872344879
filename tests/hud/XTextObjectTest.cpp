// Text elements on the null device: the copies they hand the font are recorded, so fitting,
// colours, the shadow, the effects and the fade text are checked by what would be drawn.
#include "HudTestSupport.h"
#include "TestFonts.h"

#include "hud/XTextObject.h"
#include "render/XFontSystem.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace hudtest;

namespace {

struct DrawnCopy {
    XTextRect rect;
    uint32_t colour;
    float size;
};

// A text element that records each copy of its text instead of drawing it.
template <class Base>
class Recording : public Base {
public:
    std::vector<DrawnCopy> copies;

protected:
    // Calls are kept in the order they arrive, so copies[0] is the first copy drawn and back() the
    // topmost. The list grows over every render until a test clears it.
    void DrawTextInRect(XFont& font, const XTextRect& rect, uint32_t colour) override
    {
        // The rectangle arrives by reference and is stored by value, so a placement that changes
        // after the call does not alter what was recorded.
        copies.push_back({rect, colour, font.GetHeight()});
    }
};
using RecordingText = Recording<XTextObject>;

// The interface world with a font system holding the test font in the default slot (2).
class TextWorld : public ::testing::Test {
protected:
    // Returns the pointer with its concrete type, so that a test can reach the recording members
    // as well as the text interface.
    template <class T>
    T* Add(T* object, int x = 100, int y = 100, int width = 200, int height = 100)
    {
        // The last two values are a width and a height, not a right and bottom edge: 100, 100,
        // 300, 40 reaches from x = 100 to x = 400.
        object->GetPlacement() = RECTEX{x, y, width, height};
        world.scene.GetHudScreens().AddChild(object);
        return object;
    }
    // Traits are set through their text form, as data would give them. A failing ASSERT here
    // leaves only this helper: the test that called it records the failure and carries on.
    void SetTrait(XSceneObject& object, const char* key, const char* value)
    {
        ASSERT_TRUE(object.SetTraitText(key, value)) << key;
    }

    // Members are built in this order and destroyed in reverse, so the graphics device exists
    // before the world and the fonts and outlives them both.
    NullGraphics graphics;
    InterfaceWorld world;
    TestFonts testFonts;
};

// A colour in its text form, "red green blue alpha".
std::string ColourText(uint32_t argb)
{
    // The packed value has alpha in its top byte but the text form puts it last: 0xFF102030
    // becomes "16 32 48 255".
    const XColorDWord c(argb);
    return std::to_string(c.Red()) + " " + std::to_string(c.Green()) + " " + std::to_string(c.Blue()) + " " +
           std::to_string(c.Alpha());
}

} // namespace

TEST_F(TextWorld, TraitsAreStoredInFileOrderWithTheirKeys)
{
    XTextObject text;
    // The two shadow offset keys end in a blank that is part of the key. A lookup without it would
    // be a different key, which is why the shadow tests below spell it the same way.
    const char* keys[] = {"Text.String ID", "Text.Sub Hud", "Text.Color", "Text.Justification", "Text.Font",
                          "Text.Font.Size", "Text.Auto Size", "Text.Justification.CenterY", "Text.Help String ID",
                          "Text.Row Offset", "Text.Underline Weight", "Text.Kerning Factor",
                          "Text.Kerning Increase Direction", "Intelliwrap.Enabled",
                          "Intelliwrap.Height Increment Percentage", "Intelliwrap.Min Text Height",
                          "Intelliwrap.Num Rows Before Warning", "Intelliwrap.Initial Text Rows", "Shadow.Enabled",
                          "Shadow.Color", "Shadow.Offset Vertical ", "Shadow.Offset Horizontal ",
                          "Shadow.Text Blur Factor", "Shadow.Text Blur Size", "Shadow.Opacity"};
    std::vector<std::string> own;
    // The table ends with a null entry, which stops the walk.
    for (XTraitTable entry = XTextObject::ClassTraits().table; *entry; ++entry)
        own.emplace_back((*entry)->GetKey());
    // This has to be an ASSERT: the loop below indexes own by the size of keys and would read past
    // its end if the class had fewer traits.
    ASSERT_EQ(own.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(own[i], keys[i]);
    // No trait has been set on this object, so these two values are the defaults.
    EXPECT_EQ(text.GetFontSize(), 23u);
    EXPECT_EQ(text.GetColor(), kTextColorUnset);
}

TEST_F(TextWorld, TextResolvesFromTheHudOrDialogsTableAndCustomTextWins)
{
    // The same key has a different text in each table, so the text that comes back tells which
    // table was read.
    world.uiHost.hudTexts["TITLE"] = u"Dock";
    world.uiHost.dialogTexts["TITLE"] = u"Quay";
    auto* text = Add(new RecordingText());
    text->SetStringId("TITLE", true);
    EXPECT_EQ(std::u16string(text->GetText()), u"Dock");
    text->SetStringId("TITLE", false);   // the key already shown: nothing reloads
    EXPECT_EQ(std::u16string(text->GetText()), u"Dock");
    // A key found in neither table gives null, not an empty text. It also replaces the key shown
    // so far, so the next call really loads "TITLE" again, this time from the dialogs table.
    text->SetStringId("MISSING", false);
    EXPECT_EQ(text->GetText(), nullptr);
    text->SetStringId("TITLE", false);
    EXPECT_EQ(std::u16string(text->GetText()), u"Quay");

    text->SetText(u"", 0xFF00FF00u);   // empty text over a string id changes nothing
    EXPECT_EQ(std::u16string(text->GetText()), u"Quay");
    // A number becomes custom text with its thousands grouped, and from here on it hides the
    // string id. That is what makes the empty text below behave differently from the one above.
    text->SetNumber(-1234567, 0xFF00FF00u);
    EXPECT_EQ(std::u16string(text->GetText()), u"-1,234,567");
    text->SetText(u"", 0xFF00FF00u);   // over custom text it clears it
    EXPECT_EQ(std::u16string(text->GetText()), u"");
    text->RenderHudObj();
    // An empty text is still handed to the font once, unlike a missing one it is not null.
    ASSERT_EQ(text->copies.size(), 1u);
}

TEST_F(TextWorld, IntelliwrapShrinksThenAddsRows)
{
    // Letters are half the size wide, blanks a fifth: "AAAA AAAA AAAA" is 6.4 x size wide.
    const struct {
        // Row one is 256 wide at size 40 and still 224 at 35, so it stops there and wraps at a
        // blank. Row two is 7 x size wide: even at the minimum of 30 it takes 210 of the 200
        // available, yet it is not reported as overflowing. Row four starts at 23, already under
        // its minimum of 30, so its size stays as it is.
        const char16_t* text;
        unsigned size;
        unsigned minimum;
        int width;
        unsigned expected;
        bool overflow;
    } cases[] = {
        {u"AAAA AAAA AAAA", 40, 30, 200, 35, false},     // floor 35 with a blank on one row
        {u"AAAAAAAAAAAAAA", 40, 30, 200, 30, false},     // no blank: down to the minimum
        {u"AAAA", 40, 30, 200, 40, false},               // fits at once
        {u"AAAA AAAA AAAA AAAA AAAA", 23, 30, 100, 23, true},   // below the minimum: rows only
    };
    for (const auto& c : cases) {
        auto* text = Add(new RecordingText(), 100, 100, c.width, 200);
        // The wrapping traits are in place before the text is set, and the fitted size is read
        // without a frame being drawn.
        SetTrait(*text, "Intelliwrap.Enabled", "true");
        SetTrait(*text, "Text.Font.Size", std::to_string(c.size).c_str());
        SetTrait(*text, "Intelliwrap.Min Text Height", std::to_string(c.minimum).c_str());
        text->SetText(c.text, kTextColorUnset);
        // The first four characters label the failure. Each text in the table has at least four,
        // and they are plain letters, so narrowing them loses nothing.
        EXPECT_EQ(text->GetCurrentFontSize(), c.expected) << std::string(c.text, c.text + 4) << " " << c.size;
        EXPECT_EQ(text->IsOverflowing(), c.overflow) << c.size;
    }
}

TEST_F(TextWorld, DrawColourFollowsDisabledSelectedCustomAndFade)
{
    // The rows go up in precedence: the custom colour counts only while the element has no colour
    // of its own, selection replaces both, and disabled replaces selection. The fade scales alpha
    // in the third row, 255 x 128 / 255 = 0x80, but a fade of 10 leaves the last two opaque.
    const struct {
        uint32_t traitColour;
        uint32_t customColour;
        bool selected;
        bool disabled;
        int fadeAlpha;
        uint32_t expected;
    } cases[] = {
        {kTextColorUnset, 0xFF00FF00u, false, false, 255, 0xFF00FF00u},   // custom colour
        {kTextColorUnset, kTextColorUnset, false, false, 255, 0xFFC0C0C0u},  // menu normal
        {0xFF102030u, 0xFF00FF00u, false, false, 128, 0x80102030u},       // own colour, faded
        {0xFF102030u, 0xFF00FF00u, true, false, 10, 0xFFFFFFFFu},         // selected ignores the fade
        {0xFF102030u, 0xFF00FF00u, true, true, 10, 0xFF303030u},          // disabled wins
    };
    for (const auto& c : cases) {
        auto* text = Add(new RecordingText());
        // The unset value takes the text route too, so the first two rows also need it to come
        // back from parsing unchanged.
        SetTrait(*text, "Text.Color", ColourText(c.traitColour).c_str());
        text->SetText(u"Ab", c.customColour);
        text->SetSelected(c.selected);
        text->SetDisabled(c.disabled);
        text->SetFadeAlpha(c.fadeAlpha);
        EXPECT_EQ(text->GetDrawColor(), c.expected) << std::hex << c.traitColour;
    }
}

TEST_F(TextWorld, ShadowCopiesStepTowardsTheOffsetWithFallingAlpha)
{
    const struct {
        const char* vertical;
        const char* horizontal;
        // The larger offset sets the number of copies. With n copies, copy i (from 0) keeps 1 - i
        // / (n + 1) of the shadow's alpha: 1, 0.75, 0.5 for three and 1, 2/3 for two.
        std::vector<std::pair<int, int>> offsets;
        std::vector<float> factors;
    } cases[] = {
        {"3", "3", {{1, 1}, {2, 2}, {3, 3}}, {1.0f, 0.75f, 0.5f}},
        {"-2", "0", {{0, -1}, {0, -2}}, {1.0f, 2.0f / 3.0f}},
    };
    for (const auto& c : cases) {
        auto* text = Add(new RecordingText());
        SetTrait(*text, "Shadow.Enabled", "true");
        SetTrait(*text, "Text.Color", ColourText(0xFFFFFFFFu).c_str());
        SetTrait(*text, "Shadow.Offset Vertical ", c.vertical);
        SetTrait(*text, "Shadow.Offset Horizontal ", c.horizontal);
        text->SetText(u"Ab", kTextColorUnset);
        text->RenderHudObj();
        // blur size 1: no ring; the copies, then the text itself
        ASSERT_EQ(text->copies.size(), c.offsets.size() + 1);
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(text->copies[i].rect.x, 100 + c.offsets[i].first);
            EXPECT_EQ(text->copies[i].rect.y, 100 + c.offsets[i].second);
            // The opacity trait is left at its default of 0.6, so full strength is 153 and the
            // three copies get about 153, 114 and 76. The tolerance of 1 below absorbs float
            // rounding.
            const uint32_t alpha = static_cast<uint32_t>(0.6f * 255.0f * c.factors[i]);
            EXPECT_NEAR(static_cast<int>(text->copies[i].colour >> 24), static_cast<int>(alpha), 1) << i;
            // The default shadow colour; only its alpha changes from copy to copy.
            EXPECT_EQ(text->copies[i].colour & 0xFFFFFFu, 0x808080u);
        }
        // The text comes last, over its shadow, at its own place and in its own colour.
        EXPECT_EQ(text->copies.back().colour, 0xFFFFFFFFu);
        EXPECT_EQ(text->copies.back().rect.x, 100);
    }
}

TEST_F(TextWorld, BlurRingsAndShadowsAreBoundedAndSkippedWhileFaded)
{
    auto* text = Add(new RecordingText());
    SetTrait(*text, "Shadow.Enabled", "true");
    SetTrait(*text, "Shadow.Text Blur Factor", "0.5");
    SetTrait(*text, "Shadow.Text Blur Size", "2");
    // With both offsets at zero no stepped shadow copies are made, so everything before the final
    // copy belongs to the blur.
    SetTrait(*text, "Shadow.Offset Vertical ", "0");
    SetTrait(*text, "Shadow.Offset Horizontal ", "0");
    text->SetText(u"Ab", kTextColorUnset);
    text->RenderHudObj();
    ASSERT_EQ(text->copies.size(), 5u);   // ring 1: the four diagonals
    // Ring 1 lies one unit from the text's place at 100, hence 101 and 99.
    EXPECT_EQ(text->copies[0].rect.x, 101);
    EXPECT_EQ(text->copies[1].rect.x, 99);
    EXPECT_EQ(text->copies[3].rect.y, 99);

    // Values from data far beyond reason draw a bounded number of copies.
    SetTrait(*text, "Shadow.Text Blur Size", "100000");
    SetTrait(*text, "Shadow.Offset Vertical ", "-100000");
    text->copies.clear();
    text->RenderHudObj();
    // A blur size of n draws rings 1 to n - 1. Ring 1 has four copies and each later ring r has 5
    // x r, so ring 2 adds 10 and ring 3 adds 15. The size and the offset are each cut to their
    // limit, and the final 1 is the text itself.
    size_t rings = 4;
    for (int r = 2; r < XTextObject::kMaxBlurRings; ++r)
        rings += 5 * r;
    EXPECT_EQ(text->copies.size(), rings + XTextObject::kMaxShadowOffset + 1);

    // A partly faded element drops blur and shadow altogether and draws just its text, even with
    // the extreme values still set.
    text->SetFadeAlpha(192);
    text->copies.clear();
    text->RenderHudObj();
    EXPECT_EQ(text->copies.size(), 1u);
}

TEST_F(TextWorld, ShakeAlternatesAroundTheSavedPlacementThenRestoresIt)
{
    auto* text = Add(new RecordingText());
    text->StartShake(1.0f, 0.0f, 10, 2.0f, 0.0f, 0, 0.0f);
    std::vector<int> lefts;
    for (int frame = 0; frame < 7; ++frame) {
        world.Advance(0.01f);
        text->DoUpdate();
        lefts.push_back(text->GetPlacement().left - 100);
    }
    // Each offset is measured from the left edge saved at the start, not from the previous frame.
    // The swing changes side every frame and loses one unit until it settles at 1.
    EXPECT_EQ(lefts, (std::vector<int>{5, -4, 3, -2, 1, 1, 1}));
    EXPECT_EQ(text->GetPlacement().top, 100);
    // Moving the element in mid-shake shows how it ends: the whole saved placement is written
    // back, so this 150 is lost and top returns to 100.
    text->GetPlacement().top = 150;
    world.Advance(1.0f);
    text->DoUpdate();
    EXPECT_EQ(text->GetPlacement().left, 100);
    EXPECT_EQ(text->GetPlacement().top, 100);
}

TEST_F(TextWorld, ColourAndKerningEffectsKeepAlphaAndDirection)
{
    auto* text = Add(new RecordingText());
    SetTrait(*text, "Text.Color", ColourText(0x80000000u).c_str());
    text->StartColorLerp(0xFFFF0000u, 1.0f);
    text->StartKerningAnimation(4.0f, 1.0f, -1);
    EXPECT_EQ(text->GetKerningDirection(), -1);
    world.Advance(0.5f);
    text->DoUpdate();
    // Halfway from black to red gives red 0x80. Alpha stays at the element's own 0x80 and does not
    // move towards the target's 0xFF.
    EXPECT_EQ(text->GetColor(), 0x80800000u);
    EXPECT_FLOAT_EQ(text->GetKerningFactor(), 2.0f);
    // This brings the total to 1.1 s, past the one second of both effects, and the full red of the
    // target is not written.
    world.Advance(0.6f);
    text->DoUpdate();   // stopped: the last step's value stays
    EXPECT_EQ(text->GetColor(), 0x80800000u);
}

TEST_F(TextWorld, FadeTextFadesInHoldsAndFadesOut)
{
    auto* text = Add(new Recording<XFadeTextObject>());
    text->SetText(u"Ab", kTextColorUnset);
    // A text with no time to stay up never starts.
    text->Start(0.0f, 0.5f);
    EXPECT_FALSE(text->IsShowing());

    text->Start(2.0f, 0.5f);
    text->RenderHudObj();   // first frame: invisible
    EXPECT_TRUE(text->copies.empty());
    // Fade in (1) takes 0.5 s, the hold (2) 2 s and fade out (3) 0.5 s. The rows fall at 0.25,
    // 0.5, 1.5, 2.5 and 2.75 s after the first frame; a phase begins exactly on its boundary, so
    // at 2.5 s the text is already in phase 3 but still at 255.
    const struct {
        float step;
        int phase;
        int alpha;
    } frames[] = {
        {0.25f, 1, 127}, {0.25f, 2, 255}, {1.0f, 2, 255}, {1.0f, 3, 255}, {0.25f, 3, 127},
    };
    for (const auto& f : frames) {
        world.Advance(f.step);
        // Rendering itself moves the fade on; no DoUpdate call is needed.
        text->RenderHudObj();
        EXPECT_EQ(text->GetPhase(), f.phase);
        EXPECT_NEAR(text->GetFadeAlpha(), f.alpha, 1);
    }
    // At 3.05 s the fade is over, so the last render must add nothing to this count.
    const size_t drawn = text->copies.size();
    world.Advance(0.3f);
    text->RenderHudObj();
    EXPECT_FALSE(text->IsShowing());
    EXPECT_EQ(text->copies.size(), drawn);
}

TEST_F(TextWorld, MouseHoverSelectsOnlyTextsWithAClickEvent)
{
    auto* centred = Add(new RecordingText(), 200, 100, 100, 40);
    SetTrait(*centred, "Text.Justification", "Center");
    SetTrait(*centred, "PC.Mouse Click Event", "A");
    world.ui.m_nMouseX = 160;   // inside once shifted left by half the width
    world.ui.m_nMouseY = 120;
    EXPECT_TRUE(centred->IsMouseOver(false));
    EXPECT_TRUE(centred->IsSelected());
    // Centring shifts the hit area from 200..300 to 150..250. So 260 lies inside the unshifted
    // rectangle but misses, and the miss also takes the selection away.
    world.ui.m_nMouseX = 260;
    EXPECT_FALSE(centred->IsMouseOver(false));
    EXPECT_FALSE(centred->IsSelected());
}

TEST_F(TextWorld, AnswerTextDrawsItsLabelBeforeTheNarrowedText)
{
    auto* answer = Add(new Recording<XAnswerTextObject>(), 100, 100, 300, 40);
    answer->SetText(u"Yes", kTextColorUnset);
    answer->SetSecondaryText(u"A");
    // The label's width depends on the font, so it is asked for and not fixed here.
    const int inset = answer->GetLabelWidth();
    EXPECT_GT(inset, 0);
    answer->RenderHudObj();
    // The label does not pass through DrawTextInRect, so the one copy is the answer's text. It
    // starts after the label and gives up the same width, which keeps its right edge at 400.
    ASSERT_EQ(answer->copies.size(), 1u);
    EXPECT_EQ(answer->copies[0].rect.x, 100 + inset);
    EXPECT_EQ(answer->copies[0].rect.width, 300 - inset);
    EXPECT_EQ(answer->GetPlacement().left, 100);   // written back
}
