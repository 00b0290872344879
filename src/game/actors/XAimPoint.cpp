/*
 * Projects each hit onto the view direction; with a muzzleDepth of 2, hits at depths 1.5 and 6
 * give the second.
 */
#include "game/actors/XAimPoint.h"

Vec3 ViewRayAimPoint(const Vec3& eye, const Vec3& direction, float range, float muzzleDepth,
                     const TArray<XRayHit>& hits)
{
    for (const XRayHit& hit : hits)
        if (Dot(hit.m_point - eye, direction) > muzzleDepth)
            return hit.m_point;
    return eye + direction * range;
}
