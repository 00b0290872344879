#pragma once
// AnimWorldPose: per bone, the world matrix (local x parent's world, the roots' local x the
// offset) and the composite matrix that skins a vertex (inverse world rest x world), both in
// the engine's row layout. Built from a local pose by AnimBuildWorldPose; a fresh pose holds
// identities.
//
// AnimBuildWorldPose builds bones first .. first + count - 1; parents below 'first' must
// already hold their world matrices. The LOD form takes the local transforms of bones
// firstValid .. firstValid + validCount - 1 from the pose and of the others from the
// skeleton's rest pose, so that bones past the LOD bone count stand at rest. Counts that
// reach past the skeleton, the local pose or the world pose are cut to what all three hold.

#include "platform/anim/AnimTypes.h"

#include <vector>

class AnimLocalPose;
class AnimSkeleton;

class AnimWorldPose {
public:
    explicit AnimWorldPose(int boneCount);

    int GetBoneCount() const { return static_cast<int>(m_world.size()); }
    const AnimMat4& GetWorld4x4(int bone) const { return m_world[bone]; }
    const AnimMat4& GetComposite4x4(int bone) const { return m_composite[bone]; }
    AnimMat4* WorldMatrices() { return m_world.data(); }
    AnimMat4* CompositeMatrices() { return m_composite.data(); }

private:
    std::vector<AnimMat4> m_world;
    std::vector<AnimMat4> m_composite;
};

void AnimBuildWorldPose(const AnimSkeleton& skeleton, int first, int count, const AnimLocalPose& local,
                        const AnimMat4& offset, AnimWorldPose& world);
void AnimBuildWorldPoseLOD(const AnimSkeleton& skeleton, int first, int count, int firstValid, int validCount,
                           const AnimLocalPose& local, const AnimMat4& offset, AnimWorldPose& world);
