/*
 * Checks spheres, boxes, planes, rays and colours on small numbers. Where floats hold the results
 * exactly the tests compare with ==, and elsewhere they allow a small tolerance.
 */
#include "core/XColor.h"
#include "core/XShapes.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(XSphere, TransformMovesTheCentreAndScalesTheRadius)
{
    XSphere sphere(Vec3(1, 0, 0), 1);
    // The left matrix applies first: x goes from 1 to 2, then z moves to 5. Translating first
    // would scale z to 10.
    sphere.Transform(Mat4().MakeScaling(Vec3(2, 2, 2)) * Mat4().MakeTranslation(Vec3(0, 0, 5)));
    EXPECT_EQ(sphere.centre, Vec3(2, 0, 5));
    EXPECT_EQ(sphere.radius, 2.0f);

    XSphere uneven(Vec3(0, 0, 0), 1.5f);
    uneven.Transform(Mat4().MakeScaling(Vec3(1, 3, 2)));
    EXPECT_EQ(uneven.radius, 4.5f);  // by the largest axis
}

TEST(XAABB, GrowsByPoints)
{
    // Starting from a point makes min equal max, so the origin does not slip into the box.
    XAABB box(Vec3(1, 2, 3));
    EXPECT_EQ(box.min, Vec3(1, 2, 3));
    EXPECT_EQ(box.max, Vec3(1, 2, 3));
    box.AddPoint(Vec3(-1, 5, 3));
    box.AddPoint(Vec3(0, 0, 9));
    EXPECT_EQ(box.min, Vec3(-1, 0, 3));
    EXPECT_EQ(box.max, Vec3(1, 5, 9));
    EXPECT_EQ(box.GetCentre(), Vec3(0, 2.5f, 6));
}

TEST(Plane, DistanceIsSignedAlongTheNormal)
{
    // The order of the points sets the side: x cross y gives +z, and swapping two points would
    // flip the normal and all distances.
    const Plane floor = Plane::FromPoints(Vec3(0, 0, 2), Vec3(1, 0, 2), Vec3(0, 1, 2));
    EXPECT_TRUE(Vec3Near(floor.normal, Vec3(0, 0, 1)));
    EXPECT_NEAR(floor.DistanceTo(Vec3(5, 5, 7)), 5.0f, 1e-6f);
    EXPECT_NEAR(floor.DistanceTo(Vec3(5, 5, 0)), -2.0f, 1e-6f);
    // DotNormal leaves out d; the distance of this point would be -3.
    EXPECT_EQ(floor.DotNormal(Vec3(3, 3, -1)), -1.0f);
    Plane scaled(Vec3(0, 2, 0), 4);
    scaled.Normalize();
    EXPECT_EQ(scaled.normal, Vec3(0, 1, 0));
    // d is divided by the normal's length as well, 4 / 2, or the plane would move.
    EXPECT_EQ(scaled.d, 2.0f);

    const XRay ray(Vec3(1, 1, 1), Vec3(4, 5, 1));
    // The delta is not normalised: its length here is 5.
    EXPECT_EQ(ray.delta, Vec3(3, 4, 0));
    EXPECT_EQ(ray.GetEnd(), Vec3(4, 5, 1));
}

TEST(Color, PackedColourChannels)
{
    const XColorDWord c(0x80FF0000u);
    XColorFloat f;
    f.FromDWord(c);
    EXPECT_EQ(f.r, 1.0f);
    EXPECT_EQ(f.g, 0.0f);
    EXPECT_EQ(f.b, 0.0f);
    // The top byte is alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(f.a, 0.502f, 1e-3f);

    const XColorDWord packed = XColorDWord::FromBytes(0x10, 0x20, 0x30, 0xFF);
    EXPECT_EQ(packed.value, 0xFF102030u);
    unsigned char bytes[4];
    std::memcpy(bytes, &packed, 4);  // blue, green, red, alpha in memory
    EXPECT_EQ(bytes[0], 0x30);
    EXPECT_EQ(bytes[2], 0x10);
    EXPECT_EQ(bytes[3], 0xFF);

    XColorFloat half(0.5f, 1, 0, 1);
    EXPECT_EQ(half.Modulate(XColorFloat(0.5f, 0.25f, 1, 0.5f)), XColorFloat(0.25f, 0.25f, 0, 0.5f));
}

} // namespace
