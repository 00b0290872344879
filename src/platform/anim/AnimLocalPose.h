#pragma once
// AnimLocalPose: one local transform per bone, kept as parallel arrays (positions 3 floats a
// bone, orientations 4, scale-shears 9 row by row, and the flags), so that sampling and
// blending run down plain float arrays. A fresh pose holds identity transforms with no flags.
// GetTransform answers a view whose fields write straight into the arrays. The flags say
// which parts differ from the identity; poses are built from the values whatever the flags say. Not synchronised;
// bone indices are checked only by assertion in the views and by the callers elsewhere.

#include "platform/anim/AnimTypes.h"

#include <cstdint>
#include <vector>

// A writable view of one bone's transform inside a pose.
struct AnimTransformRef {
    uint32_t& flags;
    float* position;      // 3
    float* orientation;   // 4: x, y, z, w
    float* scaleShear;    // 9: row by row
};

class AnimLocalPose {
public:
    explicit AnimLocalPose(int boneCount);

    int GetBoneCount() const { return static_cast<int>(m_flags.size()); }

    // one bone
    AnimTransformRef GetTransform(int bone);
    AnimTransform CopyTransform(int bone) const;
    void SetTransform(int bone, const AnimTransform& transform);

    // Copies the bones both poses hold.
    void CopyFrom(const AnimLocalPose& other);
    // Adds a bone at the end.
    void Append(const AnimTransform& transform);

    // the arrays, for the sampling and pose loops
    float* Positions() { return m_position.data(); }
    float* Orientations() { return m_orientation.data(); }
    float* ScaleShears() { return m_scaleShear.data(); }
    uint32_t* Flags() { return m_flags.data(); }
    const float* Positions() const { return m_position.data(); }
    const float* Orientations() const { return m_orientation.data(); }
    const float* ScaleShears() const { return m_scaleShear.data(); }
    const uint32_t* Flags() const { return m_flags.data(); }
    // Per-bone total weight, scratch space of the blending pass.
    float* Weights() { return m_weight.data(); }

private:
    std::vector<float> m_position;
    std::vector<float> m_orientation;
    std::vector<float> m_scaleShear;
    std::vector<uint32_t> m_flags;
    std::vector<float> m_weight;
};
