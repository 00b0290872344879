#pragma once
// A view for the mesh object tests: the eye at the origin, frustum and occluder answers set by
// the test, levels of detail on or off; and world matrices that stand a mesh at a distance.

#include "render/XMeshView.h"

#include "core/XMatrix.h"

namespace mesh_test {

class OpenView : public XMeshView {
public:
    explicit OpenView(bool lod) : m_lod(lod) {}
    Vec3 GetEyePosition() const override { return {}; }
    bool IsSphereInFrustum(const Vec3&, float) const override { return inFrustum; }
    bool IsSphereOccluded(const Vec3&, float) const override { return occluded; }
    bool IsLodEnabled() const override { return m_lod; }
    bool IsOcclusionEnabled() const override { return true; }
    int GetFrameNumber() const override { return frame; }
    bool inFrustum = true;
    bool occluded = false;
    int frame = 1;

private:
    bool m_lod;
};

// A mesh at 'distance' along y from the eye.
inline Mat4 At(float distance)
{
    Mat4 m;
    m.m[3][1] = distance;
    return m;
}

}  // namespace mesh_test
