#pragma once
// XSceneViewport, one of the scene's extra views: a camera drawn into a rectangle of the
// screen after the main view. The rectangle is given in units of the 1280 x 720 virtual screen
// and kept as fractions of it, so it maps onto a target of any size. Plain record, game thread.

#include "core/XString.h"
#include "objects/XObjectHandle.h"
#include "platform/gfx/GfxTypes.h"

struct XSceneViewport {
    static constexpr float kVirtualWidth = 1280.0f;
    static constexpr float kVirtualHeight = 720.0f;

    XString name;
    int id = 0;
    bool enabled = true;
    XObjectHandle camera;
    // fractions of the screen
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;

    // From virtual-screen units (x, y from the top left, width and height).
    static XSceneViewport FromVirtual(const char* name, int id, float x, float y, float width, float height,
                                      float minDepth = 0.0f, float maxDepth = 1.0f);
    // The device viewport on a target of w x h pixels (each value truncated); a rectangle
    // reaching outside the target is cut to it.
    GfxViewport ToDevice(uint32_t w, uint32_t h) const;
    // A point in the normalised device coordinates of the whole screen (x right, y up, -1..1)
    // in those of the viewport; false for a viewport without area.
    bool MapFromScreen(float screenX, float screenY, float& viewportX, float& viewportY) const;
};
