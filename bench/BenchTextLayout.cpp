// Laying out and batching 10,000 glyphs of wrapped text (XFont::DrawTextBox in a 600-pixel box,
// each line measured, copied and drawn as one batch) against a plain loop that makes the same
// layout: each word measured once from a table of the test font's metrics (letters lead 1, width
// 8, advance 9; the space advance 4), a line's width counted from 1 as the font counts it, a wrap
// before a word that would pass the box's edge, and the word's glyph quads (16 pixels high, none
// for a space, lines 16 pixels apart as the box steps them) written into memory: the same 199
// lines. The text has no tags. Shared: word measuring, wrapping, one quad per glyph; only the
// engine's: its font's metrics lookups, measuring the word that ends a line again on the next,
// the line copies and the batch. The null device is outside a frame, so it refuses the draws at
// once: both sides pay for the vertices, not the device.

#include "render/XFontSystem.h"
#include "render/XScreenVertex.h"
#include "support/BaselineRatio.h"
#include "support/NullGraphics.h"
#include "support/TestFontMetrics.h"

#include <string>
#include <vector>

namespace {

constexpr int kGlyphs = 10000;

const std::u16string& WrappedText()
{
    static const std::u16string text = [] {
        static const char16_t* const kWords[] = {u"Harbor", u"lanterns", u"drift", u"over", u"the", u"quiet",
                                                 u"Dock", u"while", u"ropes", u"creak"};
        std::u16string out;
        int glyphs = 0;
        for (int i = 0; glyphs < kGlyphs; ++i) {
            std::u16string word = kWords[i % 10];
            if (glyphs + static_cast<int>(word.size()) > kGlyphs)
                word.resize(static_cast<size_t>(kGlyphs - glyphs));
            out += word;
            glyphs += static_cast<int>(word.size());
            out += u' ';
        }
        return out;
    }();
    return text;
}

struct Fonts {
    NullGraphics graphics;
    XFontSystem system;
    Fonts()
    {
        g_pTextBatch = &system;
        system.Init(nullptr, 0);
        const std::vector<uint8_t> file = TestFontFile();
        system.GetFont(0)->SetMetrics(file.data(), file.size(), nullptr);
        system.GetFont(0)->SetSize(20);
    }
};

void Layout(benchmark::State& state)
{
    static Fonts fonts;
    XFont& font = *fonts.system.GetFont(0);
    const std::u16string& text = WrappedText();
    for (auto _ : state) {
        font.DrawTextBox({0, 0, 600, 100000}, 0xFFFFFFFFu, text.c_str(), TEXT_WRAP);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

// The same quads from a table of each code's offsets and texture rectangle, each word measured
// and wrapped as a whole.
void PlainQuads(benchmark::State& state)
{
    struct Entry {
        float lead, width, advance, u0, v0, u1, v1;
    };
    std::vector<Entry> table(128, Entry{0.0f, 4.0f, 5.0f, 0.0f, 0.0f, 0.1f, 0.2f});
    for (int c = 'a'; c <= 'z'; ++c)
        table[static_cast<size_t>(c)] = table[static_cast<size_t>(c - 'a' + 'A')] = {1.0f, 8.0f, 9.0f, 0.1f, 0.2f, 0.3f, 0.4f};
    table[' '] = {0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const std::u16string& text = WrappedText();
    std::vector<XScreenVertex> vertices(4 * 2048);
    for (auto _ : state) {
        float x = 0.0f, y = 0.0f;
        int quads = 0;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = at;
            float wordWidth = 0.0f;
            while (end < text.size() && text[end] != u' ') {
                const Entry& e = table[text[end] & 127];
                wordWidth += e.lead + e.advance;
                ++end;
            }
            if (x > 0.0f && 1.0f + x + wordWidth > 600.0f) {
                x = 0.0f;
                y += 16.0f;
            }
            for (size_t i = at; i < end; ++i) {
                const Entry& e = table[text[i] & 127];
                if (quads == 2048)
                    quads = 0;
                XScreenVertex* v = &vertices[static_cast<size_t>(quads) * 4];
                const float left = x + e.lead;
                v[0] = {left - 0.5f, y + 15.5f, 0.0f, 0xFFFFFFFFu, e.u0, e.v1};
                v[1] = {left - 0.5f, y - 0.5f, 0.0f, 0xFFFFFFFFu, e.u0, e.v0};
                v[2] = {left + e.width - 0.5f, y + 15.5f, 0.0f, 0xFFFFFFFFu, e.u1, e.v1};
                v[3] = {left + e.width - 0.5f, y - 0.5f, 0.0f, 0xFFFFFFFFu, e.u1, e.v0};
                ++quads;
                x += e.lead + e.advance;
            }
            if (end < text.size())
                x += table[' '].lead + table[' '].advance;
            at = end + 1;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

}  // namespace

BENCHMARK(Layout)->Name("text_layout/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainQuads)->Name("text_layout/baseline")->Unit(benchmark::kMicrosecond);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
