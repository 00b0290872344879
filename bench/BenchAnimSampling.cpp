// Sampling and blending two controls over a 64-bone skeleton for 1,000 instances, against a
// plain loop that interpolates the same keys into the same pose arrays with no layer between.

#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimModelInstance.h"
#include "support/AnimBenchModel.h"
#include "support/BaselineRatio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Both runs take each instance's time from InstanceClock, so they sample at the same moments. The
// engine run sets the model clock and lets the instance sample its two controls into a pose. The
// baseline first copies the keys into PlainCurves, outside the timed loop, then clears,
// accumulates and normalises a PlainPose per instance, calling Interpolate for each curve. Poses
// are allocated before timing on both sides and reused from frame to frame.
constexpr int kInstances = 1000;

// The remainder spreads the instances over 97 phases, from 0 to 1.248 s, so neighbours read
// different keys. Instance 100 on frame 2 gets 3 x 0.013 + 2 x 0.033 = 0.105 s.
float InstanceClock(int i, int frame) { return static_cast<float>(i % 97) * 0.013f + static_cast<float>(frame) * 0.033f; }

void SamplingEngine(benchmark::State& state)
{
    const AnimFile file = bench::AnimBenchFile();
    std::vector<std::unique_ptr<AnimModelInstance>> instances;
    std::vector<AnimLocalPose> poses;
    for (int i = 0; i < kInstances; ++i) {
        instances.emplace_back(new AnimModelInstance(file.model));
        for (const AnimAnimation& animation : file.animations) {
            AnimControl* control = instances.back()->PlayControlledAnimation(0.0f, animation);
            control->SetLoopCount(0);
            control->SetWeight(0.5f);
        }
        poses.emplace_back(bench::kAnimBones);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kInstances; ++i) {
            // The clock must be set before sampling, since the sample call is given no time of its
            // own.
            instances[i]->SetModelClock(InstanceClock(i, frame));
            instances[i]->SampleModelAnimations(0, bench::kAnimBones, poses[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

// The same arithmetic written out: per instance and animation the wrapped clock, per bone and
// curve the key search and the interpolation, then the weighted sums and their normalisation.
struct PlainCurves {
    std::vector<float> times;    // kAnimKeys per curve
    std::vector<float> values;   // kAnimKeys x dimension per curve
};

// The four arrays serve as running sums while the animations are added, and hold the finished pose
// only after the normalising pass.
struct PlainPose {
    std::vector<float> position, orientation, scaleShear, weight;
    PlainPose()
        : position(bench::kAnimBones * 3), orientation(bench::kAnimBones * 4), scaleShear(bench::kAnimBones * 9),
          weight(bench::kAnimBones)
    {
    }
};

// Needs kAnimKeys ascending times and dim values per key, and writes dim floats to out. A dim of 4
// is taken to be a quaternion; other sizes are interpolated component by component.
inline void Interpolate(const float* times, const float* values, int dim, float t, float* out)
{
    // The search finds the first key later than t, so a time exactly on a key starts that key's
    // interval with u = 0. With keys at 0, 1 and 2 and t = 1.25, next is 2 and u is 0.25.
    const int next = static_cast<int>(std::upper_bound(times, times + bench::kAnimKeys, t) - times);
    // Times before the first key or from the last key onward take the end key unchanged. This also
    // keeps the code below from indexing outside the arrays.
    if (next == 0 || next == bench::kAnimKeys) {
        std::memcpy(out, values + (next == 0 ? 0 : bench::kAnimKeys - 1) * dim, sizeof(float) * dim);
        return;
    }
    const float u = (t - times[next - 1]) / (times[next] - times[next - 1]);
    const float* a = values + (next - 1) * dim;
    const float* b = a + dim;
    if (dim != 4) {
        for (int i = 0; i < dim; ++i)
            out[i] = a[i] + (b[i] - a[i]) * u;
        return;
    }
    // A quaternion and its negative are the same rotation, so b is negated when the dot product is
    // negative, to blend along the shorter arc.
    const float side = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]) < 0 ? -1.0f : 1.0f;
    float length = 0;
    for (int i = 0; i < 4; ++i) {
        out[i] = a[i] + (side * b[i] - a[i]) * u;
        length += out[i] * out[i];
    }
    // Here length is still the squared length. Blending two unit quaternions in a straight line
    // gives one shorter than a unit, so it is scaled back.
    const float scale = 1.0f / std::sqrt(length);
    for (int i = 0; i < 4; ++i)
        out[i] *= scale;
}

void SamplingBaseline(benchmark::State& state)
{
    const AnimFile file = bench::AnimBenchFile();
    // The keys, copied out of the layer: [animation][bone][curve].
    const int dims[3] = {3, 4, 9};
    std::vector<PlainCurves> curves(2 * bench::kAnimBones * 3);
    for (int a = 0; a < 2; ++a) {
        const AnimTrackGroup& group = file.animations[a].GetTrackGroup(0);
        for (int b = 0; b < bench::kAnimBones; ++b) {
            for (int c = 0; c < 3; ++c) {
                const AnimCurve& curve = group.GetTrack(b).curves[c];
                // The curves lie flat, by animation, then bone, then curve. With 64 bones,
                // animation 1, bone 2, curve 1 lands at (64 + 2) x 3 + 1 = 199 of 384.
                PlainCurves& out = curves[(a * bench::kAnimBones + b) * 3 + c];
                // firstKey counts keys while firstValue counts floats, so the value range is
                // keyCount times the curve's dimension. Interpolate assumes kAnimKeys keys per
                // curve and does not look at the vectors' sizes.
                out.times.assign(group.KeyTimes() + curve.firstKey, group.KeyTimes() + curve.firstKey + curve.keyCount);
                out.values.assign(group.KeyValues() + curve.firstValue,
                                  group.KeyValues() + curve.firstValue + curve.keyCount * dims[c]);
            }
        }
    }
    std::vector<PlainPose> poses(kInstances);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kInstances; ++i) {
            PlainPose& pose = poses[i];
            // The loops below only add, so without clearing, the previous frame's pose would leak
            // into this one.
            std::fill(pose.position.begin(), pose.position.end(), 0.0f);
            std::fill(pose.orientation.begin(), pose.orientation.end(), 0.0f);
            std::fill(pose.scaleShear.begin(), pose.scaleShear.end(), 0.0f);
            std::fill(pose.weight.begin(), pose.weight.end(), 0.0f);
            // Wrapping stands for the endless loop of the engine's controls. One t serves both
            // animations, as both were started at zero there.
            float t = std::fmod(InstanceClock(i, frame), bench::kAnimDuration);
            for (int a = 0; a < 2; ++a) {
                const float w = 0.5f;
                for (int b = 0; b < bench::kAnimBones; ++b) {
                    const PlainCurves* c = &curves[(a * bench::kAnimBones + b) * 3];
                    // Sized for the scale and shear curve, the widest of the three.
                    float key[9];
                    Interpolate(c[0].times.data(), c[0].values.data(), 3, t, key);
                    for (int k = 0; k < 3; ++k)
                        pose.position[b * 3 + k] += w * key[k];
                    Interpolate(c[1].times.data(), c[1].values.data(), 4, t, key);
                    float* q = &pose.orientation[b * 4];
                    // The first animation meets a zero sum, so the dot product is 0 and the weight
                    // stays positive. The second is negated if it lies in the opposite hemisphere;
                    // otherwise two nearly equal rotations of opposite sign would cancel out.
                    const float qw = (q[0] * key[0] + q[1] * key[1] + q[2] * key[2] + q[3] * key[3]) < 0 ? -w : w;
                    for (int k = 0; k < 4; ++k)
                        q[k] += qw * key[k];
                    Interpolate(c[2].times.data(), c[2].values.data(), 9, t, key);
                    for (int k = 0; k < 9; ++k)
                        pose.scaleShear[b * 9 + k] += w * key[k];
                    pose.weight[b] += w;
                }
            }
            for (int b = 0; b < bench::kAnimBones; ++b) {
                // Each bone has received 0.5 twice, so the divisor is 1 and cannot be zero. The
                // division is still carried out, as part of the arithmetic being measured.
                const float inverse = 1.0f / pose.weight[b];
                for (int k = 0; k < 3; ++k)
                    pose.position[b * 3 + k] *= inverse;
                float* q = &pose.orientation[b * 4];
                // Orientations are divided by their own length rather than the weight, because a
                // weighted sum of unit quaternions is generally shorter than the weight total.
                const float scale = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                for (int k = 0; k < 4; ++k)
                    q[k] *= scale;
                for (int k = 0; k < 9; ++k)
                    pose.scaleShear[b * 9 + k] *= inverse;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

} // namespace

BENCHMARK(SamplingEngine)->Name("anim_sampling/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SamplingBaseline)->Name("anim_sampling/baseline")->Unit(benchmark::kMillisecond);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
