#pragma once
// XPlacement, where an object stands: the world matrix, which is the authoritative transform
// (row 3 is the position), and the editable scale and rotation angles (radians: x pitch,
// y yaw, z roll) that UpdateMatrix rebuilds the matrix's axes from.

#include "core/XMatrix.h"
#include "core/XVector.h"

struct XPlacement {
    Mat4 matrix;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Vec3 rotation;

    XPlacement() = default;
    explicit XPlacement(const Vec3& position) { matrix.SetTranslation(position); }

    Vec3 GetPosition() const { return matrix.GetTranslation(); }
    // Rebuilds the axes from rotation and scale; the translation row is kept.
    void UpdateMatrix();

    bool operator==(const XPlacement&) const = default;
};

static_assert(sizeof(XPlacement) == 88, "matrix, scale, rotation");
