// The program itself on OpenGL without a display (EGL): started at its attract screen, a key
// opens the start menu and another moves the selection down once (without Steam its two
// entries are off, so the selection lands on the options), and the last frame is written as a
// picture. Each entry's row, centred on the screen as the screen file places it, shows its
// text in the scene's menu colour for its state: selected, normal or disabled, on the menus'
// dark backdrop with the contrast body text needs.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Colour {
    int r, g, b;
};
// The scene's "Color.Menu Text.*" of the sample.
constexpr Colour kNormal{210, 210, 210};
constexpr Colour kSelected{255, 220, 80};
constexpr Colour kDisabled{120, 120, 120};

bool Near(uint32_t argb, const Colour& c)
{
    const int r = static_cast<int>(argb >> 16 & 0xFF), g = static_cast<int>(argb >> 8 & 0xFF),
              b = static_cast<int>(argb & 0xFF);
    return std::abs(r - c.r) <= 6 && std::abs(g - c.g) <= 6 && std::abs(b - c.b) <= 6;
}

// WCAG's contrast ratio of two colours: (L1 + 0.05) / (L2 + 0.05) of their relative luminances.
double Contrast(const Colour& a, const Colour& b)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto luminance = [&](const Colour& c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels of the colour inside [x0, x1) x [y0, y1).
int Count(const WrittenPicture& p, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, const Colour& c)
{
    int count = 0;
    for (uint32_t y = y0; y < y1 && y < p.height; ++y)
        for (uint32_t x = x0; x < x1 && x < p.width; ++x)
            count += Near(p.pixels[static_cast<size_t>(y) * p.width + x], c) ? 1 : 0;
    return count;
}

} // namespace

TEST(SampleMenuPicture, TheStartMenusSecondEntryTakesTheSelectedColourAndTheOthersTheirOwn)
{
    SampleRun run(30, "0.0333333", "loose");
    run.environment.Unset("QDV_START_AREA");
    run.LinkTree();
    run.environment.Set("QDV_STEAM", "0");
    run.environment.Set("QDV_SEED", "7");
    run.environment.Set("QDV_GRAPHICS", "gl");
    const std::string script = run.folder.Posix("input.txt");
    std::ofstream(script) << "10 Key RETURN\n"   // attract: start
                             "20 Key DOWN\n";    // the next entry that is on
    run.environment.Set("QDV_INPUT_SCRIPT", script);
    const std::string path = run.folder.Posix("start-menu.tga");
    run.environment.Set("QDV_PICTURE", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.Lines("graphics: OpenGL").empty()) << "OpenGL did not start through EGL";
    ASSERT_LT(run.IndexOf("screen Start_Menu"), run.trace.size());

    WrittenPicture picture;
    ASSERT_TRUE(picture.Read(path));
    ASSERT_EQ(picture.width, 1280u);
    ASSERT_EQ(picture.height, 720u);
    picture.Keep("program-start-menu.png");

    // Behind the text lies the menus' backdrop, not the interface's clear colour, and the
    // entries that can be chosen read on it at WCAG's 4.5:1 for body text at least.
    const uint32_t backdrop = picture.At(0.1f, 0.9f);
    EXPECT_TRUE(Near(backdrop, Colour{18, 28, 48})) << std::hex << backdrop;
    const Colour behind{int(backdrop >> 16 & 0xFF), int(backdrop >> 8 & 0xFF), int(backdrop & 0xFF)};
    EXPECT_GE(Contrast(kNormal, behind), 4.5);
    EXPECT_GE(Contrast(kSelected, behind), 4.5);

    // The entries' rows from the screen file: centred at x 640 in a 400-wide box, 44 high,
    // 56 apart from 260; drawn 1:1 at 1280 x 720.
    struct Row {
        const char* name;
        uint32_t top;
        Colour colour;
    };
    const Row rows[] = {{"Main_Single", 260, kNormal},
                        {"Main_Leaderboards", 316, kDisabled},
                        {"Main_Achievements", 372, kDisabled},
                        {"Main_Options", 428, kSelected},
                        {"Main_Arcade", 484, kNormal}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t y0 = row.top, y1 = row.top + 44;
        EXPECT_GT(Count(picture, 440, 840, y0, y1, row.colour), 40);
        for (const Colour& other : {kNormal, kSelected, kDisabled}) {
            if (other.r != row.colour.r || other.g != row.colour.g || other.b != row.colour.b) {
                EXPECT_LT(Count(picture, 440, 840, y0, y1, other), 5);
            }
        }
        // Nothing of the row outside its box: the text is centred where the file says.
        EXPECT_EQ(Count(picture, 0, 430, y0, y1, row.colour), 0);
        EXPECT_EQ(Count(picture, 850, 1280, y0, y1, row.colour), 0);
    }
}

namespace {

// The frame rate left on in the settings (as Ctrl+F leaves it) shows from the first frames
// in the top left corner, yellow on its shadow; off, that corner holds none of it.
TEST(SampleMenuPicture, TheFrameRateShowsInTheTopLeftCornerWhileItIsOn)
{
    for (const bool on : {true, false}) {
        SampleRun run(30, "0.0333333", "loose");
        run.environment.Unset("QDV_START_AREA");
        run.environment.Set("QDV_STEAM", "0");
        run.environment.Set("QDV_GRAPHICS", "gl");
        std::filesystem::create_directories(run.folder.Posix("config") + "/QDV");
        std::ofstream(run.folder.Posix("config") + "/QDV/Kelsu.ini") << "[Settings]\nFrameRate=" << (on ? 1 : 0) << "\n";
        const std::string path = run.folder.Posix("frame-rate.tga");
        run.environment.Set("QDV_PICTURE", path);
        run.Run();
        ASSERT_EQ(run.exitCode, 0);
        WrittenPicture picture;
        ASSERT_TRUE(picture.Read(path));
        const int yellow = Count(picture, 0, 200, 0, 60, Colour{255, 255, 64});
        if (on)
            EXPECT_GT(yellow, 40) << "no frame rate drawn";
        else
            EXPECT_EQ(yellow, 0);
    }
}

}  // namespace
