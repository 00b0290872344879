#pragma once
// XPathMover, what a waypoint graph's path search asks of the object it plans for: where it
// stands and its path store. The combatants implement it. The store holds at most kCapacity
// world points; the mover walks it from its end, so the point it heads for first is the last
// one. A path longer than the store is cut to the part nearest the mover, and 'cut' says so: a
// mover that has walked the store plans again. Game thread only.

#include "core/XVector.h"

#include <cstdint>

struct XPathStore {
    static constexpr int kCapacity = 50;

    int32_t count = 0;
    Vec3 points[kCapacity];
    bool cut = false;   // the last search found more points than the store holds
};

class XPathMover {
public:
    virtual Vec3 GetMoverPosition() const = 0;
    virtual XPathStore& GetPathStore() = 0;

protected:
    ~XPathMover() = default;
};
