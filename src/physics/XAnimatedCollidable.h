#pragma once
// XAnimatedCollidable: a collidable whose shapes follow the bones of an animated model. It takes
// no primitive shapes; its owner calls UpdateBonePoses after each animation update.

#include "physics/XCollidable.h"

// The world matrices of a posed skeleton's bones, as animated collidables read them.
class XBonePoseSource {
public:
    virtual ~XBonePoseSource() = default;
    // False for a bone the skeleton does not have.
    virtual bool GetBoneWorldMatrix(int bone, Mat4& out) const = 0;
};

class XAnimatedCollidable : public XCollidable {
public:
    using XCollidable::XCollidable;

    void AddCapsuleShape(const XCapsuleRecord& /*capsule*/) override {}
    void AddSphereShape(const XSphereRecord& /*sphere*/) override {}
    void AddBoxShape(const Mat4& /*box*/) override {}
    bool IsAnimated() const override { return true; }

    virtual void UpdateBonePoses() = 0;
};
