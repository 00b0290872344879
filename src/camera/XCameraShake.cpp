#include "camera/XCameraShake.h"

#include <cmath>

void XCameraShake::Start(float rangeMax_, float rangeStep_, float step_, float updateTime_, float timeAtMax_)
{
    rangeMax = rangeMax_;
    rangeStep = rangeStep_;
    step = step_;
    updateTime = updateTime_;
    timeAtMax = timeAtMax_;
    active = true;
    updateTimer.Start();
    holdTimer.Start();
    position = 0.0f;
    range = rangeMax;
    low = 0.0f;
    high = rangeMax * 0.5f;
    offset = Vec3();
}

float XCameraShake::TurnRatio() const
{
    // A zero range would make the ratio infinite; such an axis ends in this update.
    return range != 0.0f ? std::fabs(step) / range : 0.0f;
}

void XCameraShake::Shrink()
{
    if (!holdTimer.HasElapsed(timeAtMax))
        return;
    // A range step of 0 or less would shake for ever (or grow): the axis ends at this turn.
    range -= rangeStep > 0.0f ? rangeStep : range;
}

bool XCameraShake::Update(const Vec3& axis)
{
    if (!active) {
        offset = Vec3();
        return false;
    }
    if (updateTimer.HasElapsed(updateTime)) {
        position += step;
        if (step < 0.0f && position <= 0.0f) {
            const float ratio = TurnRatio();
            Shrink();
            step = range * ratio;
            high = range * 0.5f;
        } else if (step >= 0.0f && position >= 1.0f) {
            const float ratio = TurnRatio();
            Shrink();
            step = -range * ratio;
            low = -range * 0.5f;
        } else if (step == 0.0f && holdTimer.HasElapsed(timeAtMax)) {
            // A still axis never reaches a turning point; it ends once its hold time is over.
            range = 0.0f;
        }
        updateTimer.Start();
    }
    if (!(range > 0.0f))
        active = false;
    offset = axis * (low + (high - low) * position);
    return true;
}
