#pragma once
// XSplineCurve, what the interface's elements ask of a spline they follow: its position at a
// progress from 0 (start) to 1 (end). The spline objects implement it. Game thread only.

#include "core/XVector.h"

class XSplineCurve {
public:
    virtual Vec3 Evaluate(float progress) const = 0;

protected:
    ~XSplineCurve() = default;
};
