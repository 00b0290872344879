#pragma once
// The simple shapes of the engine's geometry: planes, rays, spheres and axis-aligned boxes.
// Plain values, laid out as their floats in order.

#include "core/XMatrix.h"
#include "core/XVector.h"

// A point p is on the plane when dot(normal, p) + d = 0; the normal side is positive.
struct Plane {
    Vec3 normal;
    float d = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const Vec3& normal_, float d_) : normal(normal_), d(d_) {}
    // The plane through 'point' facing along 'normal' (not normalised).
    static Plane FromPointNormal(const Vec3& point, const Vec3& normal) { return {normal, -Dot(normal, point)}; }
    // The plane through three points, its unit normal along (b - a) × (c - a).
    static Plane FromPoints(const Vec3& a, const Vec3& b, const Vec3& c)
    {
        return FromPointNormal(a, Cross(b - a, c - a).Normalize());
    }

    // Signed distance for a unit normal; in units of the normal's length otherwise.
    float DistanceTo(const Vec3& p) const { return Dot(normal, p) + d; }
    float DotNormal(const Vec3& v) const { return Dot(normal, v); }
    // Scales normal and d so that the normal has unit length.
    Plane& Normalize()
    {
        const float length = normal.Length() + kNormalizeBias;
        normal /= length;
        d /= length;
        return *this;
    }
};

// A segment: the origin and the vector from it to the end point (not normalised).
struct XRay {
    Vec3 origin;
    Vec3 delta;

    constexpr XRay() = default;
    XRay(const Vec3& from, const Vec3& to) : origin(from), delta(to - from) {}
    Vec3 GetEnd() const { return origin + delta; }
};

// A negative radius marks an empty sphere.
struct XSphere {
    Vec3 centre;
    float radius = 0.0f;

    constexpr XSphere() = default;
    constexpr XSphere(const Vec3& centre_, float radius_) : centre(centre_), radius(radius_) {}
    // Moves the centre as a point and scales the radius by the matrix's largest axis length.
    void Transform(const Mat4& m)
    {
        centre = Vec3TransformCoord(centre, m);
        radius *= m.GetMaxScale();
    }
};

struct XAABB {
    Vec3 min;
    Vec3 max;

    constexpr XAABB() = default;
    constexpr explicit XAABB(const Vec3& point) : min(point), max(point) {}
    constexpr XAABB(const Vec3& min_, const Vec3& max_) : min(min_), max(max_) {}
    // Grows to take in the point.
    void AddPoint(const Vec3& p)
    {
        min.Set(std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z));
        max.Set(std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z));
    }
    Vec3 GetCentre() const { return (min + max) * 0.5f; }
};

static_assert(sizeof(Plane) == 16 && sizeof(XRay) == 24 && sizeof(XSphere) == 16 && sizeof(XAABB) == 24,
              "floats in order, no padding");
