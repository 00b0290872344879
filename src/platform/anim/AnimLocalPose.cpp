/*
 * Keeps the bones of a pose in parallel arrays and moves single transforms in and out of them.
 * Bone b starts at 3b in the positions, 4b in the orientations and 9b in the scale-shears, so bone
 * 2 starts at 6, 8 and 18. The bone count is the length of the flags array, so whatever adds bones
 * must grow all five arrays together.
 */
#include "platform/anim/AnimLocalPose.h"

#include <algorithm>
#include <cassert>
#include <cstring>

AnimLocalPose::AnimLocalPose(int boneCount)
{
    // A negative count gives an empty pose.
    const size_t n = static_cast<size_t>(std::max(boneCount, 0));
    m_position.assign(n * 3, 0.0f);
    m_orientation.assign(n * 4, 0.0f);
    m_scaleShear.assign(n * 9, 0.0f);
    m_flags.assign(n, 0);
    m_weight.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        // Identity is w = 1 and ones on the diagonal of the 3 by 3 scale-shear, at 0, 4 and 8.
        m_orientation[i * 4 + 3] = 1;
        m_scaleShear[i * 9 + 0] = m_scaleShear[i * 9 + 4] = m_scaleShear[i * 9 + 8] = 1;
    }
}

// The view points into the arrays, so an Append, which may reallocate them, ends its use.
AnimTransformRef AnimLocalPose::GetTransform(int bone)
{
    assert(bone >= 0 && bone < GetBoneCount());
    const size_t b = static_cast<size_t>(bone);
    return {m_flags[b], &m_position[b * 3], &m_orientation[b * 4], &m_scaleShear[b * 9]};
}

AnimTransform AnimLocalPose::CopyTransform(int bone) const
{
    assert(bone >= 0 && bone < GetBoneCount());
    const size_t b = static_cast<size_t>(bone);
    AnimTransform t;
    t.flags = m_flags[b];
    std::memcpy(t.position, &m_position[b * 3], sizeof t.position);
    std::memcpy(t.orientation, &m_orientation[b * 4], sizeof t.orientation);
    std::memcpy(t.scaleShear, &m_scaleShear[b * 9], sizeof t.scaleShear);
    return t;
}

void AnimLocalPose::SetTransform(int bone, const AnimTransform& t)
{
    assert(bone >= 0 && bone < GetBoneCount());
    const size_t b = static_cast<size_t>(bone);
    m_flags[b] = t.flags;
    std::memcpy(&m_position[b * 3], t.position, sizeof t.position);
    std::memcpy(&m_orientation[b * 4], t.orientation, sizeof t.orientation);
    std::memcpy(&m_scaleShear[b * 9], t.scaleShear, sizeof t.scaleShear);
}

void AnimLocalPose::CopyFrom(const AnimLocalPose& other)
{
    // Bones past the shorter pose keep their values; the blending weights are not copied.
    const size_t n = static_cast<size_t>(std::min(GetBoneCount(), other.GetBoneCount()));
    std::copy_n(other.m_position.begin(), n * 3, m_position.begin());
    std::copy_n(other.m_orientation.begin(), n * 4, m_orientation.begin());
    std::copy_n(other.m_scaleShear.begin(), n * 9, m_scaleShear.begin());
    std::copy_n(other.m_flags.begin(), n, m_flags.begin());
}

void AnimLocalPose::Append(const AnimTransform& t)
{
    m_flags.push_back(t.flags);
    m_position.insert(m_position.end(), t.position, t.position + 3);
    m_orientation.insert(m_orientation.end(), t.orientation, t.orientation + 4);
    m_scaleShear.insert(m_scaleShear.end(), &t.scaleShear[0][0], &t.scaleShear[0][0] + 9);
    m_weight.push_back(0.0f);
}
