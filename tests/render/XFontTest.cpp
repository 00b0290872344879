#include "render/XFont.h"

#include "platform/gfx/GfxEffectNull.h"
#include "render/XEffect_Basic.h"
#include "render/XFontSystem.h"
#include "render/XScreenVertex.h"
#include "support/NullGraphics.h"
#include "support/SampleEffectRoot.h"
#include "support/TestFontMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool g_gamepad = false;

// A font system with the test font in slot 0 and a button font in slot 4 on a null device.
class FontFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(1280, 720); }
    void TearDown() override
    {
        g_pTextBatch = nullptr;
        g_gamepad = false;
    }

    void Start(int width, int height)
    {
        m_system.reset();
        m_graphics.reset();
        m_graphics = std::make_unique<NullGraphics>(width, height);
        ASSERT_TRUE(m_graphics->Created());
        m_system = std::make_unique<XFontSystem>();
        g_pTextBatch = m_system.get();
        m_system->Init(nullptr, 0);
        m_system->SetGamepadQuery([] { return g_gamepad; });
        const std::vector<uint8_t> file = TestFontFile();
        ASSERT_EQ(Font().SetMetrics(file.data(), file.size(), Texture()), S_OK);
        // The button font: glyph code 0x21 is 32 wide, height 32.
        std::vector<uint16_t> table(0x40, 0);
        table[0x21] = 1;
        const std::vector<uint8_t> buttons = AbcWriter::File(32.0f, 32.0f, table, {{0, 0, 1, 1, 0, 1, 1}, {0, 0, 32, 32, 0, 32, 32}});
        ASSERT_EQ(m_system->GetFont(kButtonFont)->SetMetrics(buttons.data(), buttons.size(), Texture()), S_OK);
        Font().SetSize(20);
        Device().BeginScene();
    }

    GfxTexture* Texture()
    {
        GfxTexture* texture = nullptr;
        g_pGfxDevice->CreateTexture(256, 128, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture);
        return texture;
    }

    XFont& Font() { return *m_system->GetFont(0); }
    GfxDeviceNull& Device() { return m_graphics->Device(); }
    uint32_t Draws() const { return m_graphics->Device().CallCount(GfxNullCall::DrawIndexedPrimitiveUP); }
    const XScreenVertex* Vertices()
    {
        return reinterpret_cast<const XScreenVertex*>(Device().GetLastUserVertices().data());
    }
    size_t VertexCount() { return Device().GetLastUserVertices().size() / sizeof(XScreenVertex); }

    std::unique_ptr<NullGraphics> m_graphics;
    std::unique_ptr<XFontSystem> m_system;
};

}  // namespace

TEST(XFontMetrics, ReadsBigEndianFieldsAndFallsBackToGlyphZero)
{
    const std::vector<uint8_t> file = AbcWriter::File(12.5f, 15.0f, {0, 2, 1}, {{1, 2, 3, 4, 5, 6, 7}, {10, 20, 30, 40, -3, 8, 9}, {100, 200, 300, 400, 1, 2, 3}});
    XFont font;
    ASSERT_EQ(font.SetMetrics(file.data(), file.size(), nullptr), S_OK);
    EXPECT_FLOAT_EQ(font.GetHeight(), 12.5f);
    EXPECT_FLOAT_EQ(font.GetLineHeight(), 15.0f);
    EXPECT_EQ(font.GetCharCount(), 3);
    EXPECT_EQ(font.GetGlyph(1).x0, 100);
    EXPECT_EQ(font.GetGlyph(1).y1, 400);
    EXPECT_EQ(font.GetGlyph(2).lead, -3);
    EXPECT_EQ(font.GetAdvance(2), 6);
    EXPECT_FALSE(font.HasGlyph(0));
    EXPECT_TRUE(font.HasGlyph(1));
    // A code equal to the table's size, and any above, takes glyph 0.
    EXPECT_EQ(font.GetGlyph(3).x0, 1);
    EXPECT_EQ(font.GetGlyph(0xFFFF).x0, 1);
    font.SetSize(30);
    EXPECT_FLOAT_EQ(font.GetScaleX(), 2.0f);
}

TEST(XFontMetrics, RefusesOtherVersionsAndCountsPastTheBytes)
{
    const std::vector<uint8_t> good = AbcWriter::File(12.0f, 15.0f, {0, 1}, {{0, 0, 1, 1, 0, 1, 1}, {0, 0, 2, 2, 0, 2, 2}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"version 4", AbcWriter::File(12.0f, 15.0f, {0, 1}, {{0, 0, 1, 1, 0, 1, 1}}, 4)});
    for (size_t cut : {size_t(0), size_t(3), size_t(21), size_t(25), size_t(29), good.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});
    std::vector<uint8_t> manyGlyphs = good;
    manyGlyphs[28 + 2 * 2 - 4 + 3] = 0xFF;  // glyph count's low byte
    cases.push_back({"glyph count past the end", manyGlyphs});
    std::vector<uint8_t> manyEntries = good;
    manyEntries[20] = 0x7F;
    cases.push_back({"table past the end", manyEntries});
    std::vector<uint8_t> nan = good;
    nan[16] = 0x7F;
    nan[17] = 0xC0;
    cases.push_back({"line height not a number", nan});
    for (const Case& c : cases) {
        XFont font;
        EXPECT_EQ(font.SetMetrics(c.bytes.data(), c.bytes.size(), nullptr), E_FAIL) << c.what;
        EXPECT_FALSE(font.IsLoaded()) << c.what;
        EXPECT_FLOAT_EQ(font.GetHeight(), 1.0f) << c.what;
        EXPECT_FLOAT_EQ(font.GetLineHeight(), 1.0f) << c.what;
        EXPECT_EQ(font.GetCharCount(), 0) << c.what;
    }
    XFont font;
    EXPECT_EQ(font.SetMetrics(good.data(), good.size(), nullptr), S_OK);
    EXPECT_EQ(font.GetUnderlineWeight(), 1);
}

TEST_F(FontFixture, MeasuresWrapsAndStopsAtLineFeeds)
{
    struct Case {
        const char16_t* text;
        bool stopAtNewline;
        float maxWidth;
        int consumed;
        float width, height;
    };
    const Case cases[] = {
        {u"AB", false, 0.0f, 2, 21.0f, 16.0f},
        {u"", false, 0.0f, 0, 0.0f, 16.0f},
        {u"AB CD", false, 0.0f, 5, 45.0f, 16.0f},
        // exactly at the width: not cut; one pixel less: cut after the last space
        {u"AB CD", false, 45.0f, 5, 45.0f, 16.0f},
        {u"AB CD", false, 44.0f, 3, 35.0f, 16.0f},
        // a word longer than the line ends before the overflowing character
        {u"ABCDEF", false, 35.0f, 3, 31.0f, 16.0f},
        {u"AB\nCDE", true, 0.0f, 3, 21.0f, 16.0f},
        {u"AB\nCDE", false, 0.0f, 6, 31.0f, 36.0f},
        // style tags add nothing; an unknown or too long name stays literal
        {u"<u>AB</u>", false, 0.0f, 9, 21.0f, 16.0f},
        {u"<h1>A", false, 0.0f, 5, 11.0f, 16.0f},
        {u"</h1>", false, 0.0f, 5, 42.0f, 16.0f},
        {u"<zz>", false, 0.0f, 4, 31.0f, 16.0f},
    };
    for (const Case& c : cases) {
        float w = -1.0f, h = -1.0f;
        EXPECT_EQ(Font().MeasureText(c.text, w, h, c.stopAtNewline, c.maxWidth), c.consumed)
            << c.consumed;
        EXPECT_FLOAT_EQ(w, c.width) << c.consumed;
        EXPECT_FLOAT_EQ(h, c.height) << c.consumed;
    }
    int w = 0, h = 0;
    Font().GetTextExtent(u"", w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 16);
    Font().SetSize(30);
    Font().GetTextExtent(u"AB", w, h);
    EXPECT_EQ(w, 33);  // ceil(21 x 1.5) + 1
    EXPECT_EQ(h, 24);
}

TEST_F(FontFixture, DrawsGlyphQuadsWithTheHalfPixelShift)
{
    Font().DrawText(100.0f, 50.0f, 0xFF112233u, u"A B");
    ASSERT_EQ(Draws(), 1u);
    ASSERT_EQ(VertexCount(), 8u);  // the space writes no quad
    const XScreenVertex* v = Vertices();
    // 'A': lead 1, width 8; its glyph is (16, 16)-(24, 32) of a 256 x 128 page
    const XScreenVertex expected[4] = {
        {100.5f, 65.5f, 0.0f, 0xFF112233u, 16.0f / 256, 32.0f / 128},
        {100.5f, 49.5f, 0.0f, 0xFF112233u, 16.0f / 256, 16.0f / 128},
        {108.5f, 65.5f, 0.0f, 0xFF112233u, 24.0f / 256, 32.0f / 128},
        {108.5f, 49.5f, 0.0f, 0xFF112233u, 24.0f / 256, 16.0f / 128},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
        EXPECT_EQ(v[i].colour, expected[i].colour) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
    }
    // 'B' after the advance of 'A' (9 after its lead) and the space (4)
    EXPECT_FLOAT_EQ(v[4].x, 101.0f + 9.0f + 4.0f + 1.0f - 0.5f);
    EXPECT_EQ(Device().GetLastUserIndices().size(), 12u);
    EXPECT_EQ(Font().GetBatchDepth(), 0);
}

TEST_F(FontFixture, ALongTextFlushesAndGoesOnPastTheBatch)
{
    std::u16string text(5000, u'A');
    Font().DrawText(0.0f, 0.0f, 0xFFFFFFFFu, text.c_str());
    EXPECT_EQ(Draws(), 3u);  // 2048 + 2048 + 904
    EXPECT_EQ(Device().PrimitiveCount(), 2u * 5000u);
    EXPECT_EQ(VertexCount(), 4u * 904u);
    // the last batch goes on at the pen where the previous one ended
    EXPECT_FLOAT_EQ(Vertices()[0].x, 4096.0f * 10.0f + 1.0f - 0.5f);
    EXPECT_EQ(Font().GetBatchDepth(), 0);
}

// A text draws inside the basic effect's pass: one for a batch with its flushes, one more for
// each button glyph and for the text after it; each draw commits.
TEST_F(FontFixture, TextDrawsInsideTheBasicEffectsPass)
{
    SampleEffectRoot root("BasicHLSL");
    XEffect_Basic::LoadEffect();
    auto& fx = *static_cast<GfxEffectNull*>(XEffect_Basic::Record().GetEffect());
    g_gamepad = true;
    struct Case {
        std::u16string text;
        int flags;
        uint32_t passes;
    };
    // The ellipsis is a nested batch of the same font: still one pass.
    const Case cases[] = {
        {std::u16string(5000, u'A'), 0, 1}, {u"[A] Jump", 0, 3}, {u"ABCDEFGH", TEXT_ELLIPSIS, 1}};
    for (const Case& c : cases) {
        fx.ResetCounts();
        Device().ResetCounts();
        Font().DrawText(0.0f, 0.0f, 0xFFFFFFFFu, c.text.c_str(), c.flags, 50.0f);
        EXPECT_EQ(fx.CallCount(GfxNullEffectCall::Begin), c.passes);
        EXPECT_EQ(fx.CallCount(GfxNullEffectCall::BeginPass), c.passes);
        EXPECT_EQ(fx.CallCount(GfxNullEffectCall::End), c.passes);
        EXPECT_EQ(fx.CallCount(GfxNullEffectCall::Commit), Draws());
        // blended, vertex-coloured, in screen space
        EXPECT_EQ(fx.GetInt(XEffect_Basic::Record().Parameter(BASIC_VSTECHNIQUE)), 15);
        EXPECT_EQ(fx.GetTexture(XEffect_Basic::Record().Parameter(BASIC_TEXTUREDIFFUSE)), nullptr);
    }
    XEffect_Basic::ReleaseEffect();
}

TEST_F(FontFixture, LineFeedsAdvanceWithTheScreenScale)
{
    Start(1920, 1080);
    Font().DrawText(10.0f, 10.0f, 0xFFFFFFFFu, u"A\nA", 0, 0.0f, true);
    ASSERT_EQ(VertexCount(), 8u);
    const XScreenVertex* v = Vertices();
    // the second line starts lineHeight x scale x 1.5 further down, as its glyphs are 1.5 taller
    EXPECT_FLOAT_EQ(v[5].y - v[1].y, 30.0f);
    EXPECT_FLOAT_EQ(v[0].y - v[1].y, 24.0f);
}

TEST_F(FontFixture, UnderlinesAndItalicsFollowTheirTags)
{
    m_system->SetItalicSlantAngle(3.0f);
    Font().DrawText(0.0f, 0.0f, 0xFFFFFFFFu, u"<u>AB</u>CD<i>E</i>F");
    EXPECT_EQ(Font().GetUnderlineRunCount(), 1);
    EXPECT_FALSE(Font().GetStyle(TEXT_STYLE_ITALIC));
    EXPECT_FALSE(Font().GetStyle(TEXT_STYLE_UNDERLINE));
    // one text draw and one underline quad, the underline last: 21 wide, 1 high (16 / 12 floored)
    EXPECT_EQ(Device().CallCount(GfxNullCall::DrawPrimitiveUP), 1u);
    const XScreenVertex* u = Vertices();
    EXPECT_FLOAT_EQ(u[1].x - u[0].x, 21.0f);
    EXPECT_FLOAT_EQ(u[2].y - u[0].y, 1.0f);
    EXPECT_FLOAT_EQ(u[0].y, 15.0f - 0.5f);
}

TEST_F(FontFixture, ItalicGlyphsSlantTheirTop)
{
    m_system->SetItalicSlantAngle(3.0f);
    Font().DrawText(0.0f, 0.0f, 0xFFFFFFFFu, u"<i>A</i>A");
    const XScreenVertex* v = Vertices();
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 3.0f);
    EXPECT_FLOAT_EQ(v[5].x - v[4].x, 0.0f);
}

TEST_F(FontFixture, ButtonTagsDrawTheButtonGlyphOnlyWithAGamepadOrAKeyboardTag)
{
    struct Case {
        const char16_t* text;
        bool gamepad;
        uint32_t draws;
        size_t lastQuads;
    };
    const Case cases[] = {
        {u"[A] Jump", true, 2, 4},    // the button, then " Jump"
        {u"[A] Jump", false, 1, 7},   // literal, brackets included
        {u"[a] Go [LK]", false, 3, 1},  // the last draw: the LK button
        {u"[ABC] x", true, 1, 6},     // three characters: never a tag
    };
    for (const Case& c : cases) {
        g_gamepad = c.gamepad;
        Device().ResetCounts();
        Font().DrawText(0.0f, 0.0f, 0xFF000000u, c.text);
        EXPECT_EQ(Draws(), c.draws) << c.gamepad;
        EXPECT_EQ(VertexCount() / 4, c.lastQuads) << c.gamepad;
    }
    g_gamepad = true;
    m_system->GetFont(kButtonFont)->SetScale(1.0f, 1.0f);
    Font().DrawText(0.0f, 0.0f, 0x80000000u, u"[A]");
    // white with the text's alpha, scaled to the line's quad height (16 of the font's 32)
    EXPECT_EQ(Vertices()[0].colour, 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(Vertices()[2].x - Vertices()[0].x, 16.0f);
}

TEST_F(FontFixture, EllipsisEndsTextThatDoesNotFit)
{
    Font().DrawText(0.0f, 0.0f, 0xFFFFFFFFu, u"ABCDEFGH", TEXT_ELLIPSIS, 50.0f);
    // A to D fit with the ellipsis (9 wide) before 50; E would not: then three dots
    EXPECT_EQ(VertexCount() / 4, 7u);
    Font().DrawText(0.0f, 0.0f, 0xFFFFFFFFu, u"ABC", TEXT_ELLIPSIS, 50.0f);
    EXPECT_EQ(VertexCount() / 4, 3u);
}

TEST_F(FontFixture, AlignsRightAndCentres)
{
    Font().DrawText(100.0f, 0.0f, 0xFFFFFFFFu, u"AB", TEXT_RIGHT);
    EXPECT_FLOAT_EQ(Vertices()[0].x, 100.0f - 21.0f + 1.0f - 0.5f);
    Font().DrawText(100.0f, 0.0f, 0xFFFFFFFFu, u"AB", TEXT_CENTRE | TEXT_VCENTRE);
    EXPECT_FLOAT_EQ(Vertices()[0].x, std::floor(100.0f - 10.5f) + 1.0f - 0.5f);
    EXPECT_FLOAT_EQ(Vertices()[1].y, -8.0f - 0.5f);
}

TEST_F(FontFixture, BoxesWrapLineByLine)
{
    Font().DrawTextBox({0, 0, 40, 100}, 0xFFFFFFFFu, u"AB CD EF", TEXT_WRAP);
    EXPECT_EQ(Draws(), 3u);
    EXPECT_FLOAT_EQ(Vertices()[1].y, 32.0f - 0.5f);
    // A word wider than the box still moves on, one character a line.
    Device().ResetCounts();
    Font().DrawTextBox({0, 0, 5, 100}, 0xFFFFFFFFu, u"ABC", TEXT_WRAP);
    EXPECT_EQ(Draws(), 3u);
    Device().ResetCounts();
    Font().DrawTextBox({0, 0, 40, 100}, 0xFFFFFFFFu, u"AB CD", TEXT_WRAP | TEXT_VCENTRE);
    EXPECT_FLOAT_EQ(Vertices()[1].y, 34.0f + 16.0f - 0.5f);
}

// A box draws each line as DrawText draws a copy of the characters that fit: the oracle below
// does just that through the public calls, and the box must make the same device calls, the
// same last quads and leave the same pen and styles.
TEST_F(FontFixture, BoxesDrawEachLineAsItsCopyWouldDraw)
{
    struct Case {
        const char16_t* text;
        int width;
        uint8_t flags;
        int size;
        bool scaled;
    };
    const Case cases[] = {
        {u"Harbor lanterns drift over the quiet Dock while ropes creak", 100, 0, 20, false},
        {u"AB CD EF", 45, 0, 20, false},            // a line exactly as wide as the box
        {u"AB CD", 22, 0, 20, false},               // the space itself overflows
        {u"ABCDEFGH IJ", 35, 0, 20, false},         // a word wider than the box is cut
        {u"ABC", 5, 0, 20, false},                  // a character wider than the box
        {u"AB\nCD EF\n\nGH\n", 40, 0, 20, false},  // line feeds end lines
        {u"AB CD ", 21, 0, 20, false},              // a trailing space
        {u"Harbor lanterns drift over the quiet Dock", 90, 0, 27, false},
        {u"Harbor lanterns drift over the quiet Dock", 90, 0, 20, true},
        {u"Harbor lanterns\ndrift over", 70, TEXT_ELLIPSIS, 20, true},
        {u"AB <i>CD EF GH IJ KL</i> MN", 50, 0, 20, false},  // tags, italics across lines
        {u"<i>AB CD EF GH", 40, 0, 20, false},                 // italics left on
        {u"<u>AB CD EF</u> GH", 40, 0, 20, false},
        {u"[A] Jump over the rail [LK]", 60, 0, 20, false},
        {u"AB [x CD", 40, 0, 20, false},
        {u"AB CD EF", 40, TEXT_RIGHT, 20, false},
        {u"AB CD EF", 40, TEXT_CENTRE, 20, false},
    };
    m_system->SetItalicSlantAngle(3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        const XTextRect box{7, 11, c.width, 400};
        struct Drawn {
            std::vector<std::string> log;
            std::vector<uint8_t> vertices;
            float penX, penY;
            bool italic, underline;
        };
        auto run = [&](auto draw) {
            Font().SetSize(c.size);
            Font().DrawText(0.0f, 0.0f, 0xFFFFFFFFu, u"</i></u>");
            Device().EnableLog(true);
            Device().ClearLog();
            draw();
            Device().EnableLog(false);
            return Drawn{Device().GetLog(), Device().GetLastUserVertices(), Font().GetPenX(), Font().GetPenY(),
                         Font().GetStyle(TEXT_STYLE_ITALIC), Font().GetStyle(TEXT_STYLE_UNDERLINE)};
        };
        const Drawn expected = run([&] {
            int y = box.y;
            for (const char16_t* p = c.text; *p;) {
                float w = 0.0f, h = 0.0f;
                int n = Font().MeasureText(p, w, h, true, static_cast<float>(box.width));
                n = n > 0 ? n : 1;
                const std::u16string line(p, static_cast<size_t>(n));
                Font().DrawText(static_cast<float>(box.x), static_cast<float>(y), 0xFF204060u, line.c_str(), c.flags,
                                0.0f, c.scaled);
                y = static_cast<int>(static_cast<float>(y) + std::ceil(h));
                p += n;
            }
        });
        const Drawn boxed = run([&] {
            Font().DrawTextBox(box, 0xFF204060u, c.text, static_cast<uint8_t>(c.flags | TEXT_WRAP), c.scaled);
        });
        EXPECT_EQ(boxed.log, expected.log);
        EXPECT_EQ(boxed.vertices, expected.vertices);
        EXPECT_EQ(boxed.penX, expected.penX);
        EXPECT_EQ(boxed.penY, expected.penY);
        EXPECT_EQ(boxed.italic, expected.italic);
        EXPECT_EQ(boxed.underline, expected.underline);
    }
}

TEST_F(FontFixture, ABoxLineLongerThanTheBatchStillDraws)
{
    // One line of 3000 glyphs: more than a batch holds, so it flushes on the way.
    const std::u16string text(3000, u'A');
    Font().DrawTextBox({0, 0, 100000, 100}, 0xFFFFFFFFu, text.c_str(), TEXT_WRAP);
    EXPECT_EQ(Draws(), 2u);
    EXPECT_EQ(VertexCount() / 4, 3000u - XFontSystem::kBatchQuads);
    EXPECT_EQ(Font().GetBatchDepth(), 0);
}

TEST_F(FontFixture, FitsSizesToBoxes)
{
    int size = 0;
    // "AB CD" is 45 wide at size 20; a 30-wide box takes it at 20 on two lines
    EXPECT_TRUE(Font().FitTextSize({0, 0, 30, 100}, u"AB CD", size, 20, 10, 0.0f, 2, 1, false));
    EXPECT_EQ(size, 13);  // one line fits at 13 (1 + 44 x 0.65 < 30)
    // with a floor of 18 the size stops there and the text takes two lines
    EXPECT_TRUE(Font().FitTextSize({0, 0, 30, 100}, u"AB CD", size, 20, 18, 0.0f, 2, 1, false));
    EXPECT_EQ(size, 18);
    EXPECT_FALSE(Font().FitTextSize({0, 0, 12, 100}, u"AB CD", size, 20, 20, 0.0f, 2, 1, false));
    // a single character wider than the box can never fit: the search ends
    EXPECT_FALSE(Font().FitTextSize({0, 0, 2, 100}, u"A", size, 20, 20, 0.0f, 0, 1, false));

    Font().FitSingleLineSize({0, 0, 45, 100}, u"AB CD", size, 10, false);
    EXPECT_EQ(size, 20);
    Font().FitSingleLineSize({0, 0, 45, 100}, u"", size, 10, false);
    EXPECT_GT(size, 10);

    size = 20;
    EXPECT_LT(Font().ShrinkToWidth(u"AB CD", 30, size), 30);
    EXPECT_EQ(size, 12);
}

TEST(XFontTags, FormatsNumbersWithCommas)
{
    const struct {
        int32_t value;
        const char16_t* text;
    } cases[] = {
        {1234, u"1,234"}, {-1234, u"-1,234"}, {-123, u"-123"}, {123456, u"123,456"}, {0, u"0"},
        {1000000, u"1,000,000"}, {-2147483647 - 1, u"-2,147,483,648"},
    };
    for (const auto& c : cases) {
        char16_t buffer[32];
        FormatNumberWithCommas(buffer, 32, c.value);
        EXPECT_EQ(std::u16string(buffer), std::u16string(c.text)) << c.value;
    }
    char16_t small[4];
    FormatNumberWithCommas(small, 4, 123456);
    EXPECT_EQ(std::u16string(small), u"123");
}
