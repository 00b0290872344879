/*
 * Checks a placement, which holds position, rotation and scale together with the matrix made from
 * them. The position lives in the matrix itself, while rotation and scale are separate fields that
 * reach it only through UpdateMatrix or a completely parsed text. The text form has three groups
 * in parentheses: position, rotation in degrees and scale.
 */
#include "core/XMathText.h"
#include "core/XPlacement.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XPlacement, StartsAsTheIdentity)
{
    const XPlacement p;
    EXPECT_EQ(p.matrix, Mat4());
    EXPECT_EQ(p.scale, Vec3(1, 1, 1));
    EXPECT_EQ(p.rotation, Vec3(0, 0, 0));
    const XPlacement at(Vec3(4, 5, 6));
    EXPECT_EQ(at.matrix, Mat4().MakeTranslation(Vec3(4, 5, 6)));
}

TEST(XPlacement, UpdateMatrixScalesTheAxesAndKeepsTheTranslation)
{
    XPlacement p(Vec3(7, 8, 9));
    p.scale = Vec3(2, 2, 2);
    // Until this call the matrix still has axes of length 1.
    p.UpdateMatrix();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(p.matrix.GetRow(row).Length(), 2.0f);
    EXPECT_EQ(p.matrix.GetTranslation(), Vec3(7, 8, 9));

    // x is pitch, y yaw, z roll; each axis row takes its own scale.
    p.rotation = Vec3(0.3f, -1.2f, 2.0f);
    p.scale = Vec3(1, 2, 3);
    p.UpdateMatrix();
    // The function takes yaw first, so rotation.y is passed before rotation.x.
    const Mat4 expected = Mat4().MakeScaling(Vec3(1, 2, 3)) * Mat4().MakeRotationYawPitchRoll(-1.2f, 0.3f, 2.0f);
    EXPECT_TRUE(Mat4Near(p.matrix, expected * Mat4().MakeTranslation(Vec3(7, 8, 9))));
}

TEST(XPlacement, TextRoundTrip)
{
    XPlacement p(Vec3(1.5f, -2, 300));
    p.rotation = Vec3(kPi / 2, kPi / 4, -kPi);
    p.scale = Vec3(1, 0.5f, 2);
    p.UpdateMatrix();
    std::string text;
    EXPECT_TRUE(PlacementSurvivesText(p, &text));
    EXPECT_EQ(text, "(1.5 -2 300) (90 45 -180) (1 0.5 2)");
}

TEST(XPlacement, ParseReadsGroupByGroup)
{
    XPlacement p;
    ParsePlacementText("(1 2 3) (0 90 0) (1 1 1)", p);
    EXPECT_EQ(p.GetPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(p.rotation, Vec3(0, 1.5707964f, 0));
    // All three groups were read, so the axes are rebuilt without a call to UpdateMatrix.
    EXPECT_TRUE(Mat4Near(p.matrix, Mat4().MakeRotationY(kPi / 2) * Mat4().MakeTranslation(Vec3(1, 2, 3))));

    XPlacement unchanged(Vec3(5, 5, 5));
    ParsePlacementText("1 2 3", unchanged);  // no opening parenthesis
    EXPECT_EQ(unchanged, XPlacement(Vec3(5, 5, 5)));
    ParsePlacementText(nullptr, unchanged);
    EXPECT_EQ(unchanged, XPlacement(Vec3(5, 5, 5)));

    // A text that stops early sets what it reached; the axes are not rebuilt.
    XPlacement partial;
    // Set without UpdateMatrix on purpose: if the short text rebuilt the axes, they would come out
    // with length 3.
    partial.scale = Vec3(3, 3, 3);
    ParsePlacementText("(1 2 3)", partial);
    EXPECT_EQ(partial.matrix, Mat4().MakeTranslation(Vec3(1, 2, 3)));
    // The rotation is stored, but with the scale group absent the matrix only moves and does not
    // turn.
    ParsePlacementText("(4 5 6) (0 0 90)", partial);
    EXPECT_EQ(partial.rotation, Vec3(0, 0, 1.5707964f));
    EXPECT_EQ(partial.matrix, Mat4().MakeTranslation(Vec3(4, 5, 6)));
    EXPECT_EQ(partial.scale, Vec3(3, 3, 3));
}

} // namespace
