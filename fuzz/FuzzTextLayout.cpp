// libFuzzer target: one wide text per input (its first byte picks flags, sizes and whether a
// gamepad is active) through measuring, wrapping, fitting and drawing in a known font.

#include "FontFuzzEntries.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    XFontSystem& system = fuzzing::FontSystem();
    XFont& font = *system.GetFont(0);
    const uint8_t control = data[0];
    fuzzing::g_fuzzGamepad = (control & 0x80) != 0;
    std::vector<char16_t> text;
    for (size_t i = 1; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    text.push_back(0);
    const int width = 1 + (control & 0x3F) * 4;
    font.SetSize(10 + (control & 7));
    float w = 0.0f, h = 0.0f;
    font.MeasureText(text.data(), w, h, (control & 0x40) != 0, static_cast<float>(width));
    int ew = 0, eh = 0;
    font.GetTextExtent(text.data(), ew, eh);
    font.DrawText(5.0f, 5.0f, 0xFF808080u, text.data(), static_cast<uint8_t>(control & 0x0F), static_cast<float>(width),
                  (control & 0x10) != 0, 0.1f, (control & 0x20) ? 1 : -1);
    font.DrawTextBox({0, 0, width, 200}, 0xFFFFFFFFu, text.data(), static_cast<uint8_t>(TEXT_WRAP | (control & 0x0F)));
    int fitted = 0;
    font.FitTextSize({0, 0, width, 100}, text.data(), fitted, 24, 8, 0.5f, control & 3, 1, (control & 0x10) != 0);
    font.FitSingleLineSize({0, 0, width, 100}, text.data(), fitted, 8, false);
    int shrink = 24;
    font.ShrinkToWidth(text.data(), width + 2, shrink);
    return 0;
}
