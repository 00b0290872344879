#pragma once
// Small models for the animation runtime tests: a three-bone chain with hand-checkable rest
// transforms, and animations built key by key.

#include "platform/anim/AnimModelFile.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace anim_test {

inline AnimTransform Transform(std::initializer_list<float> position, std::initializer_list<float> orientation = {0, 0, 0, 1},
                               float uniformScale = 1.0f)
{
    AnimTransform t;
    t.flags = ANIM_HAS_ALL;
    std::copy(position.begin(), position.end(), t.position);
    std::copy(orientation.begin(), orientation.end(), t.orientation);
    for (int i = 0; i < 3; ++i)
        t.scaleShear[i][i] = uniformScale;
    return t;
}

// A quarter turn about Z: X goes to Y.
inline std::initializer_list<float> QuarterTurnZ()
{
    static const float h = std::sqrt(0.5f);
    static const std::initializer_list<float> q = {0, 0, h, h};
    return q;
}

// "Chain": root at (1, 0, 0) turned a quarter about Z; "Mid" at (2, 0, 0) under it; "Tip" at
// (0, 3, 0) under that, scaled by 2. World rest translations: (1, 0, 0), (1, 2, 0), (-2, 2, 0).
inline AnimFile ChainFile()
{
    AnimFile file;
    file.model.name = "Chain";
    AnimSkeleton& s = file.model.skeleton;
    s.AddBone("Root", -1, Transform({1, 0, 0}, QuarterTurnZ()), AnimMat4(), 4.0f);
    s.AddBone("Mid", 0, Transform({2, 0, 0}), AnimMat4(), 2.0f);
    s.AddBone("Tip", 1, Transform({0, 3, 0}, {0, 0, 0, 1}, 2.0f), AnimMat4(), 1.0f);
    s.ComputeInverseWorldRest();
    return file;
}

// An animation of 'duration' seconds whose group for 'model' moves 'bone' from 'from' to 'to'
// (positions) over the duration.
inline AnimAnimation PositionAnimation(const char* name, const char* model, const char* bone, float duration,
                                       std::initializer_list<float> from, std::initializer_list<float> to)
{
    AnimAnimation a;
    a.SetName(name);
    a.SetDuration(duration);
    AnimTrackGroup& g = a.AddTrackGroup(model);
    const int track = g.AddTrack(bone);
    const float times[2] = {0, duration};
    std::vector<float> values(from);
    values.insert(values.end(), to.begin(), to.end());
    g.SetCurve(track, ANIM_CURVE_POSITION, times, values.data(), 2);
    return a;
}

} // namespace anim_test
