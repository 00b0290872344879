// The wind source's vector over time and in the world, and the position marker's kind.
#include "scene/XWind.h"

#include "scene/XPosition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(XWind, VariesWithTheSineOfTimeAndTurnsWithTheObject)
{
    XWind wind;
    EXPECT_EQ(wind.GetWindVector(0.0f, false), (Vec3{0.5f, 0, 0}));
    ASSERT_TRUE(wind.SetTraitText("Wind.Frequency", "1"));
    const float t = 3.14159265f / 2;   // sin = 1: strength x (1 + variation)
    EXPECT_NEAR(wind.GetWindVector(t, false).x, 0.75f, 1e-6);
    Mat4 turned;
    turned.MakeRotationZ(3.14159265f / 2);
    turned.SetTranslation(Vec3{100, 100, 100});   // no part in a direction
    wind.SetTransform(turned, false);
    const Vec3 world = wind.GetWindVector(t, true);
    EXPECT_NEAR(world.x, 0.0f, 1e-5);
    EXPECT_NEAR(std::fabs(world.y), 0.75f, 1e-5);
    EXPECT_NEAR(world.z, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(wind.GetRange(), 10.0f);
    // The strength stays within its range.
    EXPECT_TRUE(wind.SetTraitText("Wind.Strength", "1 -1 0"));
    EXPECT_EQ(wind.GetWindVector(0.0f, false), (Vec3{1, -1, 0}));
}

TEST(XPosition, IsAPlacedObjectOfItsOwnKind)
{
    XPosition marker;
    EXPECT_EQ(marker.GetTypeId(), TypeId::XPosition);
    EXPECT_NE(DynamicCast(&marker, TypeId::XPlacedObject), nullptr);
    marker.Activate();   // no script factory: no script, and nothing else changes
    EXPECT_EQ(marker.GetScript(), nullptr);
}

}  // namespace
