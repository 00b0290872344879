/*
 * Builds the whole benchmark file in memory from fixed formulas, so repeated calls give the same
 * data. The skeleton is completed first, then each animation gets one track group whose tracks
 * carry the bones' names. Wave supplies the key values from a number made of the animation, bone
 * and key indices.
 */
#pragma once
// The model the animation benchmarks run on: 64 bones in a branching tree, two animations of
// 1.5 s with a track for every bone and 9 keys on each of its three curves.

#include "platform/anim/AnimModelFile.h"

#include <cmath>
#include <string>
#include <vector>

namespace bench {

constexpr int kAnimBones = 64;
constexpr int kAnimKeys = 9;
constexpr float kAnimDuration = 1.5f;

inline float Wave(int i, float scale) { return std::sin(static_cast<float>(i) * 0.7f) * scale; }

inline AnimFile AnimBenchFile()
{
    AnimFile file;
    file.model.name = "Bench";
    for (int b = 0; b < kAnimBones; ++b) {
        AnimTransform rest;
        rest.flags = ANIM_HAS_ALL;
        rest.position[0] = 0.1f * static_cast<float>(b % 5);
        rest.position[1] = 0.5f;
        // The parent index gives a binary tree: bones 1 and 2 hang from bone 0, bone 63 from bone
        // 31. A parent always comes before its children.
        file.model.skeleton.AddBone("Bone" + std::to_string(b), b == 0 ? -1 : (b - 1) / 2, rest, AnimMat4(),
                                    1.0f / static_cast<float>(b + 1));
    }
    file.model.skeleton.ComputeInverseWorldRest();
    for (int a = 0; a < 2; ++a) {
        AnimAnimation& animation = file.animations.emplace_back();
        animation.SetName(a == 0 ? "walk" : "aim");
        animation.SetDuration(kAnimDuration);
        AnimTrackGroup& group = animation.AddTrackGroup("Bench");
        for (int b = 0; b < kAnimBones; ++b) {
            const int track = group.AddTrack("Bone" + std::to_string(b));
            std::vector<float> times, p, q, s;
            for (int k = 0; k < kAnimKeys; ++k) {
                const int seed = a * 1000 + b * 10 + k;
                // Dividing by the 8 gaps rather than the 9 keys puts the last key exactly at 1.5
                // s; key 1 is at 0.1875 s.
                times.push_back(kAnimDuration * static_cast<float>(k) / (kAnimKeys - 1));
                p.insert(p.end(), {Wave(seed, 1), Wave(seed + 1, 1), Wave(seed + 2, 1)});
                const float angle = Wave(seed, 1.5f);
                // Sine and cosine of one angle give a quaternion of unit length without
                // normalising.
                q.insert(q.end(), {0, std::sin(angle), 0, std::cos(angle)});
                const float scale = 1 + Wave(seed, 0.1f);
                // Nine floats a key, a diagonal 3x3 matrix: uniform scale between 0.9 and 1.1, no
                // shear.
                s.insert(s.end(), {scale, 0, 0, 0, scale, 0, 0, 0, scale});
            }
            group.SetCurve(track, ANIM_CURVE_POSITION, times.data(), p.data(), kAnimKeys);
            group.SetCurve(track, ANIM_CURVE_ORIENTATION, times.data(), q.data(), kAnimKeys);
            group.SetCurve(track, ANIM_CURVE_SCALE_SHEAR, times.data(), s.data(), kAnimKeys);
        }
    }
    return file;
}

} // namespace bench
