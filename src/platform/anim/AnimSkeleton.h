#pragma once
// AnimSkeleton: the bones of a model in parent-first order (every parent index is below its
// bone's, roots have -1), each with its name, rest local transform, inverse world rest matrix
// (the model-space-to-bone matrix that skinning starts from) and level-of-detail error.
//
// Level of detail: a bone's LOD error is the world-space size of the largest motion it causes;
// files keep the bones ordered so that the errors do not increase along the array. The bone
// count for an allowed error is one more than the index of the last bone whose error is at
// least the allowed error (so every bone that matters lies in that prefix, whatever the order),
// and at least one; an allowed error of 0 or less keeps every bone. FindAllowedLODError turns
// a pixel error into that world-space error at a distance: the size that covers 'pixelError'
// pixels of 'screenPixels' across a view of 'fieldOfView' radians, 2 tan(fov / 2) x distance x
// pixelError / screenPixels.
//
// Read-only once built; safe to share between instances and threads.

#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimTypes.h"

#include <string>
#include <unordered_map>
#include <vector>

class AnimSkeleton {
public:
    AnimSkeleton() : m_rest(0) {}

    // building (the file reader, tools and tests); false for a parent that is not below the
    // new bone's index
    bool AddBone(const std::string& name, int parent, const AnimTransform& rest, const AnimMat4& inverseWorldRest,
                 float lodError);
    // Fills every bone's inverse world rest matrix from the rest transforms; false (and the
    // singular bones left as they were) when a rest world matrix has no inverse.
    bool ComputeInverseWorldRest();
    void SetName(const std::string& name) { m_name = name; }

    // queries
    const std::string& GetName() const { return m_name; }
    int GetBoneCount() const { return static_cast<int>(m_parents.size()); }
    const std::string& GetBoneName(int bone) const { return m_names[bone]; }
    int GetParent(int bone) const { return m_parents[bone]; }
    const int* Parents() const { return m_parents.data(); }
    float GetLODError(int bone) const { return m_lodErrors[bone]; }
    const AnimMat4& GetInverseWorldRest(int bone) const { return m_inverseWorld[bone]; }
    const AnimMat4* InverseWorldRest() const { return m_inverseWorld.data(); }
    const AnimLocalPose& GetRestPose() const { return m_rest; }

    // Exact name, the first bone that has it; false when none has.
    bool FindBoneByName(const char* name, int& bone) const;
    bool FindBoneByName(const std::string& name, int& bone) const;
    // Names compared without regard to ASCII case.
    bool FindBoneByNameLowercase(const char* name, int& bone) const;

    int GetBoneCountForLOD(float allowedError) const;

private:
    std::string m_name;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, int> m_boneByName;   // the first bone of each name
    std::vector<int> m_parents;
    std::vector<float> m_lodErrors;
    std::vector<AnimMat4> m_inverseWorld;
    AnimLocalPose m_rest;
};

float AnimFindAllowedLODError(float pixelError, int screenPixels, float fieldOfView, float distance);
