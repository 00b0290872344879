// One frame of 200 shadowed, fitted text elements (drop shadow of three copies and the text,
// fitted once when their text is set) against a plain loop of the font's box drawing for the
// same strings, rectangles and copies. Shared: the font's layout and batch for every copy; only
// the engine's: the element's colour rules, scaling, shadow steps and font lookups. The null
// device is outside a frame, so it refuses the draws at once: both sides pay for the vertices.

#include "hud/XTextObject.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectRegistry.h"
#include "render/XFontSystem.h"
#include "support/BaselineRatio.h"
#include "support/NullGraphics.h"
#include "support/TestFontMetrics.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTexts = 200;

std::u16string TextOf(int i)
{
    static const char16_t* const kWords[] = {u"Harbor lanterns drift", u"over the quiet Dock",
                                             u"while ropes creak", u"Score"};
    return kWords[i % 4];
}

XTextRect RectOf(int i)
{
    return XTextRect{(i % 10) * 120, (i / 10) * 34, 240, 60};
}

struct World {
    NullGraphics graphics;
    XFontSystem fonts;
    XObjectRegistry::Scope registry;
    std::vector<std::unique_ptr<XTextObject>> texts;

    World()
    {
        RegisterObjectModelTypes();
        g_pTextBatch = &fonts;
        fonts.Init(nullptr, 0);
        const std::vector<uint8_t> file = TestFontFile();
        fonts.GetFont(2)->SetMetrics(file.data(), file.size(), nullptr);
        for (int i = 0; i < kTexts; ++i) {
            auto text = std::make_unique<XTextObject>();
            const XTextRect rect = RectOf(i);
            text->GetPlacement() = RECTEX{rect.x, rect.y, rect.width, rect.height};
            text->SetTraitText("Shadow.Enabled", "true");
            text->SetTraitText("Intelliwrap.Enabled", "true");
            text->SetTraitText("Text.Font.Size", "30");
            text->SetTraitText("Intelliwrap.Min Text Height", "20");
            text->SetText(TextOf(i).c_str(), 0xFFFFFFFFu);
            texts.push_back(std::move(text));
        }
    }
};

World& Shared()
{
    static World world;
    return world;
}

void Engine(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state) {
        for (const auto& text : world.texts)
            text->RenderHudObj();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void Baseline(benchmark::State& state)
{
    World& world = Shared();
    XFont& font = *world.fonts.GetFont(2);
    std::vector<std::u16string> strings;
    std::vector<unsigned> sizes;
    for (int i = 0; i < kTexts; ++i) {
        strings.push_back(TextOf(i));
        sizes.push_back(world.texts[static_cast<size_t>(i)]->GetCurrentFontSize());
    }
    for (auto _ : state) {
        for (int i = 0; i < kTexts; ++i) {
            font.SetSize(static_cast<int>(sizes[static_cast<size_t>(i)]));
            const XTextRect rect = RectOf(i);
            for (int copy = 1; copy <= 3; ++copy)
                font.DrawTextBox({rect.x + copy, rect.y + copy, rect.width, rect.height}, 0x99808080u,
                                 strings[static_cast<size_t>(i)].c_str());
            font.DrawTextBox(rect, 0xFFFFFFFFu, strings[static_cast<size_t>(i)].c_str());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

}  // namespace

BENCHMARK(Engine)->Name("text_objects/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(Baseline)->Name("text_objects/baseline")->Unit(benchmark::kMicrosecond);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
