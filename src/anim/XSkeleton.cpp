/*
 * Holds the local and world poses of one skeleton, applies gameplay rotations and scales to them,
 * and builds weight masks over bone chains. In a frame SampleAnimations must come first, then the
 * rotation setters, then UpdateWorldPose, because a new sample overwrites earlier edits and the
 * world matrices are built from the edited pose. In two-pose mode m_local keeps the plain sample,
 * m_local2 takes the edits, and m_world2 holds the world matrices from before those edits. The
 * poses exist only once Init has found a skeleton.
 */
#include "anim/XSkeleton.h"

#include "anim/XAnimMesh.h"
#include "anim/XAnimOwner.h"
#include "anim/XAnimWorld.h"
#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimModelInstance.h"
#include "platform/anim/AnimSkeleton.h"
#include "platform/anim/AnimTrackMask.h"
#include "platform/anim/AnimWorldPose.h"

#include <cstring>
#include <strings.h>

// ToAnim and FromAnim copy raw bytes and depend on this.
static_assert(sizeof(Mat4) == sizeof(AnimMat4), "both matrices are sixteen floats, row by row");

namespace {

AnimMat4 ToAnim(const Mat4& m)
{
    AnimMat4 out;
    std::memcpy(out.m, m.m, sizeof out.m);
    return out;
}

Mat4 FromAnim(const AnimMat4& m)
{
    Mat4 out;
    std::memcpy(out.m, m.m, sizeof out.m);
    return out;
}

} // namespace

XSkeleton::XSkeleton()
{
    // 0 would name the first bone, so -1 stands for none, also when Init stops early for want of a
    // skeleton.
    for (int32_t& bone : m_namedBones)
        bone = -1;
}

XSkeleton::XSkeleton(XAnimMesh* mesh) : XSkeleton()
{
    m_mesh = mesh;
    Init();
}

// The skeleton is borrowed and not deleted here. With no mesh there is no instance to sample, so
// SampleAnimations does nothing and a pose comes through the UpdateWorldPose overload that takes
// an instance.
XSkeleton::XSkeleton(const AnimSkeleton* skeleton) : XSkeleton()
{
    m_skeleton = skeleton;
    Init();
}

XSkeleton::~XSkeleton()
{
    Release();
}

void XSkeleton::Init()
{
    // The poses are sized by bone count, so the old ones go before the skeleton may change; if
    // none is found, no pose of the wrong size is left behind.
    FreePoses();
    if (m_mesh) {
        const AnimModelInstance* instance = m_mesh->GetAnimInstance();
        m_skeleton = instance ? &instance->GetSourceSkeleton() : nullptr;
    }
    if (!m_skeleton)
        return;
    const int count = m_skeleton->GetBoneCount();
    m_local.Reset(new AnimLocalPose(count));
    m_local2.Reset(new AnimLocalPose(count));
    m_world.Reset(new AnimWorldPose(count));
    m_world2.Reset(new AnimWorldPose(count));
    m_local->CopyFrom(m_skeleton->GetRestPose());
    m_local2->CopyFrom(m_skeleton->GetRestPose());
    m_lodBoneCount = count;
    // Gives the bones usable matrices before the first sample.
    AnimBuildWorldPose(*m_skeleton, 0, count, *m_local, AnimMat4(), *m_world);
    for (int entry = 0; entry < XNamedBones::kCount; ++entry) {
        const char* name = m_mesh ? m_mesh->GetNamedBoneName(entry) : XNamedBones::DefaultName(entry);
        int bone = -1;
        // This takes the lower-case lookup, while BuildTrackMask resolves the same entries through
        // NamedBoneExact.
        m_namedBones[entry] = name && m_skeleton->FindBoneByNameLowercase(name, bone) ? bone : -1;
    }
}

// Settings, stored rotations and the twist offset carry over; the owner, track masks and bone
// scales do not. The clone takes its skeleton from the given mesh and starts in the rest pose, and
// the caller owns it.
XSkeleton* XSkeleton::Clone(XAnimMesh* mesh) const
{
    XSkeleton* clone = new XSkeleton();
    clone->m_twoPose = m_twoPose;
    clone->m_updateModelMatrix = m_updateModelMatrix;
    clone->m_animated = m_animated;
    for (int i = 0; i < kStoredRotations; ++i)
        clone->m_stored[i] = m_stored[i];
    clone->m_twistOffset = m_twistOffset;
    // Must be set before Init, which reads the skeleton and the bone names through it.
    clone->m_mesh = mesh;
    clone->Init();
    return clone;
}

void XSkeleton::AttachOwner(XAnimOwner* owner)
{
    m_owner = owner;
    // Both members must be set before sampling, which returns at once without an owner or
    // animations.
    m_animated = m_mesh && m_mesh->GetAnimationCount() > 0;
    SampleAnimations();
}

void XSkeleton::FreePoses()
{
    m_local.Reset();
    m_local2.Reset();
    m_world.Reset();
    m_world2.Reset();
}

void XSkeleton::FreeTrackMasks()
{
    for (AnimTrackMask* mask : m_trackMasks)
        delete mask;
    m_trackMasks.RemoveAll();
}

void XSkeleton::Release()
{
    FreePoses();
    FreeTrackMasks();
    m_boneScales.RemoveAll();
    m_mesh = nullptr;
    m_owner = nullptr;
}

void XSkeleton::ResetStoredRotations()
{
    for (Quaternion& rotation : m_stored)
        rotation = Quaternion();
}

int XSkeleton::GetBoneCount() const
{
    // The world pose is part of the test because Release frees the poses but leaves m_skeleton
    // set; afterwards the count reads 0.
    return m_skeleton && m_world ? m_skeleton->GetBoneCount() : 0;
}

int XSkeleton::FindBone(const char* name) const
{
    int bone = -1;
    if (!m_skeleton || !name)
        return -1;
    // The exact name wins; the lower-case lookup is only the fallback.
    if (m_skeleton->FindBoneByName(name, bone) || m_skeleton->FindBoneByNameLowercase(name, bone))
        return bone;
    return -1;
}

int XSkeleton::GetParentBone(int bone) const
{
    return ValidBone(bone) ? m_skeleton->GetParent(bone) : -1;
}

bool XSkeleton::IsAncestor(int bone, int ancestor) const
{
    if (!ValidBone(bone) || !ValidBone(ancestor))
        return false;
    // The walk starts at the parent, so a bone is not its own ancestor, and it ends when a root
    // reports a negative parent.
    for (int walk = m_skeleton->GetParent(bone); walk >= 0; walk = m_skeleton->GetParent(walk)) {
        if (walk == ancestor)
            return true;
    }
    return false;
}

bool XSkeleton::IsHelperBoneName(const char* name)
{
    if (!name)
        return false;
    // These four must match in full and in case, while the prefix below ignores case:
    // "Collision_Box" is a helper, "Front" is not.
    for (const char* plain : {"side", "front", "top", "persp"}) {
        if (std::strcmp(name, plain) == 0)
            return true;
    }
    return strncasecmp(name, "collision_", 10) == 0;
}

bool XSkeleton::IsHelperBone(int bone) const
{
    return ValidBone(bone) && IsHelperBoneName(m_skeleton->GetBoneName(bone).c_str());
}

bool XSkeleton::GetBoneWorldMatrix(int bone, Mat4& out) const
{
    if (!ValidBone(bone))
        return false;
    out = FromAnim(m_world->GetWorld4x4(bone));
    return true;
}

Vec3 XSkeleton::GetBonePosition(int bone) const
{
    Mat4 world;
    return GetBoneWorldMatrix(bone, world) ? world.GetTranslation() : Vec3{};
}

bool XSkeleton::GetCompositeMatrix(int bone, Mat4* matrices, int slot) const
{
    if (!ValidBone(bone) || !matrices || slot < 0)
        return false;
    // The slot is independent of the bone, so a caller can pack chosen bones together. The array
    // must have more than 'slot' entries, as its size is not known here.
    matrices[slot] = FromAnim(m_world->GetComposite4x4(bone));
    return true;
}

bool XSkeleton::SetBoneWorldMatrix(int bone, const Mat4& world)
{
    if (!ValidBone(bone))
        return false;
    // Only this matrix changes: child bones do not follow, and the next build of m_world replaces
    // it.
    m_world->WorldMatrices()[bone] = ToAnim(world);
    return true;
}

Vec3 XSkeleton::GetLowerFootPosition() const
{
    const int left = GetNamedBone(XNamedBones::kFootLeft);
    const int right = GetNamedBone(XNamedBones::kFootRight);
    if (left >= 0 && right >= 0) {
        const Vec3 a = GetBonePosition(left);
        const Vec3 b = GetBonePosition(right);
        // Height is world z, and equal heights give the left foot.
        return b.z < a.z ? b : a;
    }
    if (left >= 0)
        return GetBonePosition(left);
    if (right >= 0)
        return GetBonePosition(right);
    return m_owner ? m_owner->GetAnimWorldMatrix().GetTranslation() : Vec3{};
}

// poses

void XSkeleton::SetLODView(float fieldOfView)
{
    XAnimWorld& world = XAnimWorld::Get();
    world.fieldOfView = fieldOfView;
    // This is the error for a distance of 1; SampleAnimations multiplies it by the owner's camera
    // distance.
    world.globalAllowedError = AnimFindAllowedLODError(world.lodPixelError, kAnimLODScreenPixels, fieldOfView, 1.0f);
}

bool XSkeleton::UsesLOD() const
{
    return XAnimWorld::Get().lodEnabled && m_owner && m_owner->IsAnimLODKind() && m_owner->AllowsAnimLOD();
}

void XSkeleton::SampleAnimations()
{
    AnimModelInstance* instance = m_mesh ? m_mesh->GetAnimInstance() : nullptr;
    if (!m_animated || !instance || !m_owner || !m_local)
        return;
    const int count = GetBoneCount();
    if (UsesLOD()) {
        const XAnimWorld& world = XAnimWorld::Get();
        const float pixelOverride = m_owner->GetAnimLODPixelErrorOverride();
        // A positive override replaces the scene's pixel error for this owner; zero or less means
        // no override.
        const float error = pixelOverride > 0.0f
                                ? AnimFindAllowedLODError(pixelOverride, kAnimLODScreenPixels, world.fieldOfView, 1.0f)
                                : world.globalAllowedError;
        // The allowed error grows with distance: 0.01 per unit at a distance of 20 allows 0.2, and
        // the bone count for the sample follows from that.
        m_allowedLODError = m_owner->GetAnimCameraDistance() * error;
        m_lodBoneCount = m_skeleton->GetBoneCountForLOD(m_allowedLODError);
        instance->SampleModelAnimationsLOD(0, m_lodBoneCount, *m_local, m_allowedLODError);
    } else {
        m_allowedLODError = 0.0f;
        m_lodBoneCount = count;
        instance->SampleModelAnimations(0, count, *m_local);
    }
    if (m_twoPose) {
        m_local2->CopyFrom(*m_local);
        // Built before any scale or rotation, so that SetUpperControlRotation can read this
        // frame's unedited world matrices.
        AnimBuildWorldPose(*m_skeleton, 0, count, *m_local2, ToAnim(m_owner->GetAnimPoseMatrix()), *m_world2);
    }
    // Each sample overwrites the edit pose, so the scales have to be put back every time, after
    // the copy above.
    ApplyBoneScales();
}

void XSkeleton::ApplyBoneScales()
{
    if (!m_twoPose)
        return;
    for (const BoneScale& scale : m_boneScales) {
        // Starting at the scaled bone counts on children having higher indices than their parents.
        for (int bone = scale.bone; bone < GetBoneCount(); ++bone) {
            if (bone != scale.bone && !(scale.includeDescendants && IsAncestor(bone, scale.bone)))
                continue;
            AnimTransformRef transform = m_local2->GetTransform(bone);
            // Elements 0 and 4 are the first two diagonal entries of the 3x3 matrix; element 8
            // stays, so the third axis keeps its size. Factors multiply: entries of 2 and 1.5 on
            // one bone give 3.
            transform.scaleShear[0] *= scale.factor;
            transform.scaleShear[4] *= scale.factor;
            // The flag marks the scale part as present; a transform without it counts as unscaled.
            transform.flags |= ANIM_HAS_SCALE_SHEAR;
        }
    }
}

void XSkeleton::UpdateWorldPose(bool forceModelMatrix, bool buildWorldPose)
{
    AnimModelInstance* instance = m_mesh ? m_mesh->GetAnimInstance() : nullptr;
    if (!m_animated || !m_owner || !m_skeleton || !m_local || !instance)
        return;
    // Built with the pose matrix from before the motion; the owner matrix set below does not reach
    // the matrices built here.
    if (buildWorldPose)
        BuildWorldPose();
    if (forceModelMatrix || (m_updateModelMatrix && m_mesh->IsAnimating() && m_owner->IsAnimMoveable())) {
        // Root motion runs along the posed model (a turned model walks where its legs point),
        // but the turn itself never reaches the owner's matrix: world x pose^-1 x moved keeps
        // the owner's facing and takes the motion's translation and its own turn.
        const Mat4 world = m_owner->GetAnimWorldMatrix();
        const Mat4 pose = m_owner->GetAnimPoseMatrix();
        AnimMat4 moved;
        instance->UpdateModelMatrix(XAnimWorld::WorldStep(), ToAnim(pose), moved);
        Mat4 result = FromAnim(moved);
        Mat4 poseInverse;
        // When both matrices are equal the product reduces to the moved matrix, so the inverse is
        // not needed.
        if (!(pose == world) && Mat4::Inverse(poseInverse, pose))
            result = world * poseInverse * result;
        m_owner->SetAnimWorldMatrix(result);
    }
}

// Brings late pose edits into the world matrices without advancing root motion, which a second
// UpdateWorldPose could apply twice in a frame.
void XSkeleton::RebuildWorldPose()
{
    AnimModelInstance* instance = m_mesh ? m_mesh->GetAnimInstance() : nullptr;
    if (!m_animated || !m_owner || !m_skeleton || !m_local || !instance)
        return;
    BuildWorldPose();
}

void XSkeleton::BuildWorldPose()
{
    const Mat4 pose = m_owner->GetAnimPoseMatrix();
    const AnimLocalPose& local = *GetEditPose();
    const int count = GetBoneCount();
    // m_lodBoneCount comes from the last sample, so sampling has to come first: the LOD build must
    // be told how many local transforms that sample filled.
    if (UsesLOD())
        AnimBuildWorldPoseLOD(*m_skeleton, 0, count, 0, m_lodBoneCount, local, ToAnim(pose), *m_world);
    else
        AnimBuildWorldPose(*m_skeleton, 0, count, local, ToAnim(pose), *m_world);
}

// Needs no owner and no mesh, and takes full detail whatever the LOD switch says. It reads m_local
// directly, so edits held in m_local2 in two-pose mode do not show in the result.
void XSkeleton::UpdateWorldPose(const AnimModelInstance* instance, const Mat4& world)
{
    if (!m_skeleton || !m_local)
        return;
    const int count = GetBoneCount();
    if (instance)
        instance->SampleModelAnimations(0, count, *m_local);
    else
        m_local->CopyFrom(m_skeleton->GetRestPose());
    AnimBuildWorldPose(*m_skeleton, 0, count, *m_local, ToAnim(world), *m_world);
}

AnimLocalPose* XSkeleton::GetEditPose() const
{
    // Edits go to the second pose when there is one, which leaves the plain sample in m_local
    // untouched.
    return m_twoPose ? m_local2.Get() : m_local.Get();
}

// gameplay rotations and offsets

void XSkeleton::PreRotate(int bone, const Quaternion& rotation)
{
    if (!ValidBone(bone))
        return;
    AnimTransformRef transform = GetEditPose()->GetTransform(bone);
    const Quaternion current{transform.orientation[0], transform.orientation[1], transform.orientation[2],
                             transform.orientation[3]};
    Quaternion result;
    // Quaternion products depend on order, so the new rotation must stay the left operand. The
    // result is written back, so two calls between samples turn the bone twice.
    QuaternionMultiply(result, rotation, current);
    transform.orientation[0] = result.x;
    transform.orientation[1] = result.y;
    transform.orientation[2] = result.z;
    transform.orientation[3] = result.w;
    transform.flags |= ANIM_HAS_ORIENTATION;
}

void XSkeleton::SetHeadRotation(const Quaternion& rotation)
{
    // Kept even if the model lacks the bone. SampleAnimations does not apply the stored value
    // again, so the call has to be repeated after each sample to hold the head turned.
    m_stored[kHead] = rotation;
    PreRotate(GetNamedBone(XNamedBones::kHead3P), rotation);
}

void XSkeleton::SetTwistRotation(const Quaternion& rotation, bool firstPerson)
{
    m_stored[firstPerson ? kTwistFP : kTwist3P] = rotation;
    PreRotate(GetNamedBone(firstPerson ? XNamedBones::kTwistFP : XNamedBones::kTwist3P), rotation);
}

void XSkeleton::SetTwistOffset(float x)
{
    m_twistOffset = x;
    const int bone = GetNamedBone(XNamedBones::kTwist3P);
    if (!ValidBone(bone))
        return;
    AnimTransformRef transform = GetEditPose()->GetTransform(bone);
    // Subtracts from the sampled position and adds up between samples: with x = 3, a bone at 10
    // goes to 7, and a second call takes it to 4.
    transform.position[0] -= x;
    transform.flags |= ANIM_HAS_POSITION;
}

void XSkeleton::SetUpperControlRotation(const Quaternion& rotation, bool firstPerson)
{
    if (firstPerson) {
        m_stored[kUpperControlFP] = rotation;
        PreRotate(GetNamedBone(XNamedBones::kUpperControlFP), rotation);
        return;
    }
    m_stored[kUpperControl3P] = rotation;
    const int upper = GetNamedBone(XNamedBones::kUpperControl3P);
    const int twist = GetNamedBone(XNamedBones::kTwistFP);
    if (!ValidBone(upper) || !ValidBone(twist))
        return;
    // In two-pose mode this is the unedited pose of the current sample; with one pose it is
    // whatever world pose was built last.
    const AnimWorldPose& pose = m_twoPose ? *m_world2 : *m_world;
    const Mat4 upperWorld = FromAnim(pose.GetWorld4x4(upper));
    const Mat4 twistWorld = FromAnim(pose.GetWorld4x4(twist));
    const int parent = m_skeleton->GetParent(upper);
    // A root bone has no parent, so the identity makes its local and world matrices the same.
    const Mat4 parentWorld = parent >= 0 ? FromAnim(pose.GetWorld4x4(parent)) : Mat4::Identity();
    Mat4 twistInverse, parentInverse;
    // Both inverses are tested before anything is written, so a matrix that cannot be inverted
    // leaves the bone as it was.
    if (!Mat4::Inverse(twistInverse, twistWorld) || !Mat4::Inverse(parentInverse, parentWorld))
        return;
    Mat4 r;
    r.MakeRotationQuaternion(rotation);
    // Read from left to right: the upper bone goes into the twist bone's space, is rotated there,
    // returns to the world and ends in its parent's space. With no rotation the twist matrices
    // cancel, leaving upperWorld * parentInverse, the bone's own local matrix.
    const Mat4 local = upperWorld * twistInverse * r * twistWorld * parentInverse;
    const Quaternion q = QuaternionNormalize(QuaternionRotationMatrix(local));
    // The orientation is replaced, not multiplied, because the product already contains the bone's
    // own turn; a repeated call therefore does not pile up. Position and scale stay as sampled.
    AnimTransformRef transform = GetEditPose()->GetTransform(upper);
    transform.orientation[0] = q.x;
    transform.orientation[1] = q.y;
    transform.orientation[2] = q.z;
    transform.orientation[3] = q.w;
    transform.flags |= ANIM_HAS_ORIENTATION;
}

void XSkeleton::RotateBone(int bone, const Quaternion& rotation)
{
    PreRotate(bone, rotation);
}

void XSkeleton::AddBoneScale(int bone, float factor, bool includeDescendants)
{
    if (!ValidBone(bone))
        return;
    // Scales are applied only to the second pose, so the first one switches that mode on. It shows
    // after the next SampleAnimations, which fills m_local2.
    m_twoPose = true;
    const BoneScale entry{bone, factor, includeDescendants};
    // An equal entry is not added again, or repeated calls would compound: 1.2 twice would scale
    // by 1.44.
    if (!m_boneScales.Find(entry))
        m_boneScales.Add(entry);
}

// track masks

AnimTrackMask* XSkeleton::MakeBoneMask(const char* boneName, bool upward, AnimTrackMask* mask, float baseWeight,
                                       float chainWeight) const
{
    const int count = m_skeleton ? m_skeleton->GetBoneCount() : 0;
    // Without a mask a new one is made, which the caller owns and can hand to FreeTrackMask; a
    // given mask is reset to the base weight and reused.
    if (!mask)
        mask = new AnimTrackMask(baseWeight, count);
    else
        for (int bone = 0; bone < mask->GetBoneCount(); ++bone)
            mask->SetBoneWeight(bone, baseWeight);
    const int bone = FindBone(boneName);
    // An unknown bone leaves the mask at its base weight throughout. The upper bound matters for a
    // given mask, which may cover fewer bones than this skeleton.
    if (bone >= 0 && bone < mask->GetBoneCount()) {
        if (upward)
            mask->SetChainUpwards(*m_skeleton, bone, chainWeight);
        else
            mask->SetChainDownwards(*m_skeleton, bone, chainWeight);
    }
    return mask;
}

AnimTrackMask* XSkeleton::MakeTwoBoneMask(const char* nameA, const char* nameB, bool upward, AnimTrackMask* mask,
                                          float baseWeight, float weight) const
{
    mask = MakeBoneMask(nameA, upward, mask, baseWeight, weight);
    const int bone = FindBone(nameB);
    // The second chain runs downwards in both cases. After an upward first chain it adds the
    // second bone's subtree; after a downward one it cuts that subtree out again. With base 0 and
    // weight 1, a downward chain from a spine and a head as second bone leaves the head's subtree
    // at 0.
    if (bone >= 0 && bone < mask->GetBoneCount())
        mask->SetChainDownwards(*m_skeleton, bone, upward ? weight : baseWeight);
    return mask;
}

void XSkeleton::FreeTrackMask(AnimTrackMask* mask)
{
    delete mask;
}

void XSkeleton::ResetTrackMasks()
{
    // Pointers obtained earlier from GetTrackMask end here.
    FreeTrackMasks();
    if (!m_skeleton)
        return;
    const char* root = m_mesh ? m_mesh->GetNamedBoneName(XNamedBones::kRootFP) : XNamedBones::DefaultName(0);
    // Both slots start with weight 1 from the root bone down and 0 elsewhere; the array owns them.
    for (int slot = 0; slot < 2; ++slot)
        m_trackMasks.Add(MakeBoneMask(root, false, nullptr, 0.0f, 1.0f));
}

AnimTrackMask* XSkeleton::GetTrackMask(int slot) const
{
    return slot >= 0 && slot < m_trackMasks.GetCount() ? m_trackMasks[slot] : nullptr;
}

int XSkeleton::NamedBoneExact(int entry) const
{
    const char* name = m_mesh ? m_mesh->GetNamedBoneName(entry) : XNamedBones::DefaultName(entry);
    int bone = -1;
    return m_skeleton && name && m_skeleton->FindBoneByName(name, bone) ? bone : -1;
}

bool XSkeleton::BuildTrackMask(int slot, int kind)
{
    AnimTrackMask* mask = GetTrackMask(slot);
    if (!mask || kind < 0 || kind > 4)
        return false;
    // The weights are rewritten in place, so pointers from GetTrackMask stay valid across a
    // rebuild.
    for (int bone = 0; bone < mask->GetBoneCount(); ++bone)
        mask->SetBoneWeight(bone, 0.0f);
    const auto chain = [&](int entry, bool upward, float weight) {
        const int bone = NamedBoneExact(entry);
        // A missing bone skips only its own chain; the build goes on and still returns true.
        if (bone < 0 || bone >= mask->GetBoneCount())
            return;
        if (upward)
            mask->SetChainUpwards(*m_skeleton, bone, weight);
        else
            mask->SetChainDownwards(*m_skeleton, bone, weight);
    };
    if (kind == 0) {
        chain(XNamedBones::kRootFP, false, 1.0f);
        return true;
    }
    // Upwards from the root, this weights only that bone and its ancestors, not the tree below it.
    chain(XNamedBones::kRootFP, true, 1.0f);
    chain(XNamedBones::kTwist3P, false, 1.0f);
    // Later chains overwrite earlier ones, so the cut must follow the twist chain, which would
    // otherwise fill it in again. Kind 1 keeps the twist bone's subtree without the part from the
    // upper control bone down; kind 3 cuts at the spine bone instead.
    chain(kind <= 2 ? XNamedBones::kUpperControl3P : XNamedBones::kSpine3P, false, 0.0f);
    // Kinds 2 and 4 are the complements of 1 and 3.
    if (kind == 2 || kind == 4)
        mask->Invert();
    return true;
}
