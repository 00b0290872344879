#pragma once
// XFieldOfView, the engine's field of view: a horizontal and a vertical angle in radians, each
// kept with its half angle and the half angle's cosine and sine.

struct XFieldOfView {
    struct Angle {
        float angle = 0.0f;
        float half = 0.0f;
        float cosHalf = 1.0f;
        float sinHalf = 0.0f;
        void Set(float radians);
    };

    Angle horizontal;
    Angle vertical;

    void SetHorizontal(float radians) { horizontal.Set(radians); }
    void SetVertical(float radians) { vertical.Set(radians); }
    // vertical = 2 atan(tan(horizontal half) / aspect ratio).
    void DeriveVertical(float aspectRatio);
    void SetHorizontalAndDerive(float radians, float aspectRatio);
};

// 75 degrees.
constexpr float kDefaultHorizontalFieldOfView = 1.3089969f;
