#pragma once
// XCameraShake, one axis of a camera shake: a position that swings between a low and a high
// bound, moving by 'step' at each update interval and turning at 0 and 1, while the amplitude
// (range) shrinks by 'range step' at each turning point once the hold time has passed. The
// axis ends when its range reaches 0; a range step of 0 or less ends it at the first turning
// point after the hold time, and a step of 0 (which never turns) when the hold time is over.
// A camera keeps three (right, up, front). Game clock.

#include "core/XTimer.h"
#include "core/XVector.h"

struct XCameraShake {
    float rangeMax = 20.0f;
    float rangeStep = 1.0f;
    float step = 0.1f;
    float updateTime = 1.0f / 60.0f;
    float timeAtMax = 0.0f;
    Vec3 offset;
    XTimer updateTimer;
    XTimer holdTimer;
    float range = 0.0f;
    float position = 0.0f;
    float low = 0.0f;
    float high = 0.0f;
    bool active = false;

    void Start(float rangeMax, float rangeStep, float step, float updateTime, float timeAtMax);
    // One update along 'axis': sets 'offset' and answers true, or answers false (and leaves
    // 'offset' zero) when the axis is not shaking. The update that ends the axis still produces
    // its offset.
    bool Update(const Vec3& axis);

private:
    float TurnRatio() const;
    // At a turning point once the hold time has passed.
    void Shrink();
};
