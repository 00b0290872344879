#pragma once
// Units of the world: lengths are in feet, so gravity, 9.8 metres per second squared, is
// 32.152233 feet per second squared, pointing down the Z axis.

#include "core/XVector.h"

constexpr float kFeetToMetres = 0.3048f;
constexpr float kMetresToFeet = 3.28084f;
constexpr float kGravityMagnitude = 32.152233f;

constexpr float MetresToFeet(float metres)
{
    return metres * kMetresToFeet;
}

inline Vec3 GetGravity() { return {0.0f, 0.0f, -kGravityMagnitude}; }
