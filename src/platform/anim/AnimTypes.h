#pragma once
// Value types of the animation runtime: the 4 x 4 matrix and the local transform of a bone.
// Matrices are laid out as the engine's: row by row (m[row][column]) for row vectors, so a
// point p is transformed as p x M, rows 0 to 2 are the axes and row 3 the translation; in a
// product a x b the transform a applies first. The layout is sixteen floats, the same as the
// engine's own matrix, so callers may copy one into the other.
//
// A local transform is applied scale-shear first, then the orientation, then the position:
// p' = p x S x R(q) + t. Orientations are quaternions (x, y, z, w) with w last.

#include <cstdint>

struct AnimMat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

static_assert(sizeof(AnimMat4) == 64, "sixteen floats, row by row");

// Which parts of a local transform differ from the identity.
enum AnimTransformFlags : uint32_t {
    ANIM_HAS_POSITION = 1,
    ANIM_HAS_ORIENTATION = 2,
    ANIM_HAS_SCALE_SHEAR = 4,
    ANIM_HAS_ALL = 7,
};

struct AnimTransform {
    uint32_t flags = 0;
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float scaleShear[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
