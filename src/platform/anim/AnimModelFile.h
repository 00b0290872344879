#pragma once
// The model file: one model (its name and skeleton) and the animations that play on it, in
// one byte-exact little-endian file. A mesh object's model blob holds it.
//
// Layout (u16/u32/i32: unsigned or signed integers; f32: IEEE-754 single precision, finite;
// string: u16 byte count, then the bytes, no terminator, no zero byte):
//
//   magic            4 bytes "QANM"
//   version          u32, 1
//   model name       string
//   bone count       u32
//   bones, each      name string
//                    parent i32: -1 for a root, else below the bone's own index
//                    flags u32 (bits 0 position, 1 orientation, 2 scale-shear; no others)
//                    position 3 f32, orientation 4 f32 (x, y, z, w), scale-shear 9 f32 (rows)
//                    inverse world rest matrix 16 f32 (rows; row 3 the translation)
//                    LOD error f32, not negative
//   animation count  u32
//   animations, each name string (may be a path)
//                    duration f32, not negative
//                    track group count u32
//                    track groups, each
//                        model name string
//                        loop translation 3 f32
//                        track count u32
//                        tracks, each  bone name string
//                                      three curves: position, orientation, scale-shear, each
//                                        key count u32
//                                        key times: key count f32, never decreasing
//                                        key values: key count x 3, 4 or 9 f32
//                        extended member count u32
//                        members, each name string, entry count u32, entries x 3 f32
//   end of file      nothing may follow
//
// The reader checks every count against the bytes still present before it reserves anything,
// every parent against the bones before it, every float for being finite; a file that breaks
// any rule is refused with a message naming what was wrong, and the output is left empty.
// Tracks find their bones by name when a control is made, so a track whose bone the model
// lacks moves nothing.

#include "platform/anim/AnimAnimation.h"
#include "platform/anim/AnimModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kAnimModelFileVersion = 1;

struct AnimFile {
    AnimModel model;
    std::vector<AnimAnimation> animations;

    // Exact name; -1 when absent.
    int FindAnimation(const char* name) const;
};

// False, with 'error' saying why, for a file that does not hold what it claims.
bool AnimReadModelFile(const void* data, size_t size, AnimFile& out, std::string* error = nullptr);

// False when a name is longer than 65535 bytes or holds a zero byte.
bool AnimWriteModelFile(const AnimFile& file, std::vector<uint8_t>& out);
