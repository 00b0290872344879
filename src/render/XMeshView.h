#pragma once
// XMeshView, what a mesh object needs of the camera it is drawn or tested for: the eye, the
// frustum test, whether levels of detail are on, whether occluders hide anything and the
// engine frame the view belongs to. The camera side (above this layer) implements it.

#include "core/XVector.h"

class XMeshView {
public:
    virtual ~XMeshView() = default;

    virtual Vec3 GetEyePosition() const = 0;
    virtual bool IsSphereInFrustum(const Vec3& centre, float radius) const = 0;
    // True when an active occluder hides the sphere; only asked when occlusion is on.
    virtual bool IsSphereOccluded(const Vec3& centre, float radius) const
    {
        (void)centre;
        (void)radius;
        return false;
    }
    virtual bool IsLodEnabled() const { return true; }
    virtual bool IsOcclusionEnabled() const { return false; }
    virtual int GetFrameNumber() const { return 0; }
};
