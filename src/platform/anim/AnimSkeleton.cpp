/*
 * Builds a skeleton in parallel arrays indexed by bone, then answers name and level-of-detail
 * lookups on it. ComputeInverseWorldRest covers the bones added so far, so it follows the AddBone
 * calls. AnimFindAllowedLODError yields the error that GetBoneCountForLOD takes.
 */
#include "platform/anim/AnimSkeleton.h"

#include "platform/anim/AnimMath.h"
#include "platform/anim/AnimWorldPose.h"

#include <cmath>
#include <strings.h>

bool AnimSkeleton::AddBone(const std::string& name, int parent, const AnimTransform& rest,
                           const AnimMat4& inverseWorldRest, float lodError)
{
    const int index = GetBoneCount();
    if (parent < -1 || parent >= index)
        return false;
    m_names.push_back(name);
    // emplace keeps an existing entry, so a repeated name still finds its first bone.
    m_boneByName.emplace(name, index);
    m_parents.push_back(parent);
    m_lodErrors.push_back(lodError);
    m_inverseWorld.push_back(inverseWorldRest);
    m_rest.Append(rest);
    return true;
}

bool AnimSkeleton::ComputeInverseWorldRest()
{
    AnimWorldPose world(GetBoneCount());
    AnimBuildWorldPose(*this, 0, GetBoneCount(), m_rest, AnimMat4(), world);
    bool all = true;
    // Inverse stands before && so that it runs for every bone, even after one has failed.
    for (int i = 0; i < GetBoneCount(); ++i)
        all = anim_math::Inverse(m_inverseWorld[i], world.GetWorld4x4(i)) && all;
    return all;
}

bool AnimSkeleton::FindBoneByName(const char* name, int& bone) const
{
    return name && FindBoneByName(std::string(name), bone);
}

bool AnimSkeleton::FindBoneByName(const std::string& name, int& bone) const
{
    const auto found = m_boneByName.find(name);
    if (found == m_boneByName.end())
        return false;
    bone = found->second;
    return true;
}

bool AnimSkeleton::FindBoneByNameLowercase(const char* name, int& bone) const
{
    for (int i = 0; name && i < GetBoneCount(); ++i) {
        if (strcasecmp(m_names[i].c_str(), name) == 0) {
            bone = i;
            return true;
        }
    }
    return false;
}

int AnimSkeleton::GetBoneCountForLOD(float allowedError) const
{
    const int n = GetBoneCount();
    if (!(allowedError > 0))
        return n;
    // Errors 5, 2 and 0.5 with 1 allowed stop at bone 1 and give a count of 2.
    for (int i = n - 1; i > 0; --i) {
        if (m_lodErrors[i] >= allowedError)
            return i + 1;
    }
    return n > 0 ? 1 : 0;
}

float AnimFindAllowedLODError(float pixelError, int screenPixels, float fieldOfView, float distance)
{
    // An allowed error of 0 makes GetBoneCountForLOD keep every bone.
    if (screenPixels <= 0)
        return 0;
    // For a 90 degree view, distance 10 and 1 pixel of 1000: 2 x 1 x 10 x 1 / 1000 = 0.02.
    return 2.0f * std::tan(fieldOfView * 0.5f) * distance * pixelError / static_cast<float>(screenPixels);
}
