// The run options' text forms: the seed (decimal or 0x hex, 32 bits, nothing else), whole
// numbers and the options read as them, and frame lists.
#include "app/XRunOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Refusal is checked twice over: the parser must answer false and must leave the caller's value as
// it was. The longest accepted decimal, 4294967295, is 0xffffffff; one more needs a 33rd bit and
// is refused rather than wrapped to 0.
TEST(RunSeed, AcceptsDecimalAndHexOf32BitsAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool ok;
        // Not read on refused rows, where the value set before the call is expected instead.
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
        // No accepted row yields 777, so a parser that wrote its output before refusing the text
        // would be caught here.
        uint32_t value = 777;
        EXPECT_EQ(ParseRunSeed(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 777u) << c.text;
    }
    uint32_t untouched = 5;
    EXPECT_FALSE(ParseRunSeed(nullptr, untouched));
    EXPECT_EQ(untouched, 5u);
}

TEST(RunInt, AcceptsSignedDecimalsOfAnIntAndRefusesTheRest)
{
    // The lowest int is spelled -2147483647 - 1 because 2147483648 alone does not fit an int, so
    // negating it would work on a wider type. Unlike the seed, this form takes a minus sign and no
    // hex.
    const struct {
        const char* text;
        bool ok;
        int value;
    } kCases[] = {
        {"0", true, 0},         {"50", true, 50},        {"-1", true, -1},
        {"2147483647", true, 2147483647},                {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},                        {"-2147483649", false, 0},
        {"abc", false, 0},      {"", false, 0},          {"-", false, 0},
        {"+3", false, 0},       {" 3", false, 0},        {"3 ", false, 0},
        {"3x", false, 0},       {"0x10", false, 0},      {"99999999999999999999", false, 0},
    };
    for (const auto& c : kCases) {
        int value = 777;
        EXPECT_EQ(ParseRunInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 777) << c.text;
    }
    // A null text is refused like a malformed one, and the output keeps its 5.
    int untouched = 5;
    EXPECT_FALSE(ParseRunInt(nullptr, untouched));
    EXPECT_EQ(untouched, 5);
}

// The whole-number options as the application reads them: a text that is no number or out of
// range leaves the default and says why; an empty one leaves it quietly.
TEST(RunInt, AnOptionTakesANumberInItsRangeAndOtherwiseKeepsItsDefaultAndSaysWhy)
{
    const struct {
        const char* name;
        const char* text;
        // The low bound itself is accepted: port 0 is taken. For NetFragLimit low is -1, the same
        // as the fallback, so writing the default out is taken without a message although the
        // range's words start at 0.
        int low, high, fallback;
        // Words that end the refusal: 70000 with "a port" gives "70000 is not a port".
        const char* range;
        int value;
        // A text that is no number is quoted in the message; a number out of range stands there
        // without quotes.
        const char* refusal;   // empty: taken
    } kCases[] = {
        {"NetPort", "10001", 0, 65535, 10000, "a port", 10001, ""},
        {"NetPort", "0", 0, 65535, 10000, "a port", 0, ""},
        {"NetPort", "", 0, 65535, 10000, "a port", 10000, ""},
        {"NetPort", "abc", 0, 65535, 10000, "a port", 10000, "run option NetPort ignored: \"abc\" is not a number"},
        {"NetPort", "80x", 0, 65535, 10000, "a port", 10000, "run option NetPort ignored: \"80x\" is not a number"},
        {"NetPort", "70000", 0, 65535, 10000, "a port", 10000, "run option NetPort ignored: 70000 is not a port"},
        {"NetPort", "-1", 0, 65535, 10000, "a port", 10000, "run option NetPort ignored: -1 is not a port"},
        {"NetPlayers", "4", 2, 8, 2, "2 to 8 players", 4, ""},
        {"NetPlayers", "four", 2, 8, 2, "2 to 8 players", 2,
         "run option NetPlayers ignored: \"four\" is not a number"},
        {"NetPlayers", "9", 2, 8, 2, "2 to 8 players", 2, "run option NetPlayers ignored: 9 is not 2 to 8 players"},
        {"NetFragLimit", "-1", -1, 50, -1, "0 to 50 kills", -1, ""},
        {"NetFragLimit", "abc", -1, 50, -1, "0 to 50 kills", -1,
         "run option NetFragLimit ignored: \"abc\" is not a number"},
        {"NetFragLimit", "51", -1, 50, -1, "0 to 50 kills", -1, "run option NetFragLimit ignored: 51 is not 0 to 50 kills"},
    };
    for (const auto& c : kCases) {
        // Starts with old text so that a taken or empty option must clear the message, not merely
        // leave it alone.
        std::string refusal = "stale";
        EXPECT_EQ(ReadRunIntOption(c.name, c.text, c.low, c.high, c.fallback, c.range, refusal), c.value) << c.text;
        EXPECT_EQ(refusal, c.refusal) << c.text;
    }
    // A null text counts as an empty one: the default comes back and no message is written.
    std::string refusal;
    EXPECT_EQ(ReadRunIntOption("NetPort", nullptr, 0, 65535, 10000, "a port", refusal), 10000);
    EXPECT_EQ(refusal, "");
}

TEST(RunFrameList, AcceptsAscendingPositiveFramesAndRefusesTheRest)
{
    struct Case {
        const char* text;
        // Doubles as the mark of refusal, which works because an empty list is itself refused and
        // so is never a valid answer.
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
        // The 42 serves both outcomes: a refused text must leave it there, and an accepted one
        // must replace it, so "120" gives {120} and not {42, 120}.
        std::vector<int> frames{42};
        EXPECT_EQ(ParseRunFrameList(c.text, frames), !c.frames.empty()) << c.text;
        EXPECT_EQ(frames, c.frames.empty() ? std::vector<int>{42} : c.frames) << c.text;
    }
}

TEST(RunFrameList, TheFramesPictureGoesBesideThePathWithItsNumber)
{
    EXPECT_EQ(PicturePathOfFrame("/tmp/run/dock.tga", 120), "/tmp/run/dock-120.tga");
    // The only dot is in the folder's name, so the file has no extension and the number goes at
    // the end. Cutting at the path's last dot would give "/tmp/run-7.d/dock" instead.
    EXPECT_EQ(PicturePathOfFrame("/tmp/run.d/dock", 7), "/tmp/run.d/dock-7");
    EXPECT_EQ(PicturePathOfFrame("dock.tga", 1), "dock-1.tga");
}

} // namespace
