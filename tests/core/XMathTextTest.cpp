/*
 * Checks that maths values turn into text and back. The writers fill a buffer the caller supplies,
 * and their result is compared as a string. The vector, colour and matrix readers change a value
 * in place, number by number, and leave the components the text does not reach. Angles are degrees
 * in text and radians in memory.
 */
#include "core/XMathText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MathText, AnglesUseTheEnginesDegreeConstants)
{
    char text[kMathTextSize];
    EXPECT_STREQ(FormatAngleText(text, sizeof text, 0.7853982f), "45");
    EXPECT_STREQ(FormatAngleText(text, sizeof text, 1.5707964f), "90");
    // The comparison is exact, so the degree conversion must round to precisely these floats.
    EXPECT_EQ(ParseAngleText("180"), 3.1415927f);
    EXPECT_EQ(ParseAngleText("90"), 1.5707964f);
    EXPECT_EQ(ParseAngleText("abc"), 0.0f);
    EXPECT_EQ(ParseAngleText(nullptr), 0.0f);
    // Every whole degree written back after reading stays the same text.
    for (int degrees = -360; degrees <= 360; ++degrees) {
        const std::string in = std::to_string(degrees);
        EXPECT_EQ(FormatAngleText(text, sizeof text, ParseAngleText(in.c_str())), in);
    }
}

TEST(MathText, VectorsWriteGAndKeepComponentsTheTextDoesNotReach)
{
    char text[kMathTextSize];
    EXPECT_STREQ(FormatVec3Text(text, sizeof text, Vec3(1, -2.5f, 1e-7f)), "1 -2.5 1e-07");
    EXPECT_STREQ(FormatVec2Text(text, sizeof text, Vec2(0.125f, 3000000)), "0.125 3e+06");

    Vec3 v(9, 9, 9);
    ParseVec3Text("1 2", v);
    EXPECT_EQ(v, Vec3(1, 2, 9));
    ParseVec3Text("", v);
    EXPECT_EQ(v, Vec3(1, 2, 9));
    // Reading stops at x, so only the 4 is stored; the 6 is not moved up into y.
    ParseVec3Text("4 x 6", v);
    EXPECT_EQ(v, Vec3(4, 2, 9));
    Vec2 w(7, 7);
    ParseVec2Text("  -1.5   2e1", w);
    EXPECT_EQ(w, Vec2(-1.5f, 20));
}

TEST(MathText, AngleVectorsConvertOnlyWhatTheyRead)
{
    char text[kMathTextSize];
    EXPECT_STREQ(FormatAngleVectorText(text, sizeof text, Vec3(0, 1.5707964f, -0.7853982f)), "0 90 -45");
    Vec3 angles(0.5f, 0.5f, 0.5f);
    // Converting the untouched z as well would turn 0.5 into about 0.0087.
    ParseAngleVectorText("180 90", angles);
    EXPECT_EQ(angles, Vec3(3.1415927f, 1.5707964f, 0.5f));  // z keeps its radians
}

TEST(MathText, Colours)
{
    char text[kMathTextSize];
    // The value holds alpha in its top byte, then red, green and blue, while the text puts alpha
    // last.
    EXPECT_STREQ(FormatColorDWordText(text, sizeof text, XColorDWord(0xFF102030u)), "16 32 48 255");
    XColorDWord c(0x11223344u);
    ParseColorDWordText("255 0 0 128", c);
    EXPECT_EQ(c.value, 0x80FF0000u);
    ParseColorDWordText("1 2", c);  // blue and alpha keep their bytes
    EXPECT_EQ(c.value, 0x80010200u);
    // 256 is 0x100 and leaves 0, 511 is 0x1FF and leaves 0xFF, and -1 leaves 0xFF.
    ParseColorDWordText("256 511 -1 0", c);  // the low 8 bits of each number
    EXPECT_EQ(c.value, 0x0000FFFFu);

    EXPECT_STREQ(FormatColorFloatText(text, sizeof text, XColorFloat(1, 0.5f, 0, 1)), "1 0.5 0 1");
    XColorFloat f(9, 9, 9, 9);
    ParseColorFloatText("0.25 0.5 0.75", f);
    EXPECT_EQ(f, XColorFloat(0.25f, 0.5f, 0.75f, 9));
}

TEST(MathText, MatrixFieldsReadSixteenNumbers)
{
    Mat4 m = Mat4().MakeScaling(Vec3(2, 2, 2));
    ParseMat4Text("1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1", m);
    EXPECT_EQ(m, Mat4().MakeTranslation(Vec3(5, 6, 7)));
    ParseMat4Text("3", m);
    EXPECT_EQ(m.m[0][0], 3.0f);
    EXPECT_EQ(m.GetTranslation(), Vec3(5, 6, 7));
}

TEST(MathText, WritersStayInsideTheBuffer)
{
    char small[8];
    EXPECT_STREQ(FormatVec3Text(small, sizeof small, Vec3(123456, 123456, 123456)), "123456 ");
    // These values give nine numbers of 12 characters, such as -1.23456e+38, about the longest six
    // digits can make.
    XPlacement far(Vec3(-1.23456e+38f, -1.23456e+38f, -1.23456e+38f));
    far.rotation = Vec3(-1.23456e-30f, -1.23456e-30f, -1.23456e-30f);
    far.scale = Vec3(-1.23456e+38f, -1.23456e+38f, -1.23456e+38f);
    char text[kMathTextSize];
    // A cut text would be exactly kMathTextSize - 1 long, so a shorter one proves that nothing was
    // lost.
    EXPECT_LT(std::string(FormatPlacementText(text, sizeof text, far)).size(), kMathTextSize - 1);
}

} // namespace
