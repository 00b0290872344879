#pragma once
// The shared pieces of the font fuzz targets: a null graphics device and a text batch made
// once, with the tests' small font in slot 0 and a button font in slot 4.

#include "render/XFontSystem.h"
#include "support/NullGraphics.h"
#include "support/TestFontMetrics.h"

namespace fuzzing {

inline bool g_fuzzGamepad = false;

inline XFontSystem& FontSystem()
{
    static NullGraphics* graphics = [] {
        auto* made = new NullGraphics();
        made->Device().BeginScene();
        return made;
    }();
    static XFontSystem* system = [] {
        auto* made = new XFontSystem();
        g_pTextBatch = made;
        made->Init(nullptr, 0);
        made->SetGamepadQuery([] { return g_fuzzGamepad; });
        made->SetItalicSlantAngle(2.0f);
        const std::vector<uint8_t> file = TestFontFile();
        made->GetFont(0)->SetMetrics(file.data(), file.size(), nullptr);
        made->GetFont(kButtonFont)->SetMetrics(file.data(), file.size(), nullptr);
        return made;
    }();
    (void)graphics;
    return *system;
}

}  // namespace fuzzing
