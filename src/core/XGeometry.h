#pragma once
// Geometric questions of the game code, as free functions over the math value types.
// A crossing result tells how a point moving from 'start' to 'end' met a volume's boundary:
// 0 no crossing (inside at both ends or outside at both ends), -1 it left (inside at the
// start only), 1 it entered (inside at the end only). Points on a boundary count as inside
// unless said otherwise. All arithmetic is single precision; Z is up.

#include "core/XMatrix.h"
#include "core/XShapes.h"
#include "core/XVector.h"

// A box given by centre and half-axes, as the collision shapes hand it out. The half-axes
// form a right-handed set.
struct XOrientedBox {
    Vec3 halfAxes[3];
    Vec3 centre;
};

// The movement of a swept sphere and whether the rest of a blocked move slides.
struct XSphereMove {
    Vec3 movement;
    bool slide = false;
};

// crossings of trigger volumes
int SegmentCrossesSphere(const Vec3& start, const Vec3& end, const Vec3& centre, float radius);
// A cylinder with a vertical axis through 'centre', reaching halfHeight above and below it.
int SegmentCrossesCylinder(const Vec3& start, const Vec3& end, const Vec3& centre, float radius, float halfHeight);
// The negative side (dot(normal, p) + d <= 0) is inside.
int SegmentCrossesPlane(const Plane& plane, const Vec3& start, const Vec3& end);
// The parallelepiped corner + a e1 + b e2 + c e3, a, b, c in [0, 1], edges right-handed.
bool PointInBox(const Vec3& point, const Vec3& corner, const Vec3& e1, const Vec3& e2, const Vec3& e3);
int SegmentCrossesBox(const Vec3& start, const Vec3& end, const Vec3& corner, const Vec3& e1, const Vec3& e2,
                      const Vec3& e3);

// overlap tests
bool SpheresOverlap(const Vec3& centre1, float radius1, const Vec3& centre2, float radius2);
// Strict: a sphere that only touches the box does not intersect it.
bool SphereIntersectsBox(const XSphere& sphere, const XOrientedBox& box);

// The kinds of collision shape that SphereIntersectsShape tells apart (the collidable's
// shape type values).
enum XCollisionShapeKind : int { COLLISION_SHAPE_BOX = 1, COLLISION_SHAPE_SPHERE = 2, COLLISION_SHAPE_CAPSULE = 3 };

// By the shape's kind: a box through its oriented box; a sphere or capsule as a sphere of the
// shape's bounding radius about its position with Z replaced by 0; any other kind: false.
// 'Shape' answers GetShapeType(), GetOrientedBox(XOrientedBox&), GetPosition() and
// GetBoundingRadius().
template <class Shape>
bool SphereIntersectsShape(const XSphere& sphere, const Shape& shape)
{
    switch (static_cast<int>(shape.GetShapeType())) {
    case COLLISION_SHAPE_BOX: {
        XOrientedBox box;
        shape.GetOrientedBox(box);
        return SphereIntersectsBox(sphere, box);
    }
    case COLLISION_SHAPE_SPHERE:
    case COLLISION_SHAPE_CAPSULE: {
        Vec3 position = shape.GetPosition();
        position.z = 0.0f;  // the shape's height is ignored
        return SpheresOverlap(sphere.centre, sphere.radius, position, shape.GetBoundingRadius());
    }
    default:
        return false;
    }
}

// rays and sweeps
// Roots of a t² + 2 b t + c = 0, smaller first; returns how many there are (0, 1 or 2).
// One root is written to both outputs.
int SolveQuadratic(float a, float b, float c, float& t0, float& t1);
// The parameters t0 <= t1 where origin + t direction lies on the sphere; returns the number
// of roots as SolveQuadratic does (0 for a zero-length direction).
int RayHitsSphere(const Vec3& centre, float radius, const Vec3& origin, const Vec3& direction, float& t0, float& t1);
// True when 'moving' hits 'still' during move.movement; the movement is then replaced by the
// allowed one (up to contact, or the push-out when they already overlap) plus, with
// move.slide, the rest of the move slid along the contact.
bool SweepSphereAgainstSphere(const XSphere& moving, const XSphere& still, XSphereMove& move);
// 'v' without its component along the unit normal, made horizontal when sliding would climb
// further than 'v' does or turn its vertical direction round.
Vec3 SlideVector(const Vec3& v, const Vec3& normal);

// bounds and footprints
// Centre of the axis-aligned box around the spheres, radius reaching the farthest one;
// no spheres give centre (0, 0, 0), radius 0.
XSphere BoundingSphereOfSpheres(const XSphere* spheres, int count);
// The horizontal offset of a corner of the box whose half-axes are the transform's X and Y
// rows: bit 0 of 'flags' picks +X (else -X), bit 1 +Y (else -Y); Z is 0.
Vec3 BoxFootprintCorner(const Mat4& transform, int flags);
// The same corner's direction from the normalised X and Y rows, normalised again, Z 0.
Vec3 BoxFootprintCornerDirection(const Mat4& transform, int flags);

// p0 + v t + ½ g t² under the world's gravity.
Vec3 ComputeBallisticPosition(float t, const Vec3& p0, const Vec3& velocity);
