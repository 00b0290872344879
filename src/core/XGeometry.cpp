/*
 * Answers the game's geometric questions with stateless functions. The crossing tests classify
 * both ends of a move as inside or outside and hand the two answers to Crossing, so a move that
 * passes right through a volume counts as no crossing. The sweep is built in layers:
 * SweepSphereAgainstSphere asks RayHitsSphere for contact times, which sets up a quadratic for
 * SolveQuadratic, and SlideVector then turns what is left of the move. Only the sweep changes its
 * input, through the XSphereMove it is given.
 */
#include "core/XGeometry.h"

#include "core/XUnits.h"

#include <algorithm>

namespace {

int Crossing(bool insideAtStart, bool insideAtEnd)
{
    if (insideAtStart == insideAtEnd)
        return 0;
    return insideAtStart ? -1 : 1;
}

bool InsideSphere(const Vec3& p, const Vec3& centre, float radius)
{
    return DistanceSquared(p, centre) <= radius * radius;
}

bool InsideCylinder(const Vec3& p, const Vec3& centre, float radius, float halfHeight)
{
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    return dx * dx + dy * dy <= radius * radius && std::fabs(p.z - centre.z) <= halfHeight;
}

// ±X ±Y by bits 0 and 1 of the flags.
Vec3 CornerSum(const Vec3& xAxis, const Vec3& yAxis, int flags)
{
    return ((flags & 1) ? xAxis : -xAxis) + ((flags & 2) ? yAxis : -yAxis);
}

} // namespace

int SegmentCrossesSphere(const Vec3& start, const Vec3& end, const Vec3& centre, float radius)
{
    return Crossing(InsideSphere(start, centre, radius), InsideSphere(end, centre, radius));
}

int SegmentCrossesCylinder(const Vec3& start, const Vec3& end, const Vec3& centre, float radius, float halfHeight)
{
    return Crossing(InsideCylinder(start, centre, radius, halfHeight), InsideCylinder(end, centre, radius, halfHeight));
}

int SegmentCrossesPlane(const Plane& plane, const Vec3& start, const Vec3& end)
{
    return Crossing(plane.DistanceTo(start) <= 0.0f, plane.DistanceTo(end) <= 0.0f);
}

bool PointInBox(const Vec3& point, const Vec3& corner, const Vec3& e1, const Vec3& e2, const Vec3& e3)
{
    const Vec3 farCorner = corner + e1 + e2 + e3;
    // Outward normals of the three faces through 'corner'; the far faces are their opposites.
    const Vec3 normals[3] = {Cross(e3, e2), Cross(e2, e1), Cross(e1, e3)};
    const Vec3 fromCorner = point - corner;
    const Vec3 fromFarCorner = point - farCorner;
    for (const Vec3& n : normals) {
        if (Dot(fromCorner, n) > 0.0f || Dot(fromFarCorner, n) < 0.0f)
            return false;
    }
    return true;
}

int SegmentCrossesBox(const Vec3& start, const Vec3& end, const Vec3& corner, const Vec3& e1, const Vec3& e2,
                      const Vec3& e3)
{
    return Crossing(PointInBox(start, corner, e1, e2, e3), PointInBox(end, corner, e1, e2, e3));
}

bool SpheresOverlap(const Vec3& centre1, float radius1, const Vec3& centre2, float radius2)
{
    const float reach = radius1 + radius2;
    return DistanceSquared(centre1, centre2) <= reach * reach;
}

bool SphereIntersectsBox(const XSphere& sphere, const XOrientedBox& box)
{
    const Vec3 offset = sphere.centre - box.centre;
    Vec3 v = offset;
    // Clamp the offset into the slab of each pair of faces in turn.
    for (int i = 0; i < 3; ++i) {
        // n is not unit length, so the corrections below divide by its squared length.
        // Right-handed half-axes make d negative, and v is inside the slab while s lies in [d,
        // -d]. With unit half-axes and an offset of 3 along X, d = -1 and s = 3, so v is pulled
        // back by 2 to the face at 1, and a sphere needs a radius above 2 to intersect.
        const Vec3 n = Cross(box.halfAxes[(i + 1) % 3], box.halfAxes[(i + 2) % 3]);
        const float d = -Dot(n, box.halfAxes[i]);
        const float s = Dot(n, v);
        if (d + s > 0.0f)
            v -= n * ((d + s) / n.LengthSquared());
        else if (d - s > 0.0f)
            v += n * ((d - s) / n.LengthSquared());
    }
    return (offset - v).LengthSquared() < sphere.radius * sphere.radius;
}

// Takes half the linear coefficient, which removes the usual factors 4 and 2: a = 1, b = -3, c = 5
// gives a discriminant of 4 and the roots 1 and 5. A discriminant of 0 returns 2 with equal roots;
// a return of 0 leaves the outputs unwritten.
int SolveQuadratic(float a, float b, float c, float& t0, float& t1)
{
    if (a != 0.0f) {
        const float discriminant = b * b - a * c;
        if (discriminant < 0.0f)
            return 0;
        const float s = std::sqrt(discriminant);
        const float r0 = (-b - s) / a;
        const float r1 = (-b + s) / a;
        // A negative a swaps the order of the two roots.
        t0 = std::min(r0, r1);
        t1 = std::max(r0, r1);
        return 2;
    }
    if (b != 0.0f) {
        t0 = t1 = -c / (2.0f * b);
        return 1;
    }
    return 0;
}

int RayHitsSphere(const Vec3& centre, float radius, const Vec3& origin, const Vec3& direction, float& t0, float& t1)
{
    const Vec3 fromCentre = origin - centre;
    return SolveQuadratic(direction.LengthSquared(), Dot(direction, fromCentre),
                          fromCentre.LengthSquared() - radius * radius, t0, t1);
}

bool SweepSphereAgainstSphere(const XSphere& moving, const XSphere& still, XSphereMove& move)
{
    // The moving sphere is treated as a point and the still one grown by its radius. With radii 1
    // and 1, centres at x = -5 and 0 and a movement of 10 along X, contact is at t0 = 0.3, so the
    // allowed movement is 3 and the spheres touch at x = -2.
    const float reach = moving.radius + still.radius;
    float t0 = 0.0f;
    float t1 = 0.0f;
    if (RayHitsSphere(still.centre, reach, moving.centre, move.movement, t0, t1) == 0 || t1 < 0.0f)
        return false;  // no contact, or only behind the start
    float t = t0;
    if (t > 1.0f)
        return false;  // contact lies beyond this move
    // Kept because move.movement is overwritten before the slide needs the original request.
    const Vec3 requested = move.movement;
    if (t < 0.0f) {
        // Already overlapping: push out to exact contact.
        const Vec3 apart = moving.centre - still.centre;
        const float distance = apart.Length();
        // Scales the gap between centres up to 'reach': for a reach of 2 and a distance of 1.5 the
        // push is 0.5 long. Coinciding centres give no direction, so there is no push.
        move.movement = distance == 0.0f ? Vec3() : apart * (reach / distance - 1.0f);
        t = 0.0f;
    } else {
        move.movement = requested * t;
    }
    if (!move.slide)
        return true;
    const Vec3 normal = (moving.centre + move.movement - still.centre).Normalize();
    // After a push-out t is 0, so the whole requested move is slid.
    move.movement += SlideVector(requested * (1.0f - t), normal);
    return true;
}

Vec3 SlideVector(const Vec3& v, const Vec3& normal)
{
    Vec3 w = v - normal * Dot(v, normal);
    const float up = v.z >= 0.0f ? 1.0f : -1.0f;
    // 'up' mirrors the test for downward moves. Moving (1, 1, 0) against the normal (-0.6, 0, 0.8)
    // gives w = (0.64, 1, 0.48), which climbs, so the part against the slope is removed and (0, 1,
    // 0) remains. A vertical normal leaves w.z at 0 and does not get here, where h would have no
    // direction.
    if (w.z * up > v.z * up || v.z * w.z < 0.0f) {
        const Vec3 h = Vec3(normal.x, normal.y, 0.0f).Normalize();
        w -= h * Dot(w, h);
        w.z = 0.0f;
    }
    return w;
}

XSphere BoundingSphereOfSpheres(const XSphere* spheres, int count)
{
    if (count <= 0)
        return XSphere(Vec3(), 0.0f);
    const Vec3 reach0(spheres[0].radius, spheres[0].radius, spheres[0].radius);
    XAABB box(spheres[0].centre - reach0, spheres[0].centre + reach0);
    for (int i = 1; i < count; ++i) {
        const Vec3 reach(spheres[i].radius, spheres[i].radius, spheres[i].radius);
        box.AddPoint(spheres[i].centre - reach);
        box.AddPoint(spheres[i].centre + reach);
    }
    // Spheres of radius 1 at x = 0 and radius 3 at x = 10 give a box from -1 to 13, centre 6 and
    // radius 7. The result encloses every sphere but is not always the smallest that does.
    XSphere result(box.GetCentre(), (spheres[0].centre - box.GetCentre()).Length() + spheres[0].radius);
    for (int i = 1; i < count; ++i)
        result.radius = std::max(result.radius, (spheres[i].centre - result.centre).Length() + spheres[i].radius);
    return result;
}

Vec3 BoxFootprintCorner(const Mat4& transform, int flags)
{
    Vec3 corner = CornerSum(transform.GetRow(0), transform.GetRow(1), flags);
    corner.z = 0.0f;
    return corner;
}

Vec3 BoxFootprintCornerDirection(const Mat4& transform, int flags)
{
    // Normalising each row first gives both sides equal weight: half-axes 4 and 1 long still give
    // a diagonal at 45 degrees. Z is dropped last, so a tilted box yields a vector shorter than 1.
    Vec3 direction = CornerSum(transform.GetRow(0).Normalized(), transform.GetRow(1).Normalized(), flags).Normalize();
    direction.z = 0.0f;
    return direction;
}

Vec3 ComputeBallisticPosition(float t, const Vec3& p0, const Vec3& velocity)
{
    // Worked out from the start point rather than stepped, so errors do not build up over a
    // flight.
    return p0 + velocity * t + GetGravity() * (0.5f * t * t);
}
