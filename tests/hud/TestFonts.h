#pragma once
// A font system published as g_pTextBatch for one test, the test font in the default slot (2)
// over a texture of the null device. Needs the graphics object made first.

#include "core/XGlobalManagers.h"
#include "render/XFontSystem.h"
#include "support/TestFontMetrics.h"

#include <gtest/gtest.h>

#include <vector>

namespace hudtest {

class TestFonts {
public:
    TestFonts()
    {
        g_pTextBatch = &fonts;
        fonts.Init(nullptr, 0);
        const std::vector<uint8_t> file = TestFontFile();
        GfxTexture* texture = nullptr;
        g_pGfxDevice->CreateTexture(256, 128, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture);
        EXPECT_EQ(fonts.GetFont(2)->SetMetrics(file.data(), file.size(), texture), S_OK);
    }
    ~TestFonts() { g_pTextBatch = nullptr; }
    TestFonts(const TestFonts&) = delete;
    TestFonts& operator=(const TestFonts&) = delete;

    XFont* Default() { return fonts.GetFont(2); }

    XFontSystem fonts;
};

}  // namespace hudtest
