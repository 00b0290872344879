#pragma once
// XSkeleton, the pose state of one animated mesh object: the local pose its animation controls
// are sampled into, the world pose built from it for drawing, bone queries and collidables,
// the track masks that restrict an animation to part of the body, the table of 14 named bones,
// and what gameplay lays over the animation (head, twist and upper-body rotations, a twist
// offset, per-bone scales).
//
// Two-pose mode (on once a bone scale is added): sampling also copies the local pose into a
// second local pose, which the bone scales and the gameplay rotations modify, and the world
// pose is built from that one. Outside it the rotations modify the local pose itself. Either
// way they act on the sampled pose, so callers redo them after every sampling.
//
// Track masks: the slot table holds the masks ResetTrackMasks makes (slots 0 and 1); the
// skeleton owns them and frees them with itself. MakeBoneMask and MakeTwoBoneMask hand a new
// mask to the caller, who frees it (FreeTrackMask) after every control that uses it.
//
// Bone indices and named-bone entries from callers are checked: outside the skeleton (or the
// 14 entries) a query answers -1, the zero vector or false, and a change does nothing.
//
// The mesh object owns its skeleton; the owner (the placed object) is attached later and must
// outlive the attachment. Game thread only.

#include "anim/XNamedBones.h"
#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XMatrix.h"
#include "core/XQuaternion.h"
#include "core/XVector.h"

class AnimLocalPose;
class AnimModelInstance;
class AnimSkeleton;
class AnimTrackMask;
class AnimWorldPose;
class XAnimMesh;
class XAnimOwner;

class XSkeleton {
public:
    // The stored gameplay rotations.
    enum StoredRotation : int { kTwistFP, kTwist3P, kHead, kUpperControlFP, kUpperControl3P, kStoredRotations };

    struct BoneScale {
        int32_t bone;
        float factor;
        bool includeDescendants;
        bool operator==(const BoneScale&) const = default;
    };

    // No bones.
    XSkeleton();
    // The skeleton of the mesh object's model instance (none without one), at rest.
    explicit XSkeleton(XAnimMesh* mesh);
    // A bare skeleton at rest under the identity, without a mesh object (tools and tests); the
    // skeleton must outlive this object.
    explicit XSkeleton(const AnimSkeleton* skeleton);
    ~XSkeleton();
    XSkeleton(const XSkeleton&) = delete;
    XSkeleton& operator=(const XSkeleton&) = delete;

    // lifetime
    // A skeleton for another mesh object with this one's flags, stored rotations and offset.
    XSkeleton* Clone(XAnimMesh* mesh) const;
    void AttachOwner(XAnimOwner* owner);
    XAnimOwner* GetOwner() const { return m_owner; }
    XAnimMesh* GetMesh() const { return m_mesh; }
    // Frees the poses and masks and forgets mesh object and owner.
    void Release();
    void ResetStoredRotations();
    const Quaternion& GetStoredRotation(int which) const { return m_stored[which]; }
    // Records a gameplay rotation without laying it over the pose (a pose not sampled again
    // still carries the last one); 'which' outside the stored rotations does nothing.
    void StoreRotation(int which, const Quaternion& rotation)
    {
        if (which >= 0 && which < kStoredRotations)
            m_stored[which] = rotation;
    }

    // bones
    int GetBoneCount() const;
    const AnimSkeleton* GetAnimSkeleton() const { return m_skeleton; }
    // Exact name, then the name without regard to case; -1 when absent.
    int FindBone(const char* name) const;
    int GetParentBone(int bone) const;
    // Whether 'ancestor' lies on the chain from the bone's parent to the root.
    bool IsAncestor(int bone, int ancestor) const;
    bool IsHelperBone(int bone) const;
    static bool IsHelperBoneName(const char* name);
    bool GetBoneWorldMatrix(int bone, Mat4& out) const;
    Vec3 GetBonePosition(int bone) const;
    bool GetCompositeMatrix(int bone, Mat4* matrices, int slot) const;
    // Puts one bone's world matrix directly (tools and tests).
    bool SetBoneWorldMatrix(int bone, const Mat4& world);

    // named bones
    int GetNamedBone(int entry) const { return XNamedBones::IsEntry(entry) ? m_namedBones[entry] : -1; }
    Vec3 GetNamedBonePosition(int entry) const { return GetBonePosition(GetNamedBone(entry)); }
    bool GetNamedBoneWorldMatrix(int entry, Mat4& out) const { return GetBoneWorldMatrix(GetNamedBone(entry), out); }
    Vec3 GetHeadPosition() const { return GetNamedBonePosition(XNamedBones::kHead3P); }
    Vec3 GetHeadFPPosition() const { return GetNamedBonePosition(XNamedBones::kHeadFP); }
    Vec3 GetUpperControlPosition() const { return GetNamedBonePosition(XNamedBones::kUpperControl3P); }
    bool HasHeadBoneFP() const { return GetNamedBone(XNamedBones::kHeadFP) >= 0; }
    // The lower of the two feet (the left when level), the one foot there is, or the owner's
    // position.
    Vec3 GetLowerFootPosition() const;

    // poses
    // The scene's current field of view: the allowed LOD error every skeleton samples with.
    static void SetLODView(float fieldOfView);
    void SampleAnimations();
    // The world pose under the owner's pose matrix; then, when animating (or forced), root
    // motion moves the owner's world matrix.
    void UpdateWorldPose(bool forceModelMatrix, bool buildWorldPose);
    // The world pose again from the edit pose, without root motion: after the gameplay
    // rotations of a frame whose sampling has already been posed.
    void RebuildWorldPose();
    // Samples the instance (the rest pose without one) and builds the world pose under 'world';
    // for a skeleton without a mesh object.
    void UpdateWorldPose(const AnimModelInstance* instance, const Mat4& world);
    float GetAllowedLODError() const { return m_allowedLODError; }
    int GetLODBoneCount() const { return m_lodBoneCount; }
    bool IsTwoPoseMode() const { return m_twoPose; }
    bool IsAnimated() const { return m_animated; }
    void SetUpdateModelMatrix(bool update) { m_updateModelMatrix = update; }
    bool GetUpdateModelMatrix() const { return m_updateModelMatrix; }
    // The pose the gameplay rotations and bone scales act on.
    AnimLocalPose* GetEditPose() const;
    AnimLocalPose* GetLocalPose() const { return m_local.Get(); }
    AnimWorldPose* GetWorldPose() const { return m_world.Get(); }

    // gameplay rotations and offsets
    void SetHeadRotation(const Quaternion& rotation);
    void SetTwistRotation(const Quaternion& rotation, bool firstPerson);
    void SetTwistOffset(float x);
    float GetTwistOffset() const { return m_twistOffset; }
    void SetUpperControlRotation(const Quaternion& rotation, bool firstPerson);
    void RotateBone(int bone, const Quaternion& rotation);
    void AddBoneScale(int bone, float factor, bool includeDescendants);
    void ClearBoneScales() { m_boneScales.RemoveAll(); }
    const TArray<BoneScale>& GetBoneScales() const { return m_boneScales; }

    // track masks
    AnimTrackMask* MakeBoneMask(const char* boneName, bool upward, AnimTrackMask* mask, float baseWeight,
                                float chainWeight) const;
    AnimTrackMask* MakeTwoBoneMask(const char* nameA, const char* nameB, bool upward, AnimTrackMask* mask,
                                   float baseWeight, float weight) const;
    static void FreeTrackMask(AnimTrackMask* mask);
    void ResetTrackMasks();
    // Rebuilds slot 'slot' as mask kind 0-4; false for a slot or kind that is not there.
    bool BuildTrackMask(int slot, int kind);
    AnimTrackMask* GetTrackMask(int slot) const;
    int GetTrackMaskCount() const { return m_trackMasks.GetCount(); }

private:
    void Init();
    void FreePoses();
    void BuildWorldPose();
    void FreeTrackMasks();
    bool UsesLOD() const;
    void ApplyBoneScales();
    bool ValidBone(int bone) const { return bone >= 0 && bone < GetBoneCount(); }
    // Orientation of 'bone' in the edit pose = rotation x current.
    void PreRotate(int bone, const Quaternion& rotation);
    int NamedBoneExact(int entry) const;

    float m_allowedLODError = 0.0f;
    int m_lodBoneCount = 0;
    const AnimSkeleton* m_skeleton = nullptr;
    TAutoPtr<AnimLocalPose> m_local;
    TAutoPtr<AnimLocalPose> m_local2;
    TAutoPtr<AnimWorldPose> m_world;
    TAutoPtr<AnimWorldPose> m_world2;
    TArray<AnimTrackMask*> m_trackMasks;   // owned
    XAnimMesh* m_mesh = nullptr;
    XAnimOwner* m_owner = nullptr;
    bool m_twoPose = false;
    bool m_updateModelMatrix = true;
    bool m_animated = false;
    TArray<BoneScale> m_boneScales;
    int32_t m_namedBones[XNamedBones::kCount];
    float m_twistOffset = 0.0f;
    Quaternion m_stored[kStoredRotations];
};
