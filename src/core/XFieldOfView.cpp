/*
 * Keeps an angle's derived values in step by setting them together, and computes the vertical
 * angle from the horizontal half angle already stored.
 */
#include "core/XFieldOfView.h"

#include <cmath>

void XFieldOfView::Angle::Set(float radians)
{
    angle = radians;
    half = radians * 0.5f;
    cosHalf = std::cos(half);
    sinHalf = std::sin(half);
}

void XFieldOfView::DeriveVertical(float aspectRatio)
{
    // Without a positive ratio the vertical angle stays as it was.
    if (aspectRatio <= 0.0f)
        return;
    // For 90 degrees across and a ratio of 2: tan 45° = 1, atan 0.5 = 26.57°, so about 53.13
    // degrees.
    SetVertical(2.0f * std::atan(std::tan(horizontal.half) / aspectRatio));
}

void XFieldOfView::SetHorizontalAndDerive(float radians, float aspectRatio)
{
    SetHorizontal(radians);
    DeriveVertical(aspectRatio);
}
