#pragma once
// Mat4, the engine's 4 × 4 float matrix, row by row (m[row][column]), for row vectors: a point
// p is transformed as p × M, so in a product a × b the transform a applies first. Rows 0, 1
// and 2 are the X, Y and Z axes of a transform and row 3 its translation; the fourth column
// is (0, 0, 0, 1) for transforms. Rotations by a positive angle turn counter-clockwise when
// seen from the positive end of their axis (right-handed). The camera builders are the
// right-handed look-at and projections. A default Mat4 is the identity.

#include "core/XQuaternion.h"
#include "core/XVector.h"

struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    constexpr Mat4() = default;
    constexpr Mat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                   float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }

    static constexpr Mat4 Identity() { return Mat4(); }
    Mat4& SetIdentity() { return *this = Mat4(); }

    // rows
    Vec3 GetRow(int row) const { return {m[row][0], m[row][1], m[row][2]}; }
    // Sets the first three columns of the row; the fourth is left as it is.
    void SetRow(int row, const Vec3& v)
    {
        m[row][0] = v.x;
        m[row][1] = v.y;
        m[row][2] = v.z;
    }
    Vec3 GetTranslation() const { return GetRow(3); }
    void SetTranslation(const Vec3& v) { SetRow(3, v); }

    // products
    // out = a × b; 'out' may be 'a' or 'b'. Returns out.
    static Mat4& Multiply(Mat4& out, const Mat4& a, const Mat4& b)
    {
        Mat4 r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
        out = r;
        return out;
    }
    Mat4 operator*(const Mat4& b) const
    {
        Mat4 r;
        return Multiply(r, *this, b);
    }
    // False, with 'out' unchanged, when the matrix is singular.
    static bool Inverse(Mat4& out, const Mat4& m, float* determinant = nullptr);
    Mat4& SetTranspose(const Mat4& other);

    // whole-matrix builders; each replaces every element and returns *this
    Mat4& MakeTranslation(const Vec3& v);
    Mat4& MakeScaling(const Vec3& s);
    Mat4& MakeRotationX(float angle);
    Mat4& MakeRotationY(float angle);
    Mat4& MakeRotationZ(float angle);
    // The axis is normalised first.
    Mat4& MakeRotationAxis(const Vec3& axis, float angle);
    Mat4& MakeRotationQuaternion(const Quaternion& q);
    // Roll about Z, then pitch about X, then yaw about Y.
    Mat4& MakeRotationYawPitchRoll(float yaw, float pitch, float roll);
    // View matrix of an eye at 'eye' looking at 'at'; the view looks down its negative Z.
    Mat4& MakeLookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up);
    // 'fovY' is the vertical field of view in radians; depth maps to [0, 1].
    Mat4& MakePerspectiveFovRH(float fovY, float aspect, float zNear, float zFar);
    Mat4& MakeOrthoRH(float width, float height, float zNear, float zFar);

    // transform edits
    // The largest axis length: sqrt of the greatest squared length of rows 0, 1 and 2.
    float GetMaxScale() const;
    // Becomes a rotation about Z, keeping the translation row.
    void SetRotationZ(float angle);
    // this = this × rotation about Z, keeping the translation row.
    void RotateZ(float angle);
    // Turns the transform so that its negative Y axis faces 'target', keeping its position
    // and the lengths of its axes. A 'maxAngle' of 0 turns at once; 'flat' ignores height.
    void OrientTowards(const Vec3& target, float maxAngle, bool flat);
    // The rotation that turns direction 'from' onto direction 'to' by the shorter arc.
    void SetRotationFromTo(const Vec3& from, const Vec3& to, bool alreadyNormalised);
    // The angles of MakeRotationYawPitchRoll that give this matrix's rotation; the axes may be
    // scaled. At the poles (pitch ±π/2) roll is 0 and yaw carries the whole turn.
    void GetYawPitchRoll(float& yaw, float& pitch, float& roll) const;

    bool operator==(const Mat4&) const = default;
};

static_assert(sizeof(Mat4) == 64, "sixteen floats row by row");

// Runs 'edit' on the matrix, then puts back the whole translation row it had before.
template <class Edit>
void KeepTranslationRow(Mat4& matrix, Edit edit)
{
    float row[4];
    for (int i = 0; i < 4; ++i)
        row[i] = matrix.m[3][i];
    edit();
    for (int i = 0; i < 4; ++i)
        matrix.m[3][i] = row[i];
}

// Vector transforms, row vector × matrix.
// (x, y, z, 1) × M.
inline Vec4 Vec3Transform(const Vec3& v, const Mat4& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
}
// (x, y, z, 1) × M, divided by the resulting w.
inline Vec3 Vec3TransformCoord(const Vec3& v, const Mat4& m)
{
    const Vec4 p = Vec3Transform(v, m);
    return {p.x / p.w, p.y / p.w, p.z / p.w};
}
// (x, y, z, 0) × M: directions, no translation.
inline Vec3 Vec3TransformNormal(const Vec3& v, const Mat4& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}
// (x, y, 0, 1) × M, divided by the resulting w.
Vec2 Vec2TransformCoord(const Vec2& v, const Mat4& m);
// Vec3TransformCoord of 'count' points; 'out' may be 'in'.
void Vec3TransformCoordArray(Vec3* out, const Vec3* in, int count, const Mat4& m);

// A render target's viewport: pixel rectangle and depth range.
struct XViewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// World point to viewport coordinates (pixels, y down; z in [minZ, maxZ]) through
// world × view × projection.
Vec3 Vec3Project(const Vec3& v, const XViewport& viewport, const Mat4& projection, const Mat4& view, const Mat4& world);
