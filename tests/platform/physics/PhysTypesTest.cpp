#include "platform/physics/PhysTypes.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PhysPoseConversion, TransposesTheRotationAndKeepsRowThreeAsTranslation)
{
    // A quarter turn about Z in the engine's row-vector form: row 0 (the X axis) maps to +Y.
    const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const PhysPose pose = PhysPoseFromRowMatrix(m);
    // Applied to the column vector (1, 0, 0), the pose's rotation gives (0, 1, 0) too.
    EXPECT_FLOAT_EQ(pose.rotation.m[0][0], 0.0f);
    EXPECT_FLOAT_EQ(pose.rotation.m[1][0], 1.0f);
    EXPECT_FLOAT_EQ(pose.rotation.m[0][1], -1.0f);
    EXPECT_FLOAT_EQ(pose.position.x, 5.0f);
    EXPECT_FLOAT_EQ(pose.position.y, 6.0f);
    EXPECT_FLOAT_EQ(pose.position.z, 7.0f);
}

TEST(PhysPoseConversion, RoundTripsAndRestoresColumnThree)
{
    const float a = 0.3f, b = -1.1f;
    // Rotation about X by a, then about Z by b, in row-vector order, with a translation; column 3
    // holds junk that the round trip replaces with (0, 0, 0, 1).
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const float m[16] = {cb, sb, 0, 9, -ca * sb, ca * cb, sa, 9, sa * sb, -sa * cb, ca, 9, -3.5f, 2.25f, 1e5f, 9};
    float back[16];
    PhysPoseToRowMatrix(PhysPoseFromRowMatrix(m), back);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back[r * 4 + c], m[r * 4 + c]) << r << "," << c;
    EXPECT_EQ(back[3], 0.0f);
    EXPECT_EQ(back[7], 0.0f);
    EXPECT_EQ(back[11], 0.0f);
    EXPECT_EQ(back[15], 1.0f);
}

TEST(PhysPoseConversion, ControllerPositionsWidenToDoubleAndBack)
{
    const PhysVec3 v{1e7f + 1.0f, -0.1f, 3.0f};
    const PhysExtVec3 wide = PhysToExt(v);
    EXPECT_EQ(wide.x, double(v.x));
    const PhysVec3 back = PhysFromExt(wide);
    EXPECT_EQ(back.x, v.x);
    EXPECT_EQ(back.y, v.y);
    EXPECT_EQ(back.z, v.z);
}
