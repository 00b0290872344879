/*
 * Fills and edits per-bone blend weights. The chain methods follow the skeleton's parent links and
 * stay within the bones that mask and skeleton share; the other methods touch only the weights.
 */
#include "platform/anim/AnimTrackMask.h"

#include "platform/anim/AnimSkeleton.h"

#include <algorithm>

// A negative count gives an empty mask, and sampling treats bones past a mask as weight 1.
AnimTrackMask::AnimTrackMask(float weight, int boneCount) : m_weights(static_cast<size_t>(std::max(boneCount, 0)), weight)
{
}

void AnimTrackMask::SetChainUpwards(const AnimSkeleton& skeleton, int bone, float weight)
{
    const int n = std::min(GetBoneCount(), skeleton.GetBoneCount());
    // Parents precede their bones, so the walk ends.
    for (int b = bone; b >= 0 && b < n; b = skeleton.GetParent(b))
        m_weights[b] = weight;
}

void AnimTrackMask::SetChainDownwards(const AnimSkeleton& skeleton, int bone, float weight)
{
    const int n = std::min(GetBoneCount(), skeleton.GetBoneCount());
    if (bone < 0 || bone >= n)
        return;
    // Descendants come after their ancestors: one pass marks each bone whose parent is marked.
    std::vector<char> inChain(static_cast<size_t>(n), 0);
    inChain[bone] = 1;
    m_weights[bone] = weight;
    // With parents -1, 0, 1, 0 and bone 1 chosen, bone 2 is marked through 1, while bone 3 has the
    // unmarked parent 0 and keeps its weight.
    for (int b = bone + 1; b < n; ++b) {
        const int parent = skeleton.GetParent(b);
        if (parent >= 0 && inChain[parent]) {
            inChain[b] = 1;
            m_weights[b] = weight;
        }
    }
}

void AnimTrackMask::Invert()
{
    for (float& w : m_weights)
        w = 1.0f - w;
}

void AnimTrackMask::CopyFrom(const AnimTrackMask& other)
{
    const size_t n = std::min(m_weights.size(), other.m_weights.size());
    std::copy_n(other.m_weights.begin(), n, m_weights.begin());
}
