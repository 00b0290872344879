#pragma once
// AnimModel: a named model and its skeleton, as a model file holds it. Instances refer to it;
// it must outlive them.

#include "platform/anim/AnimSkeleton.h"

#include <string>

struct AnimModel {
    std::string name;
    AnimSkeleton skeleton;
};
