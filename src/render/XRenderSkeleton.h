#pragma once
// What a skinned render mesh asks of the skeleton of its mesh object instance: the composite
// (skinning) matrix of a bone. The animation layer's skeleton implements it.

#include "core/XMatrix.h"

class XRenderSkeleton {
public:
    virtual ~XRenderSkeleton() = default;
    virtual Mat4 GetCompositeMatrix(int bone) const = 0;
};
