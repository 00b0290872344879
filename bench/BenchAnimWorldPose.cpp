// Building world and composite matrices for 1,000 instances of a 64-bone skeleton, against a
// plain loop that makes each bone's local matrix and its two products with no layer between.

#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimModelInstance.h"
#include "platform/anim/AnimWorldPose.h"
#include "support/AnimBenchModel.h"
#include "support/BaselineRatio.h"

#include <vector>

namespace {

// SampledPoses prepares the local poses before timing, so only the matrix work is measured. The
// engine run passes each pose and its Placement to AnimBuildWorldPose. The baseline copies parents
// and inverse rest matrices into flat arrays, then walks the bones in index order, building a
// local matrix, multiplying it by the parent's world matrix and making the composite from the
// result. Matrices are row-major with the translation in the last row, so products read from left
// to right.
constexpr int kInstances = 1000;

// Sampled poses, one per instance, so both sides start from the same local transforms.
std::vector<AnimLocalPose> SampledPoses(const AnimFile& file)
{
    std::vector<AnimLocalPose> poses;
    AnimModelInstance instance(file.model);
    AnimControl* control = instance.PlayControlledAnimation(0.0f, file.animations[0]);
    control->SetLoopCount(0);
    for (int i = 0; i < kInstances; ++i) {
        // One instance is moved along in time rather than making a thousand; instance 100 takes
        // its pose at 1.1 s.
        instance.SetModelClock(static_cast<float>(i) * 0.011f);
        poses.emplace_back(bench::kAnimBones);
        instance.SampleModelAnimations(0, bench::kAnimBones, poses.back());
    }
    return poses;
}

// Spaces the instances one unit apart in x at z = 2. The baseline writes the same matrix out as
// its offset literal, so the two must change together.
AnimMat4 Placement(int i)
{
    AnimMat4 m;
    m.m[3][0] = static_cast<float>(i);
    m.m[3][2] = 2.0f;
    return m;
}

void WorldPoseEngine(benchmark::State& state)
{
    const AnimFile file = bench::AnimBenchFile();
    const std::vector<AnimLocalPose> poses = SampledPoses(file);
    // Each world pose has its storage before timing starts, and later iterations overwrite it.
    std::vector<AnimWorldPose> worlds(kInstances, AnimWorldPose(bench::kAnimBones));
    for (auto _ : state) {
        for (int i = 0; i < kInstances; ++i)
            AnimBuildWorldPose(file.model.skeleton, 0, bench::kAnimBones, poses[i], Placement(i), worlds[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

struct M {
    float e[16];
};

void WorldPoseBaseline(benchmark::State& state)
{
    const AnimFile file = bench::AnimBenchFile();
    const std::vector<AnimLocalPose> poses = SampledPoses(file);
    std::vector<int> parents(bench::kAnimBones);
    std::vector<M> inverseRest(bench::kAnimBones);
    for (int b = 0; b < bench::kAnimBones; ++b) {
        parents[b] = file.model.skeleton.GetParent(b);
        const AnimMat4& m = file.model.skeleton.GetInverseWorldRest(b);
        for (int k = 0; k < 16; ++k)
            inverseRest[b].e[k] = m.m[k / 4][k % 4];
    }
    std::vector<M> world(kInstances * bench::kAnimBones), composite(kInstances * bench::kAnimBones);
    // The result is written while a and b are still being read, so out must not be either of them.
    // The effect of a comes first, then that of b.
    const auto multiply = [](M& out, const M& a, const M& b) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out.e[r * 4 + c] = a.e[r * 4] * b.e[c] + a.e[r * 4 + 1] * b.e[4 + c] + a.e[r * 4 + 2] * b.e[8 + c] +
                                   a.e[r * 4 + 3] * b.e[12 + c];
    };
    for (auto _ : state) {
        for (int i = 0; i < kInstances; ++i) {
            const AnimLocalPose& pose = poses[i];
            M offset = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 0, 2, 1}};
            M* w = &world[i * bench::kAnimBones];
            M* c = &composite[i * bench::kAnimBones];
            for (int b = 0; b < bench::kAnimBones; ++b) {
                const float* p = pose.Positions() + b * 3;
                const float* q = pose.Orientations() + b * 4;
                const float* s = pose.ScaleShears() + b * 9;
                const float x = q[0], y = q[1], z = q[2], qw = q[3];
                // The rotation for row vectors, valid only for a unit quaternion. A quarter turn
                // about z, (0, 0, 0.707, 0.707), makes the first row (0, 1, 0), so x turns to y.
                const float r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * qw),     2 * (x * z - y * qw),
                                    2 * (x * y - z * qw),     1 - 2 * (x * x + z * z), 2 * (y * z + x * qw),
                                    2 * (x * z + y * qw),     2 * (y * z - x * qw),     1 - 2 * (x * x + y * y)};
                M local;
                // Scale and shear multiply from the left, so they act in the bone's own axes
                // before the rotation.
                for (int row = 0; row < 3; ++row) {
                    for (int col = 0; col < 3; ++col)
                        local.e[row * 4 + col] =
                            s[row * 3] * r[col] + s[row * 3 + 1] * r[3 + col] + s[row * 3 + 2] * r[6 + col];
                    local.e[row * 4 + 3] = 0;
                }
                local.e[12] = p[0];
                local.e[13] = p[1];
                local.e[14] = p[2];
                local.e[15] = 1;
                // A parent must have a lower index than its children, because its world matrix is
                // read in the same pass. A negative parent marks a root, which takes the
                // instance's placement instead.
                multiply(w[b], local, parents[b] < 0 ? offset : w[parents[b]]);
                // The inverse rest matrix comes first: it takes a point from the rest pose into
                // the bone's space, and the world matrix then carries it to the posed position.
                multiply(c[b], inverseRest[b], w[b]);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

} // namespace

BENCHMARK(WorldPoseEngine)->Name("anim_world_pose/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(WorldPoseBaseline)->Name("anim_world_pose/baseline")->Unit(benchmark::kMillisecond);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
