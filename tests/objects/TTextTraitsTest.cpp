/*
 * Checks how numbers, angles, booleans and strings turn into text and back, by calling the static
 * Format and Parse of the traits classes directly, with no trait object in between. Two small
 * helpers carry the cases: one prints a value into a local buffer, the other parses into a
 * variable whose earlier value the test can choose. That choice lets a test tell text that stores
 * zero, false or nothing from text that leaves the target alone. The last test repeats float and
 * angle cases while a locale with a decimal comma is in force.
 */
#include "objects/TTextTraits.h"

#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

template <class Traits, class T>
std::string Format(const T& value)
{
    char buffer[128];
    Traits::Format(value, buffer, sizeof(buffer));
    return buffer;
}

// Traits is defaulted from T, so it comes second here. Naming both arguments puts a comma in the
// call, which is why such calls stand in extra parentheses inside EXPECT_EQ.
template <class T, class Traits = TTextTraits<T>>
T Parse(const char* text, T start = T())
{
    T value = start;
    Traits::Parse(value, text);
    return value;
}

TEST(TraitText, IntegersAreSignedDecimalAndReadLikeAtoi)
{
    EXPECT_EQ(Format<TTextTraits<int32_t>>(-12), "-12");
    EXPECT_EQ(Format<TTextTraits<int32_t>>(INT32_MIN), "-2147483648");
    struct Case {
        const char* text;
        int32_t value;
    };
    // Every case starts from 77, so text without a number must store 0, not keep the old value.
    // Reading stops at the first character that does not fit ("3.9" gives 3), and values beyond 32
    // bits clamp to the nearest limit.
    const Case cases[] = {
        {"42", 42},   {"  -7xyz", -7}, {"+5", 5}, {"abc", 0}, {"", 0}, {nullptr, 0},
        {"3.9", 3},   {"\t\n 8", 8},   {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse<int32_t>(c.text, 77), c.value) << (c.text ? c.text : "(null)");
}

TEST(TraitText, UnsignedValuesTravelAsTheSame32BitsInSignedDecimal)
{
    EXPECT_EQ(Format<TTextTraits<uint32_t>>(4294967295u), "-1");
    EXPECT_EQ(Format<TTextTraits<uint32_t>>(2147483648u), "-2147483648");
    EXPECT_EQ(Format<TTextTraits<uint32_t>>(7u), "7");
    EXPECT_EQ(Parse<uint32_t>("-1"), 4294967295u);
    EXPECT_EQ(Parse<uint32_t>("12"), 12u);
}

TEST(TraitText, FloatsAreWrittenWithPercentG)
{
    struct Case {
        float value;
        const char* text;
    };
    // Six significant digits are kept, so 1234567 comes out as 1.23457e+06 and would not read back
    // exactly. Small values change to an exponent between 0.0001 and 0.00001.
    const Case cases[] = {
        {0.0f, "0"},          {1.0f, "1"},           {0.5f, "0.5"},     {-2.25f, "-2.25"},
        {3.1415927f, "3.14159"}, {1234567.0f, "1.23457e+06"}, {0.0001f, "0.0001"}, {0.00001f, "1e-05"},
        {250.0f, "250"},      {0.05f, "0.05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format<TTextTraits<float>>(c.value), c.text);
}

TEST(TraitText, FloatsAreReadLikeAtofAndAMissingNumberIsZero)
{
    EXPECT_FLOAT_EQ(Parse<float>("2.5"), 2.5f);
    EXPECT_FLOAT_EQ(Parse<float>("  -1e3junk"), -1000.0f);
    EXPECT_EQ(Parse<float>("junk", 9.0f), 0.0f);
    EXPECT_EQ(Parse<float>(nullptr, 9.0f), 0.0f);
    // atof reads the double first; the float is the double rounded once.
    EXPECT_EQ(Parse<float>("0.1"), static_cast<float>(0.1));
}

TEST(TraitText, AnglesAreDegreesInTextAndRadiansInMemory)
{
    EXPECT_EQ(Format<XAngleTextTraits>(0.7853982f), "45");
    EXPECT_EQ(Format<XAngleTextTraits>(1.5707964f), "90");
    EXPECT_EQ((Parse<float, XAngleTextTraits>("180")), 3.1415927f);
    EXPECT_EQ((Parse<float, XAngleTextTraits>("90")), 90.0f * 0.01745329238474369f);
    // A written angle reads back to the text it came from.
    const float ninety = Parse<float, XAngleTextTraits>("90");
    EXPECT_EQ(Format<XAngleTextTraits>(ninety), "90");
    // About 44.99999 degrees, which six significant digits round to 45.
    EXPECT_EQ(Format<XAngleTextTraits>(0.785398f), "45");
}

TEST(TraitText, BoolIsExactlyTrueOrFalse)
{
    EXPECT_EQ(Format<TTextTraits<bool>>(true), "true");
    EXPECT_EQ(Format<TTextTraits<bool>>(false), "false");
    EXPECT_TRUE(Parse<bool>("true"));
    // Starting from true proves that a near miss stores false.
    for (const char* text : {"TRUE", "True", "true ", "1", "", "yes"})
        EXPECT_FALSE(Parse<bool>(text, true)) << text;
    EXPECT_FALSE(Parse<bool>(nullptr, true));
}

TEST(TraitText, StringsAreTheirCharactersAndNullIsEmpty)
{
    EXPECT_EQ(Format<TTextTraits<XString>>(XString("a b")), "a b");
    XString s("old");
    TTextTraits<XString>::Parse(s, nullptr);
    EXPECT_STREQ(s.GetText(), "");
    TTextTraits<XString>::Parse(s, "abc");
    EXPECT_STREQ(s.GetText(), "abc");
}

TEST(TraitText, ACommaDecimalLocaleChangesNoTextForm)
{
    CommaDecimalLocale locale;
    if (!locale.Available())
        GTEST_SKIP() << "no locale with a comma decimal separator can be made on this machine";
    char probe[32];
    // snprintf follows the process locale. Without this check the expectations below could pass
    // under a decimal point and prove nothing.
    std::snprintf(probe, sizeof(probe), "%g", 0.5);
    ASSERT_STREQ(probe, "0,5");   // the process locale really is in force

    EXPECT_EQ(Format<TTextTraits<float>>(0.5f), "0.5");
    EXPECT_EQ(Format<XAngleTextTraits>(0.7853982f), "45");
    EXPECT_EQ(Parse<float>("2.5"), 2.5f);
    EXPECT_EQ((Parse<float, XAngleTextTraits>("180")), 3.1415927f);
    float v[2] = {0, 0};
    EXPECT_EQ(ScanFloats("1.5 2.5", v, 2), 2);
    EXPECT_EQ(v[0], 1.5f);
    EXPECT_EQ(v[1], 2.5f);
    char buffer[64];
    XTextWriter out(buffer, sizeof(buffer));
    out.AppendGs(v, 2);
    EXPECT_STREQ(buffer, "1.5 2.5");
}

}  // namespace
