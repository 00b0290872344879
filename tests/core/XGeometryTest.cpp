/*
 * Checks geometry helpers against small cases worked out by hand, mostly tables run in a loop with
 * the row named on failure. The segment tests share one convention, comparing the two ends of a
 * segment: 1 for going in, -1 for going out, 0 when both ends lie on the same side. The sweep
 * tests hand over a movement that the function shortens, replaces or leaves alone, so it is both
 * input and result. Exact comparison is used where the floats are expected to come out exactly,
 * and Vec3Near where rounding may enter.
 */
#include "core/XGeometry.h"
#include "core/XUnits.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Serves the sphere and cylinder tests. The result depends on the two ends alone, so a segment
// that passes right through a shape expects 0.
struct Crossing {
    const char* name;
    Vec3 start, end;
    int expected;
};

TEST(Geometry, SegmentCrossesSphereCountsTheSurfaceAsInside)
{
    const Vec3 centre(10, 0, 0);
    const Crossing cases[] = {
        {"inside to surface", {10, 0, 0}, {12, 0, 0}, 0},
        {"inside to outside", {10, 0, 0}, {12.01f, 0, 0}, -1},
        {"outside to inside", {0, 0, 0}, {9, 1, 0}, 1},
        {"outside to surface", {0, 0, 0}, {10, 2, 0}, 1},
        {"passing through", {0, 0, 0}, {20, 0, 0}, 0},
        {"zero-length inside", {11, 0, 0}, {11, 0, 0}, 0},
    };
    for (const Crossing& c : cases)
        EXPECT_EQ(SegmentCrossesSphere(c.start, c.end, centre, 2), c.expected) << c.name;
    // A zero radius holds only the centre itself.
    EXPECT_EQ(SegmentCrossesSphere(Vec3(0, 0, 0), centre, centre, 0), 1);
    // An end point 0.001 off the centre is already outside a sphere of radius zero, so both ends
    // are outside.
    EXPECT_EQ(SegmentCrossesSphere(Vec3(0, 0, 0), Vec3(10, 0, 0.001f), centre, 0), 0);
}

TEST(Geometry, SegmentCrossesCylinderByRadiusAndHalfHeight)
{
    // With a half-height of 3 around z = 5, the cylinder reaches from z = 2 to z = 8. That makes 8
    // a point on the top face, which counts as inside, and 1.99 a point just below the bottom.
    const Vec3 centre(0, 0, 5);
    const Crossing cases[] = {
        {"out through the top", {0, 0, 5}, {0, 0, 8.5f}, -1},
        {"in from above", {1, 1, 20}, {1, 1, 7}, 1},
        {"top face is inside", {0, 0, 20}, {0, 0, 8}, 1},
        {"beside it, high and low", {3.5f, 0, 100}, {0, 3.5f, -100}, 0},
        {"across the side", {-5, 0, 5}, {0, 2.9f, 5}, 1},
        {"below it", {0, 0, 0}, {0, 0, 1.99f}, 0},
    };
    for (const Crossing& c : cases)
        EXPECT_EQ(SegmentCrossesCylinder(c.start, c.end, centre, 3, 3), c.expected) << c.name;
}

TEST(Geometry, SegmentCrossesPlaneTreatsTheNegativeSideAsInside)
{
    // The plane holds points whose dot product with the normal plus the constant is zero, here z -
    // 2 = 0. A point on it counts as inside, so moving from z = 2 to z = 3 is a way out.
    const Plane plane(Vec3(0, 0, 1), -2);  // z = 2, facing up
    EXPECT_EQ(SegmentCrossesPlane(plane, Vec3(0, 0, 2), Vec3(0, 0, 3)), -1);
    EXPECT_EQ(SegmentCrossesPlane(plane, Vec3(0, 0, 3), Vec3(0, 0, 2)), 1);
    EXPECT_EQ(SegmentCrossesPlane(plane, Vec3(0, 0, 3), Vec3(5, 5, 9)), 0);
    EXPECT_EQ(SegmentCrossesPlane(plane, Vec3(0, 0, -3), Vec3(5, 5, 1)), 0);
}

TEST(Geometry, PointInBoxIncludesItsFacesAndCorners)
{
    // A box rotated 45° about Z, edges 2, 2 and 1.
    const Vec3 corner(1, 1, 0);
    // The directions are normalised first, so the edges have lengths 2, 2 and 1 after scaling.
    // They start at the given corner, not at the centre, and a point is inside when it lies
    // between 0 and 1 times each edge.
    const Vec3 e1 = Vec3(1, 1, 0).Normalize() * 2;
    const Vec3 e2 = Vec3(-1, 1, 0).Normalize() * 2;
    const Vec3 e3(0, 0, 1);
    struct Case {
        Vec3 point;
        bool inside;
    };
    const Case cases[] = {
        {corner, true},
        {corner + e1 + e2 + e3, true},
        {corner + (e1 + e2 + e3) * 0.5f, true},
        {corner + e1 * 0.5f, true},                       // on a face
        {corner + e1 * 1.01f, false},
        {corner - e2 * 0.01f + e1 * 0.5f, false},
        {corner + e3 * 1.5f, false},
        {Vec3(0, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInBox(c.point, corner, e1, e2, e3), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
    // The origin lies outside because, seen from the corner (1, 1, 0), it is behind the start of
    // e1.
    EXPECT_EQ(SegmentCrossesBox(corner + e1 * 0.5f, Vec3(0, 0, 0), corner, e1, e2, e3), -1);
    EXPECT_EQ(SegmentCrossesBox(Vec3(0, 0, 0), corner + (e1 + e2) * 0.5f, corner, e1, e2, e3), 1);
    EXPECT_EQ(SegmentCrossesBox(corner, corner + e1 + e2, corner, e1, e2, e3), 0);
}

TEST(Geometry, SpheresOverlapWhenTheyTouch)
{
    // The centres are 2 apart and the radii add up to 2, so touching counts as overlap, unlike in
    // the sphere and box test below.
    EXPECT_TRUE(SpheresOverlap(Vec3(0, 0, 0), 1, Vec3(2, 0, 0), 1));
    EXPECT_FALSE(SpheresOverlap(Vec3(0, 0, 0), 1, Vec3(2.01f, 0, 0), 1));
    EXPECT_TRUE(SpheresOverlap(Vec3(3, 3, 3), 0, Vec3(3, 3, 3), 0));
}

TEST(Geometry, SphereIntersectsBoxIsStrict)
{
    // The axes are half lengths around the centre, so the box spans x from 8 to 12, y from -1 to 1
    // and z from -3 to 3.
    XOrientedBox box{{Vec3(2, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 3)}, Vec3(10, 0, 0)};
    struct Case {
        const char* name;
        Vec3 centre;
        float radius;
        bool hits;
    };
    // A hit needs a distance strictly less than the radius, so a sphere that just touches a face
    // misses, and so does a zero radius inside the box. For the edge rows the nearest point is
    // (12, 1, 0), which is about 0.707 away: a radius of 0.75 reaches it and 0.7 does not.
    const Case cases[] = {
        {"one away from a face", {13, 0, 0}, 1, false},
        {"just inside reach of a face", {12.99f, 0, 0}, 1, true},
        {"centre inside", {10.5f, 0.5f, -2}, 0.01f, true},
        {"zero radius inside", {10, 0, 0}, 0, false},
        {"near an edge", {12.5f, 1.5f, 0}, 0.75f, true},
        {"beyond an edge", {12.5f, 1.5f, 0}, 0.7f, false},
        {"beyond the top", {10, 0, 4.5f}, 1.4f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SphereIntersectsBox(XSphere(c.centre, c.radius), box), c.hits) << c.name;

    // Turned 90° about Z, the long axis lies along Y.
    box.halfAxes[0] = Vec3(0, 2, 0);
    box.halfAxes[1] = Vec3(-1, 0, 0);
    // The box now reaches y = 2 and x = 11. Both spheres are 0.5 away from it, so radius 1 hits
    // and radius 0.4 misses.
    EXPECT_TRUE(SphereIntersectsBox(XSphere(Vec3(10, 2.5f, 0), 1), box));
    EXPECT_FALSE(SphereIntersectsBox(XSphere(Vec3(11.5f, 0, 0), 0.4f), box));
}

// Answers the three questions a collision shape is asked.
struct FakeShape {
    int kind;
    XOrientedBox box;
    Vec3 position;
    float radius;
    int GetShapeType() const { return kind; }
    void GetOrientedBox(XOrientedBox& out) const { out = box; }
    Vec3 GetPosition() const { return position; }
    float GetBoundingRadius() const { return radius; }
};

TEST(Geometry, SphereIntersectsShapeByKind)
{
    const XOrientedBox box{{Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)}, Vec3(5, 0, 0)};
    const XSphere sphere(Vec3(5, 0, 1.5f), 1);
    // The box ends at z = 1, so this sphere is 0.5 away with a radius of 1, while the one at z = 3
    // in the next check is 2 away.
    EXPECT_TRUE(SphereIntersectsShape(sphere, FakeShape{COLLISION_SHAPE_BOX, box, {}, 0}));
    EXPECT_FALSE(SphereIntersectsShape(XSphere(Vec3(5, 0, 3), 1), FakeShape{COLLISION_SHAPE_BOX, box, {}, 0}));
    // Spheres and capsules are tested at their position with Z replaced by 0: their height
    // is ignored, so a sphere far above still counts when its own centre is low.
    const FakeShape high{COLLISION_SHAPE_CAPSULE, {}, Vec3(5, 0, 100), 1};
    // The shape is treated as if it stood at (5, 0, 0), so the distance is 1 against radii adding
    // up to 2. In the next check the sphere shares the shape's real position, yet the distance
    // counts as 100 and it misses.
    EXPECT_TRUE(SphereIntersectsShape(XSphere(Vec3(5, 0, 1), 1), high));
    EXPECT_FALSE(SphereIntersectsShape(XSphere(Vec3(5, 0, 100), 1), high));
    EXPECT_TRUE(SphereIntersectsShape(XSphere(Vec3(6.5f, 0, 0), 1), FakeShape{COLLISION_SHAPE_SPHERE, {}, Vec3(5, 0, 7), 1}));
    // Other kinds answer false whatever their size: the box and the radius of 100 given here would
    // both reach the sphere.
    for (int kind : {0, 4, 5, 6, 7})
        EXPECT_FALSE(SphereIntersectsShape(sphere, FakeShape{kind, box, Vec3(5, 0, 0), 100})) << kind;
}

TEST(Geometry, SolveQuadraticReturnsRootsSmallerFirst)
{
    struct Case {
        float a, b, c;
        int count;
        float t0, t1;
    };
    // The middle coefficient is half the usual one: the equation solved is a*t*t + 2*b*t + c = 0.
    // So {0, 1, 4} means 2t + 4 = 0 with the root -2, and {1, -1, 1} means (t - 1) squared with
    // the root 1 twice. A linear equation counts one root but fills both outputs with it.
    const Case cases[] = {
        {1, 0, -1, 2, -1, 1},
        {0, 1, 4, 1, -2, -2},
        {1, 0, 1, 0, 0, 0},
        {0, 0, 5, 0, 0, 0},
        {-1, 0, 4, 2, -2, 2},   // negative a: still smaller first
        {1, -1, 1, 2, 1, 1},    // double root: two equal roots
    };
    for (const Case& c : cases) {
        float t0 = 99, t1 = 99;
        EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, t0, t1), c.count) << c.a << " " << c.b << " " << c.c;
        if (c.count > 0) {
            EXPECT_EQ(t0, c.t0);
            EXPECT_EQ(t1, c.t1);
        }
    }
}

TEST(Geometry, RayHitsSphere)
{
    float t0, t1;
    // Results are multiples of the direction vector, not distances. With a unit direction the
    // sphere is met at 8 and 12, while the direction of length 20 below touches it at x = 10,
    // which is 0.5.
    ASSERT_EQ(RayHitsSphere(Vec3(10, 0, 0), 2, Vec3(0, 0, 0), Vec3(1, 0, 0), t0, t1), 2);
    EXPECT_EQ(t0, 8.0f);
    EXPECT_EQ(t1, 12.0f);
    ASSERT_EQ(RayHitsSphere(Vec3(10, 2, 0), 2, Vec3(0, 0, 0), Vec3(20, 0, 0), t0, t1), 2);  // grazing
    EXPECT_EQ(t0, 0.5f);
    EXPECT_EQ(t1, 0.5f);
    EXPECT_EQ(RayHitsSphere(Vec3(10, 2.1f, 0), 2, Vec3(0, 0, 0), Vec3(1, 0, 0), t0, t1), 0);
    EXPECT_EQ(RayHitsSphere(Vec3(0, 0, 0), 2, Vec3(0, 0, 0), Vec3(0, 0, 0), t0, t1), 0);  // zero-length ray
}

TEST(Geometry, SweepStopsAtContactOrBeyondTheMove)
{
    const XSphere still(Vec3(10, 0, 0), 1);
    XSphereMove move{Vec3(5, 0, 0), false};
    // The centres are 10 apart and contact comes at 2, so 8 units are free. A move of 5 ends short
    // of that and stays unchanged.
    EXPECT_FALSE(SweepSphereAgainstSphere(XSphere(Vec3(0, 0, 0), 1), still, move));  // too far
    EXPECT_EQ(move.movement, Vec3(5, 0, 0));

    move.movement = Vec3(-5, 0, 0);
    EXPECT_FALSE(SweepSphereAgainstSphere(XSphere(Vec3(0, 0, 0), 1), still, move));  // moving away
    EXPECT_EQ(move.movement, Vec3(-5, 0, 0));

    move.movement = Vec3(10, 0, 0);
    EXPECT_TRUE(SweepSphereAgainstSphere(XSphere(Vec3(0, 0, 0), 1), still, move));
    // The requested 10 is cut to the 8 units that are free before contact.
    EXPECT_TRUE(Vec3Near(move.movement, Vec3(8, 0, 0)));

    move.movement = Vec3(0, 0, 0);  // not moving: no contact is found, even overlapping
    EXPECT_FALSE(SweepSphereAgainstSphere(XSphere(Vec3(9, 0, 0), 1), still, move));
}

TEST(Geometry, SweepPushesOverlappingSpheresApart)
{
    const XSphere still(Vec3(10, 0, 0), 1);
    XSphereMove move{Vec3(1, 0, 0), false};
    EXPECT_TRUE(SweepSphereAgainstSphere(XSphere(Vec3(9, 0, 0), 1.5f), still, move));
    // The centres start 1 apart and need 1.5 + 1 = 2.5, so the requested step forward is replaced
    // by 1.5 backwards.
    EXPECT_TRUE(Vec3Near(move.movement, Vec3(-1.5f, 0, 0)));  // to exact contact, 2.5 apart

    move.movement = Vec3(1, 0, 0);
    EXPECT_TRUE(SweepSphereAgainstSphere(XSphere(Vec3(10, 0, 0), 1), still, move));
    EXPECT_EQ(move.movement, Vec3(0, 0, 0));  // coinciding centres: no direction to push
}

TEST(Geometry, SweepSlidesAroundTheContact)
{
    const XSphere still(Vec3(10, 0, 0), 1);
    // The flag set to true asks for sliding. The small y part makes the move meet the sphere off
    // its centre line, which gives the contact a sideways direction to slide along.
    XSphereMove move{Vec3(10, 1, 0), true};
    ASSERT_TRUE(SweepSphereAgainstSphere(XSphere(Vec3(0, 0, 0), 1), still, move));
    const Vec3 end = Vec3(0, 0, 0) + move.movement;
    // 2 is the sum of the radii, and the small tolerance allows for float rounding.
    EXPECT_GE((end - still.centre).Length(), 2.0f - 1e-4f);  // never ends inside
    EXPECT_GT(move.movement.y, 1.0f);                        // deflected sideways

    // Moving horizontally into a sphere that lies lower never lifts the mover.
    for (float height : {-1.5f, -0.5f, 0.0f, 0.5f}) {
        XSphereMove level{Vec3(12, 0.3f, 0), true};
        if (SweepSphereAgainstSphere(XSphere(Vec3(0, 0, 0), 1), XSphere(Vec3(10, 0, height), 1), level)) {
            EXPECT_LE(level.movement.z, 0.0f) << height;
        }
    }
}

TEST(Geometry, SlideVectorKeepsTheVerticalDirection)
{
    struct Case {
        const char* name;
        Vec3 v, n, expected;
    };
    // The sine and cosine of 45°, so that the slanted normals in the table have unit length.
    const float s = std::sqrt(0.5f);
    // The part of v that points into n is removed, then the result is checked for height. Down the
    // slope, (0, 0, -1) has a dot product of -s with (0, s, s), which leaves (0, 0.5, -0.5). A
    // level move into the same slope would leave (0, -0.5, 0.5), which climbs, so it becomes zero.
    // The same happens when a rise or a fall would get steeper or turn round, while losing the
    // fall on a floor is allowed.
    const Case cases[] = {
        {"along a wall", {1, 1, 0}, {-1, 0, 0}, {0, 1, 0}},
        {"down a slope stays", {0, 0, -1}, {0, s, s}, {0, 0.5f, -0.5f}},
        {"level into a slope would climb", {0, -1, 0}, {0, s, s}, {0, 0, 0}},
        {"level onto an overhang goes down", {0, -1, 0}, {0, s, -s}, {0, -0.5f, -0.5f}},
        {"up a ramp would climb faster", {0, -1, 0.1f}, {0, s, s}, {0, 0, 0}},
        {"falling onto a floor", {1, 0, -1}, {0, 0, 1}, {1, 0, 0}},
        {"descending into a slope would turn upwards", {1, 0, -0.1f}, {-s, 0, s}, {0, 0, 0}},
        {"descending under an overhang would fall faster", {1, 0, -0.1f}, {-s, 0, -s}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Vec3Near(SlideVector(c.v, c.n), c.expected)) << c.name;
}

TEST(Geometry, BoundingSphereOfSpheres)
{
    const XSphere one(Vec3(1, 2, 3), 4);
    const XSphere single = BoundingSphereOfSpheres(&one, 1);
    EXPECT_EQ(single.centre, one.centre);
    EXPECT_EQ(single.radius, one.radius);

    const std::vector<XSphere> two = {XSphere(Vec3(-5, 0, 0), 1), XSphere(Vec3(5, 0, 0), 3)};
    const XSphere both = BoundingSphereOfSpheres(two.data(), 2);
    // Along x the two spheres cover -6 to 8, so the smallest sphere around them has its centre at
    // 1 and a radius of 7.
    EXPECT_EQ(both.centre, Vec3(1, 0, 0));
    EXPECT_EQ(both.radius, 7.0f);

    // With a count of zero the array is not needed, and the result is a zero sphere at the origin.
    const XSphere none = BoundingSphereOfSpheres(nullptr, 0);
    EXPECT_EQ(none.centre, Vec3(0, 0, 0));
    EXPECT_EQ(none.radius, 0.0f);
}

TEST(Geometry, BoxFootprintCorners)
{
    // The first two rows are the box axes. Their z parts and the translation of 50 must not appear
    // in the corners, so the 1 in the first row is there to be dropped.
    const Mat4 m(2, 0, 1, 0, 0, 3, 0, 0, 0, 0, 1, 0, 50, 50, 50, 1);
    struct Case {
        int flags;
        Vec3 corner;
    };
    // Bit 0 of the flags picks the sign of the first axis and bit 1 that of the second, so 1 gives
    // +2 and -3.
    const Case cases[] = {{0, {-2, -3, 0}}, {1, {2, -3, 0}}, {2, {-2, 3, 0}}, {3, {2, 3, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(BoxFootprintCorner(m, c.flags), c.corner) << c.flags;
    Mat4 level = Mat4().MakeScaling(Vec3(4, 1, 1));
    // The axes count by direction alone: with the scale of 4 included, the result would lean
    // towards x instead of lying at 45°.
    EXPECT_TRUE(Vec3Near(BoxFootprintCornerDirection(level, 3), Vec3(std::sqrt(0.5f), std::sqrt(0.5f), 0)));
    EXPECT_TRUE(Vec3Near(BoxFootprintCornerDirection(level, 0), Vec3(-std::sqrt(0.5f), -std::sqrt(0.5f), 0)));
}

TEST(Geometry, BallisticPositionFallsUnderGravity)
{
    EXPECT_EQ(GetGravity(), Vec3(0, 0, -32.152233f));
    EXPECT_EQ(ComputeBallisticPosition(0, Vec3(1, 2, 3), Vec3(5, 0, 10)), Vec3(1, 2, 3));
    // Two seconds move x by 5 * 2 = 10 and z by 10 * 2 = 20, and gravity takes away half of
    // 32.152233 * 4, which is 64.304466.
    EXPECT_TRUE(Vec3Near(ComputeBallisticPosition(2, Vec3(1, 2, 3), Vec3(5, 0, 10)), Vec3(11, 2, 3 + 20 - 64.304466f), 1e-4f));
}

} // namespace
