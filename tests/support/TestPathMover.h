#pragma once
// A mover for path searches that is only a position and a path store.

#include "camera/XPathMover.h"

struct TestPathMover : XPathMover {
    Vec3 position;
    XPathStore store;
    Vec3 GetMoverPosition() const override { return position; }
    XPathStore& GetPathStore() override { return store; }
};
