/*
 * Supplies the default bone names and answers animation lookups from whatever model file the mesh
 * object returns.
 */
#include "anim/XAnimMesh.h"

#include "platform/anim/AnimModelFile.h"

namespace XNamedBones {

const char* DefaultName(int entry)
{
    // The position in the table is the entry number, so the order must stay as it is.
    static const char* const kNames[kCount] = {
        "Root FP",  "Root 3P",  "Twist FP", "Twist 3P",         "Head FP",          "Head 3P",   "Foot Left",
        "Foot Right", "Spine FP", "Spine 3P", "Upper Control FP", "Upper Control 3P", "Switch FP", "Switch 3P",
    };
    return IsEntry(entry) ? kNames[entry] : nullptr;
}

} // namespace XNamedBones

int XAnimMesh::GetAnimationCount() const
{
    const AnimFile* file = GetAnimFile();
    return file ? static_cast<int>(file->animations.size()) : 0;
}

int XAnimMesh::FindAnimationIndex(const char* name) const
{
    const AnimFile* file = GetAnimFile();
    // A missing file or null name gives -1, the same as an unknown animation.
    return file && name ? file->FindAnimation(name) : -1;
}
