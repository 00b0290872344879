#pragma once
// Where the player's shots head: a shot starts at the gun's muzzle, not at the eye, so it is
// aimed at the point the view ray meets, and so lands under the crosshair whatever the distance
// between eye and muzzle (a hand's breadth in first person, the whole dolly in third).

#include "anim/XRayHit.h"
#include "core/TArray.h"
#include "core/XVector.h"

// 'hits' are the view ray's, nearest first, from 'eye' along the unit 'direction'. The first one
// that lies farther along the view than the muzzle ('muzzleDepth', the muzzle's distance along
// the view from the eye) is the aim point: what stands between eye and muzzle cannot be shot.
// Without one, the end of the ray at 'range'.
Vec3 ViewRayAimPoint(const Vec3& eye, const Vec3& direction, float range, float muzzleDepth,
                     const TArray<XRayHit>& hits);
