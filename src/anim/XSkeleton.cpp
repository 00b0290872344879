#include "anim/XSkeleton.h"

#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimModelInstance.h"
#include "platform/anim/AnimSkeleton.h"
#include "platform/anim/AnimWorldPose.h"

#include <cstring>

static_assert(sizeof(Mat4) == sizeof(AnimMat4), "both matrices are sixteen floats, row by row");

XSkeleton::XSkeleton(const AnimSkeleton* skeleton) : m_skeleton(skeleton)
{
    if (!skeleton)
        return;
    m_world.SetSize(skeleton->GetBoneCount());
    m_composite.SetSize(skeleton->GetBoneCount());
    UpdateWorldPose(nullptr, Mat4::Identity());
}

bool XSkeleton::GetBoneWorldMatrix(int bone, Mat4& out) const
{
    if (bone < 0 || bone >= m_world.GetCount())
        return false;
    out = m_world[bone];
    return true;
}

bool XSkeleton::GetCompositeMatrix(int bone, Mat4* matrices, int slot) const
{
    if (bone < 0 || bone >= m_composite.GetCount() || !matrices)
        return false;
    matrices[slot] = m_composite[bone];
    return true;
}

int XSkeleton::FindBone(const char* name) const
{
    if (!m_skeleton || !name)
        return -1;
    int bone = -1;
    if (m_skeleton->FindBoneByName(name, bone) || m_skeleton->FindBoneByNameLowercase(name, bone))
        return bone;
    return -1;
}

void XSkeleton::UpdateWorldPose(const AnimModelInstance* instance, const Mat4& world)
{
    if (!m_skeleton || m_world.IsEmpty())
        return;
    const int count = m_world.GetCount();
    AnimLocalPose local(count);
    if (instance)
        instance->SampleModelAnimations(0, count, local);
    else
        local.CopyFrom(m_skeleton->GetRestPose());
    AnimMat4 offset;
    std::memcpy(offset.m, world.m, sizeof offset.m);
    AnimWorldPose pose(count);
    AnimBuildWorldPose(*m_skeleton, 0, count, local, offset, pose);
    for (int bone = 0; bone < count; ++bone) {
        std::memcpy(m_world[bone].m, pose.GetWorld4x4(bone).m, sizeof(Mat4::m));
        std::memcpy(m_composite[bone].m, pose.GetComposite4x4(bone).m, sizeof(Mat4::m));
    }
}

bool XSkeleton::SetBoneWorldMatrix(int bone, const Mat4& world)
{
    if (bone < 0 || bone >= m_world.GetCount())
        return false;
    m_world[bone] = world;
    return true;
}
