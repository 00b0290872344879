#include "render/ProjectCylindricalTexCoords.h"

#include "core/XVector.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    const char* what;
    Vec3 low, high;  // the bounding box, centred on the origin
    Vec3 probe;
    Vec3 tex;
};

// Each probe lies off the axis along one of the two other sides only, so the angle tells which
// side the projection measures from: along the side it measures from u is 0.25, along the
// other about 0.5. Along the axis, probes at +1/4 of its length give v = 0.75.
const Case kCases[] = {
    {"x longest: axis x, angle from y (the larger other side)", {-1, -0.5f, -0.25f}, {1, 0.5f, 0.25f}, {0.5f, -0.25f, 0}, {0.25f, 0.75f, 1}},
    {"x ties y: axis x", {-1, -1, -0.5f}, {1, 1, 0.5f}, {0.5f, -0.5f, 0}, {0.25f, 0.75f, 1}},
    {"x ties z: axis x", {-1, -0.5f, -1}, {1, 0.5f, 1}, {0.5f, 0, -0.5f}, {0.25f, 0.75f, 1}},
    {"z ties y: axis z, angle from y", {-0.5f, -1, -1}, {0.5f, 1, 1}, {0, -0.5f, 0.5f}, {0.25f, 0.75f, 1}},
    {"y longest: axis y, angle from z (the larger)", {-0.25f, -1, -0.5f}, {0.25f, 1, 0.5f}, {0, 0.5f, -0.25f}, {0.25f, 0.75f, 1}},
    {"axis x, other sides tie: y goes first, angle from z", {-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f}, {0.5f, 0, -0.25f}, {0.25f, 0.75f, 1}},
    {"axis z, other sides tie: y goes first, angle from x", {-0.5f, -0.5f, -1}, {0.5f, 0.5f, 1}, {-0.25f, 0, 0.5f}, {0.25f, 0.75f, 1}},
    {"axis y, other sides tie: x goes first, angle from z", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {0, 0.5f, -0.25f}, {0.25f, 0.75f, 1}},
    {"all sides tie: axis x, angle from z", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.25f, 0, -0.25f}, {0.25f, 0.75f, 1}},
    // On the plane through the axis the angle's second argument is +0.0001, not 0.
    {"on the axis", {-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f}, {0, 0, 0}, {0.25f, 0.5f, 1}},
    {"on the axis plane, one side", {-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f}, {0, 0.25f, 0}, {0.0000637f, 0.5f, 1}},
    {"on the axis plane, other side", {-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f}, {0, -0.25f, 0}, {0.4999363f, 0.5f, 1}},
    {"behind: u wraps to 0.75", {-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f}, {0, 0, 0.25f}, {0.75f, 0.5f, 1}},
    {"ends of the axis", {-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f}, {1, 0, -0.25f}, {0.25f, 1, 1}},
};

TEST(ProjectCylindricalTexCoords, AxisAndSideTies)
{
    for (const Case& c : kCases) {
        const std::vector<float> positions = {c.low.x, c.low.y, c.low.z, c.high.x, c.high.y, c.high.z,
                                              c.probe.x, c.probe.y, c.probe.z};
        std::vector<float> tex;
        ProjectCylindricalTexCoords(positions, tex);
        ASSERT_EQ(tex.size(), 9u);
        EXPECT_TRUE(Vec3Near({tex[6], tex[7], tex[8]}, c.tex, 2e-6f)) << c.what;
    }
}

TEST(ProjectCylindricalTexCoords, PositionsAtOnePointStayFinite)
{
    const std::vector<float> positions = {2, 3, 4, 2, 3, 4};
    std::vector<float> tex;
    ProjectCylindricalTexCoords(positions, tex);
    EXPECT_EQ(tex, (std::vector<float>{0.25f, 0.5f, 1, 0.25f, 0.5f, 1}));
}

} // namespace
