#pragma once
// Vec2 and Vec3, the engine's float vectors, with the small inline vocabulary every subsystem
// uses. World space is right-handed with Z up, lengths in feet; an object faces along its
// negative Y axis, so a heading is atan2(x, -y).
// Directions are normalised by dividing by (length + FLT_MIN), never by testing for zero: a
// zero vector stays zero. Plain values: no invariants, any thread.

#include <cfloat>
#include <cmath>

struct Quaternion;

// Added to every length that a normalisation divides by.
constexpr float kNormalizeBias = FLT_MIN;
constexpr float kPi = 3.14159265358979f;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    bool IsZero() const { return x == 0.0f && y == 0.0f; }
    float Length() const { return std::sqrt(x * x + y * y); }
    // Multiplies by 1 / (length + FLT_MIN).
    Vec2& Normalize()
    {
        const float inverse = 1.0f / (Length() + kNormalizeBias);
        x *= inverse;
        y *= inverse;
        return *this;
    }

    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2& operator+=(const Vec2& o) { return *this = *this + o; }
    Vec2& operator-=(const Vec2& o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Divides by (length + FLT_MIN).
    Vec3& Normalize()
    {
        const float length = Length() + kNormalizeBias;
        x /= length;
        y /= length;
        z /= length;
        return *this;
    }
    Vec3 Normalized() const { return Vec3(*this).Normalize(); }

    // Rotates by the unit quaternion q as q × v × conjugate(q), the products taken in the
    // quaternion multiply order of this engine (QuaternionMultiply).
    Vec3& Rotate(const Quaternion& q);
    // Turns this direction towards 't' by at most 'maxAngle' radians in heading and in pitch.
    Vec3& TurnTowards(const Vec3& t, float maxAngle);

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    Vec3& operator/=(float s) { return *this = *this / s; }
    bool operator==(const Vec3&) const = default;
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

inline float Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline Vec3 Abs(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline Vec3 ComponentDivide(const Vec3& a, const Vec3& b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
inline float DistanceSquared(const Vec3& a, const Vec3& b) { return (a - b).LengthSquared(); }

inline Vec3& Vec3Scale(Vec3& out, const Vec3& v, float s)
{
    out = v * s;
    return out;
}

inline float CeilFloat(float value) { return std::ceil(value); }

static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12, "file forms copy the floats in order");
