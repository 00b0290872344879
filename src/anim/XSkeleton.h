#pragma once
// XSkeleton, the posed bones of one mesh object instance: each bone's world matrix (already in
// world space: the object's world matrix applied) and its composite (skinning) matrix. Made
// for a model's skeleton at its rest pose; UpdateWorldPose poses it from the model instance's
// animations under a world matrix. A skeleton without a model has no bones. Game thread only.

#include "core/TArray.h"
#include "core/XMatrix.h"

class AnimModelInstance;
class AnimSkeleton;

class XSkeleton {
public:
    XSkeleton() = default;
    // The model's bones at rest under the identity; null gives no bones. The skeleton must
    // outlive this object.
    explicit XSkeleton(const AnimSkeleton* skeleton);

    int GetBoneCount() const { return m_world.GetCount(); }
    // False when the index is outside the bones.
    bool GetBoneWorldMatrix(int bone, Mat4& out) const;
    bool GetCompositeMatrix(int bone, Mat4* matrices, int slot) const;
    // Exact name, then without regard to case; -1 when no bone has it.
    int FindBone(const char* name) const;

    // Samples the instance's animations (the rest pose without any) and builds every bone's
    // world matrix under 'world'.
    void UpdateWorldPose(const AnimModelInstance* instance, const Mat4& world);
    // Puts one bone somewhere directly (tools and tests); false outside the bones.
    bool SetBoneWorldMatrix(int bone, const Mat4& world);

private:
    const AnimSkeleton* m_skeleton = nullptr;
    TArray<Mat4> m_world;
    TArray<Mat4> m_composite;
};
