// The camera-switch notice carries handles that survive the trip through a message parameter.

#include "app/XEngineCameraHost.h"

#include <gtest/gtest.h>

TEST(XEngineCameraHost, HandlesRoundTripThroughAMessageParameter)
{
    // The null handle, a small one, and one with all bits set in each 32-bit half in turn, so a
    // half that spilled into the other or was sign-extended would not compare equal.
    const XObjectHandle cases[] = {XObjectHandle(), XObjectHandle(1, 1), XObjectHandle(0xFFFFFFFFu, 7),
                                   XObjectHandle(42, 0xFFFFFFFFu)};
    for (const XObjectHandle& h : cases) {
        const uint64_t packed = XEngineCameraHost::PackHandle(h);
        EXPECT_EQ(XEngineCameraHost::UnpackHandle(static_cast<uintptr_t>(packed)), h) << h.GetId();
    }
    EXPECT_EQ(XEngineCameraHost::PackHandle(XObjectHandle()), 0u);
    static_assert(sizeof(uintptr_t) >= sizeof(uint64_t), "a packed handle fits one parameter");
}
