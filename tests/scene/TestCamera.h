#pragma once
// A camera for the scene's object tests: an eye looking along a direction with a square
// 90-degree frustum (or none), Z up, its view settings and heading derived from the view.

#include "scene/XSceneCamera.h"

#include <cmath>

class TestCamera : public XSceneCamera {
public:
    Vec3 eye;
    Vec3 forward{0.0f, 1.0f, 0.0f};
    Vec3 reference;
    bool hasFrustum = true;
    Mat4 viewProjection;

    TestCamera(const Vec3& eye_, const Vec3& forward_) : eye(eye_), forward(Vec3(forward_).Normalize()) {}

    Vec3 Right() const { return Cross(forward, Vec3(0.0f, 0.0f, 1.0f)).Normalized(); }
    Vec3 Up() const { return Cross(Right(), forward); }

    Vec3 GetPosition() const override { return eye; }
    Vec3 GetEyePosition() const override { return eye; }
    float GetHeading() const override
    {
        float h = std::atan2(forward.x, forward.y);
        return h < 0.0f ? h + 6.2831853f : h;
    }
    Vec3 GetViewAxis(int index) const override { return index == 0 ? Right() : Up(); }
    Vec3 GetViewReferencePoint() const override { return reference; }
    bool GetFrustumPlanes(Plane (&sides)[kSidePlaneCount], Plane& nearPlane) const override
    {
        if (!hasFrustum)
            return false;
        // 90-degree square view: each side's outward normal leans 45 degrees back from the
        // view direction; inside is negative.
        const Vec3 r = Right(), u = Up();
        const Vec3 normals[4] = {r - forward, -r - forward, u - forward, -u - forward};
        for (int i = 0; i < 4; ++i)
            sides[i] = Plane::FromPointNormal(eye, normals[i].Normalized());
        nearPlane = Plane::FromPointNormal(eye + forward * 0.1f, -forward);
        return true;
    }
    const Mat4& GetViewProjection() const override { return viewProjection; }
    // Seen: reaching into the square 90-degree view, in front of the near plane 0.1 ahead.
    bool IsSphereInFrustum(const Vec3& centre, float radius) const override
    {
        if (!hasFrustum)
            return true;
        const Vec3 to = centre - eye;
        const float ahead = Dot(to, forward);
        const float reach = radius * std::sqrt(2.0f);
        return ahead >= 0.1f - radius && std::fabs(Dot(to, Right())) - ahead <= reach &&
               std::fabs(Dot(to, Up())) - ahead <= reach;
    }
    bool IsBoxInFrustum(const XAABB& box) const override
    {
        const Vec3 centre = (box.min + box.max) * 0.5f;
        return IsSphereInFrustum(centre, (box.max - centre).Length());
    }
};
