// The point a player's shot is aimed at along the view ray: the first hit beyond the muzzle,
// else the ray's end.

#include "game/actors/XAimPoint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

XRayHit HitAt(const Vec3& point)
{
    XRayHit hit;
    hit.m_point = point;
    return hit;
}

TEST(AimPoint, TheFirstHitBeyondTheMuzzleElseTheRaysEnd)
{
    // Eye at the origin looking along +Y, range 50.
    const Vec3 eye{0, 0, 0};
    const Vec3 direction{0, 1, 0};
    struct Case {
        const char* what;
        float muzzleDepth;
        std::vector<Vec3> hits;   // nearest first
        Vec3 expected;
    };
    const Case cases[] = {
        {"nothing hit", 0.4f, {}, {0, 50, 0}},
        {"a wall ahead", 0.4f, {{0, 12, 0}, {0, 30, 0}}, {0, 12, 0}},
        {"a post between eye and muzzle is passed", 0.4f, {{0, 0.2f, 0}, {0, 30, 0}}, {0, 30, 0}},
        // Third person: the eye follows 10 behind the player, what stands between is passed.
        {"only hits short of the muzzle", 10.0f, {{0, 4, 0}, {0, 9, 0}}, {0, 50, 0}},
    };
    for (const Case& c : cases) {
        TArray<XRayHit> hits;
        for (const Vec3& point : c.hits)
            hits.Add(HitAt(point));
        EXPECT_EQ(ViewRayAimPoint(eye, direction, 50.0f, c.muzzleDepth, hits), c.expected) << c.what;
    }
}

}  // namespace
