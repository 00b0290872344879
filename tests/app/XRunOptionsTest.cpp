// The run seed's text form: decimal or 0x hex, 32 bits, nothing else.
#include "app/XRunOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RunSeed, AcceptsDecimalAndHexOf32BitsAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    const Case kCases[] = {
        {"0", true, 0},
        {"12345", true, 12345},
        {"4294967295", true, 0xffffffffu},
        {"0x1F", true, 0x1f},
        {"0XdeadBEEF", true, 0xdeadbeefu},
        {"4294967296", false, 0},   // past 32 bits
        {"0x100000000", false, 0},
        {"", false, 0},
        {"0x", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"12a", false, 0},
        {"0x1g", false, 0},
    };
    for (const Case& c : kCases) {
        uint32_t value = 777;
        EXPECT_EQ(ParseRunSeed(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 777u) << c.text;
    }
    uint32_t untouched = 5;
    EXPECT_FALSE(ParseRunSeed(nullptr, untouched));
    EXPECT_EQ(untouched, 5u);
}

TEST(RunFrameList, AcceptsAscendingPositiveFramesAndRefusesTheRest)
{
    struct Case {
        const char* text;
        std::vector<int> frames;   // empty: refused
    };
    const Case kCases[] = {
        {"120", {120}},
        {"1,2,300", {1, 2, 300}},
        {"", {}},
        {"0", {}},
        {"5,5", {}},     // not ascending
        {"9,3", {}},
        {"1,,2", {}},
        {"1,", {}},
        {",1", {}},
        {" 1", {}},
        {"-4", {}},
        {"1;2", {}},
        {"2147483648", {}},   // past an int
    };
    for (const Case& c : kCases) {
        std::vector<int> frames{42};
        EXPECT_EQ(ParseRunFrameList(c.text, frames), !c.frames.empty()) << c.text;
        EXPECT_EQ(frames, c.frames.empty() ? std::vector<int>{42} : c.frames) << c.text;
    }
}

TEST(RunFrameList, TheFramesPictureGoesBesideThePathWithItsNumber)
{
    EXPECT_EQ(PicturePathOfFrame("/tmp/run/dock.tga", 120), "/tmp/run/dock-120.tga");
    EXPECT_EQ(PicturePathOfFrame("/tmp/run.d/dock", 7), "/tmp/run.d/dock-7");
    EXPECT_EQ(PicturePathOfFrame("dock.tga", 1), "dock-1.tga");
}

} // namespace
