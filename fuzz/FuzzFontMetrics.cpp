// libFuzzer target: one ".abc" metrics file per input, then a measure and a draw with it.

#include "FontFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XFontSystem& system = fuzzing::FontSystem();
    XFont& font = *system.GetFont(1);
    font.SetMetrics(data, size, nullptr);
    font.SetSize(20);
    float w = 0.0f, h = 0.0f;
    static const char16_t kText[] = u"Ab [A] <u>c</u>\nd\x00FF\x7FFF...";
    font.MeasureText(kText, w, h, false, 40.0f);
    font.DrawText(10.0f, 10.0f, 0xFFFFFFFFu, kText, TEXT_ELLIPSIS | TEXT_CENTRE, 60.0f);
    font.DrawTextBox({0, 0, 30, 100}, 0xFFFFFFFFu, kText, TEXT_WRAP | TEXT_VCENTRE);
    for (uint32_t code = 0; code < 0x10000; code += 97)
        (void)font.GetAdvance(static_cast<char16_t>(code));
    return 0;
}
