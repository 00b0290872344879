/*
 * Turns a local pose into world and composite matrices in one forward pass over a range of bones.
 * A bone's local matrix is multiplied by its parent's finished world matrix, or by the offset when
 * it has no parent, so parents must come before their children in the skeleton's order.
 */
#include "platform/anim/AnimWorldPose.h"

#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimMath.h"
#include "platform/anim/AnimSkeleton.h"

#include <algorithm>

AnimWorldPose::AnimWorldPose(int boneCount)
    : m_world(static_cast<size_t>(std::max(boneCount, 0))), m_composite(static_cast<size_t>(std::max(boneCount, 0)))
{
}

void AnimBuildWorldPose(const AnimSkeleton& skeleton, int first, int count, const AnimLocalPose& local,
                        const AnimMat4& offset, AnimWorldPose& world)
{
    // A valid range that spans the whole local pose means no bone in the pass falls back to rest.
    AnimBuildWorldPoseLOD(skeleton, first, count, 0, local.GetBoneCount(), local, offset, world);
}

void AnimBuildWorldPoseLOD(const AnimSkeleton& skeleton, int first, int count, int firstValid, int validCount,
                           const AnimLocalPose& local, const AnimMat4& offset, AnimWorldPose& world)
{
    const int n = std::min({skeleton.GetBoneCount(), local.GetBoneCount(), world.GetBoneCount()});
    first = std::max(first, 0);
    const int end = anim_math::RangeEnd(first, count, n);
    const int validEnd = anim_math::RangeEnd(firstValid, validCount, local.GetBoneCount());
    const AnimLocalPose& rest = skeleton.GetRestPose();
    const int* parents = skeleton.Parents();
    const AnimMat4* inverseRest = skeleton.InverseWorldRest();
    AnimMat4* worlds = world.WorldMatrices();
    AnimMat4* composites = world.CompositeMatrices();
    AnimMat4 localMatrix;
    for (int i = first; i < end; ++i) {
        // With firstValid 0 and validEnd 20, bone 19 comes from the pose and bone 20 from the rest
        // pose.
        const AnimLocalPose& source = (i >= firstValid && i < validEnd) ? local : rest;
        anim_math::TransformMatrix(localMatrix, source.Positions() + i * 3, source.Orientations() + i * 4,
                                   source.ScaleShears() + i * 9);
        const int parent = parents[i];
        // The parent's matrix is read from the same array being filled, which is why the loop runs
        // upwards.
        anim_math::Multiply(worlds[i], localMatrix, parent < 0 ? offset : worlds[parent]);
        anim_math::Multiply(composites[i], inverseRest[i], worlds[i]);
    }
}
