#pragma once
// The engine's units: lengths in feet, gravity 9.8 m/s^2 expressed in feet, pointing down Z.

constexpr float kFeetToMetres = 0.3048f;
constexpr float kMetresToFeet = 3.28084f;
constexpr float kGravity = 32.152233f;

constexpr float MetresToFeet(float metres)
{
    return metres * kMetresToFeet;
}
