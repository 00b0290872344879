#pragma once
// AnimTrackMask: one weight per bone (usually 0 or 1) that scales how much a control moves
// that bone when the controls of an instance are blended. A control keeps a pointer to the
// mask it was made with; the mask's maker frees it, after the control.

#include <vector>

class AnimSkeleton;

class AnimTrackMask {
public:
    AnimTrackMask(float weight, int boneCount);

    int GetBoneCount() const { return static_cast<int>(m_weights.size()); }
    float GetBoneWeight(int bone) const { return m_weights[bone]; }
    void SetBoneWeight(int bone, float weight) { m_weights[bone] = weight; }
    const float* Weights() const { return m_weights.data(); }

    // The bone and every ancestor up to its root.
    void SetChainUpwards(const AnimSkeleton& skeleton, int bone, float weight);
    // The bone and every descendant.
    void SetChainDownwards(const AnimSkeleton& skeleton, int bone, float weight);
    // Every weight w becomes 1 - w.
    void Invert();
    // Takes the other mask's weights for the bones both hold.
    void CopyFrom(const AnimTrackMask& other);

private:
    std::vector<float> m_weights;
};
